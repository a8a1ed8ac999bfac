/*
 * Seeds the back office with companies, their people, usage and messages, dated back from one
 * given moment. A table of companies drives the main loop: each entry yields an owner account, a
 * company, a membership, quotes and usage rows. The people's ids are collected on the way, and
 * later steps address them by position, so the order of the table matters. Accounts without a
 * company and the messages follow, and the market sample is added last, in a transaction of its
 * own.
 */
#include "backend/back_office_sample.h"

#include "backend/back_office_market_sample.h"
#include "backend/crypto.h"
#include "backend/rows.h"
#include "backend/store.h"

namespace mirovel::backend {

namespace {

std::string at(const QDateTime &time)
{
    return Store::timestampText(time).toStdString();
}

/** An account and its profile; its id. */
std::string account(Store &store, const char *email, const char *name, const QDateTime &created,
                    bool confirmed, int emails = 0, const QDateTime &emailedAt = {})
{
    // The id is made here because the account and its profile must share it; memberships and usage
    // rows then refer to the same value.
    const std::string id = crypto::uuidV4().toStdString();
    // No password_hash is given, which the column allows, so these accounts have no password. An
    // unconfirmed account has neither a confirmation nor a sign-in time; a confirmed one first
    // signs in ten minutes after its creation. Addresses are unique in this table, so the fixed
    // ones fit a store only once.
    insertRow(store, QStringLiteral("auth_users"),
              Json{{"id", id},
                   {"email", email},
                   {"email_confirmed_at", confirmed ? Json(at(created)) : Json()},
                   {"last_sign_in_at", confirmed ? Json(at(created.addSecs(600))) : Json()},
                   {"user_metadata", {{"full_name", name}, {"locale", "sq"}}},
                   {"created_at", at(created)}});
    // An empty name becomes null here, while the account's metadata keeps it as given; name itself
    // must not be a null pointer. An invalid emailedAt, the default, also becomes null.
    insertRow(store, QStringLiteral("profiles"),
              Json{{"id", id},
                   {"email", email},
                   {"full_name", *name ? Json(name) : Json()},
                   {"emails", emails},
                   {"emailed_at", emailedAt.isValid() ? Json(at(emailedAt)) : Json()},
                   {"created_at", at(created)}});
    return id;
}

} // namespace

void seedBackOfficeSample(Store &store, const QDateTime &now)
{
    struct Company
    {
        const char *name;
        const char *city;
        // Age before the given moment; it also shifts the times of the app openings and picks out
        // the company that gets a second person.
        qint64 ageHours;
        const char *ownerEmail;
        const char *ownerName;
        int quotes;
        bool suspended;
    };
    const Company companies[] = {
        {"Alumin Kosova", "Prishtinë", 40 * 24, "driton@alumin-ks.com", "Driton Berisha", 8, true},
        {"Dyer & Dritare Leka", "Shkodër", 12 * 24, "vesa@dyer-leka.al", "Vesa Leka", 1, false},
        {"Xham Plus", "Durrës", 3 * 24, "besnik@xhamplus.al", "Besnik Hoxha", 2, false},
        {"Dritare Sh.p.k.", "Tiranë", 2, "ana@dritare.al", "Ana Krasniqi", 5, false},
    };
    QStringList people;
    store.transaction([&] {
        for (const Company &c : companies) {
            const QDateTime created = now.addSecs(-3600 * c.ageHours);
            const std::string owner = account(store, c.ownerEmail, c.ownerName, created, true);
            people << QString::fromStdString(owner);
            // The returned row is kept for its id, which the rows below need.
            const Json company = insertRow(store, QStringLiteral("companies"),
                                           Json{{"name", c.name},
                                                {"city", c.city},
                                                {"status", c.suspended ? "suspended" : "active"},
                                                {"created_at", at(created)}});
            insertRow(store, QStringLiteral("memberships"),
                      Json{{"company_id", company["id"]},
                           {"user_id", owner},
                           {"role", "owner"},
                           {"created_at", at(created)}});
            // Totals rise by a fixed step: 850, 1165.5, 1481 and so on.
            for (int q = 0; q < c.quotes; ++q)
                insertRow(store, QStringLiteral("quotes"),
                          Json{{"company_id", company["id"]},
                               {"total", 850.0 + 315.5 * q},
                               {"created_at", at(created)}});
            // Openings and sketch readings of the owner in the company, spread over the last days.
            const char *agents[] = {
                "Mirovel",
                "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/120.0 "
                "Safari/537.36",
                "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) Version/17.0 Safari/604.1"};
            // Read with the same index as agents, so both lists and the loop's bound of 3 must
            // change together.
            const char *platforms[] = {"windows", "web", "web"};
            // A suspended company gets no openings. The remainder shifts the times between
            // companies: at 288 hours of age it is 3, so the openings lie 4, 11 and 18 hours back.
            for (int o = 0; o < 3 && !c.suspended; ++o)
                insertRow(store, QStringLiteral("app_opens"),
                          Json{{"user_id", owner},
                               {"company_id", company["id"]},
                               {"platform", platforms[o]},
                               {"version", "1.0.1"},
                               {"user_agent", agents[o]},
                               {"created_at", at(now.addSecs(-3600 * (o * 7 + c.ageHours % 5 + 1)))}});
            // One reading for every two quotes, rounded down: 8 quotes give four, 5 give two and 1
            // gives none. They lie 3, 14, 25 and 36 hours back, with sketch and glass alternating.
            for (int r = 0; r < c.quotes / 2; ++r)
                insertRow(store, QStringLiteral("ai_usage"),
                          Json{{"user_id", owner},
                               {"company_id", company["id"]},
                               {"feature", r % 2 ? "glass" : "sketch"},
                               {"model", "claude-haiku"},
                               {"input_tokens", 2400 + 130 * r},
                               {"output_tokens", 610 + 40 * r},
                               {"cost_usd", 0.0042 + 0.0007 * r},
                               {"ok", true},
                               {"created_at", at(now.addSecs(-3600 * (r * 11 + 3)))}});
            // Selects the newest company by its age, so changing that age in the table drops the
            // second person and the activity below.
            if (c.ageHours == 2) {
                // A minute after the owner: the lists order people of one moment by their random ids.
                const std::string sales =
                    account(store, "erion@dritare.al", "Erion Gashi", created.addSecs(60), true);
                people << QString::fromStdString(sales);
                insertRow(store, QStringLiteral("memberships"),
                          Json{{"company_id", company["id"]}, {"user_id", sales}, {"role", "sales"}});
                // What the company's people did lately, newest last.
                const std::pair<const char *, const char *> changes[] = {
                    {"customer", "created"}, {"quote", "created"},   {"quote", "sent"},
                    {"invoice", "created"},  {"payment", "created"}, {"quote", "updated"}};
                // Owner and sales take turns, the owner first. The entries lie 95, 80, 65, 50, 35
                // and 20 minutes back, all within the company's two hours; an eighth entry would
                // fall in the future.
                for (int a = 0; a < int(std::size(changes)); ++a)
                    insertRow(store, QStringLiteral("activity_log"),
                              Json{{"company_id", company["id"]},
                                   {"user_id", a % 2 ? sales : owner},
                                   {"email", a % 2 ? "erion@dritare.al" : c.ownerEmail},
                                   {"entity", changes[a].first},
                                   {"action", changes[a].second},
                                   {"created_at", at(now.addSecs(-60 * (95 - 15 * a)))}});
            }
        }
        // Thirty days of activity: who used the service on which day (by the service's calendar
        // day, taken here as the day of `now`), and when each was last seen.
        for (int d = 0; d < 30; ++d) {
            const QDate day = now.date().addDays(-d);
            // A fixed pattern instead of random days, so the set is repeatable. Over five
            // successive days the remainder takes each value from 0 to 4 once, giving a person
            // three active days in five, and two in five once d passes 20. On day 0 the remainders
            // are 0, 3, 1, 4 and 2, so people 0, 2 and 4 are active.
            for (int p = 0; p < people.size(); ++p)
                if ((d * 7 + p * 3) % 5 < 3 - (d > 20 ? 1 : 0))
                    insertRow(store, QStringLiteral("user_days"),
                              Json{{"user_id", people[p].toStdString()},
                                   {"day", day.toString(Qt::ISODate).toStdString()}});
        }
        // Matched to people by position: the four owners in table order, then the sales person,
        // who is appended last.
        const qint64 seenHoursAgo[] = {20 * 24, 30, 3, 1, 6 * 24};
        for (int p = 0; p < people.size() && p < int(std::size(seenHoursAgo)); ++p)
            store.exec(QStringLiteral("UPDATE profiles SET last_seen = ? WHERE id = ?"),
                       {Store::timestampText(now.addSecs(-3600 * seenHoursAgo[p])), people[p]});
        // These three stay outside people, so they have no company, active days or last_seen. They
        // differ in confirmation and in mails received: two, one and none.
        account(store, "north-west-office@mail.com", "", now.addDays(-8), false, 2, now.addDays(-1));
        account(store, "gent_b@yahoo.com", "Gent Bajrami", now.addDays(-2), true, 1, now.addSecs(-5 * 3600));
        account(store, "klaudia.m@gmail.com", "Klaudia Marku", now.addSecs(-3 * 3600), false);
        insertRow(store, QStringLiteral("site_contacts"),
                  Json{{"name", "Arben Dervishi"},
                       {"company", "PVC Arbeni"},
                       {"email", "arben@pvc-arbeni.al"},
                       {"phone", "+355 69 555 0101"},
                       {"kind", "demo"},
                       {"message", "Dua një prezantim të programit."},
                       {"created_at", at(now.addDays(-1))}});
        insertRow(store, QStringLiteral("site_contacts"),
                  Json{{"name", "Mira Shala"},
                       {"email", "mira@shala.com"},
                       {"kind", "question"},
                       {"message", "A punon programi edhe pa internet?"},
                       {"created_at", at(now.addDays(-4))}});
        // The recipient counts are plain literals and do not follow the accounts seeded above.
        insertRow(store, QStringLiteral("sent_messages"),
                  Json{{"channel", "push"},
                       {"subject", "Mirëmbajtje sonte nga ora 23:00"},
                       {"audience", "Të gjitha kompanitë"},
                       {"recipients", 5},
                       {"created_at", at(now.addSecs(-26 * 3600))}});
        insertRow(store, QStringLiteral("sent_messages"),
                  Json{{"channel", "email"},
                       {"subject", "Versioni i ri i Mirovel"},
                       {"audience", "filter:all:30d"},
                       {"recipients", 3},
                       {"created_at", at(now.addDays(-6))}});
    });
    // Has to come after the companies are written, because it sets a business number on one of
    // them by name. Passing the same moment keeps both parts' dates consistent.
    seedBackOfficeMarketSample(store, now);
}

} // namespace mirovel::backend
