/*
 * Feeds workbooks built in memory to readXlsx and checks the rows that come back, or the XlsxError
 * that is thrown. Each test writes the XML of the parts by hand, wraps it with sheet or
 * sharedStrings and zips it with zipOf, so no file on disk is involved. The rows are plain string
 * lists in column order. Where an import is meant, they go on to mapRows, which turns them into
 * articles or gives a reason for refusing them.
 */
#include "../../catalog/catalog_builders.h"
#include "features/catalog/article_import.h"
#include "features/catalog/xlsx_reader.h"
#include "xlsx_builder.h"

#include <gtest/gtest.h>

namespace mirovel::features::catalog {
namespace {

using test::sharedStrings;
using test::sheet;
using test::zipOf;

// Cells with t="s" refer to these entries by position, from 0 to 2. The third is split into two
// formatted runs that must be joined, and the blank between the words is in the second run, so
// trimming each run would lose it.
const QByteArray kStrings = sharedStrings(
    "<si><t>Kodi</t></si><si><t>Emri</t></si>"
    "<si><r><rPr><b/></rPr><t>Dorezë</t></r><r><t xml:space=\"preserve\"> e bardhë</t></r></si>");

TEST(XlsxReaderTest, CellsLandInTheirColumnsWithSharedInlineAndPlainValues)
{
    // Row 1 names only A1 and D1, so B and C must be filled with empty strings. In row 3 the
    // second cell has no reference and takes the column after A. Index 9 lies past the three
    // shared strings and "x" is no number, so both cells read as empty, while the empty G3 still
    // widens the row to seven.
    const QByteArray workbook = zipOf({
        {QStringLiteral("xl/sharedStrings.xml"), kStrings},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"D1\" t=\"s\"><v>1</v></c></row>"
               "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>D-1</t></is></c><c t=\"s\"><v>2</v></c>"
               "<c r=\"C3\"><v>7.8</v></c><c r=\"D3\" t=\"s\"><v>9</v></c><c r=\"E3\" t=\"s\"><v>x</v></c>"
               "<c r=\"F3\" t=\"e\"><v>#N/A</v></c><c r=\"G3\" t=\"s\"/></row>")},
    });
    const QList<QStringList> rows = readXlsx(workbook);
    // The numbering jumps from row 1 to row 3, and the gap adds no empty row.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{"Kodi", "", "", "Emri"}));
    EXPECT_EQ(rows[1],
              (QStringList{"D-1", QString::fromUtf16(u"Dorezë e bardhë"), "7.8", "", "", "#N/A", ""}));
}

TEST(XlsxReaderTest, TheFirstSheetByNameIsReadAndANamespacedSheetGivesNoRows)
{
    // The second sheet is stored first in the archive, so taking the first entry would give "two".
    // The .rels part lies in a subfolder and is no sheet.
    const QByteArray twoSheets = zipOf({
        {QStringLiteral("xl/worksheets/sheet2.xml"),
         sheet("<row><c t=\"inlineStr\"><is><t>two</t></is></c></row>")},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         sheet("<row><c t=\"inlineStr\"><is><t>one</t></is></c></row>")},
        {QStringLiteral("xl/worksheets/_rels/sheet3.xml.rels"), "<x/>"},
    });
    EXPECT_EQ(readXlsx(twoSheets), (QList<QStringList>{{"one"}}));

    const QByteArray prefixed = zipOf(
        {{QStringLiteral("xl/worksheets/sheet1.xml"),
          "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
          "<x:row><x:c t=\"inlineStr\"><x:is><x:t>Kodi</x:t></x:is></x:c>"
          "<x:c t=\"inlineStr\"><x:is><x:t>Emri</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>"}});
    const QList<QStringList> rows = readXlsx(prefixed);
    // Prefixed elements are not recognised, yet this is no error: the list is empty, and mapRows
    // then reports the missing header.
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(mapRows(rows, *mirovel::catalog::test::catalogOf({})).reason, QStringLiteral("header"));
    EXPECT_TRUE(readXlsx(zipOf({{QStringLiteral("xl/workbook.xml"), "<workbook/>"}})).isEmpty());
}

TEST(XlsxReaderTest, FilesThatCannotBeReadAreRefused)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // A run of equal blanks deflates to far less than 2048 bytes, so only a check of the unpacked
    // size can refuse it.
    const QByteArray bomb = QByteArray(4096, ' ');
    const std::vector<Case> cases{
        {"no zip", "Kodi;Emri\nA;B\n"},
        {"empty", ""},
        {"not utf-8",
         zipOf({{QStringLiteral("xl/worksheets/sheet1.xml"), sheet("<row><c><v>\xFF</v></c></row>")}})},
        {"malformed", zipOf({{QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><row>"}})},
        {"malformed strings", zipOf({{QStringLiteral("xl/sharedStrings.xml"), "<sst><si>"},
                                     {QStringLiteral("xl/worksheets/sheet1.xml"), sheet("")}})},
        {"doctype", zipOf({{QStringLiteral("xl/worksheets/sheet1.xml"),
                            "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaa\">]><worksheet><sheetData>"
                            "<row><c><v>&a;</v></c></row></sheetData></worksheet>"}})},
        {"oversized entry", zipOf({{QStringLiteral("xl/worksheets/sheet1.xml"), sheet(bomb)}})},
        {"column beyond the sheet", zipOf({{QStringLiteral("xl/worksheets/sheet1.xml"),
                                            sheet("<row><c r=\"ZZZZZZ1\"><v>1</v></c></row>")}})},
    };
    // The limit applies to all the cases, but the parts of the others are well below 2048 bytes
    // and must fail for their own reason.
    XlsxLimits limits;
    limits.entryBytes = 2048;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(readXlsx(c.bytes, limits), XlsxError);
    }
    // The same oversized sheet reads under the ordinary limit.
    EXPECT_NO_THROW(readXlsx(zipOf({{QStringLiteral("xl/worksheets/sheet1.xml"), sheet(bomb)}})));
}

TEST(XlsxReaderTest, AWorkbookImportsThroughTheSameMapping)
{
    const QByteArray workbook = zipOf({
        {QStringLiteral("xl/sharedStrings.xml"), kStrings},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         sheet("<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
               "<c r=\"C1\" t=\"inlineStr\"><is><t>Cmimi</t></is></c></row>"
               "<row><c r=\"A2\" t=\"inlineStr\"><is><t>D-1</t></is></c><c r=\"B2\" t=\"s\"><v>2</v></c>"
               "<c r=\"C2\"><v>7.8</v></c></row>")},
    });
    // The extension is in capitals and must still lead to the workbook reader. The first row is
    // the header, which leaves one article, and since the sheet has no kind column, the kind is
    // worked out by the mapping.
    const MappedRows mapped = mapRows(readImportFile(QStringLiteral("list.XLSX"), workbook),
                                      *mirovel::catalog::test::catalogOf({}));
    ASSERT_EQ(mapped.rows.size(), 1);
    EXPECT_EQ(mapped.rows[0].kind, QStringLiteral("handle"));
    EXPECT_EQ(mapped.rows[0].price, 7.8);
}

} // namespace
} // namespace mirovel::features::catalog
