#include "features/catalog/xlsx_reader.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <quazip.h>
#include <quazipfile.h>

namespace mirovel::features::catalog {

namespace {

/** The inflated bytes of one entry; past the limit the entry is refused, whatever its header said. */
QByteArray inflate(QuaZip &zip, const QString &name, qint64 limit)
{
    if (!zip.setCurrentFile(name, QuaZip::csSensitive))
        throw XlsxError("missing entry " + name.toStdString());
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        throw XlsxError("cannot open entry " + name.toStdString());
    QByteArray out;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0)
            throw XlsxError("damaged entry " + name.toStdString());
        if (n == 0)
            break;
        if (out.size() + n > limit)
            throw XlsxError("entry " + name.toStdString() + " is larger than " + std::to_string(limit) +
                            " bytes");
        out.append(chunk, n);
    }
    file.close();
    if (file.getZipError() != 0)
        throw XlsxError("damaged entry " + name.toStdString());
    return out;
}

/** The part as text: strictly UTF-8. */
QString decoded(const QByteArray &bytes, const QString &name)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw XlsxError(name.toStdString() + " is not UTF-8");
    return text;
}

/** A stream reader over a part that refuses a document type before anything of it is used. */
class PartReader
{
public:
    PartReader(const QString &text, QString name) : m_xml(text), m_name(std::move(name)) {}

    /** The next start element, or false at the end; throws on malformed XML or a DTD. */
    bool nextStart()
    {
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD)
                throw XlsxError(m_name.toStdString() + " declares a document type");
            if (token == QXmlStreamReader::StartElement)
                return true;
        }
        check();
        return false;
    }

    /** Reads on to the end of the current element (depth 1). Inside it, calls `onStart` for each
     *  start element with its depth, `onEnd` with the depth of each element that ends, and `onText`
     *  for each text. */
    template <typename Start, typename End, typename Text> void within(Start onStart, End onEnd, Text onText)
    {
        int depth = 1;
        while (depth > 0 && !m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD)
                throw XlsxError(m_name.toStdString() + " declares a document type");
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                onStart(depth);
            } else if (token == QXmlStreamReader::EndElement) {
                if (depth > 1)
                    onEnd(depth);
                --depth;
            } else if (token == QXmlStreamReader::Characters) {
                onText();
            }
        }
        check();
    }

    QXmlStreamReader &xml() { return m_xml; }

private:
    void check()
    {
        if (m_xml.hasError())
            throw XlsxError(m_name.toStdString() + ": " + m_xml.errorString().toStdString());
    }

    QXmlStreamReader m_xml;
    QString m_name;
};

/** Element names as written, prefix included. */
QStringView tag(QXmlStreamReader &xml)
{
    return xml.qualifiedName();
}

/** Every <si> gives one string: the texts of all <t> inside it, joined. */
QStringList sharedStrings(const QString &text)
{
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    PartReader reader(text, name);
    QStringList strings;
    while (reader.nextStart()) {
        if (tag(reader.xml()) != u"si")
            continue;
        QString joined;
        int tDepth = 0; // depth of the <t> the reader is inside, 0 outside any
        reader.within(
            [&](int depth) {
                if (tDepth == 0 && tag(reader.xml()) == u"t")
                    tDepth = depth;
            },
            [&](int depth) {
                if (depth == tDepth)
                    tDepth = 0;
            },
            [&] {
                if (tDepth != 0)
                    joined += reader.xml().text();
            });
        strings.append(joined);
    }
    return strings;
}

/** The column index of a cell reference ("B7" → 1); none when it does not start with A–Z. */
int columnOf(QStringView reference)
{
    qint64 number = 0;
    int letters = 0;
    for (const QChar c : reference) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        number = number * 26 + (c.unicode() - 'A' + 1);
        if (number > 16384) // beyond the widest sheet: no real cell, and no huge padding either
            return -2;
        ++letters;
    }
    return letters == 0 ? -1 : int(number - 1);
}

QList<QStringList> sheetRows(const QString &text, const QString &name, const QStringList &strings)
{
    PartReader reader(text, name);
    QList<QStringList> rows;
    while (reader.nextStart()) {
        if (tag(reader.xml()) != u"row")
            continue;
        QStringList row;
        // Per cell: where it goes, its type, its first <v>, the texts of its <t>s.
        int cellDepth = 0;
        int index = 0;
        QString type;
        QString value;
        bool haveValue = false;
        int vDepth = 0; // depth of the cell's first <v> while inside it
        QString inlineText;
        int tDepth = 0; // depth of the <t> the reader is inside
        const auto finishCell = [&] {
            QString cell;
            if (type == u"s") {
                bool ok = false;
                const int n = value.trimmed().toInt(&ok);
                cell = ok && n >= 0 && n < strings.size() ? strings.at(n) : QString();
            } else if (type == u"inlineStr") {
                cell = inlineText;
            } else {
                cell = value;
            }
            while (row.size() <= index)
                row.append(QString());
            row[index] = cell.trimmed();
        };
        reader.within(
            [&](int depth) {
                QXmlStreamReader &xml = reader.xml();
                if (depth == 2 && tag(xml) == u"c") {
                    cellDepth = depth;
                    const int column = columnOf(xml.attributes().value(QStringLiteral("r")));
                    if (column == -2)
                        throw XlsxError(name.toStdString() + ": cell reference beyond the last column");
                    index = column >= 0 ? column : int(row.size());
                    type = xml.attributes().value(QStringLiteral("t")).toString();
                    value.clear();
                    haveValue = false;
                    vDepth = 0;
                    inlineText.clear();
                    tDepth = 0;
                    return;
                }
                if (cellDepth != 0 && depth == cellDepth + 1 && tag(xml) == u"v" && !haveValue) {
                    vDepth = depth;
                    haveValue = true;
                } else if (cellDepth != 0 && tDepth == 0 && tag(xml) == u"t") {
                    tDepth = depth;
                }
            },
            [&](int depth) {
                if (depth == vDepth)
                    vDepth = 0;
                if (depth == tDepth)
                    tDepth = 0;
                if (depth == cellDepth) {
                    finishCell();
                    cellDepth = 0;
                }
            },
            [&] {
                if (vDepth != 0)
                    value += reader.xml().text();
                if (tDepth != 0)
                    inlineText += reader.xml().text();
            });
        rows.append(row);
    }
    return rows;
}

} // namespace

QList<QStringList> readXlsx(const QByteArray &bytes, const XlsxLimits &limits)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        throw XlsxError("not a ZIP archive");
    if (zip.getEntriesCount() > limits.entries)
        throw XlsxError("the archive lists too many entries");
    const QStringList names = zip.getFileNameList();

    QStringList strings;
    const QString sharedName = QStringLiteral("xl/sharedStrings.xml");
    if (names.contains(sharedName))
        strings = sharedStrings(decoded(inflate(zip, sharedName, limits.entryBytes), sharedName));

    static const QRegularExpression sheetPattern(QStringLiteral("^xl/worksheets/sheet\\d+\\.xml$"));
    QStringList sheets;
    for (const QString &name : names)
        if (sheetPattern.match(name).hasMatch())
            sheets.append(name);
    if (sheets.isEmpty())
        return {};
    std::sort(sheets.begin(), sheets.end());
    const QString sheet = sheets.front();
    return sheetRows(decoded(inflate(zip, sheet, limits.entryBytes), sheet), sheet, strings);
}

} // namespace mirovel::features::catalog
