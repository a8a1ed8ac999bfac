/*
 * Builds the customer's web pages as complete HTML and serves the static files they link to. The
 * offer page appends to one string from top to bottom: head, body attributes, header, summary,
 * notice, position cards, totals, contact, bottom bar and dialogs. Helpers take plain text, escape
 * it as it joins the markup and return finished HTML, so their results are inserted without a
 * second escape. The static files are prepared once, on first use, under names that hold a digest
 * of their content. An item's index ties its card, its scene and its viewer title together.
 */
#include "portal/portal_page.h"

#include "catalog/catalog.h"
#include "documents/document_fonts.h"
#include "documents/position_block.h"
#include "documents/quote_pdf.h"
#include "drawing/drawing_colors.h"
#include "drawing/image_bytes.h"
#include "engine/construction.h"
#include "engine/rounding.h"
#include "engine/thermal.h"
#include "l10n/formats.h"
#include "l10n/glass_texts.h"
#include "l10n/printed_names.h"
#include "l10n/strings.h"
#include "portal/portal_drawing.h"
#include "portal/portal_offer.h"
#include "portal/portal_texts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QUrl>
#include <cmath>
#include <map>

// Q_INIT_RESOURCE must be used outside any namespace; the stylesheet and script live in a static library.
static void initPortalFiles()
{
    // A resource in a static library may be dropped by the linker unless something refers to it;
    // without this call the ":/portal/" paths may not open.
    Q_INIT_RESOURCE(portal);
}

namespace mirovel::portal {

namespace {

using l10n::Lang;

/** The languages in the order of the page's menu. */
constexpr Lang kMenuOrder[] = {Lang::sq, Lang::de, Lang::it, Lang::fr, Lang::en, Lang::sr};

// The drawing box of a wide card; a narrow card scales the same drawing into its own box.
constexpr double kDrawingWidth = 280;
constexpr double kDrawingHeight = 230;

// Two lookups over one set of files: the first answers requests, the second gives pages the name
// to link to. They have to be filled together, or a page would link to a name that is not served.
struct StaticFiles
{
    // Keyed by the name with the digest in it, not by the plain name.
    QHash<QString, StaticFile> byName;
    // From the plain name to the name with the digest.
    QHash<QString, QString> versioned;
};

// The work is done in three passes whose order matters: name the files by digest, write the fonts'
// new names into the stylesheet, then name the stylesheet again by its changed content. The static
// local is set up once, even when several threads arrive together, and is not modified afterwards,
// so references into it stay valid while the program runs.
const StaticFiles &staticFiles()
{
    static const StaticFiles files = [] {
        initPortalFiles();
        documents::documentFont(documents::Face::sans, 10); // makes the faces' resource readable
        StaticFiles out;
        const struct
        {
            const char *name;
            const char *resource;
            const char *type;
        } sources[] = {
            {"portal.css", ":/portal/portal.css", "text/css; charset=utf-8"},
            {"portal.js", ":/portal/portal.js", "text/javascript; charset=utf-8"},
            {"icon.svg", ":/portal/icon.svg", "image/svg+xml"},
            {"mirovel.ico", ":/portal/mirovel.ico", "image/x-icon"},
            {"Geist.ttf", ":/document_fonts/Geist.ttf", "font/ttf"},
            {"GeistMono.ttf", ":/document_fonts/GeistMono.ttf", "font/ttf"},
        };
        for (const auto &source : sources) {
            QFile file(QString::fromLatin1(source.resource));
            // A file that does not open is left out of both lookups: staticName then hands back
            // the plain name, and staticFile finds nothing under it.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QByteArray bytes = file.readAll();
            const QString plain = QString::fromLatin1(source.name);
            // Twelve hexadecimal digits of the hash. Changed content gives a new name, so a
            // browser that kept the old file asks for the new one.
            const QString digest = QString::fromLatin1(
                QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(12));
            // The digest goes in after the first dot: portal.js with the digest 0123456789ab
            // becomes portal.0123456789ab.js.
            const QString name = plain.section(QLatin1Char('.'), 0, 0) + QLatin1Char('.') + digest +
                                 QLatin1Char('.') + plain.section(QLatin1Char('.'), 1);
            out.versioned.insert(plain, name);
            // The bytes are moved away here, so the digest has to be taken from them before this
            // line.
            out.byName.insert(name, StaticFile{source.type, std::move(bytes)});
        }
        // The stylesheet names the faces by their versioned names.
        for (auto it = out.byName.begin(); it != out.byName.end(); ++it) {
            if (!it.key().endsWith(QLatin1String(".css")))
                continue;
            // The match covers the brackets, so Geist.ttf is not found inside another name, and it
            // needs the address written without quotes. The new name is relative, so fonts must be
            // served beside the stylesheet.
            for (const char *font : {"Geist.ttf", "GeistMono.ttf"})
                it->bytes.replace(QByteArray("url(") + font + ')',
                                  "url(" + out.versioned.value(QLatin1String(font)).toUtf8() + ')');
        }
        // The stylesheet's name follows its content after the replacement.
        StaticFiles renamed;
        // A hash key cannot be changed in place, so both lookups are built anew. The stylesheet's
        // digest now covers the font names inside it: a new font gives a new stylesheet name as
        // well, and a stored stylesheet does not go on pointing at the old font.
        for (auto it = out.versioned.begin(); it != out.versioned.end(); ++it) {
            StaticFile file = out.byName.value(it.value());
            QString name = it.value();
            if (it.key() == QLatin1String("portal.css"))
                name =
                    QStringLiteral("portal.") +
                    QString::fromLatin1(
                        QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256).toHex().left(12)) +
                    QStringLiteral(".css");
            renamed.versioned.insert(it.key(), name);
            renamed.byName.insert(name, std::move(file));
        }
        return renamed;
    }();
    return files;
}

QString esc(const QString &text)
{
    return htmlEscaped(text);
}

// Starts with a space, so calls can be chained straight after a tag's name. The value is escaped
// but the name is not, so the name has to be a literal from the code.
QString attr(const char *name, const QString &value)
{
    return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + esc(value) + QLatin1Char('"');
}

// Settles the kind of minus sign for the page's amounts in one place; the discount row puts the
// same sign in front by itself.
QString money(double amount, Lang lang)
{
    return l10n::moneyText(amount, lang, l10n::Minus::trueMinus);
}

/** Icons drawn in paths, 24 units square, stroked with the text's colour by the stylesheet. */
QString icon(const char *name, int size = 16)
{
    static const std::map<std::string, const char *> paths{
        {"globe", "<circle cx='12' cy='12' r='9'/><path d='M3 12h18M12 3c3 3.5 3 14.5 0 18M12 3c-3 3.5-3 "
                  "14.5 0 18'/>"},
        {"pdf", "<path d='M6 3h8l4 4v14H6z'/><path d='M14 3v4h4M9 13h6M9 17h6'/>"},
        {"pen", "<path d='M4 20l4-1 11-11-3-3L5 16z'/><path d='M14 6l3 3'/>"},
        {"cube", "<path d='M12 3l8 4.5v9L12 21l-8-4.5v-9z'/><path d='M4 7.5l8 4.5 8-4.5M12 12v9'/>"},
        {"check", "<path d='M5 12.5l4.5 4.5L19 7.5'/>"},
        {"clock", "<circle cx='12' cy='12' r='9'/><path d='M12 7v5l3 2'/>"},
        {"noentry", "<circle cx='12' cy='12' r='9'/><path d='M7.5 12h9'/>"},
        {"link",
         "<path d='M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 "
         "5.7 5.7l1-1M4 4l3 3M20 20l-3-3'/>"},
        {"door", "<path d='M6 21V3h12v18M3 21h18M14.5 12h.01'/>"},
        {"close", "<path d='M6 6l12 12M18 6L6 18'/>"},
        {"chevron", "<path d='M7 10l5 5 5-5'/>"},
    };
    // An unknown name does not fail: it gives an empty drawing of the requested size, and the
    // layout keeps its place.
    const auto it = paths.find(name);
    // The first arg fills both %1 places, width and height; the second then fills %2 with the
    // paths.
    return QStringLiteral(
               "<svg class='icon' viewBox='0 0 24 24' width='%1' height='%1' aria-hidden='true'>%2</svg>")
        .arg(size)
        .arg(QString::fromUtf8(it == paths.end() ? "" : it->second));
}

/** An image from outside bytes as a data address: read with bounds, shrunk to `longSide`, re-encoded
 *  as PNG; empty when it does not read. */
QString imageData(const QByteArray &bytes, int longSide)
{
    // Both limits count: 8000 × 2000 is exactly 16,000,000 pixels, while 5000 × 5000 is 25,000,000
    // and too many although each side is below 8000.
    drawing::ImageBounds bounds;
    bounds.maxSide = 8000;
    bounds.maxPixels = 16'000'000;
    bounds.fitLongSide = longSide;
    bounds.formats = {"png", "jpeg", "jpg", "webp", "gif", "bmp"};
    const auto decoded = drawing::decodeImage(bytes, bounds);
    if (!decoded || decoded->image.isNull())
        return {};
    // Whatever format came in, PNG goes out, which is why the data address below can name a fixed
    // type.
    const QByteArray png = drawing::encodeImage(decoded->image, "PNG");
    if (png.isEmpty())
        return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Shared start of the pages here, ending with the closed head, so the caller opens the body. The
// offer's address carries its token in the query, and no-referrer keeps the browser from passing
// that address on to other sites. The script is deferred and therefore runs once the body is
// parsed, when the elements it looks up by id exist.
QString pageHead(Lang lang, const QString &title)
{
    return QStringLiteral("<!DOCTYPE html>\n<html") + attr("lang", lang.code()) +
           QStringLiteral("><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<meta name=\"referrer\" content=\"no-referrer\">"
                          "<meta name=\"robots\" content=\"noindex\"><title>") +
           esc(title) + QStringLiteral("</title>") +
           // The icon file for browsers without SVG icons; the others take the drawing.
           QStringLiteral("<link rel=\"icon\" sizes=\"32x32\"") +
           attr("href", QStringLiteral("/portal/v1/static/") + staticName(QStringLiteral("mirovel.ico"))) +
           QStringLiteral("><link rel=\"icon\" type=\"image/svg+xml\"") +
           attr("href", QStringLiteral("/portal/v1/static/") + staticName(QStringLiteral("icon.svg"))) +
           QStringLiteral("><link rel=\"stylesheet\"") +
           attr("href", QStringLiteral("/portal/v1/static/") + staticName(QStringLiteral("portal.css"))) +
           QStringLiteral("><script defer") +
           attr("src", QStringLiteral("/portal/v1/static/") + staticName(QStringLiteral("portal.js"))) +
           QStringLiteral("></script></head>");
}

// Heading and body are plain text and are escaped here; a page whose body already holds markup has
// to be put together without this helper. The heading also serves as the window title.
QString centredScreen(Lang lang, const char *iconName, const QString &heading, const QString &body)
{
    return pageHead(lang, heading) + QStringLiteral("<body class='screen'><main class='centred'>") +
           icon(iconName, 32) + QStringLiteral("<h1>") + esc(heading) + QStringLiteral("</h1><p>") +
           esc(body) + QStringLiteral("</p></main></body></html>");
}

/** What a position card needs of the offer catalogue. */
struct Resolved
{
    // The pointers lead into the catalogue's own lists, so a Resolved must not outlive the
    // catalogue. Null means that nothing was found.
    const catalog::CatalogSystem *system = nullptr;
    const engine::SystemRef *systemRef = nullptr;
    const engine::GlassRef *glass = nullptr;
    const engine::ColorRef *colorIn = nullptr;
    const engine::ColorRef *colorOut = nullptr;
};

// Looks up the item's ids in the offer's catalogue. The system falls back on the first one, since
// the drawing needs a geometry; glass and colours stay null when their id is unknown, and their
// detail rows are then left out.
Resolved resolve(const data::QuoteItem &item, const catalog::Catalog &catalog)
{
    Resolved out;
    const auto &systems = catalog.catalogSystems();
    for (std::size_t i = 0; i < systems.size(); ++i)
        if (QString::fromStdString(systems[i].id) == item.meta.system) {
            out.system = &systems[i];
            // One index serves both lists, so systems() has to keep the order and length of
            // catalogSystems().
            out.systemRef = &catalog.systems()[i];
        }
    if (!out.system && !systems.empty()) {
        out.system = &systems.front();
        out.systemRef = &catalog.systems().front();
    }
    for (const engine::GlassRef &glass : catalog.glass())
        if (QString::fromStdString(glass.id) == item.meta.glass)
            out.glass = &glass;
    // Inside and outside are searched in the same pass and may end at the same entry; the first
    // match is kept for each.
    for (const engine::ColorRef &color : catalog.colors()) {
        if (!out.colorIn && QString::fromStdString(color.id) == item.meta.colorIn)
            out.colorIn = &color;
        if (!out.colorOut && QString::fromStdString(color.id) == item.meta.colorOut)
            out.colorOut = &color;
    }
    return out;
}

// An id without a value, an empty one included, draws in opaque white, the same colour the parser
// gives a colour without a hex.
std::uint32_t colorValue(const catalog::Catalog &catalog, const QString &id)
{
    const auto it = catalog.colorValues().find(id.toStdString());
    return it == catalog.colorValues().end() ? 0xFFFFFFFFu : it->second;
}

// Escapes label and value, so callers pass plain text and may join the returned rows as they are.
QString detailRow(const QString &label, const QString &value)
{
    return QStringLiteral("<div class='detail'><span class='detail-label'>") + esc(label) +
           QStringLiteral("</span><span class='detail-value'>") + esc(value) +
           QStringLiteral("</span></div>");
}

QString extraKindLabel(const QString &kind, const PortalTexts &t)
{
    if (kind == QLatin1String("shutter"))
        return t.shutter();
    if (kind == QLatin1String("shutter_drive"))
        return t.operation();
    if (kind == QLatin1String("extension"))
        return t.extensionProfile();
    // A kind not named above still gets a row, under the general label.
    return t.extra();
}

// Builds the card of a drawn position. Drawing, scene and technical details need a system; extras,
// notes, size and price do not, and come out in any case. The details are collected in a string of
// their own while the drawing is written, because they stand further down in the card.
QString positionCard(const data::QuoteItem &item, const catalog::Catalog &catalog, int index,
                     const PortalTexts &t, const l10n::S &s)
{
    const Lang lang = t.lang();
    const Resolved r = resolve(item, catalog);
    const engine::Design &design = item.design;
    QString html = QStringLiteral("<article class='card position'>");
    QString details;
    // Null only when the catalogue has no system at all; the parser puts the demonstration systems
    // into an empty list.
    if (r.system) {
        // One construction serves the elevation, the 3D scene and the insulation value, so the
        // three describe the same unit.
        auto construction = std::make_shared<const engine::Construction>(
            engine::Construction::of(design, r.system->geometry));
        const QColor inside = QColor::fromRgba(colorValue(catalog, item.meta.colorIn));
        const QColor outside = QColor::fromRgba(colorValue(catalog, item.meta.colorOut));
        // The class number stops at 6 while data-viewer goes on: index 9 gives the class d6 but
        // the viewer number 9. The elevation is drawn in the inside colour.
        html += QStringLiteral("<button type='button' class='drawing d%1' data-viewer='%2'>")
                    .arg(std::min(index, 6))
                    .arg(index);
        html += QString::fromUtf8(positionSvg(construction, inside, {kDrawingWidth, kDrawingHeight}));
        html +=
            QStringLiteral("<span class='tag3d'>") + icon("cube", 13) + QStringLiteral("3D</span></button>");
        // The 3D view takes its own default colours for white and near-white profiles.
        const auto viewColor = [](const QColor &c) -> std::optional<QColor> {
            // White has a luminance of 1 and is passed as no colour; #1E2023 lies far below 0.8
            // and is kept.
            return drawing::relativeLuminance(c) > 0.8 ? std::nullopt : std::optional<QColor>(c);
        };
        const Json scene = sceneJson(*construction, viewColor(inside), viewColor(outside));
        QString sceneText = QString::fromStdString(scene.dump());
        // A closing script tag inside the text would end the element early. In JSON an escaped
        // slash means the same as a plain one, so the parsed data does not change.
        sceneText.replace(QLatin1String("</"), QLatin1String("<\\/"));
        html += QStringLiteral("<script type='application/json' class='scene' id='scene-%1'>").arg(index) +
                sceneText + QStringLiteral("</script>");

        // A shutter on its own skips system, glass, panel, colour, opening and insulation rows and
        // keeps its extras and notes.
        if (!design.shutterOnly()) {
            QString systemName = QString::fromStdString(r.system->name);
            systemName.remove(QStringLiteral(" (demo)"));
            details += detailRow(t.system(), systemName);
            // A glass id may be set on a unit made of panels alone, so the design is asked as well
            // before glass is named.
            if (r.glass && documents::holdsGlass(design))
                details += detailRow(t.glass(), QString::fromStdString(r.glass->name));
            const QString panels = documents::panelsText(design, s);
            if (!panels.isEmpty())
                details += detailRow(t.panel(), panels);
            if (r.colorIn)
                details += detailRow(t.colorInside(), QString::fromStdString(r.colorIn->name));
            // The outside colour gets its row when it differs from the inside by id or when the
            // inside is unknown; equal colours are named once.
            if (r.colorOut && (!r.colorIn || r.colorOut->id != r.colorIn->id))
                details += detailRow(t.colorOutside(), QString::fromStdString(r.colorOut->name));
            // Each name is listed once, in the order of the leaves: names A, B, A read "A, B".
            // Fixed leaves count like the others.
            QStringList openings;
            for (const auto &leaf : design.leaves()) {
                const QString name = s.openingName(leaf->opening());
                if (!openings.contains(name))
                    openings.append(name);
            }
            details += detailRow(t.opening(), openings.join(QStringLiteral(", ")));
            // The calculation gets the whole glass list by id beside the item's own glass. When an
            // id repeats, emplace keeps the first entry.
            std::map<std::string, engine::GlassRef> glassById;
            for (const engine::GlassRef &glass : catalog.glass())
                glassById.emplace(glass.id, glass);
            const engine::Thermal thermal =
                engine::thermalOf(*construction, *r.systemRef, r.glass, glassById, catalog.panel());
            // Without a result the row is left out, so a missing value cannot be read as zero.
            if (thermal.uw)
                details += detailRow(t.insulation(),
                                     QStringLiteral("Uw ") +
                                         l10n::decimalText(*thermal.uw, 2, lang, l10n::Minus::hyphen) +
                                         QStringLiteral(" W/m²K"));
        }
    }
    for (const data::ItemExtra &extra : item.extras)
        details += detailRow(extraKindLabel(extra.kind, t), extra.label());
    // Trimming only decides whether there is anything to show; the notes themselves are printed
    // with their spaces.
    if (item.notes && !item.notes->trimmed().isEmpty())
        details += detailRow(t.notes(), *item.notes);

    // The size printed is the overall one, extensions and the part above included: width 1000 with
    // 50 on the left gives 1050. The sums match width and height in sceneJson, so text and 3D view
    // agree.
    const double width = design.width() + design.extLeft() + design.extRight();
    const double height = design.height() + design.above() + design.extBottom();
    // The details are already escaped HTML and go in as they are, while position, name and amounts
    // are escaped here. The line total is the stored one and is not multiplied out again.
    html += QStringLiteral("<div class='card-text'><div class='card-title'><span class='label'>") +
            esc(item.position) + QStringLiteral("</span><span class='name'>") +
            esc(l10n::itemName(item.name, item.kind, design, s)) +
            QStringLiteral("</span></div><div class='size num'>") +
            QStringLiteral("%1 × %2 mm").arg(std::llround(width)).arg(std::llround(height)) +
            QStringLiteral("</div><div class='details'>") + details +
            QStringLiteral("</div><div class='line num'><span>") +
            esc(QString::number(item.qty) + QStringLiteral(" × ") + money(item.unitPrice, lang)) +
            QStringLiteral("</span><strong>") + esc(money(item.lineTotal, lang)) +
            QStringLiteral("</strong></div></div></article>");
    return html;
}

// Card for an item that is glass alone: it has no drawing, scene or detail rows. It shows area
// times price per square metre in place of pieces times unit price.
QString glassCard(const data::QuoteItem &item, const PortalTexts &t, const l10n::S &s)
{
    const Lang lang = t.lang();
    const engine::Design &design = item.design;
    // The quantity goes into the area, so the figure covers the whole line and not one pane.
    const double area = l10n::glassAreaOf(design.width(), design.height(), item.qty);
    return QStringLiteral("<article class='card glass'><div class='card-title'><span class='label'>") +
           esc(item.position) + QStringLiteral("</span><span class='name'>") + esc(item.name) +
           QStringLiteral("</span></div><div class='size num'>") +
           esc(l10n::glassSize(design.width(), design.height()) + QStringLiteral(" · ") +
               s.pieces(item.qty)) +
           QStringLiteral("</div><div class='line num'><span>") +
           esc(l10n::glassM2(area) + QStringLiteral(" m² × ") + money(design.m2Price(), lang)) +
           QStringLiteral("</span><strong>") + esc(money(item.lineTotal, lang)) +
           QStringLiteral("</strong></div></article>");
}

QString totalRow(const QString &label, const QString &amount, const char *cls = "")
{
    // The class is filled in before the label is appended, so a percent sign in a label such as a
    // tax rate is never taken for a placeholder.
    return QStringLiteral("<div class='total-row %1'><span>").arg(QLatin1String(cls)) + esc(label) +
           QStringLiteral("</span><span class='num'>") + esc(amount) + QStringLiteral("</span></div>");
}

/** A service's quantity: whole as digits, else with a point ("1.5"). */
QString serviceQuantity(double qty)
{
    // The bound keeps the cast well inside the range of long long; larger whole numbers take the
    // general form below. 3.0 gives "3" and 1.5 gives "1.5".
    if (qty == std::floor(qty) && std::fabs(qty) < 1e15)
        return QString::number(static_cast<long long>(qty));
    // Twelve significant digits hide the tail of binary fractions: 0.1 + 0.2 prints as 0.3.
    return QString::number(qty, 'g', 12);
}

// Subtotal, discount, tax and total are printed as the quote stores them. Only the service lines
// are worked out here, so a change to their rounding does not move the total.
QString totalsBlock(const data::QuoteRow &quote, const PortalTexts &t, const l10n::S &s)
{
    const Lang lang = t.lang();
    QString html = QStringLiteral("<section class='totals'>");
    for (const data::QuoteService &service : quote.services) {
        const QString label = l10n::serviceName(service.kind, service.name, s) + QStringLiteral(" · ") +
                              serviceQuantity(service.qty) + QLatin1Char(' ') +
                              l10n::serviceUnit(service.unit, s);
        // Rounded to cents before formatting: 0.25 at 10.33 is 2.5825 and shows as 2.58.
        html += totalRow(label, money(engine::round2(service.qty * service.price), lang));
    }
    html += totalRow(t.subtotal(), money(quote.subtotal, lang));
    // The stored discount is a positive amount, so the minus sign is put in front here. The
    // percentage is rounded to a whole number, 7.5 to 8 and 7.4 to 7, while the amount keeps its
    // cents.
    if (quote.discount > 0)
        html += totalRow(t.discount() + QLatin1Char(' ') +
                             QString::number(static_cast<long long>(std::floor(quote.discountPct + 0.5))) +
                             QLatin1Char('%'),
                         QStringLiteral("\u2212") + money(quote.discount, lang));
    // A rate of zero leaves the row out; the summary at the top of the page then says that no tax
    // is included.
    if (quote.vatRate > 0)
        html += totalRow(t.vat() + QLatin1Char(' ') +
                             l10n::percentText(quote.vatRate, lang, l10n::Minus::hyphen) + QLatin1Char('%'),
                         money(quote.vat, lang));
    html += QStringLiteral("<div class='total-row grand'><span>") + esc(t.total()) +
            QStringLiteral("</span><span class='num big'>") + esc(money(quote.total, lang)) +
            QStringLiteral("</span></div></section>");
    return html;
}

// Any status other than these two closes the offer to an answer: the page then has no accept or
// decline button and no dialogs for them.
bool decisionsOffered(const QString &status)
{
    return status == QLatin1String("sent") || status == QLatin1String("viewed");
}

} // namespace

// Covers both kinds of quotes because the markup here puts attributes in double quotes in some
// places and in single quotes in others. The text is read once, character by character, so the
// ampersands of the replacements are not escaped again. Text that is already escaped would be, so
// each text has to pass through here exactly once.
QString htmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\'':
            out += QStringLiteral("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Finds files by the name with the digest; a plain name such as portal.css gives null. The pointer
// leads into the shared set and stays valid while the program runs, so the caller must not free
// it.
const StaticFile *staticFile(const QString &name)
{
    const auto &files = staticFiles().byName;
    const auto it = files.constFind(name);
    return it == files.constEnd() ? nullptr : &it.value();
}

// A name that is not in the set comes back unchanged, so a page is still built when a file is
// absent.
QString staticName(const QString &plainName)
{
    return staticFiles().versioned.value(plainName, plainName);
}

// Depends on the language alone: the page has nothing from an offer in it and gives no detail
// about the link.
QByteArray notFoundPage(Lang lang)
{
    const PortalTexts t(lang);
    return centredScreen(lang, "link", t.notFoundTitle(), t.notFoundBody()).toUtf8();
}

// Takes no language, so the sentence is repeated in each language of the menu, with every
// paragraph marked by its own lang attribute. The paragraphs are finished HTML, which is why
// centredScreen, with its own escaping, is not used.
QByteArray tooManyPage()
{
    QString body;
    for (const Lang lang : kMenuOrder)
        body += QStringLiteral("<p") + attr("lang", lang.code()) + QLatin1Char('>') +
                esc(PortalTexts(lang).tooManyAttempts()) + QStringLiteral("</p>");
    return (pageHead(Lang::sq, PortalTexts(Lang::en).tooManyAttempts()) +
            QStringLiteral("<body class='screen'><main class='centred'>") + icon("clock", 32) + body +
            QStringLiteral("</main></body></html>"))
        .toUtf8();
}

// The invitation appears in every menu language, whereas the line with the address follows the
// requested one.
QByteArray appLinkPage(Lang lang, const QString &email)
{
    QString body;
    for (const Lang each : kMenuOrder) {
        const PortalTexts t(each);
        body += QStringLiteral("<p") + attr("lang", each.code()) + QLatin1Char('>') + esc(t.openInApp()) +
                QStringLiteral("</p>");
    }
    // Without an address the line is dropped as a whole, explanation included.
    if (!email.isEmpty())
        body += QStringLiteral("<p class='muted'>") + esc(PortalTexts(lang).openInAppBody()) +
                QLatin1Char(' ') + esc(email) + QStringLiteral("</p>");
    return (pageHead(lang, QStringLiteral("Mirovel")) +
            QStringLiteral("<body class='screen'><main class='centred'>") + body +
            QStringLiteral("</main></body></html>"))
        .toUtf8();
}

// The order of appending is the order on the page, and the status flags are settled first because
// the notice, bottom bar and dialogs depend on them. The element ids and data attributes are what
// the script works with, so renaming one means changing the script too. Parts that hold offer data
// are escaped one by one as they are added.
QByteArray offerPage(const PortalOffer &offer, const QString &token, Lang lang)
{
    const PortalTexts t(lang);
    const l10n::S s(lang);
    const data::QuoteRow &quote = offer.quote;
    const data::CompanyInfo &company = offer.company;
    // A suspended company's offer shows whole, without a button that would be refused.
    const bool answerable = decisionsOffered(quote.status);
    // Two separate questions: answerable looks at the quote's status alone and picks the paused
    // notice, while offered also needs an active company and decides on buttons, dialogs and the
    // notice of a change.
    const bool offered = answerable && !offer.paused;
    // Percent-encoded for use in links; the data-token attribute carries the plain token instead,
    // escaped as HTML. Mixing the two would change a token that holds reserved characters.
    const QString tokenQuery = QString::fromLatin1(QUrl::toPercentEncoding(token));
    const QString customerName = quote.customer ? quote.customer->name : QString();

    // The number stands unchanged in the title and the data attributes. For the PDF's file name
    // slashes are taken out, as they would read as folders: 12/2026 gives oferta-122026.pdf.
    QString html = pageHead(lang, t.quote() + QLatin1Char(' ') + quote.number);
    // The script's texts and the decision's token travel in data attributes: no inline script.
    html +=
        QStringLiteral("<body class='offer'") + attr("data-token", token) + attr("data-lang", lang.code()) +
        attr("data-number", quote.number) + attr("data-total", QString::number(quote.total, 'f', 2)) +
        attr("data-version", offer.version) + attr("data-enter-name", t.enterName()) +
        attr("data-sign-in-box", t.signInBox()) + attr("data-expired", t.expired()) +
        attr("data-not-open", t.notOpen()) + attr("data-paused", t.pausedNotice()) +
        attr("data-something-wrong", t.somethingWrong()) + attr("data-accepted", t.acceptedToast()) +
        attr("data-open-sashes", t.openSashes()) + attr("data-close-sashes", t.closeSashes()) +
        attr("data-pdf-name", QStringLiteral("oferta-") +
                                  QString(quote.number).remove(QLatin1Char('/')).remove(QLatin1Char('\\')) +
                                  QStringLiteral(".pdf")) +
        QLatin1Char('>');

    // Header: logo, name, language menu.
    html += QStringLiteral("<header class='bar top'><div class='brand'>");
    // The type is checked first because value() may be called on an object only; options that are
    // missing or of another type leave the logo visible.
    const bool hideLogo =
        company.printOptions.is_object() && company.printOptions.value("hide_logo", false) == true;
    if (!hideLogo && offer.assets.contains(QStringLiteral("logo"))) {
        const QString logo = imageData(offer.assets.value(QStringLiteral("logo")), 240);
        // A logo that cannot be decoded leaves no broken image behind; the header goes on with the
        // company name.
        if (!logo.isEmpty())
            html += QStringLiteral("<img class='logo' alt=''") + attr("src", logo) + QLatin1Char('>');
    }
    html += QStringLiteral("<span class='company'>") + esc(company.hideName() ? QString() : company.name) +
            QStringLiteral("</span></div><details class='lang-menu' id='langMenu'><summary") +
            attr("aria-label", t.language()) + QLatin1Char('>') + icon("globe") + QStringLiteral("<span>") +
            esc(lang.code().toUpper()) + QStringLiteral("</span></summary><nav>");
    // Each entry is an ordinary link to the same offer with another lang value, so changing the
    // language builds the whole page anew.
    for (const Lang each : kMenuOrder)
        html +=
            QStringLiteral("<a") +
            attr("href", QStringLiteral("/?oferta=") + tokenQuery + QStringLiteral("&lang=") + each.code()) +
            attr("lang", each.code()) + (each == lang ? QStringLiteral(" class='current'") : QString()) +
            QLatin1Char('>') + esc(each.label()) + QStringLiteral("</a>");
    html += QStringLiteral(
        "</nav></details></header><div class='busy' id='busy' hidden></div><main class='body'>");

    // Summary.
    html += QStringLiteral("<section class='hero'><div class='hero-text'><div class='overline'>") +
            esc((t.quote() + QLatin1Char(' ') + quote.number).toUpper()) + QStringLiteral("</div><h1>") +
            esc(quote.customer ? t.quoteFor(customerName) : t.yourQuote()) + QStringLiteral("</h1>");
    if (quote.title && !quote.title->isEmpty())
        html += QStringLiteral("<p class='title'>") + esc(l10n::quoteTitle(*quote.title, s)) +
                QStringLiteral("</p>");
    html += QStringLiteral("<div class='dates num'><span>") +
            esc(t.date() + QStringLiteral(": ") + portalDate(quote.createdAt)) + QStringLiteral("</span>");
    // An offer without an end date shows the creation date alone. This date follows the page's
    // language, the creation date does not.
    if (quote.validUntil)
        html += QStringLiteral("<span>") +
                esc(t.validUntil() + QStringLiteral(": ") + l10n::dateText(*quote.validUntil, lang)) +
                QStringLiteral("</span>");
    // The total is written twice: data-value holds a plain number with a point and two decimals,
    // 1234.50, and the visible text is formatted for the language.
    html += QStringLiteral("</div></div><div class='hero-total'><div class='overline'>") +
            esc(t.total().toUpper()) + QStringLiteral("</div><div class='num huge counting'") +
            attr("data-value", QString::number(quote.total, 'f', 2)) + QLatin1Char('>') +
            esc(money(quote.total, lang)) + QStringLiteral("</div><div class='vat-note'>") +
            esc(quote.vatRate > 0 ? t.inclVat(l10n::percentText(quote.vatRate, lang, l10n::Minus::hyphen))
                                  : t.withoutVat()) +
            QStringLiteral("</div></div></section>");

    // Shown by the script after a decision refused because the offer changed while it was open: the
    // page then stands as the offer does now.
    if (offered)
        html += QStringLiteral("<section class='notice' id='changedNotice' hidden>") + icon("clock", 20) +
                QStringLiteral("<span>") + esc(t.changedWhileOpen()) + QStringLiteral("</span></section>");

    // Status banner or notice. An acceptance shows only beside the figures it was given for (a change
    // takes it back), and only while one stands: the customer's own, or the one the shop recorded. A
    // quote that went to production without one says so in neutral words, and one the customer
    // declined never reads as accepted.
    const bool acceptedHere = quote.acceptedName && !quote.acceptedName->isEmpty();
    const bool produced = quote.status == QLatin1String("converted");
    // The status accepted is enough by itself; a converted quote also needs the time of an
    // acceptance. With a time but no name, as when the shop recorded it, the banner shows without
    // a name line.
    const bool acceptanceStands =
        quote.status == QLatin1String("accepted") || (produced && quote.acceptedAt.has_value());
    // The customer's own acceptance outranks an earlier decline, so a quote with an accepted name
    // does not come under this case.
    const bool declinedThenProduced = produced && !acceptedHere && quote.declinedOnline();
    // Appends straight to the page. The kind is joined to the class without a gap, so it has to
    // bring its own leading space, as " neutral" does.
    const auto notice = [&html](const char *iconName, const QString &text, const char *kind = "") {
        html += QStringLiteral("<section class='notice%1' id='notice'>").arg(QLatin1String(kind)) +
                icon(iconName, 20) + QStringLiteral("<span>") + esc(text) +
                QStringLiteral("</span></section>");
    };
    // The order of these cases matters, and at most one is taken. The decline stands first because
    // such a quote may also carry a time of acceptance and would otherwise show as accepted. The
    // pause comes before the earlier acceptance, as no answer can be given meanwhile. A sent or
    // viewed quote with neither gets no notice.
    if (declinedThenProduced) {
        notice("noentry", t.declinedThenProduction());
    } else if (answerable && offer.paused) {
        notice("clock", t.pausedNotice());
    } else if (offered && offer.earlier) {
        notice("clock", t.changedSinceAccepted(offer.earlier->name, portalDate(offer.earlier->acceptedAt),
                                               money(offer.earlier->total, lang)));
    } else if (produced && !acceptanceStands) {
        notice("door", t.wentToProduction(), " neutral");
    } else if (acceptanceStands) {
        html += QStringLiteral("<section class='accepted' id='acceptedBanner'><span class='badge'>") +
                icon("check", 22) + QStringLiteral("</span><div class='accepted-text'><strong>") +
                esc(t.acceptedTitle()) + QStringLiteral("</strong>");
        // The name line belongs to the customer's own acceptance; one recorded by the shop shows
        // the heading alone. The date joins the name when it is known.
        if (acceptedHere) {
            QString line = *quote.acceptedName;
            if (quote.acceptedAt)
                line += QStringLiteral(" · ") + portalDate(*quote.acceptedAt);
            html += QStringLiteral("<span>") + esc(line) + QStringLiteral("</span>");
        }
        html += QStringLiteral("</div>");
        // Redrawn as PNG with a long side of 480, the width of the signature pad in the dialog
        // below. An unreadable signature is left out and the banner stays.
        if (quote.signatureData) {
            const QString signature = imageData(*quote.signatureData, 480);
            if (!signature.isEmpty())
                html += QStringLiteral("<img class='signature' alt=''") + attr("src", signature) +
                        QLatin1Char('>');
        }
        html += QStringLiteral("</section>");
    } else if (quote.status == QLatin1String("rejected")) {
        notice("noentry", t.declinedNotice());
    } else if (quote.status == QLatin1String("expired")) {
        notice("clock", t.expiredNotice());
    }

    // Positions.
    html += QStringLiteral("<div class='overline section'>") +
            esc(t.positions().toUpper() + QStringLiteral(" · ") + QString::number(offer.items.size())) +
            QStringLiteral("</div>");
    // Counts every item, glass cards included: with a window, a pane and a window the drawings
    // carry 0 and 2. The viewer titles further down count the same way.
    int index = 0;
    for (const data::QuoteItem &item : offer.items) {
        // The choice rests on the design, not on the item's kind. Both cards return a complete
        // article element.
        html +=
            item.design.glassOnly() ? glassCard(item, t, s) : positionCard(item, *offer.catalog, index, t, s);
        ++index;
    }
    html += totalsBlock(quote, t, s);

    // Text of nothing but spaces counts as absent; when both are, the section is left out together
    // with its heading.
    const bool notes = quote.notes && !quote.notes->trimmed().isEmpty();
    const bool terms = company.quoteTerms && !company.quoteTerms->trimmed().isEmpty();
    if (notes || terms) {
        html += QStringLiteral("<section class='terms'><div class='overline'>") + esc(t.terms().toUpper()) +
                QStringLiteral("</div>");
        // The quote's own notes come before the company's general terms.
        if (notes)
            html += QStringLiteral("<p>") + esc(*quote.notes) + QStringLiteral("</p>");
        if (terms)
            html += QStringLiteral("<p>") + esc(*company.quoteTerms) + QStringLiteral("</p>");
        html += QStringLiteral("</section>");
    }

    html += QStringLiteral("<section class='contact'><div class='overline'>") +
            esc(t.anyQuestions().toUpper()) + QStringLiteral("</div>");
    if (!company.hideName())
        html += QStringLiteral("<strong>") + esc(company.name) + QStringLiteral("</strong>");
    // Skips missing and blank values, so the contact block has no empty rows. It writes into the
    // page through the captured reference, and the order of the calls is the order shown.
    const auto line = [&](const std::optional<QString> &value) {
        if (value && !value->trimmed().isEmpty())
            html += QStringLiteral("<span class='selectable'>") + esc(*value) + QStringLiteral("</span>");
    };
    line(company.legalName);
    // Street and city share a row, and the comma appears only when both are present.
    QStringList address;
    if (company.address && !company.address->trimmed().isEmpty())
        address.append(*company.address);
    if (company.city && !company.city->trimmed().isEmpty())
        address.append(*company.city);
    if (!address.isEmpty())
        line(address.join(QStringLiteral(", ")));
    line(company.phone);
    line(company.email);
    html += QStringLiteral("</section>");
    // An empty address leaves out this line, not the bar at the bottom, which is a footer element
    // as well.
    if (const QString domain = documents::makerWebAddress(); !domain.isEmpty())
        html += QStringLiteral("<footer class='num'>") + esc(domain) + QStringLiteral("</footer>");
    html += QStringLiteral("</main>");

    // Bottom bar.
    html += QStringLiteral("<footer class='bar bottom") + (offered ? QStringLiteral(" offered") : QString()) +
            QStringLiteral("'><div class='bar-total'><div class='overline'>") + esc(t.total().toUpper()) +
            QStringLiteral("</div><div class='num'>") + esc(money(quote.total, lang)) +
            QStringLiteral("</div></div><a class='btn secondary' id='pdfButton'") +
            attr("href", QStringLiteral("/portal/v1/pdf?oferta=") + tokenQuery) + QLatin1Char('>') +
            icon("pdf") + QStringLiteral("<span>PDF</span></a>");
    // The PDF link above stands for every status; the two answers are added only while the quote
    // can be answered.
    if (offered)
        html += QStringLiteral("<button type='button' class='btn ghost' id='declineButton'>") +
                esc(t.decline()) +
                QStringLiteral("</button><button type='button' class='btn accent' id='acceptButton'>") +
                icon("pen") + QStringLiteral("<span class='wide-label'>") + esc(t.acceptTheQuote()) +
                QStringLiteral("</span><span class='narrow-label'>") + esc(t.accept()) +
                QStringLiteral("</span></button>");
    html += QStringLiteral("</footer>");

    // Dialogs.
    if (offered) {
        // The name field starts with the customer's name, empty when the quote has none, and can
        // be overwritten. Number and total are repeated here, so the amount stands beside the
        // place to sign. The error line is present but hidden until it is needed.
        html += QStringLiteral("<dialog id='acceptDialog' class='dialog'><h2>") + esc(t.acceptTheQuote()) +
                QStringLiteral("</h2><p class='num'>") +
                esc(quote.number + QStringLiteral(" · ") + money(quote.total, lang)) +
                QStringLiteral("</p><label class='field'><span>") + esc(t.fullName()) +
                QStringLiteral(
                    "</span><input id='nameInput' type='text' autocapitalize='words' autocomplete='name' "
                    "maxlength='120'") +
                attr("value", customerName) +
                QStringLiteral("></label><div class='caption-row'><span class='overline'>") +
                esc(t.signature()) +
                QStringLiteral("</span><button type='button' class='link' id='clearSignature'>") +
                esc(t.clear()) +
                QStringLiteral("</button></div><div class='pad'><canvas id='signaturePad' width='480' "
                               "height='200'></canvas><span class='pad-hint'>") +
                esc(t.signHere()) + QStringLiteral("</span></div><p class='consent'>") +
                esc(t.consent(quote.number)) +
                QStringLiteral("</p><p class='error' id='acceptError' hidden></p><div class='actions'>"
                               "<button type='button' class='btn secondary' id='acceptCancel'>") +
                esc(t.cancel()) +
                QStringLiteral("</button><button type='button' class='btn accent' id='acceptSubmit'>") +
                esc(t.acceptAndSign()) + QStringLiteral("</button></div></dialog>");
        // The limit of 500 characters stands twice, in maxlength and in the counter's first text;
        // change both together.
        html +=
            QStringLiteral("<dialog id='declineDialog' class='dialog'><h2>") + esc(t.declineTitle()) +
            QStringLiteral("</h2><p>") + esc(t.declineBody()) +
            QStringLiteral("</p><label class='field'><span>") + esc(t.reason()) +
            QStringLiteral("</span><textarea id='reasonInput' rows='3' maxlength='500'></textarea></label>"
                           "<div class='counter num' id='reasonCounter'>0/500</div><div class='actions'>"
                           "<button type='button' class='btn secondary' id='declineCancel'>") +
            esc(t.cancel()) +
            QStringLiteral("</button><button type='button' class='btn primary' id='declineSubmit'>") +
            esc(t.decline()) + QStringLiteral("</button></div></dialog>");
    }
    // One dialog and one canvas serve all positions. They are written for every offer, whatever
    // its status, because looking at a drawing does not depend on being able to answer.
    html += QStringLiteral(
                "<dialog id='viewer' class='dialog viewer'><div class='viewer-head'><strong "
                "id='viewerTitle'></strong><button type='button' class='icon-button' id='viewerClose'") +
            attr("aria-label", t.close()) + QLatin1Char('>') + icon("close") +
            QStringLiteral("</button></div><canvas id='viewerCanvas'></canvas><div class='viewer-foot'>"
                           "<span class='overline'>") +
            esc(t.dragToRotate()) +
            QStringLiteral("</span><button type='button' class='btn secondary' id='sashButton'>") +
            icon("door") + QStringLiteral("<span id='sashLabel'>") + esc(t.openSashes()) +
            QStringLiteral("</span></button></div></dialog><div class='toasts' id='toasts'></div>");
    // Titles of the viewer, one per position with a drawing.
    html += QStringLiteral("<div hidden id='viewerTitles'>");
    // Starts again from 0 and rises with each item, as in the loop over the cards, so data-index 2
    // belongs to the card with data-viewer 2 and to scene-2. Skipping an item in one loop only
    // would put titles on the wrong drawings.
    index = 0;
    for (const data::QuoteItem &item : offer.items) {
        html += QStringLiteral("<span") + attr("data-index", QString::number(index)) + QLatin1Char('>') +
                esc(item.position + QStringLiteral(" · ") +
                    l10n::itemName(item.name, item.kind, item.design, s)) +
                QStringLiteral("</span>");
        ++index;
    }
    html += QStringLiteral("</div></body></html>");
    // The encoding has to match the utf-8 declared in the page's head.
    return html.toUtf8();
}

} // namespace mirovel::portal
