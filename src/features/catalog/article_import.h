#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::features::catalog {

/** One spreadsheet row mapped to an article: a new one, or the catalogue's article of that code. */
struct ImportRow
{
    QString code; // trimmed, never empty, spelled as in the file
    QString name; // trimmed, never empty
    QString kind; // an article kind, "other" when nothing matched
    QString unit; // a unit key, the known article's unit, or "pcs"
    std::optional<double> price;
    std::optional<double> cost;
    /** The catalogue article with the same code (compared without case); none for a new one. */
    std::optional<QString> existingId;
    /** A price or cost cell that may not say what it was read as (see ImportNumber). */
    bool doubtful = false;

    bool operator==(const ImportRow &other) const = default;
};

/** A number cell as the import reads it. */
struct ImportNumber
{
    std::optional<double> value;
    /** Read, but perhaps not as meant: a lone "." or "," before exactly three digits ("1.250" is
     *  1.25 here, and 1250 to many), a Unicode minus that was dropped (the number reads as
     *  positive), or digits that gave no number at all. The confirmation lists such rows. */
    bool doubtful = false;
};

/** The rows of mapRows and why there are none: "" when there are rows, "header" when no header
 *  row was found in the first 15 rows, "empty" when no row had both a code and a name. */
struct MappedRows
{
    QList<ImportRow> rows;
    QString reason;
};

/** The fields of a delimited text file (CSV or TXT), row by row. The delimiter is the one of ";",
 *  tab and "," that splits the first line into the most parts (ties in that order); double quotes
 *  enclose fields that hold the delimiter, line breaks or "" for a quote. Malformed UTF-8 is
 *  replaced, a leading byte-order mark dropped, fields trimmed. Never fails. */
QList<QStringList> readCsv(const QByteArray &bytes);

/** Finds the header row (a row with a code and a name column, in the first 15 rows, by the column
 *  names in Albanian, English and Serbian) and maps every later row with a code and a name to an
 *  article; a code met again in the file is skipped. */
MappedRows mapRows(const QList<QStringList> &rows, const mirovel::catalog::Catalog &catalog);

/** A number as written in a spreadsheet: "1.234,50" and "1,234.50" are 1234.5, "€ 9,00" is 9, "12,5"
 *  is 12.5; a lone "." or "," is the decimal mark; "1.234.567" and text without digits give none. */
ImportNumber importNumber(const QString &text);

/** A cell as the column and unit names are compared: lower-cased, trimmed, then without ".", "_"
 *  and ":". */
QString importNorm(const QString &text);

/** The import template: UTF-8 with a byte-order mark, a header and three sample rows, ";" between
 *  fields and CR LF after every line. */
QByteArray importTemplate();

/** The file name the template is offered under. */
inline constexpr const char *kTemplateFileName = "mirovel-artikujt.csv";

/** Reads a picked file by its name's extension: "xlsx" as a workbook (throws XlsxError when it
 *  cannot be read), anything else as delimited text. */
QList<QStringList> readImportFile(const QString &fileName, const QByteArray &bytes);

} // namespace mirovel::features::catalog
