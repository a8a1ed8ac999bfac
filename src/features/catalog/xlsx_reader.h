#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <stdexcept>

namespace mirovel::features::catalog {

/** A workbook that cannot be read: no ZIP archive, an entry over its size limit, a part that is not
 *  UTF-8 or not well-formed XML, or a part that declares a document type. */
class XlsxError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** What one workbook may make the reader unpack. A spreadsheet file comes from outside: its entries
 *  say how large they are, but only the bytes actually inflated are counted. */
struct XlsxLimits
{
    /** Bytes of one inflated part (the shared strings, the worksheet). */
    qint64 entryBytes = 64 * 1024 * 1024;
    /** Entries the archive may list. */
    int entries = 10'000;
};

/** The cell texts of the first worksheet of an XLSX workbook ("xl/worksheets/sheetN.xml" with the
 *  smallest name as text), row by row as the sheet lists its rows, each row padded to its cells'
 *  columns. Element names are compared as written (no namespace resolution), so a part whose
 *  elements carry a prefix gives no rows. No entity of a document type is ever expanded: a part
 *  with a DTD is refused. Throws XlsxError. */
QList<QStringList> readXlsx(const QByteArray &bytes, const XlsxLimits &limits = {});

} // namespace mirovel::features::catalog
