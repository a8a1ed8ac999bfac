/*
 * Compares the customer search of the REST service, which can go through a trigram index, with a
 * plain reading of the table, on SQLite and PostgreSQL alike. The fixture writes customers into
 * two companies; one helper sends a search through the service, another loads the company's rows
 * and runs the matcher on each, and the two id lists must agree in content and order. Other tests
 * write through the service and search again, look at what the index alone gives, apply the search
 * migration to a store with rows, and start the service with an extension name that does not
 * exist.
 */
#include "backend/ilike.h"
#include "backend/search_index.h"
#include "backend/service.h"
#include "log_capture.h"
#include "rest_fixture.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

// The customer columns an ordinary search names. The texts of Person fill the same four, so each
// column can be the one that matches.
const char *const kSearched[] = {"name", "phone", "city", "email"};

/** A customer as the test writes it; a missing text is null. */
struct Person
{
    // Has to be set: addCustomer hands it to the row without a null check, unlike the three below.
    const char *name;
    // Null and "" are different inputs: a null pointer is stored as JSON null, which expected
    // never matches, while "" is stored as an empty string, which a pattern such as % does match.
    const char *phone = nullptr;
    const char *city = nullptr;
    const char *email = nullptr;
};

// Texts that fold in every way the service's matcher knows: accents, Albanian ë and ç, Cyrillic,
// Greek with final sigmas, a Turkish dotted capital I (two code points once lower-cased), the Kelvin
// sign (an ASCII k once lower-cased), the pattern characters themselves, and phones with spaces.
const Person kTricky[] = {
    {"Ëngjëll Çela", "044 123 456", "Prishtinë", "engjell@mail.al"},
    {"ÇAJUPI ÇELA", "+383 44 987 654", "Gjakovë"},
    {"Engjell Cela", "044 123 457", "Prishtina", "cela@example.com"},
    {"Петар Петровић", "063 555 12 34", "Београд", "petar@example.rs"},
    {"ΟΔΥΣΣΕΑΣ ΣΟΦΟΣ", nullptr, "Αθήνα"},
    {"İstanbul Tekstil", "0212 555 00 00", "İZMİR"},
    {"\u212Aelvin Dritare", "049 777 888", "Ferizaj"},
    {"50% off _sale_", nullptr, "Tiranë", "sale@example.com"},
    {"a\\b*c ltd", "038 40 40 40", "Pejë"},
    {"José Álvarez", "", "Málaga", "JOSE@EXAMPLE.ES"},
    {"ab"},
    {"x", nullptr, nullptr, nullptr},
    {"Ana Berisha", "049 111 222", "Tiranë", "ana@berisha.com"},
    {"ANA_BERISHA", "049-111-222", "Durrës"},
    {"Zoë Ünal", "+49 30 1234", "Köln", "zoe@ünal.de"},
};

/** The pattern the app sends for typed text: contained anywhere, each of its wildcards as itself. */
QString typed(const QString &text)
{
    // The outer % signs stay bare and mean "anywhere"; only the characters between them are
    // escaped. The text 50% becomes %50\%%, which asks for a real percent sign after 50.
    QString pattern = QStringLiteral("%");
    for (const QChar c : text) {
        // The backslash is in the set because it is the escape sign itself. The text a\b*c becomes
        // %a\\b\*c%; left alone, its backslash would be read as escaping the b.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

/** An or=(…) value naming the searched columns with one pattern, each written as a quoted value. */
QString orOf(const QString &pattern, const QStringList &columns)
{
    QString quoted = pattern;
    // Backslashes are doubled before quotes are escaped. The other way round, the backslash put
    // before a quote would be doubled too and the quote would end the value early. The pattern
    // %50\%% is written as "%50\\%%".
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    QStringList terms;
    for (const QString &column : columns)
        terms.append(column + QStringLiteral(".ilike.\"") + quoted + QLatin1Char('"'));
    // For the pattern %x% and the columns name and city this gives
    // (name.ilike."%x%",city.ilike."%x%"). The quotes keep commas and brackets inside a pattern
    // from being read as part of the list.
    return QLatin1Char('(') + terms.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The same columns as a QStringList, the form that both orOf and expected take.
QStringList allSearched()
{
    QStringList columns;
    for (const char *column : kSearched)
        columns.append(QLatin1String(column));
    return columns;
}

} // namespace

// Holds two companies and the helpers the searches are checked with. A test writes rows first,
// then gives searched and expected the same company, pattern, columns and limit; a difference
// between the two lists is a difference between the service and the matcher.
class SearchIndexTest : public RestFixture
{
protected:
    void SetUp() override
    {
        RestFixture::SetUp();
        addCompany("c1");
        addCompany("c2");
        // u1 belongs to both companies, so a search by u1 without a company filter has to give
        // rows of both, and one with a filter has to keep the other company's rows out.
        addMember("c1", "u1", "owner");
        addMember("c2", "u1", "sales");
        addMember("c2", "u2", "owner");
        owner = caller(QStringLiteral("u1"));
        other = caller(QStringLiteral("u2"));
    }

    /** Adds a customer to a company, `second` seconds into the day (the list is newest first). */
    QString addCustomer(const char *company, const Person &person, int second)
    {
        // The number is padded to five digits, as in c1-00007, so ids sort as text in the order of
        // their numbers. A second must not be used twice for one company, as the id would repeat.
        const QString id =
            QStringLiteral("%1-%2").arg(QLatin1String(company)).arg(second, 5, 10, QLatin1Char('0'));
        // Each second gives a created_at of its own, so newest first is a definite order among
        // rows added here.
        const QDateTime created = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()).addSecs(second);
        Json row{{"id", id.toStdString()},
                 {"company_id", company},
                 {"name", person.name},
                 {"created_at", Store::timestampText(created).toStdString()}};
        // A null pointer has to become JSON null here, since a JSON string cannot be built from
        // it.
        for (const auto &[column, value] : {std::pair{"phone", person.phone}, std::pair{"city", person.city},
                                            std::pair{"email", person.email}})
            row[column] = value ? Json(value) : Json(nullptr);
        insert("customers", row);
        return id;
    }

    /** What the service's matcher finds among a company's customers, in the list's order, at most
     *  `limit`: every row read and checked, as searches were made before the index. */
    QStringList expected(const char *company, const QString &pattern, const QStringList &columns, int limit)
    {
        QStringList found;
        // Rows with an equal created_at fall back to id ascending. The requests name only
        // created_at.desc, so the service has to break ties the same way for the lists to agree;
        // the grown list, where all rows share one time, depends on it.
        for (const Json &row :
             selectRows(*store, QStringLiteral("customers"), QStringLiteral("company_id = ?"),
                        {QLatin1String(company)}, QStringLiteral("created_at DESC, id ASC"))) {
            bool any = false;
            for (const QString &column : columns) {
                const Json &value = row[column.toStdString()];
                // The type is checked before the text is taken, as get<std::string> throws on
                // null. A null column therefore matches nothing, not even the pattern %.
                any = any || (value.is_string() &&
                              ilikeMatches(QString::fromStdString(value.get<std::string>()), pattern));
            }
            // The limit counts matches, not rows read, so a match far down the list is still found
            // when those before it fail.
            if (any && found.size() < limit)
                found.append(QString::fromStdString(row["id"].get<std::string>()));
        }
        return found;
    }

    /** The ids the service answers for the search, newest first, with its count when asked. */
    QStringList searched(const char *company, const QString &pattern, const QStringList &columns, int limit,
                         QByteArray *range = nullptr)
    {
        // The limit is filled in before the encoded pattern is appended. Percent codes such as %25
        // look like place markers to arg(), so they must not be in the string when it runs.
        QString target = QStringLiteral("customers?select=id&order=created_at.desc&limit=%1&or=").arg(limit) +
                         QString::fromUtf8(QUrl::toPercentEncoding(orOf(pattern, columns)));
        // A null company sends no filter, which leaves the choice of rows to what the caller may
        // see.
        if (company)
            target += QStringLiteral("&company_id=eq.") + QLatin1String(company);
        // The count is requested only when the caller passes a place for it; other searches go out
        // without the prefer header.
        const Response response = call("GET", target, owner, nullptr,
                                       range ? QHash<QByteArray, QByteArray>{{"prefer", "count=exact"}}
                                             : QHash<QByteArray, QByteArray>{});
        // EXPECT is used because ASSERT needs a function that returns void. After a bad status the
        // body is still read below.
        EXPECT_EQ(response.status, 200) << response.body.toStdString();
        if (range)
            *range = response.header("content-range");
        QStringList ids;
        for (const Json &row : response.bodyJson())
            ids.append(QString::fromStdString(row["id"].get<std::string>()));
        return ids;
    }

    Caller owner;
    Caller other;
};

// Runs every pattern over the tricky texts at two limits and on one column alone, then a search
// whose two columns have different patterns.
TEST_F(SearchIndexTest, FindsWhatTheMatcherFindsOnTrickyTexts)
{
    int second = 0;
    for (const Person &person : kTricky) {
        // The two companies take turns: c1 gets the odd seconds, 1 to 29 for the fifteen people,
        // and c2 the even ones, 2 to 30.
        addCustomer("c1", person, ++second);
        addCustomer("c2", person, ++second); // the same texts in another company stay out
    }
    // Texts of one or two characters, such as "ë" or "ab", hold no trigram, so the list covers
    // searches the index cannot narrow as well as those it can.
    const QStringList typedTexts{
        QStringLiteral("ë"),           QStringLiteral("Ë"),         QStringLiteral("ç"),
        QStringLiteral("çela"),        QStringLiteral("ËNGJ"),      QStringLiteral("engj"),
        QStringLiteral("prishtin"),    QStringLiteral("PRISHTINË"), QStringLiteral("петр"),
        QStringLiteral("ПЕТРОВИЋ"),    QStringLiteral("београд"),   QStringLiteral("σοφοσ"),
        QStringLiteral("σοφος"),       QStringLiteral("ΟΔΥΣΣ"),     QStringLiteral("istanbul"),
        QStringLiteral("i̇stanbul"),    QStringLiteral("İZMİR"),     QStringLiteral("izmi"),
        QStringLiteral("kelvin"),      QStringLiteral("KELVIN D"),  QStringLiteral("%"),
        QStringLiteral("_"),           QStringLiteral("\\"),        QStringLiteral("*"),
        QStringLiteral("50%"),         QStringLiteral("_sale_"),    QStringLiteral("a\\b*c"),
        QStringLiteral("b*c"),         QStringLiteral("a"),         QStringLiteral("ab"),
        QStringLiteral("x"),           QStringLiteral("123"),       QStringLiteral("044 123"),
        QStringLiteral("44 9"),        QStringLiteral("555 12 3"),  QStringLiteral("063 555"),
        QStringLiteral("+383"),        QStringLiteral("049-1"),     QStringLiteral("málaga"),
        QStringLiteral("ALVAREZ"),     QStringLiteral("josé@"),     QStringLiteral("ünal.de"),
        QStringLiteral("zoë ü"),       QStringLiteral("köln"),      QStringLiteral("tiranë"),
        QStringLiteral("ana berisha"), QStringLiteral("nobody"),    QStringLiteral("@"),
    };
    // Texts put through typed() have their wildcards escaped; those added further down go out as
    // they stand. So % is tested both as a character to find, %\%%, and as a pattern that matches
    // any text.
    QStringList patterns;
    for (const QString &text : typedTexts)
        patterns.append(typed(text));
    // Patterns as a client may write them: anchored, with wildcards of both kinds, empty, one of a kind.
    patterns += {QString(),
                 QStringLiteral("%"),
                 QStringLiteral("*"),
                 QStringLiteral("_"),
                 QStringLiteral("__"),
                 QStringLiteral("ab"),
                 QStringLiteral("AB"),
                 QStringLiteral("Ana Berisha"),
                 QStringLiteral("ana_berisha"),
                 QStringLiteral("ana berisha%"),
                 QStringLiteral("*berisha"),
                 QStringLiteral("%ë"),
                 QStringLiteral("%ë%ë%"),
                 QStringLiteral("_na%"),
                 QStringLiteral("%t_ran%"),
                 QStringLiteral("%044%456"),
                 QStringLiteral("%4 _2%"),
                 QStringLiteral("%cela%com"),
                 QStringLiteral("*ç*l*"),
                 QStringLiteral("%\\%%"),
                 QStringLiteral("%\\_%"),
                 QStringLiteral("%\\\\%"),
                 QStringLiteral("%\\*%"),
                 QStringLiteral("%петар п%"),
                 QStringLiteral("i̇%"),
                 QStringLiteral("%k%"),
                 QStringLiteral("%σ")};
    const QStringList columns = allSearched();
    for (const QString &pattern : patterns) {
        SCOPED_TRACE(pattern.toStdString());
        // 500 is far above the fifteen rows of the company, so this compares the full set of
        // matches.
        EXPECT_EQ(searched("c1", pattern, columns, 500), expected("c1", pattern, columns, 500));
        // Here the limit cuts the result. For the pattern % it must leave the two newest rows,
        // c1-00029 and c1-00027, which a cut made before sorting would not give.
        EXPECT_EQ(searched("c1", pattern, columns, 2), expected("c1", pattern, columns, 2));
        // One column alone, and two columns with patterns of their own.
        EXPECT_EQ(searched("c1", pattern, {QStringLiteral("city")}, 500),
                  expected("c1", pattern, {QStringLiteral("city")}, 500));
    }
    // Written by hand because orOf gives all columns the same pattern. The values are also
    // unquoted here, and their wildcards are stars.
    const QString two = QStringLiteral("(name.ilike.*ana*,city.ilike.*GJAKOV*)");
    const Response response =
        call("GET",
             QStringLiteral("customers?select=id&order=created_at.desc&company_id=eq.c1&or=") +
                 QString::fromUtf8(QUrl::toPercentEncoding(two)),
             owner);
    QStringList both = expected("c1", QStringLiteral("*ana*"), {QStringLiteral("name")}, 500);
    const QStringList gjakove = expected("c1", QStringLiteral("*GJAKOV*"), {QStringLiteral("city")}, 500);
    QStringList merged;
    // Every person has a name, so % on that column walks the whole company in list order. Keeping
    // the ids found by either pattern gives their union in that order, each id once: c1-00027 and
    // c1-00025 by name, then c1-00003 by city.
    for (const QString &id : expected("c1", QStringLiteral("%"), {QStringLiteral("name")}, 500)) {
        if (both.contains(id) || gjakove.contains(id))
            merged.append(id);
    }
    QStringList answered;
    for (const Json &row : response.bodyJson())
        answered.append(QString::fromStdString(row["id"].get<std::string>()));
    EXPECT_EQ(answered, merged);
}

// Compares the service with the matcher on a list of 1500 customers, with texts that match from
// none of the rows to all of them, and checks the reported total as well.
TEST_F(SearchIndexTest, AGrownListGivesTheSameRowsByIndexAndByWalkingTheList)
{
    // Enough rows that a common text is read by walking the list and a rare one by the index.
    const char *cities[] = {"Tiranë", "Prishtinë", "Shkodër"};
    QList<Json> rows;
    for (int i = 0; i < 1500; ++i) {
        // c1 gets all 1500 numbers and c2 every fifth, 300 rows. The same texts occur in both
        // companies, so a row leaking from one to the other shows as an extra id.
        for (const char *company : {"c1", "c2"}) {
            if (QLatin1String(company) == QLatin1String("c2") && i % 5 != 0)
                continue;
            rows.append(Json{{"id", QStringLiteral("%1-%2")
                                        .arg(QLatin1String(company))
                                        .arg(i, 5, 10, QLatin1Char('0'))
                                        .toStdString()},
                             {"company_id", company},
                             {"name", QStringLiteral("Klient %1").arg(i).toStdString()},
                             {"phone", QStringLiteral("044 %1").arg(100000 + i * 7).toStdString()},
                             {"city", cities[i % 3]},
                             {"email", QStringLiteral("klient%1@mail.al").arg(i).toStdString()},
                             {"created_at", QStringLiteral("2026-01-01T00:00:00.000Z").toStdString()}});
        }
    }
    insertRows(*store, QStringLiteral("customers"), rows);
    const QStringList columns = allSearched();
    // The hits in c1 differ widely: "klient 1499" finds one row, "klient 14" finds 111 (14, 140 to
    // 149 and 1400 to 1499), "TIRANË" 500 and "@mail.al" all 1500. "044 1000" finds the fifteen
    // phones from 044 100000 to 044 100098.
    for (const QString &text :
         {QStringLiteral("klient 1"), QStringLiteral("klient 14"), QStringLiteral("klient 1499"),
          QStringLiteral("TIRANË"), QStringLiteral("tir"), QStringLiteral("9"), QStringLiteral("99"),
          QStringLiteral("044 1000"), QStringLiteral("0 7"), QStringLiteral("@mail.al"),
          QStringLiteral("nobody here")}) {
        SCOPED_TRACE(text.toStdString());
        const QString pattern = typed(text);
        for (const int limit : {500, 5}) {
            EXPECT_EQ(searched("c1", pattern, columns, limit), expected("c1", pattern, columns, limit));
            EXPECT_EQ(searched("c2", pattern, columns, limit), expected("c2", pattern, columns, limit));
        }
        QByteArray range;
        // Only three rows are asked for, while the total in the range has to count all matches,
        // not just those on the page.
        const QStringList counted = searched("c1", pattern, columns, 3, &range);
        EXPECT_EQ(counted, expected("c1", pattern, columns, 3));
        // The limit of 100000 is above the number of rows, so nothing is cut and the size is the
        // true total.
        const qsizetype total = expected("c1", pattern, columns, 100000).size();
        EXPECT_TRUE(range.endsWith("/" + QByteArray::number(total))) << range.toStdString();
        // Without a company filter: both of the caller's companies, as the list reads them.
        QStringList mine =
            expected("c1", pattern, columns, 100000) + expected("c2", pattern, columns, 100000);
        // mine holds the matches of c1 followed by those of c2, not one list sorted across both,
        // so only the sizes are compared.
        EXPECT_EQ(searched(nullptr, pattern, columns, 100000).size(), mine.size());
    }
}

// Follows one customer through a patch, an insert beside it and a delete, searching after each
// write, so an entry left stale or missing shows at once.
TEST_F(SearchIndexTest, KeepsInStepWithWritesOfTheRows)
{
    const QString id = addCustomer("c1", {"Arben Gashi", "044 500 600", "Gjilan", "arben@mail.al"}, 1);
    const QStringList columns = allSearched();
    EXPECT_EQ(searched("c1", typed(QStringLiteral("arben gash")), columns, 500), QStringList{id});
    // Changes the name, clears the city and leaves phone and email alone. Afterwards the old name
    // and city must no longer be found and the new name must be.
    const Response changed = call("PATCH", QStringLiteral("customers?id=eq.") + id, owner,
                                  Json{{"name", "Besnik Krasniqi"}, {"city", nullptr}});
    ASSERT_EQ(changed.status, 204) << changed.body.toStdString();
    EXPECT_TRUE(searched("c1", typed(QStringLiteral("arben gash")), columns, 500).isEmpty());
    EXPECT_TRUE(searched("c1", typed(QStringLiteral("gjilan")), columns, 500).isEmpty());
    EXPECT_EQ(searched("c1", typed(QStringLiteral("KRASNIQ")), columns, 500), QStringList{id});
    // The email was not in the patch, so its text has to survive the rewriting of the entry.
    EXPECT_EQ(searched("c1", typed(QStringLiteral("arben@")), columns, 500), QStringList{id});
    // A change of a text the index does not hold leaves its entry as it is.
    ASSERT_EQ(
        call("PATCH", QStringLiteral("customers?id=eq.") + id, owner, Json{{"notes", "Thirr pas orës 5"}})
            .status,
        204);
    EXPECT_EQ(searched("c1", typed(QStringLiteral("besnik")), columns, 500), QStringList{id});
    // The reply has to carry the new row, because its id is not chosen here and is needed for the
    // comparisons that follow.
    const Response added = call("POST", QStringLiteral("customers"), owner,
                                Json{{"company_id", "c1"}, {"name", "Besnik Hoxha"}}, representation());
    ASSERT_EQ(added.status, 201) << added.body.toStdString();
    const QString second = QString::fromStdString(added.bodyJson()[0]["id"].get<std::string>());
    // The added row is expected first: the older one has the fixed time of one second past
    // midnight on 2026-01-01, while the new one was sent without a created_at.
    EXPECT_EQ(searched("c1", typed(QStringLiteral("besnik")), columns, 500), (QStringList{second, id}));
    ASSERT_EQ(call("DELETE", QStringLiteral("customers?id=eq.") + id, owner).status, 204);
    EXPECT_EQ(searched("c1", typed(QStringLiteral("besnik")), columns, 500), QStringList{second});
    // Deleting the company takes its rows' entries with them.
    store->exec(QStringLiteral("DELETE FROM companies WHERE id = ?"), {QStringLiteral("c1")});
    // expected reads the customers table itself, so an empty list shows that the rows went with
    // the company.
    EXPECT_TRUE(expected("c1", typed(QStringLiteral("besnik")), columns, 500).isEmpty());
    // The entries are in a table of their own only on SQLite. This test wrote customers for c1
    // alone, so the count over the whole table has to be zero.
    if (store->dialect().kind() == SqlDialect::Kind::Sqlite) {
        StoreQuery left = store->exec(QStringLiteral("SELECT COUNT(*) FROM customers_search_docs"));
        ASSERT_TRUE(left.next());
        EXPECT_EQ(left.value(0).toInt(), 0);
    }
}

// A match that lies behind many near misses must still be reached, even when the limit is small.
TEST_F(SearchIndexTest, TheServerReadsRowsThatMatchOnlyPastItsFirstWindow)
{
    // "a_c" narrows the server's reading to texts with an a before a c; the matcher keeps those with
    // one character between. The newest twenty are near misses, so the first window holds no match.
    int second = 0;
    // These rows get the seconds 1000 down to 981 and the real match gets 1, which makes it the
    // last in the list. In "abbc" two characters stand between a and c, so a_c does not match it;
    // in "xabcx" there is one.
    for (int i = 0; i < 20; ++i)
        addCustomer("c1", {"abbc"}, 1000 - i);
    const QString match = addCustomer("c1", {"xabcx"}, ++second);
    const QString pattern = QStringLiteral("%a_c%");
    EXPECT_EQ(searched("c1", pattern, {QStringLiteral("name")}, 5), QStringList{match});
    EXPECT_EQ(searched("c1", pattern, {QStringLiteral("name")}, 5),
              expected("c1", pattern, {QStringLiteral("name")}, 5));
}

// Looks at the narrowing itself rather than at search results: which patterns and columns it can
// be used for, and whether it keeps to the company asked for.
TEST_F(SearchIndexTest, TheIndexNarrowsTheRowsWhereItCan)
{
    const SearchIndex *index = searchIndexOf(*Schema::instance().find(QStringLiteral("customers")));
    ASSERT_NE(index, nullptr);
    const Table &customers = *index->table;
    // "Gashi" is long enough to hold trigrams: gas, ash and shi once lower-cased.
    const IlikeTerms rare{
        {customers.column(QStringLiteral("name")), IlikePattern(typed(QStringLiteral("Gashi")))}};
    const IlikeTerms short_{
        {customers.column(QStringLiteral("name")), IlikePattern(typed(QStringLiteral("ga")))}};
    EXPECT_TRUE(trigramQuery(rare).has_value());
    EXPECT_FALSE(trigramQuery(short_).has_value()) << "two characters hold no trigram";
    // The pattern is the same as in rare, so when no candidates come back for it, the cause is the
    // column, which the index does not hold.
    const IlikeTerms notes{
        {customers.column(QStringLiteral("notes")), IlikePattern(typed(QStringLiteral("Gashi")))}};
    addCustomer("c1", {"Arben Gashi"}, 1);
    addCustomer("c2", {"Agim Gashi"}, 2);
    if (store->dialect().kind() == SqlDialect::Kind::Sqlite) {
        // The answer is a JSON array as text. Both companies have a Gashi, so a size of one shows
        // that the company list was applied.
        const std::optional<QString> entries =
            searchCandidates(*store, *index, rare, {QStringLiteral("c1")}, 500);
        ASSERT_TRUE(entries.has_value());
        EXPECT_EQ(Json::parse(entries->toStdString()).size(), 1u) << "only the company's own entries";
        EXPECT_FALSE(searchCandidates(*store, *index, short_, {QStringLiteral("c1")}, 500).has_value());
        EXPECT_FALSE(searchCandidates(*store, *index, notes, {QStringLiteral("c1")}, 500).has_value());
        // People belong to no company: their entries are all in one range.
        const SearchIndex *people = searchIndexOf(*Schema::instance().find(QStringLiteral("profiles")));
        // The company list is empty because profiles are not kept by company. Two entries are
        // expected, for the two users SetUp adds.
        const std::optional<QString> named = searchCandidates(
            *store, *people, {{people->columns.first(), IlikePattern(typed(QStringLiteral("name u")))}}, {},
            500);
        ASSERT_TRUE(named.has_value());
        EXPECT_EQ(Json::parse(named->toStdString()).size(), 2u) << named->toStdString();
        // What follows reads a PostgreSQL plan and must not run on SQLite.
        return;
    }
    // PostgreSQL: the condition is on the expression the trigram index holds, and the server can
    // answer it from the index.
    QVariantList binds;
    const QString condition = searchCandidateSql(*store, customers, rare, binds);
    ASSERT_TRUE(condition.contains(searchTextSql(*store, *index))) << condition.toStdString();
    QString sql = QStringLiteral("EXPLAIN SELECT id FROM customers WHERE ") + condition;
    // Each value replaces the first question mark still left, so the binds have to be in the order
    // of their placeholders. This works for values without a quote or question mark of their own,
    // as here.
    for (const QVariant &bind : binds)
        sql.replace(sql.indexOf(QLatin1Char('?')), 1,
                    QLatin1Char('\'') + bind.toString() + QLatin1Char('\''));
    // With two rows the planner would prefer to read the whole table. Turning that choice off
    // makes the plan show whether the index can answer the condition at all; the setting belongs
    // to the connection, so it is reset afterwards.
    store->exec(QStringLiteral("SET enable_seqscan = off"));
    QString plan;
    // EXPLAIN gives its plan as one row per line, so the rows are joined before the index name is
    // looked for.
    for (StoreQuery explain = store->exec(sql); explain.next();)
        plan += explain.value(0).toString() + QLatin1Char('\n');
    store->exec(QStringLiteral("RESET enable_seqscan"));
    EXPECT_TRUE(plan.contains(QStringLiteral("customers_search"))) << plan.toStdString();
    QVariantList none;
    EXPECT_TRUE(searchCandidateSql(
                    *store, customers,
                    {{customers.column(QStringLiteral("name")), IlikePattern(QStringLiteral("%"))}}, none)
                    .isEmpty())
        << "a pattern of wildcards narrows nothing";
}

/** The search step applied to a store that already holds rows, as made by the steps before it. */
TEST(SearchIndexMigrationTest, BuildsTheIndexesForAStoreThatHoldsRows)
{
    const Settings settings = Settings::forTests();
    std::unique_ptr<Store> store = Store::open(settings.db);
    QList<Migration> before;
    for (const Migration &step : migrations()) {
        // The steps are recognised by the function they hold. target() gives null when apply holds
        // something else, such as a lambda, so the pointer is checked before it is compared.
        const auto *apply = step.apply.target<void (*)(Store &)>();
        if (apply && *apply == &createSearchIndexes)
            break;
        before.append(step);
    }
    // If the search step were not found, the loop would collect all steps and the rows would be
    // written after the indexes were made, leaving nothing to test.
    ASSERT_LT(before.size(), migrations().size());
    store->migrate(before);
    insertRow(*store, QStringLiteral("companies"), Json{{"id", "c1"}, {"name", "Dritare"}});
    insertRow(*store, QStringLiteral("companies"), Json{{"id", "c2"}, {"name", "Dyer"}});
    insertRow(*store, QStringLiteral("profiles"), Json{{"id", "u1"}, {"email", "u1@example.com"}});
    insertRow(*store, QStringLiteral("memberships"),
              Json{{"company_id", "c1"}, {"user_id", "u1"}, {"role", "owner"}});
    // Numbers divisible by three go to c2, ten rows, and the other twenty to c1.
    for (int i = 0; i < 30; ++i)
        insertRow(*store, QStringLiteral("customers"),
                  Json{{"company_id", i % 3 ? "c1" : "c2"},
                       {"name", QStringLiteral("Klientë %1 Çela").arg(i).toStdString()},
                       {"city", i % 2 ? "Tiranë" : "Pejë"}});
    insertRow(*store, QStringLiteral("articles"),
              Json{{"company_id", "c1"},
                   {"code", "AL-70"},
                   {"name", "Profil alumini"},
                   {"kind", "profile"},
                   {"unit", "m"}});
    // The whole list is passed, so this relies on migrate leaving out the steps applied above; the
    // search step now meets tables with rows in them.
    store->migrate(migrations());

    Rest rest(*store, settings);
    Caller owner;
    owner.userId = QStringLiteral("u1");
    // Sends a target as a request and returns the names, not the ids, of the rows. The query is
    // split at & and at the first = of each pair without any decoding, so values are written
    // plainly and must not contain an &.
    const auto ids = [&](const QString &target) {
        Request request;
        request.method = "GET";
        request.path = QStringLiteral("/rest/v1/") + target.section(QLatin1Char('?'), 0, 0);
        for (const QString &pair : target.section(QLatin1Char('?'), 1).split(QLatin1Char('&')))
            request.query.append({pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1)});
        const Response response = rest.handle(request, owner);
        EXPECT_EQ(response.status, 200) << response.body.toStdString();
        QStringList names;
        for (const Json &row : response.bodyJson())
            names.append(QString::fromStdString(row["name"].get<std::string>()));
        return names;
    };
    // "NTË 1" fits the numbers 1 and 10 to 19. Of these 12, 15 and 18 belong to c2, which leaves
    // eight.
    EXPECT_EQ(
        ids(QStringLiteral("customers?select=name&company_id=eq.c1&order=name.asc&or=(name.ilike.*NTË 1*,"
                           "city.ilike.*NTË 1*)")),
        (QStringList{QStringLiteral("Klientë 1 Çela"), QStringLiteral("Klientë 10 Çela"),
                     QStringLiteral("Klientë 11 Çela"), QStringLiteral("Klientë 13 Çela"),
                     QStringLiteral("Klientë 14 Çela"), QStringLiteral("Klientë 16 Çela"),
                     QStringLiteral("Klientë 17 Çela"), QStringLiteral("Klientë 19 Çela")}));
    // Only the code AL-70 contains "al-7"; the name does not, so this row is found through the
    // code column.
    EXPECT_EQ(ids(QStringLiteral("articles?select=name&or=(code.ilike.*al-7*,name.ilike.*al-7*)")),
              QStringList{QStringLiteral("Profil alumini")});
    // Rows written after the step have their entries too.
    insertRow(*store, QStringLiteral("customers"), Json{{"company_id", "c1"}, {"name", "Klientë 100 Çela"}});
    // "klientë 10" fits 10, written before the search step, and 100, written after it, so one
    // search covers both kinds of row.
    EXPECT_EQ(ids(QStringLiteral("customers?select=name&order=name.asc&or=(name.ilike.*klientë 10*)")),
              (QStringList{QStringLiteral("Klientë 10 Çela"), QStringLiteral("Klientë 100 Çela")}));
    if (store->dialect().kind() == SqlDialect::Kind::Postgres) {
        StoreQuery made = store->exec(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = "
                                                     "current_schema() AND indexname LIKE '%_search'"));
        ASSERT_TRUE(made.next());
        EXPECT_EQ(made.value(0).toInt(), searchIndexes().size());
    }
}

/** A PostgreSQL server without pg_trgm: the service starts, says so once in its log and searches
 *  as before. */
TEST(SearchWithoutTrigramsTest, TheServiceStartsAndSearchesWithoutTheExtension)
{
    // The extension name outlives the test, so the destructor puts it back on every way out,
    // including an early return from a failed ASSERT. Being declared first, it runs after the
    // service is gone.
    struct Restore
    {
        ~Restore() { setTrigramExtension(QStringLiteral("pg_trgm")); }
    } restore;
    // Set before the service is built, since the checks below are about what happens while it
    // starts.
    setTrigramExtension(QStringLiteral("mirovel_no_such_extension"));
    const Settings settings = Settings::forTests();
    // Has to exist before the service, or the lines written during its start would be missed.
    LogCapture log;
    Service service(settings);
    Store &store = service.store();
    const bool postgres = store.dialect().kind() == SqlDialect::Kind::Postgres;
    if (postgres) {
        const QStringList lines = log.lines();
        EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
            return line.contains(QStringLiteral("without trigram indexes"));
        })) << lines.join(QLatin1Char('\n')).toStdString();
        // No index with the search suffix may have been made in this schema.
        StoreQuery made = store.exec(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = "
                                                    "current_schema() AND indexname LIKE '%_search'"));
        ASSERT_TRUE(made.next());
        EXPECT_EQ(made.value(0).toInt(), 0);
    }
    insertRow(store, QStringLiteral("companies"), Json{{"id", "c1"}, {"name", "Dritare"}});
    insertRow(store, QStringLiteral("profiles"), Json{{"id", "u1"}, {"email", "u1@example.com"}});
    insertRow(store, QStringLiteral("memberships"),
              Json{{"company_id", "c1"}, {"user_id", "u1"}, {"role", "owner"}});
    for (const char *name : {"Ëngjëll Çela", "Engjell Cela", "ÇAJUPI", "Петар"})
        insertRow(store, QStringLiteral("customers"), Json{{"company_id", "c1"}, {"name", name}});
    Rest rest(store, settings);
    Caller owner;
    owner.userId = QStringLiteral("u1");
    // The expected names show that case is folded but accents are kept: *ËNGJ* finds "Ëngjëll" and
    // not "Engjell", while *ngj*, which avoids the accented letter, finds both.
    for (const auto &[pattern, expected] :
         {std::pair{QStringLiteral("*ËNGJ*"), QStringList{QStringLiteral("Ëngjëll Çela")}},
          std::pair{QStringLiteral("*çel*"), QStringList{QStringLiteral("Ëngjëll Çela")}},
          std::pair{QStringLiteral("*ç*"),
                    QStringList{QStringLiteral("ÇAJUPI"), QStringLiteral("Ëngjëll Çela")}},
          std::pair{QStringLiteral("*пет*"), QStringList{QStringLiteral("Петар")}},
          std::pair{QStringLiteral("*ngj*"),
                    QStringList{QStringLiteral("Engjell Cela"), QStringLiteral("Ëngjëll Çela")}}}) {
        Request request;
        request.method = "GET";
        request.path = QStringLiteral("/rest/v1/customers");
        request.query = {{QStringLiteral("select"), QStringLiteral("name")},
                         {QStringLiteral("order"), QStringLiteral("name.asc")},
                         {QStringLiteral("or"), QStringLiteral("(name.ilike.") + pattern + QLatin1Char(')')}};
        QStringList names;
        for (const Json &row : rest.handle(request, owner).bodyJson())
            names.append(QString::fromStdString(row["name"].get<std::string>()));
        EXPECT_EQ(names, expected) << pattern.toStdString();
    }
}
