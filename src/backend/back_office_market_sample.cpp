/*
 * Writes demonstration rows for social publishing and market leads, all dated relative to the one
 * moment passed in. Two small helpers turn times into stored text, then a single transaction
 * writes the account row, the posts, a company's business number and the leads. Rows are JSON
 * literals whose keys are column names. The business number goes to a company already in the
 * store, so the companies have to be seeded first.
 */
#include "backend/back_office_market_sample.h"

#include "backend/rows.h"
#include "backend/store.h"

namespace mirovel::backend {

namespace {

// The store's text form of a moment, as a JSON value that can stand directly in a row literal.
Json at(const QDateTime &time)
{
    return Store::timestampText(time).toStdString();
}

/** A day's time `hours` from now, on the hour: calendar rows read better at round times. */
QDateTime hour(const QDateTime &now, int hours)
{
    // The offset is added before the minutes are dropped, so the result can lie up to an hour
    // earlier than asked: at 14:37 local time, 3 gives 17:00 and -26 gives 12:00 on the day
    // before.
    const QDateTime local = now.toLocalTime().addSecs(3600LL * hours);
    // The cut is made on local time, since in a zone with a half-hour offset a full UTC hour is
    // not a full hour on the clock. The date is taken after the shift too, or an offset across
    // midnight would land on the wrong day.
    return QDateTime(local.date(), QTime(local.time().hour(), 0)).toUTC();
}

} // namespace

void seedBackOfficeMarketSample(Store &store, const QDateTime &now)
{
    store.transaction([&] {
        // The one account row is made with the schema; the sample fills it as a check left it.
        Json account{{"auto_publish", false},
                     {"checked_at", at(now.addSecs(-3600))},
                     {"token_expires_at", at(now.addDays(52))},
                     {"page_name", "Mirovel"},
                     {"ig_username", "mirovel.app"}};
        // Update first and insert only when no row matched: the row's key is the boolean true, so
        // a plain insert would clash with one already there.
        if (updateRows(store, QStringLiteral("social_account"), account, QStringLiteral("id = ?"),
                       {sqlBool(store, true)}) == 0) {
            // The key is added for the insert alone; the update finds its row by it.
            account["id"] = true;
            insertRow(store, QStringLiteral("social_account"), account);
        }
        const Json caption = "Nga matja te oferta në një pasdite. #dritare #pvc";
        // The posts that name a status are all due in the past; three leave it out, two of them
        // still ahead. Progress is also kept per network: the failed post has fb_state failed
        // beside ig_state done. In the story, stickers runs parallel to media: its second entry is
        // the poll, which the note puts on the second photo.
        const Json posts = Json::array({
            Json{{"title", "Oferta me tre klikime"},
                 {"theme", "Si punon Mirovel"},
                 {"due_at", at(hour(now, -26))},
                 {"status", "published"},
                 {"kind", "carousel"},
                 {"media", {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}},
                 {"pillar", "Produkti"},
                 {"caption_ig", caption},
                 {"caption_fb", caption},
                 {"to_fb", true},
                 {"to_ig", true},
                 {"fb_state", "done"},
                 {"ig_state", "done"},
                 {"fb_url", "https://www.facebook.com/mirovel/posts/1"},
                 {"ig_url", "https://www.instagram.com/p/mirovel1/"},
                 {"published_at", at(hour(now, -26))}},
            Json{{"title", "Masa nga telefoni"},
                 {"theme", "Në terren"},
                 {"due_at", at(hour(now, -20))},
                 {"kind", "photo"},
                 {"pillar", "Terreni"},
                 {"caption_ig", caption},
                 {"to_ig", true}},
            Json{{"title", "Lista e prerjes pa letra"},
                 {"theme", "Punëtoria"},
                 {"due_at", at(hour(now, -3))},
                 {"status", "failed"},
                 {"kind", "photo"},
                 {"caption_ig", caption},
                 {"caption_fb", caption},
                 {"to_fb", true},
                 {"to_ig", true},
                 {"fb_state", "failed"},
                 {"fb_error", "(#200) Faqja nuk e lejon këtë postim"},
                 {"ig_state", "done"},
                 {"ig_url", "https://www.instagram.com/p/mirovel2/"}},
            Json{{"title", "Video: nga vizatimi te PDF-ja"},
                 {"due_at", at(hour(now, -1))},
                 {"status", "publishing"},
                 {"kind", "reel"},
                 {"media", {"reel.mp4"}},
                 {"caption_ig", caption},
                 {"to_ig", true},
                 {"ig_state", "processing"}},
            Json{{"title", "Sondazh: sa dritare matni në javë?"},
                 {"theme", "Pyetja e javës"},
                 {"due_at", at(hour(now, 3))},
                 {"manual", true},
                 {"kind", "story"},
                 {"media", {"s1.jpg", "s2.jpg", "s3.jpg"}},
                 {"stickers", {"", "Sondazh: 1–10 / 10–30 / mbi 30", "Link: mirovel.app"}},
                 {"note", "Sondazhi shtohet në foton e dytë."}},
            Json{{"title", "Stoku që numëron vetë"},
                 {"theme", "Magazina"},
                 {"due_at", at(hour(now, 21))},
                 {"kind", "carousel"},
                 {"media", {"1.jpg", "2.jpg", "3.jpg"}},
                 {"pillar", "Produkti"},
                 {"caption_ig", caption},
                 {"caption_fb", caption},
                 {"caption_li", "Si e mban një punëtori e vogël stokun e profileve pa tabela."},
                 {"to_fb", true},
                 {"to_ig", true}},
            Json{{"title", "Ofertë festash"},
                 {"due_at", at(hour(now, -50))},
                 {"status", "skipped"},
                 {"kind", "photo"},
                 {"to_fb", true}},
        });
        int n = 0;
        for (const Json &post : posts) {
            Json row = post;
            // Ids follow the position in the list, sample-post-1 to sample-post-7, so a post added
            // in the middle renumbers those behind it.
            row["id"] = "sample-post-" + std::to_string(++n);
            insertRow(store, QStringLiteral("social_posts"), row);
        }

        // Matches by name, so without such a company it changes nothing and raises no error. The
        // number must stay equal to the first lead's uin, which links the two.
        store.exec(QStringLiteral("UPDATE companies SET business_no = ? WHERE name = ?"),
                   {QStringLiteral("811004521"), QStringLiteral("Xham Plus")});
        // The leads leave out different fields, so partly filled entries occur too: the last has
        // no phone, for example. The second has an owner who is not among its reps. Lists stay
        // lists even with a single entry.
        const Json leads = Json::array({
            Json{{"uin", "811004521"},
                 {"name", "Xham Plus Sh.p.k."},
                 {"trade", "Xham Plus"},
                 {"city", "Prishtinë"},
                 {"business_type", "Shoqëri me përgjegjësi të kufizuar"},
                 {"owners", {"Besnik Hoxha"}},
                 {"employees", 14},
                 {"phone", "+383 44 210 330"},
                 {"email", "besnik@xhamplus.al"},
                 {"established", "2014-05-12"},
                 {"status", "Aktiv"}},
            Json{{"uin", "810552310"},
                 {"name", "Dritare Jusufi"},
                 {"trade", "PVC Jusufi"},
                 {"city", "Ferizaj"},
                 {"business_type", "Biznes individual"},
                 {"owners", {"Agim Jusufi", "ABC Doo"}},
                 {"reps", {"Agim Jusufi"}},
                 {"employees", 6},
                 {"phone", "+383 49 118 402"},
                 {"email", "info@pvc-jusufi.com"},
                 {"other_emails", {"zyra@pvc-jusufi.com"}},
                 {"established", "2009-11-03"},
                 {"status", "Aktiv"}},
            Json{{"uin", "810773045"},
                 {"name", "Alu Dardania"},
                 {"city", "Pejë"},
                 {"owners", {"Driton Kelmendi"}},
                 {"employees", 22},
                 {"phone", "+383 39 432 118"},
                 {"email", "alu.dardania@gmail.com"},
                 {"established", "2017-02-20"},
                 {"status", "Aktiv"},
                 {"emailed_at", at(now.addDays(-6))}},
            Json{{"uin", "811230967"},
                 {"name", "Dyer e Dritare Krasniqi"},
                 {"city", "Gjakovë"},
                 {"owners", {"Fitore Krasniqi"}},
                 {"employees", 3},
                 {"phone", "+383 45 300 210"},
                 {"established", "2021-07-01"},
                 {"status", "Aktiv"}},
            Json{{"uin", "810094412"},
                 {"name", "Profil Kosova"},
                 {"trade", "Profil-KS"},
                 {"city", "Prishtinë"},
                 {"owners", {"Valon Berisha", "Arta Berisha"}},
                 {"employees", 41},
                 {"email", "shitja@profil-ks.com"},
                 {"established", "2003-09-15"},
                 {"status", "Aktiv"}},
        });
        for (const Json &lead : leads)
            insertRow(store, QStringLiteral("leads"), lead);
    });
}

} // namespace mirovel::backend
