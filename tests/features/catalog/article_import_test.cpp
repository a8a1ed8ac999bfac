/*
 * Follows an article list from the bytes of a file to rows ready for the catalogue. readCsv splits
 * bytes into trimmed cells, mapRows finds the header, picks columns by name and matches codes
 * against the catalogue, and importNumber reads numbers written in different styles. When mapRows
 * finds nothing to import it says why in its reason, "header" or "empty"; on success the reason is
 * an empty string. The template test runs the whole chain on the file offered to users, so a
 * change to any step has to keep that file importable.
 */
#include "../../catalog/catalog_builders.h"
#include "features/catalog/article_import.h"

#include <gtest/gtest.h>

namespace mirovel::features::catalog {
namespace {

using mirovel::catalog::test::article;
using mirovel::catalog::test::catalogOf;

// Names the row type, so that tests can pass nested braces straight to mapRows.
QList<QStringList> table(std::initializer_list<QStringList> rows)
{
    return QList<QStringList>(rows);
}

TEST(ImportNumberTest, SpreadsheetNumbersReadAsWrittenAndDoubtfulOnesAreFlagged)
{
    struct Case
    {
        const char16_t *text;
        std::optional<double> value;
        // Separate from the value: "abc" is no number but not doubtful, "1.234.567" is no number
        // and doubtful, and "1.250" has a value that may still be wrong.
        bool doubtful;
    };
    // When both marks occur, the later one is the decimal mark, so "1.234,50" and "1,234.50" are
    // both 1234.5. A single mark is a decimal mark as well, but with exactly three digits after it
    // the text could mean thousands, hence the flag. "12,5" and "12.50" leave no such doubt.
    const std::vector<Case> cases{
        {u"1.234,50", 1234.5, false}, {u"1,234.50", 1234.5, false}, {u"€ 9,00", 9, false},
        {u"12,5", 12.5, false},       {u"7,80", 7.8, false},        {u"1.234.567", std::nullopt, true},
        {u"1.250", 1.25, true},   // many would mean 1250
        {u"1,234", 1.234, true},  // a lone comma is the decimal mark
        {u"\u22125,00", 5, true}, // the Unicode minus is dropped
        {u"-5", -5, false},           {u"5-3", std::nullopt, true}, {u"abc", std::nullopt, false},
        {u"", std::nullopt, false},   {u"12.50", 12.5, false},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const ImportNumber number = importNumber(text);
        // Compared without tolerance: the parsed text must give the very same double as the
        // literal.
        EXPECT_EQ(number.value, c.value);
        EXPECT_EQ(number.doubtful, c.doubtful);
    }
}

TEST(ImportHeaderTest, TheHeaderIsFoundInTheFirstFifteenRowsOnly)
{
    const auto catalog = catalogOf({});
    // Row numbers counted from 1: the first row, the last one searched and the first one beyond.
    for (const int at : {1, 15, 16}) {
        SCOPED_TRACE(at);
        QList<QStringList> rows;
        // Puts at - 1 title rows in front, so the header lands on row `at`.
        for (int i = 1; i < at; ++i)
            rows.append({QStringLiteral("Price list %1").arg(i)});
        rows.append({QStringLiteral("Kodi"), QStringLiteral("Emri")});
        rows.append({QStringLiteral("A-1"), QStringLiteral("Handle")});
        const MappedRows mapped = mapRows(rows, *catalog);
        EXPECT_EQ(mapped.reason, at <= 15 ? QString() : QStringLiteral("header"));
        // Without a header the article row below it must not be imported either.
        EXPECT_EQ(mapped.rows.size(), at <= 15 ? 1 : 0);
    }
}

TEST(ImportHeaderTest, CodeAndPriceColumnsAreKnownByTheirNamesInEveryLanguage)
{
    const auto catalog = catalogOf({});
    // Accents, letter case, a closing colon and an added "nr." must not matter: "Šifra" and
    // "SIFRA" name the same column.
    for (const char16_t *codeHeader : {u"Šifra", u"SIFRA", u"Artikulli nr.", u"Kodi:", u"code", u"Art"}) {
        const QString header = QString::fromUtf16(codeHeader);
        SCOPED_TRACE(header.toStdString());
        // The code stands in the second column here, so columns cannot be taken by position. Both
        // price headers begin with the same word, with and without the cedilla, and only the rest
        // tells the selling price from the purchase price.
        const MappedRows mapped =
            mapRows(table({{QStringLiteral("Naziv"), header, QStringLiteral("Cmimi i shitjes"),
                            QString::fromUtf16(u"Çmimi i blerjes")},
                           {QStringLiteral("Ručka"), QStringLiteral("R-1"), QStringLiteral("9,00"),
                            QStringLiteral("4,20")}}),
                    *catalog);
        ASSERT_EQ(mapped.rows.size(), 1);
        EXPECT_EQ(mapped.rows[0].code, QStringLiteral("R-1"));
        EXPECT_EQ(mapped.rows[0].price, 9.0);
        EXPECT_EQ(mapped.rows[0].cost, 4.2);
    }
    // A blank before the colon stays after trimming, so that cell names no column.
    EXPECT_EQ(mapRows(table({{QStringLiteral("Kodi :"), QStringLiteral("Emri")},
                             {QStringLiteral("A"), QStringLiteral("B")}}),
                      *catalog)
                  .reason,
              QStringLiteral("header"));
    // A row with a name column but no code column is no header.
    EXPECT_EQ(mapRows(table({{QStringLiteral("Emri"), QStringLiteral("Cmimi")}}), *catalog).reason,
              QStringLiteral("header"));
}

TEST(ImportMappingTest, RowsTakeKindUnitAndTheKnownArticleAsTheFileAndCatalogueSay)
{
    // The codes differ in letter case from those in the file below, so "p70-r" finds its article
    // only if case is ignored.
    const auto catalog =
        catalogOf({article("a1", "P70-R", "frame", "m", 7), article("a2", "Sill-1", "sill", "m", 5)});
    // Twelve rows go in and eight come out. "AB-1" repeats "ab-1" in another case and is dropped,
    // as are the row without a code and the one-cell row "sill-1", which has no name even though
    // the catalogue knows the code. The first "X-1" has no name either, and it must not reserve
    // its code, because the later, complete "X-1" is to be taken.
    const MappedRows mapped = mapRows(
        table({
            {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Unit")},
            {QStringLiteral("p70-r"), QStringLiteral("Frame renamed"), QStringLiteral("handle"),
             QStringLiteral("Kom")},
            {QStringLiteral("B-1"), QStringLiteral("Llajsne 20"), QStringLiteral("glazing_bead"),
             QString::fromUtf16(u"Copë")},
            {QStringLiteral("B-2"), QStringLiteral("Rama me llajsne"), QString(), QStringLiteral("m.")},
            {QStringLiteral("T-1"), QStringLiteral("Prag dere alu"), QString(), QString()},
            {QStringLiteral("S-2"), QStringLiteral("Prag mermeri"), QString(), QStringLiteral("xyz")},
            {QStringLiteral("O-1"), QStringLiteral("Montim"), QString(), QString()},
            {QStringLiteral("ab-1"), QStringLiteral("First"), QString(), QString()},
            {QStringLiteral("AB-1"), QStringLiteral("Second"), QString(), QString()},
            {QStringLiteral("X-1"), QString(), QString(), QString()},
            {QString(), QStringLiteral("No code"), QString(), QString()},
            {QStringLiteral("X-1"), QStringLiteral("Now with a name"), QString(), QString()},
            {QStringLiteral("sill-1")},
        }),
        *catalog);
    ASSERT_EQ(mapped.reason, QString());
    struct Expected
    {
        const char *code;
        const char *kind;
        const char *unit;
        bool known;
    };
    // An empty type cell leaves the kind to the name: "Prag" with "dere" is a threshold, "Prag
    // mermeri" a sill, and "Montim" matches nothing and becomes other. "Kom" and "Copë" both mean
    // pieces, which is also the unit of a new article whose unit cell is empty or unknown.
    const std::vector<Expected> expected{
        // A known article keeps its kind; a recognised unit replaces its unit.
        {"p70-r", "frame", "pcs", true},    {"B-1", "glazing_bead", "pcs", false},
        {"B-2", "frame", "m", false}, // "rama" stands before "llajsne"
        {"T-1", "threshold", "pcs", false}, {"S-2", "sill", "pcs", false},
        {"O-1", "other", "pcs", false},     {"ab-1", "other", "pcs", false},
        {"X-1", "other", "pcs", false},
    };
    // Stops the test on a wrong count, since the loop indexes both lists together.
    ASSERT_EQ(mapped.rows.size(), qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].code);
        const ImportRow &row = mapped.rows[qsizetype(i)];
        EXPECT_EQ(row.code, QString::fromLatin1(expected[i].code));
        EXPECT_EQ(row.kind, QString::fromLatin1(expected[i].kind));
        EXPECT_EQ(row.unit, QString::fromLatin1(expected[i].unit));
        EXPECT_EQ(row.existingId.has_value(), expected[i].known);
    }
    // The last row is the second "X-1", which shows that the nameless one was passed over.
    EXPECT_EQ(mapped.rows[7].name, QStringLiteral("Now with a name"));
    // The header is found this time, but its only row is shorter than the header and has no name,
    // so the reason is "empty" and not "header".
    EXPECT_EQ(
        mapRows(table({{QStringLiteral("Code"), QStringLiteral("Name")}, {QStringLiteral("A")}}), *catalog)
            .reason,
        QStringLiteral("empty"));
}

TEST(ImportCsvTest, DelimitersQuotesAndLineEnds)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QList<QStringList> rows;
    };
    // The delimiter is the one that occurs more often, and one semicolon against one comma goes to
    // the semicolon, leaving "b,c" whole. Inside quotes a delimiter or line break is content, and
    // a doubled quote stands for one.
    const std::vector<Case> cases{
        {"comma", "Code,Name,Price\nA,B,1\n", {{"Code", "Name", "Price"}, {"A", "B", "1"}}},
        {"tie keeps semicolon", "a;b,c\n", {{"a", "b,c"}}},
        {"tab", "a\tb\tc\n", {{"a", "b", "c"}}},
        {"quoted", "a;\"x;y\nz\";\"say \"\"hi\"\"\"\n", {{"a", "x;y\nz", "say \"hi\""}}},
        {"crlf", "a;b\r\nc;d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"cr only", "a;b\rc;d", {{"a", "bc", "d"}}},
        {"blank line", "a\n\nb", {{"a"}, {""}, {"b"}}},
        {"bom and trim", "\xEF\xBB\xBF  a ; b \n", {{"a", "b"}}},
        {"malformed utf-8", "a\xFF;b\n", {{QString::fromUtf16(u"a\uFFFD"), "b"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A lone carriage return is dropped and ends no row, so "b\rc" becomes "bc". A blank line
        // between rows stays as a row with one empty cell, while the line end after the last row
        // adds none. A byte that is not UTF-8 becomes U+FFFD instead of failing the file.
        EXPECT_EQ(readCsv(c.bytes), c.rows);
    }
}

TEST(ImportTemplateTest, TheTemplateIsBomCrLfAndImportsAsItsThreeRows)
{
    const QByteArray bytes = importTemplate();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // One header and three articles, each closed by its own line end.
    EXPECT_EQ(bytes.count("\r\n"), 4);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // As many line feeds as CRLF pairs, so none stands alone.
    EXPECT_EQ(bytes.count('\n'), 4);
    EXPECT_EQ(QString::fromLatin1(kTemplateFileName), QStringLiteral("mirovel-artikujt.csv"));

    // The empty catalogue means no code is already known, so kind and unit come from the file and
    // not from an existing article.
    const MappedRows mapped =
        mapRows(readImportFile(QString::fromLatin1(kTemplateFileName), bytes), *catalogOf({}));
    ASSERT_EQ(mapped.rows.size(), 3);
    const QList<ImportRow> expected{
        {"P70-R", "Rama PVC 70", "frame", "m", 7.8, 4.9, std::nullopt, false},
        {"DOR-01", QString::fromUtf16(u"Dorezë dritareje e bardhë"), "handle", "pcs", 9.0, 4.2, std::nullopt,
         false},
        {"ROL-ALU", QString::fromUtf16(u"Roletë e jashtme alumini"), "shutter", "m2", 95.0, 61.0,
         std::nullopt, false},
    };
    EXPECT_EQ(mapped.rows, expected);
}

} // namespace
} // namespace mirovel::features::catalog
