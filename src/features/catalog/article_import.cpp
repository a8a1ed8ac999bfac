/*
 * Turns a picked file of articles into rows the catalogue can take in. readImportFile chooses a
 * reader by the file's extension and gives plain text cells; mapRows looks for the header among
 * the first rows, then builds one ImportRow per usable line and links it to the known article of
 * the same code. Headings, kinds and units are recognised through word tables, compared with cells
 * that importNorm has cleaned, so a new table word must be lower-case and free of ".", "_" and
 * ":". Nothing is stored here: odd numbers are only flagged as doubtful for the caller.
 */
#include "features/catalog/article_import.h"

#include "catalog/catalog.h"
#include "features/catalog/xlsx_reader.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <array>
#include <utility>

namespace mirovel::features::catalog {

namespace {

struct Names
{
    const char16_t *key;
    std::initializer_list<const char16_t *> names;
};

/** Header names by column key, in the order the keys take their cells. */
const std::array<Names, 6> &columnNames()
{
    static const std::array<Names, 6> table{{
        {u"code", {u"kodi", u"kod", u"code", u"sifra", u"šifra", u"artikulli nr", u"art"}},
        {u"name",
         {u"emri", u"emertimi", u"emërtimi", u"pershkrimi", u"përshkrimi", u"name", u"description", u"naziv",
          u"opis"}},
        {u"kind", {u"lloji", u"kategoria", u"kind", u"type", u"category", u"vrsta"}},
        {u"unit", {u"njesia", u"njësia", u"unit", u"jedinica", u"jm"}},
        {u"price",
         {u"cmimi", u"çmimi", u"cmimi i shitjes", u"çmimi i shitjes", u"price", u"sell price", u"cena",
          u"prodajna cena"}},
        {u"cost",
         {u"kosto", u"kostoja", u"cmimi i blerjes", u"çmimi i blerjes", u"cost", u"purchase", u"nabavna cena",
          u"nabavna"}},
    }};
    return table;
}

/** Article kinds by the words that give them, searched as substrings; the first kind wins, so
 *  "prag dere" (threshold) is tried before "prag" (sill). */
const std::array<Names, 16> &kindWords()
{
    static const std::array<Names, 16> table{{
        {u"frame", {u"rame", u"ramë", u"rama", u"frame", u"ram"}},
        {u"sash", {u"krah", u"sash", u"krilo"}},
        {u"mullion", {u"mbajtes", u"mbajtëse", u"mullion", u"prečka", u"precka", u"stulp"}},
        {u"glazing_bead", {u"llajsne", u"lajsne", u"bead", u"lajsna"}},
        {u"reinforcement", {u"armature", u"armaturë", u"reinforcement", u"celik", u"çelik", u"armatura"}},
        {u"threshold", {u"prag dere", u"threshold"}},
        {u"hardware", {u"mekaniz", u"hardware", u"okov", u"brave", u"bravë"}},
        {u"handle", {u"dorez", u"handle", u"ručka", u"rucka"}},
        {u"hinge", {u"mentesh", u"hinge", u"šarka", u"sarka"}},
        {u"gasket", {u"gome", u"gomë", u"gasket", u"guma", u"dihtung"}},
        {u"glass", {u"xham", u"glass", u"staklo"}},
        {u"panel", {u"panel"}},
        {u"shutter", {u"rolet", u"shutter", u"grila"}},
        {u"mosquito_net", {u"rrjet", u"mosquito", u"komarnik"}},
        {u"sill", {u"prag", u"sill", u"klupica", u"solbank"}},
        {u"consumable", {u"vida", u"silikon", u"shkum", u"consumable", u"potrošni"}},
    }};
    return table;
}

/** Units by their names, compared exactly. */
const std::array<Names, 8> &unitNames()
{
    static const std::array<Names, 8> table{{
        {u"m", {u"m", u"m1", u"ml", u"meter", u"metër", u"metar"}},
        {u"m2", {u"m2", u"m²", u"mk"}},
        {u"pcs", {u"cope", u"copë", u"pcs", u"pc", u"kom", u"cp", u"copa"}},
        {u"set", {u"set", u"komplet", u"garnitur"}},
        {u"kg", {u"kg"}},
        {u"l", {u"l", u"lit", u"liter"}},
        {u"pack", {u"pako", u"pack", u"paket"}},
        {u"bar", {u"shufer", u"shufër", u"bar", u"šipka"}},
    }};
    return table;
}

bool named(const Names &entry, const QString &text)
{
    for (const char16_t *name : entry.names)
        if (text == QStringView(name))
            return true;
    return false;
}

// A column the header lacks and a row that ends too early both read as an empty cell, so mapRows
// needs no check of its own before asking for one.
QString cellAt(const QStringList &row, const std::optional<int> &index)
{
    return index && *index < row.size() ? row.at(*index) : QString();
}

/** Column key → cell index of one row taken as a header. */
QHash<QString, int> headerOf(const QStringList &row)
{
    QHash<QString, int> columns;
    for (int i = 0; i < row.size(); ++i) {
        const QString text = importNorm(row.at(i));
        if (text.isEmpty())
            continue;
        for (const Names &entry : columnNames()) {
            const QString key = QString::fromUtf16(entry.key);
            // The leftmost cell keeps a key: with "Kodi;Emri;Përshkrimi" the name is column 1, and
            // the third cell, also a name word, is passed over.
            if (!columns.contains(key) && named(entry, text))
                columns.insert(key, i);
        }
    }
    return columns;
}

QString kindOf(const QString &kindCell, const QString &name)
{
    // A cell that is itself a kind key settles the matter before any word search. Without this
    // pass, "panel" beside the name "Rama PVC" would come out as a frame, as the frame words are
    // tried earlier.
    const QString cell = importNorm(kindCell);
    for (const Names &entry : kindWords())
        if (cell == QStringView(entry.key))
            return QString::fromUtf16(entry.key);
    // Cell and name are searched as one text, and the table's order decides, not the position in
    // the text: "Llajsne xhami" holds words of both glazing_bead and glass and becomes
    // glazing_bead.
    const QString words = importNorm(kindCell + QLatin1Char(' ') + name);
    for (const Names &entry : kindWords())
        for (const char16_t *word : entry.names)
            if (words.contains(QStringView(word)))
                return QString::fromUtf16(entry.key);
    return QStringLiteral("other");
}

std::optional<QString> unitOf(const QString &unitCell)
{
    const QString cell = importNorm(unitCell);
    for (const Names &entry : unitNames())
        if (named(entry, cell))
            return QString::fromUtf16(entry.key);
    return std::nullopt;
}

/** A lone "." or "," followed by exactly three digits: a thousands group to many readers. */
bool looksLikeThousands(const QString &kept)
{
    const qsizetype points = kept.count(QLatin1Char('.'));
    const qsizetype commas = kept.count(QLatin1Char(','));
    if (points + commas != 1)
        return false;
    // With exactly one mark present, one of the two searches gives -1, so the larger result is the
    // mark's place. "1.250" and "12,500" are flagged; ".500" is not, since nothing stands before
    // its point.
    const qsizetype at = std::max(kept.indexOf(QLatin1Char('.')), kept.indexOf(QLatin1Char(',')));
    const QString after = kept.mid(at + 1);
    return at > 0 && after.size() == 3;
}

} // namespace

QString importNorm(const QString &text)
{
    QString norm = text.toLower().trimmed();
    norm.remove(QLatin1Char('.'));
    norm.remove(QLatin1Char('_'));
    norm.remove(QLatin1Char(':'));
    return norm;
}

ImportNumber importNumber(const QString &text)
{
    // Keeps digits, marks and hyphens and drops the rest, currency signs and spaces included. "€
    // 1.234,50" goes to "1.234,50", then to "1234,50" once the earlier mark is taken as grouping,
    // then to "1234.50".
    QString kept;
    bool digits = false;
    for (const QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') ||
            c == QLatin1Char('.') || c == QLatin1Char('-')) {
            kept.append(c);
            digits = digits || c.isDigit();
        }
    }
    ImportNumber result;
    // A Unicode minus (or dash) is dropped with the other characters, so "−5" reads as 5.
    result.doubtful = text.contains(QChar(0x2212)) || text.contains(QChar(0x2013));
    if (kept.isEmpty())
        return result;
    result.doubtful = result.doubtful || looksLikeThousands(kept);
    // When both marks occur, the one that comes last is the decimal mark and the other kind is
    // removed. This must happen before the comma becomes a point below, or the two could no longer
    // be told apart.
    if (kept.contains(QLatin1Char(',')) && kept.contains(QLatin1Char('.'))) {
        if (kept.lastIndexOf(QLatin1Char('.')) > kept.lastIndexOf(QLatin1Char(',')))
            kept.remove(QLatin1Char(','));
        else
            kept.remove(QLatin1Char('.'));
    }
    kept.replace(QLatin1Char(','), QLatin1Char('.'));
    // Only plain decimals: an optional leading minus, digits, at most one point.
    const qsizetype minus = kept.lastIndexOf(QLatin1Char('-'));
    // lastIndexOf gives -1 without a minus and 0 for a leading one, so a range such as "10-20"
    // (minus at 2) has no value. Two marks of the same kind fail on the point count.
    bool ok =
        minus <= 0 && kept.count(QLatin1Char('.')) <= 1 && kept != u"-" && kept != u"." && kept != u"-.";
    const double value = ok ? kept.toDouble(&ok) : 0;
    // Failed text is doubtful for its digits only: "1.234.567" is reported, while "n.a.", of which
    // just two points are kept, counts as no number given.
    if (ok)
        result.value = value;
    else
        result.doubtful = result.doubtful || digits;
    return result;
}

QList<QStringList> readCsv(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // A byte-order mark left in place would stick to the first heading, and "Kodi" would then not
    // match the code column.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    QChar delimiter = QLatin1Char(';');
    // Counted once, on the first line and without regard to quotes, then used for the whole file.
    // Only a strictly larger count replaces ";", so a first line holding none of the three keeps
    // it.
    qsizetype parts = firstLine.count(delimiter) + 1;
    for (const QChar candidate : {QChar(QLatin1Char('\t')), QChar(QLatin1Char(','))}) {
        const qsizetype n = firstLine.count(candidate) + 1;
        if (n > parts) {
            parts = n;
            delimiter = candidate;
        }
    }

    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(c);
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == delimiter) {
            row.append(field.trimmed());
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            row.append(field.trimmed());
            field.clear();
            rows.append(row);
            row.clear();
        } else if (c != QLatin1Char('\r')) {
            field.append(c);
        }
    }
    // Saves a last line without a line break, and also what was collected when a quote is never
    // closed. After a final line break both are empty and no extra row appears.
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field.trimmed());
        rows.append(row);
    }
    return rows;
}

MappedRows mapRows(const QList<QStringList> &rows, const mirovel::catalog::Catalog &catalog)
{
    MappedRows mapped;
    int headerRow = -1;
    QHash<QString, int> columns;
    // Titles or blank lines may stand above the header. columns is replaced on each try and is
    // used only when the loop stopped at a match.
    for (int i = 0; i < std::min<qsizetype>(15, rows.size()); ++i) {
        columns = headerOf(rows.at(i));
        if (columns.contains(QStringLiteral("code")) && columns.contains(QStringLiteral("name"))) {
            headerRow = i;
            break;
        }
    }
    if (headerRow < 0) {
        mapped.reason = QStringLiteral("header");
        return mapped;
    }
    const auto column = [&columns](const char *key) -> std::optional<int> {
        const auto found = columns.constFind(QLatin1String(key));
        return found == columns.constEnd() ? std::nullopt : std::optional<int>(*found);
    };
    const std::optional<int> codeColumn = column("code"), nameColumn = column("name"),
                             kindColumn = column("kind"), unitColumn = column("unit"),
                             priceColumn = column("price"), costColumn = column("cost");

    // The later of two articles with one lower-cased code counts.
    QHash<QString, const mirovel::catalog::CatalogArticle *> known;
    for (const mirovel::catalog::CatalogArticle &article : catalog.articles())
        known.insert(QString::fromStdString(article.code).toLower(), &article);

    QSet<QString> seen;
    for (qsizetype r = headerRow + 1; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        ImportRow out;
        out.code = cellAt(row, codeColumn).trimmed();
        out.name = cellAt(row, nameColumn).trimmed();
        // Skipped before the code is noted as seen, so a line without a name does not block a
        // later complete line with the same code.
        if (out.code.isEmpty() || out.name.isEmpty())
            continue;
        const QString lower = out.code.toLower();
        if (seen.contains(lower))
            continue;
        seen.insert(lower);
        const mirovel::catalog::CatalogArticle *article = known.value(lower, nullptr);
        // A known article keeps its kind whatever the sheet says, but the sheet's unit, when
        // recognised, goes before the article's own.
        out.kind =
            article ? QString::fromStdString(article->kind) : kindOf(cellAt(row, kindColumn), out.name);
        const std::optional<QString> unit = unitOf(cellAt(row, unitColumn));
        out.unit = unit ? *unit : article ? QString::fromStdString(article->unit) : QStringLiteral("pcs");
        // A missing price or cost stays unset instead of becoming 0, and one doubtful cell of the
        // two marks the whole row.
        const ImportNumber price = importNumber(cellAt(row, priceColumn));
        const ImportNumber cost = importNumber(cellAt(row, costColumn));
        out.price = price.value;
        out.cost = cost.value;
        out.doubtful = price.doubtful || cost.doubtful;
        if (article)
            out.existingId = QString::fromStdString(article->id);
        mapped.rows.append(std::move(out));
    }
    if (mapped.rows.isEmpty())
        mapped.reason = QStringLiteral("empty");
    return mapped;
}

QByteArray importTemplate()
{
    const QString lines[] = {
        QStringLiteral("Kodi;Emri;Lloji;Njësia;Çmimi;Kosto"),
        QStringLiteral("P70-R;Rama PVC 70;frame;m;7,80;4,90"),
        QStringLiteral("DOR-01;Dorezë dritareje e bardhë;handle;copë;9,00;4,20"),
        QStringLiteral("ROL-ALU;Roletë e jashtme alumini;shutter;m2;95,00;61,00"),
    };
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

QList<QStringList> readImportFile(const QString &fileName, const QByteArray &bytes)
{
    // Only the text after the last dot counts, in any case: "list.old.XLSX" is a workbook. A name
    // without a dot is compared whole.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
    return extension == u"xlsx" ? readXlsx(bytes) : readCsv(bytes);
}

} // namespace mirovel::features::catalog
