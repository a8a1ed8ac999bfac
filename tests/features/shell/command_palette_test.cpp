/*
 * Checks matchPalette, which turns a search text into lists of matching actions, modules,
 * customers and quotes. The results are positions in the lists passed in, so an expectation such
 * as {7} depends on the order in which the test filled its vector. Small helpers build those
 * inputs, with module and action labels taken from the l10n::S they are given. One test varies
 * query and language over modules and the single action, the other covers customer and quote
 * records and their limit of six.
 */
#include "features/shell/command_palette.h"
#include "l10n/strings.h"

#include <gtest/gtest.h>

namespace mirovel::features::shell {
namespace {

// The module number equals the position in this list, so the expected lists in the cases can be
// read either way.
QList<PaletteModule> modules(const l10n::S &s)
{
    return {{0, QStringLiteral("dashboard"), s.mDashboard(), {}},
            {1, QStringLiteral("quotes"), s.mQuotes(), {}},
            {2, QStringLiteral("customers"), s.mCustomers(), {}},
            {3, QStringLiteral("production"), s.mProduction(), {}},
            {4, QStringLiteral("stock"), s.mStock(), {}},
            {5, QStringLiteral("field"), s.mField(), {}},
            {6, QStringLiteral("finance"), s.mFinance(), {}},
            {7, QStringLiteral("catalog"), s.mCatalog(), {}}};
}

QList<PaletteAction> actions(const l10n::S &s)
{
    return {{QStringLiteral("quotes.new"),
             s.t(QStringLiteral("Ofertë e re"), QStringLiteral("New quote"), QStringLiteral("Nova ponuda")),
             {}}};
}

// The name doubles as the id, so two customers of one test need different names.
data::Customer customer(const QString &name, std::optional<QString> phone = std::nullopt)
{
    data::Customer c;
    c.id = name;
    c.name = name;
    c.phone = std::move(phone);
    return c;
}

data::QuoteRow quote(const QString &number, std::optional<data::Customer> customer = std::nullopt)
{
    data::QuoteRow q;
    q.id = number;
    q.number = number;
    q.customer = std::move(customer);
    return q;
}

// Translates positions in `all` into module numbers; at() requires every index to lie inside the
// list.
QList<int> numbers(const QList<PaletteModule> &all, const QList<int> &indexes)
{
    QList<int> result;
    for (const int index : indexes)
        result.append(all.at(index).module);
    return result;
}

TEST(CommandPalette, MatchesModulesAndTheActionByTheirLabelsInTheLanguage)
{
    struct Case
    {
        const char *name;
        l10n::Lang lang;
        QString query;
        bool newQuote;
        QList<int> modules;
    };
    // Labels are matched in the language of the case: "ponud" finds both "Nova ponuda" and the
    // Serbian quotes label, so the action and module 1 are expected together.
    const std::vector<Case> cases = {
        {"empty: the action and all eight", l10n::Lang::en, QString(), true, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"fin: only finance", l10n::Lang::en, QStringLiteral("fin"), false, {6}},
        {"new: only the action", l10n::Lang::en, QStringLiteral("new"), true, {}},
        {"blanks and case do not count", l10n::Lang::en, QStringLiteral("  FIN "), false, {6}},
        {"Serbian ponud: action and quotes", l10n::Lang::sr, QStringLiteral("ponud"), true, {1}},
        {"Albanian", l10n::Lang::sq, QStringLiteral("katal"), false, {7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const l10n::S s(c.lang);
        const QList<PaletteModule> all = modules(s);
        const PaletteMatches matches = matchPalette(c.query, actions(s), all, {}, {});
        // The list of actions has one entry, so a match can only be position 0.
        EXPECT_EQ(matches.actions, c.newQuote ? QList<int>{0} : QList<int>{});
        EXPECT_EQ(numbers(all, matches.modules), c.modules);
        EXPECT_TRUE(matches.customers.isEmpty());
    }
}

TEST(CommandPalette, CustomersAndQuotesAreListedSixAtMostInLoadedOrder)
{
    const l10n::S s(l10n::Lang::en);
    std::vector<data::Customer> customers;
    for (int i = 0; i < 7; ++i)
        customers.push_back(customer(QStringLiteral("Hoxha ") + QString::number(i)));
    // Lands at position 7, after the seven Hoxhas at 0 to 6. The capitals in the phone number are
    // there for the "abc" query below.
    customers.push_back(customer(QStringLiteral("Berisha"), QStringLiteral("+355 69 123 ABC")));
    // The second quote has no customer, so it can be found by its number but must not break or
    // join a search by customer name.
    std::vector<data::QuoteRow> quotes = {quote(QStringLiteral("Q-2026-001"), customers[0]),
                                          quote(QStringLiteral("Q-2026-002")),
                                          quote(QStringLiteral("Q-2026-003"), customers[7])};

    PaletteMatches matches = matchPalette(QStringLiteral("hoxha"), actions(s), {}, customers, quotes);
    EXPECT_EQ(matches.customers, (QList<int>{0, 1, 2, 3, 4, 5})) << "7 match, the first 6 are listed";
    EXPECT_EQ(matches.quotes, (QList<int>{0})) << "by the customer's name";

    EXPECT_EQ(matchPalette(QStringLiteral("69 123"), actions(s), {}, customers, quotes).customers,
              (QList<int>{7}))
        << "a part of a phone number";
    // Names match regardless of case, as "hoxha" finds "Hoxha 0", but the lower-case "abc" does
    // not find the stored "ABC".
    EXPECT_TRUE(matchPalette(QStringLiteral("abc"), actions(s), {}, customers, quotes).customers.isEmpty())
        << "phone numbers are compared as stored";
    EXPECT_EQ(matchPalette(QStringLiteral("q-2026"), actions(s), {}, customers, quotes).quotes,
              (QList<int>{0, 1, 2}));
    // This differs from modules and actions, which an empty query lists in full.
    EXPECT_TRUE(matchPalette(QString(), actions(s), {}, customers, quotes).customers.isEmpty())
        << "no records for an empty query";
}

} // namespace
} // namespace mirovel::features::shell
