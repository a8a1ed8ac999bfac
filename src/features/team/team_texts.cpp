/*
 * Supplies the wording of the team page, its dialogs and its result messages, together with the
 * table of which role sees which area. Each text function builds its variants in a fixed order,
 * Albanian, English, then Serbian, and hands them to `s.t`, whose result it returns, in some cases
 * with a name in front. Texts that need a name, address or host are joined from fragments, so
 * spaces and punctuation at the fragment edges are part of the wording. Role and area keys are
 * plain strings compared exactly, and the last text of each lookup serves whatever key no branch
 * matched. Some sentences quote a button or switch label held in another function here, so those
 * must change together.
 */
#include "features/team/team_texts.h"

#include "l10n/strings.h"

namespace mirovel::features::team::texts {

namespace {

// Copies a UTF-16 literal into a new QString. No length is passed, so the text must end with a
// zero, as a `u"..."` literal does. The calls are arguments of `s.t`, so every language variant is
// built on each call, not just the one shown.
QString q(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Keeps the order given and does not drop duplicates. The names are read as Latin-1, which suits
// the ASCII role keys; a key with other letters would need another conversion.
QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result << QLatin1String(name);
    return result;
}

} // namespace

// The comparison is case-sensitive: "admin" gets the administrator text, while "Admin" falls
// through to the last one. The hints describe the same rights as `areas()`, for instance "Sees no
// costs" for sales, who is absent from the "costs" row, so a change to one needs the other
// checked.
QString roleHint(const l10n::S &s, const QString &role)
{
    if (role == u"owner")
        return s.t(q(u"Sheh dhe ndryshon gjithçka."), q(u"Sees and changes everything."),
                   q(u"Vidi i menja sve."));
    if (role == u"admin")
        return s.t(q(u"Si pronari: oferta, kosto, katalog dhe ekip."),
                   q(u"Like the owner: quotes, costs, catalogue and team."),
                   q(u"Kao vlasnik: ponude, troškovi, katalog i tim."));
    if (role == u"sales")
        return s.t(q(u"Bën oferta dhe klientë. Nuk sheh kosto as marzha."),
                   q(u"Makes quotes and customers. Sees no costs or margins."),
                   q(u"Pravi ponude i kupce. Ne vidi troškove ni marže."));
    if (role == u"production")
        return s.t(q(u"Sheh porositë, listat e prerjes dhe stokun. Pa çmime."),
                   q(u"Sees orders, cut lists and stock. No prices."),
                   q(u"Vidi naloge, liste sečenja i zalihe. Bez cena."));
    if (role == u"field")
        return s.t(
            q(u"Vetëm matjet në terren: i shkruan dhe i dërgon në zyrë. Pa oferta, pa çmime."),
            q(u"Site measurements only: takes them and sends them to the office. No quotes, no prices."),
            q(u"Samo merenja na terenu: upisuje ih i šalje u kancelariju. Bez ponuda i cena."));
    if (role == u"accountant")
        return s.t(q(u"Fatura, pagesa, shpenzime dhe kosto."), q(u"Invoices, payments, expenses and costs."),
                   q(u"Fakture, uplate, rashodi i troškovi."));
    // Reached by "partner", the role `areas()` lists under "quotes" only, and equally by an empty
    // or unknown role. A new role needs its own branch above, or it is described as a reseller.
    return s.t(q(u"Rishitës: bën oferta me çmimet tuaja. Nuk sheh kosto."),
               q(u"Reseller: makes quotes with your prices. Sees no costs."),
               q(u"Preprodavac: pravi ponude sa vašim cenama. Ne vidi troškove."));
}

// Rows pair an area key with the roles that see it. Read down the table for one role: "sales"
// appears under quotes, production and measure, but not under costs, finance, catalog or team.
// Owner and admin are in every row.
const QList<Area> &areas()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing.
    static const QList<Area> list{
        {QStringLiteral("quotes"), names({"owner", "admin", "sales", "accountant", "partner"})},
        {QStringLiteral("costs"), names({"owner", "admin", "accountant"})},
        {QStringLiteral("production"), names({"owner", "admin", "sales", "production"})},
        {QStringLiteral("measure"), names({"owner", "admin", "sales", "field"})},
        {QStringLiteral("finance"), names({"owner", "admin", "accountant"})},
        {QStringLiteral("catalog"), names({"owner", "admin"})},
        {QStringLiteral("team"), names({"owner", "admin"})},
    };
    return list;
}

QString areaText(const l10n::S &s, const QString &key)
{
    if (key == u"quotes")
        return s.t(q(u"Oferta, klientë dhe çmime"), q(u"Quotes, customers and prices"),
                   q(u"Ponude, kupci i cene"));
    if (key == u"costs")
        return s.t(q(u"Kosto dhe marzha"), q(u"Costs and margins"), q(u"Troškovi i marže"));
    if (key == u"production")
        return s.t(q(u"Prodhimi dhe stoku"), q(u"Production and stock"), q(u"Proizvodnja i zalihe"));
    if (key == u"measure")
        return s.t(q(u"Matjet dhe terreni"), q(u"Measurements and field"), q(u"Merenja i teren"));
    if (key == u"finance")
        return s.t(q(u"Fatura dhe shpenzime"), q(u"Invoices and expenses"), q(u"Fakture i rashodi"));
    if (key == u"catalog")
        return s.t(q(u"Katalogu dhe çmimet"), q(u"Catalogue and price lists"), q(u"Katalog i cenovnici"));
    // "team" has no branch of its own and ends here, as does any unknown key. A row added to
    // `areas()` without a matching branch would therefore be labelled as team and roles.
    return s.t(q(u"Ekipi dhe rolet"), q(u"Team and roles"), q(u"Tim i uloge"));
}

QString title(const l10n::S &s)
{
    return s.t(q(u"Ekipi"), q(u"Team"), q(u"Tim"));
}
QString subtitle(const l10n::S &s)
{
    return s.t(q(u"Kush punon në kompani dhe çka sheh secili"),
               q(u"Who works in the company and what each one sees"), q(u"Ko radi u firmi i šta ko vidi"));
}
// Passes German, Italian and French after the usual three; the order of the arguments decides
// which language each text belongs to.
QString addMember(const l10n::S &s)
{
    return s.t(QStringLiteral("Shto punëtor"), QStringLiteral("Add member"), QStringLiteral("Dodaj člana"),
               QStringLiteral("Mitglied hinzufügen"), QStringLiteral("Aggiungi un membro"),
               QStringLiteral("Ajouter un membre"));
}
QString members(const l10n::S &s)
{
    return s.t(q(u"Anëtarët"), q(u"Members"), q(u"Članovi"));
}
QString pendingInvitations(const l10n::S &s)
{
    return s.t(q(u"Ftesa në pritje"), q(u"Pending invitations"), q(u"Pozivnice na čekanju"));
}
// Ends in a separator and a space in each language, so that more text can follow directly on the
// same line.
QString waitingLine(const l10n::S &s)
{
    return s.t(q(u"Ftuar me email, pret të regjistrohet · "), q(u"Waiting to sign up · "),
               q(u"Čeka registraciju · "));
}
QString sendAgain(const l10n::S &s)
{
    return s.t(q(u"Dërgo prapë"), q(u"Send again"), q(u"Pošalji ponovo"));
}
QString cancelInvite(const l10n::S &s)
{
    return s.t(q(u"Anulo ftesën"), q(u"Cancel invite"), q(u"Otkaži poziv"));
}
QString matrixCaption(const l10n::S &s)
{
    return s.t(q(u"Çka sheh secili rol"), q(u"What each role sees"), q(u"Šta koja uloga vidi"));
}
// Quotes the label from `hasAccess` in all three languages; rename both together, or the note
// points to a switch the reader cannot find.
QString matrixNote(const l10n::S &s)
{
    return s.t(
        q(u"Qasja jepet me rol: për t'ia shtuar ose hequr dikujt një të drejtë, ndërrojani rolin. Me \"Ka "
          u"qasje\" ia ndalni hyrjen pa e fshirë."),
        q(u"Access comes with the role: to give or take a right, change the person's role. \"Has access\" "
          u"stops their sign-in without removing them."),
        q(u"Pristup dolazi sa ulogom: da date ili oduzmete pravo, promenite ulogu. \"Ima pristup\" "
          u"zaustavlja "
          u"prijavu bez brisanja."));
}
QString you(const l10n::S &s)
{
    return s.t(q(u"Ju"), q(u"You"), q(u"Vi"));
}
QString hasAccess(const l10n::S &s)
{
    return s.t(q(u"Ka qasje"), q(u"Has access"), q(u"Ima pristup"));
}
QString noAccess(const l10n::S &s)
{
    return s.t(q(u"Pa qasje"), q(u"No access"), q(u"Bez pristupa"));
}
QString removeHint(const l10n::S &s)
{
    return s.t(q(u"Hiq nga ekipi"), q(u"Remove from the team"), q(u"Ukloni iz tima"));
}
QString removeTitle(const l10n::S &s)
{
    return s.t(q(u"Hiq nga ekipi?"), q(u"Remove from the team?"), q(u"Ukloniti iz tima?"));
}
// The name opens the sentence in every language, so it is added once, outside `s.t`, and each
// variant starts with a space. "Ana" gives "Ana will no longer have access to your company."
QString removeText(const l10n::S &s, const QString &name)
{
    return name + s.t(q(u" nuk do të ketë më qasje në kompaninë tuaj. Ofertat dhe matjet që ka bërë mbeten."),
                      q(u" will no longer have access to your company. Their quotes and measurements stay."),
                      q(u" više neće imati pristup vašoj firmi. Ponude i merenja ostaju."));
}
QString remove(const l10n::S &s)
{
    return s.t(q(u"Hiq"), q(u"Remove"), q(u"Ukloni"));
}
QString removed(const l10n::S &s)
{
    return s.t(q(u"U hoq nga ekipi."), q(u"Removed from the team."), q(u"Uklonjen iz tima."));
}
QString sentAgain(const l10n::S &s)
{
    return s.t(q(u"Ftesa u dërgua prapë."), q(u"Invitation sent again."), q(u"Pozivnica ponovo poslata."));
}
QString resentMailWaits(const l10n::S &s)
{
    return s.t(q(u"Emaili i ftesës nuk mund të dërgohej prapë ende; dërgojeni prapë pak më vonë."),
               q(u"The invitation's e-mail could not go out again yet; send it again a little later."),
               q(u"Email pozivnice još nije mogao ponovo da ode; pošaljite ga ponovo malo kasnije."));
}
QString inviteTitle(const l10n::S &s)
{
    return s.t(q(u"Shto punëtor"), q(u"Add a team member"), q(u"Dodaj člana tima"));
}
QString invite(const l10n::S &s)
{
    return s.t(q(u"Fto"), q(u"Invite"), q(u"Pozovi"));
}
// For someone who is a member at once, unlike `emailed`, where joining waits for the sign-up.
QString joined(const l10n::S &s)
{
    return s.t(q(u"U shtua në ekip dhe i shkoi email."), q(u"Added to the team and e-mailed."),
               q(u"Dodat u tim i obavešten emailom."));
}
// Joined with `+` and not with numbered placeholders, so a percent sign in the address stays as
// typed.
QString emailed(const l10n::S &s, const QString &email)
{
    return s.t(
        q(u"Ftesa u dërgua në ") + email + q(u". Kur të regjistrohet nga lidhja, hyn direkt në kompani."),
        q(u"Invitation sent to ") + email + q(u". When they sign up from the link they join right away."),
        q(u"Pozivnica poslata na ") + email + q(u"."));
}
QString notEmailed(const l10n::S &s)
{
    return s.t(q(u"Ftesa u ruajt, por emaili nuk u dërgua. Provoni \"Dërgo prapë\"."),
               q(u"Invitation saved, but the e-mail failed. Try \"Send again\"."),
               q(u"Pozivnica sačuvana, ali email nije poslat."));
}
QString mailWaits(const l10n::S &s, const QString &email, const QString &roleLabel)
{
    // Shared by all variants, so `roleLabel` must already be in the user's language. With the
    // label "Admin" the English text reads "Invitation saved: ", the address, then ", Admin. Its
    // e-mail could not go out yet". The closing words quote the label from `sendAgain`.
    const QString who = email + QStringLiteral(", ") + roleLabel;
    return s.t(q(u"Ftesa u ruajt: ") + who +
                   q(u". Emaili nuk mund të dërgohej ende; dërgojeni më vonë me \"Dërgo prapë\"."),
               q(u"Invitation saved: ") + who +
                   q(u". Its e-mail could not go out yet; send it later with \"Send again\"."),
               q(u"Pozivnica sačuvana: ") + who +
                   q(u". Email još nije mogao da ode; pošaljite ga kasnije preko \"Pošalji ponovo\"."));
}
QString inviteHelp(const l10n::S &s, const QString &webHost)
{
    // Without a host the English sentence would have a gap after "sign up at", so this wording
    // names the app alone. The Albanian text mentions no host and is the same in both branches;
    // edit both copies.
    if (webHost.isEmpty())
        return s.t(
            q(u"I dërgojmë email me lidhjen e regjistrimit. Kur krijon llogarinë me këtë email, hyn vetë "
              u"në kompaninë tuaj, pa asnjë hap tjetër."),
            q(u"They sign up in the app with this email and join your company automatically."),
            q(u"Radnik se registruje u aplikaciji ovim emailom i sam ulazi u vašu firmu."));
    return s.t(
        q(u"I dërgojmë email me lidhjen e regjistrimit. Kur krijon llogarinë me këtë email, hyn vetë në "
          u"kompaninë tuaj, pa asnjë hap tjetër."),
        q(u"They sign up at ") + webHost +
            q(u" (or in the app) with this email and join your company automatically."),
        q(u"Radnik se registruje na ") + webHost + q(u" ovim emailom i sam ulazi u vašu firmu."));
}

} // namespace mirovel::features::team::texts
