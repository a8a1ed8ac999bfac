/*
 * Checks the texts a service hands to people and the labels of the roles, in the languages of
 * Lang::all(). The service texts sit in one table: a row pairs a function from a language to a
 * text with the values that text must hold, and one loop puts the same demands to the rows. Role
 * labels are walked from roleKeys(), so a key added there is tested without a change here.
 */
#include "../support/qt_printers.h"
#include "l10n/role_names.h"
#include "l10n/service_texts.h"
#include "l10n/strings.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace mirovel::l10n {
namespace {

TEST(ServiceTexts, AReaderGetsTheLanguageOfTheirCodeAndEnglishForAnyOther)
{
    for (Lang lang : Lang::all())
        EXPECT_EQ(readerLang(lang.code()), lang) << lang.code().toStdString();
    // The match is exact: upper case, a leading blank and a region suffix as in "sq-AL" miss. The
    // fallback here is English, whereas Lang::fromCode falls back to Albanian.
    for (const char *code : {"", "DE", " fr", "es", "sq-AL"})
        EXPECT_EQ(readerLang(QString::fromLatin1(code)), Lang::en) << code;
}

TEST(ServiceTexts, EveryTextIsWrittenInEachLanguageAndKeepsItsValues)
{
    struct Case
    {
        const char *name;
        // Texts that need just the language are stored as plain functions; the lambdas capture the
        // locals above by reference, so those must stay declared before the table and outlive it.
        std::function<QString(Lang)> text;
        QStringList values; // what the text must hold whatever its language
    };
    const QString number = QStringLiteral("2026-0007");
    const QString code = QStringLiteral("042042");
    const QString company = QStringLiteral("Dritare");
    const QString link = QStringLiteral("https://app.example/?signup");
    const std::vector<Case> cases = {
        {"measurement sent", measurementSentTitle, {}},
        {"quote accepted", [&](Lang l) { return quoteDecidedTitle(l, true, number); }, {number}},
        {"quote declined", [&](Lang l) { return quoteDecidedTitle(l, false, number); }, {number}},
        {"member joined", memberJoinedTitle, {}},
        {"sign-up subject", [&](Lang l) { return signupCodeSubject(l, code); }, {code}},
        {"sign-up text", [&](Lang l) { return signupCodeText(l, code); }, {code, QStringLiteral("60")}},
        {"recovery subject", [&](Lang l) { return recoveryCodeSubject(l, code); }, {code}},
        {"recovery text", [&](Lang l) { return recoveryCodeText(l, code); }, {code, QStringLiteral("60")}},
        {"invitation subject",
         [&](Lang l) { return invitationSubject(l, QStringLiteral("Ana"), company); },
         {QStringLiteral("Ana"), company}},
        {"invitation text", [&](Lang l) { return invitationText(l, link); }, {link}},
        {"in the app", inTheApp, {QStringLiteral("Mirovel")}},
        {"added to the team", [&](Lang l) { return addedToTeamSubject(l, company); }, {company}},
        {"quote mail subject",
         [&](Lang l) { return quoteMailSubject(l, number, company); },
         {number, company}},
        {"portal line", quotePortalLine, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QSet<QString> seen;
        for (Lang lang : Lang::all()) {
            SCOPED_TRACE(lang.code().toStdString());
            const QString text = c.text(lang);
            EXPECT_FALSE(text.isEmpty());
            // None of the listed values holds a brace, so a brace found here comes from the
            // wording itself.
            EXPECT_FALSE(text.contains(QLatin1Char('{')))
                << "every placeholder filled: " << text.toStdString();
            for (const QString &value : c.values)
                EXPECT_TRUE(text.contains(value)) << text.toStdString();
            seen.insert(text);
        }
        // The set drops equal texts: if one language repeated the English wording, five would
        // remain. A language added to Lang::all() changes this number.
        EXPECT_EQ(seen.size(), 6) << "each language has its own words";
    }
}

TEST(RoleNames, EveryRoleHasItsLabelInEachLanguage)
{
    for (const QString &role : roleKeys()) {
        SCOPED_TRACE(role.toStdString());
        for (Lang lang : Lang::all()) {
            EXPECT_FALSE(roleLabel(lang, role).isEmpty()) << lang.code().toStdString();
            EXPECT_EQ(roleLabel(S(lang), role), roleLabel(lang, role));
        }
    }
    EXPECT_EQ(roleLabel(Lang::sq, QStringLiteral("owner")), QStringLiteral("Pronar"));
    EXPECT_EQ(roleLabel(Lang::en, QStringLiteral("partner")), QStringLiteral("Partner (reseller)"));
    EXPECT_EQ(roleLabel(Lang::sr, QStringLiteral("accountant")), QStringLiteral("Finansije"));
    EXPECT_EQ(roleLabel(Lang::de, QStringLiteral("sales")), QStringLiteral("Vertrieb"));
    EXPECT_EQ(roleLabel(Lang::fr, QStringLiteral("owner")), QStringLiteral("Propriétaire"));
    // An unknown key gives an empty label, unlike S::quoteStatus, which returns an unknown code as
    // it came.
    EXPECT_TRUE(roleLabel(Lang::en, QStringLiteral("boss")).isEmpty()) << "no role";
}

} // namespace
} // namespace mirovel::l10n
