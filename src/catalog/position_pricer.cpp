/*
 * Builds the extra lines of a configured position and adds them to the engine's price of one unit.
 * price() takes base(), then appends shutter, extension and add-on lines in a fixed order, each to
 * the list of extras and, without a name, to the quote. Names are closures that run only when a
 * language is supplied. namedQuote() pairs names with quote lines by position from the end, so
 * both lists must keep the same order and length.
 */
#include "catalog/position_pricer.h"

#include "catalog/catalog.h"
#include "catalog/catalog_texts.h"
#include "engine/rounding.h"
#include "l10n/strings.h"

#include <cmath>

namespace mirovel::catalog {

namespace {

using engine::round2;

const QString kDot = QStringLiteral(" · ");

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// For display only. Comparisons and parsing use the raw catalogue unit "m2", so this text must not
// be fed back into them.
QString shownUnit(const std::string &unit)
{
    return unit == "m2" ? QStringLiteral("m²") : q(unit);
}

/** An extra line without its name. */
data::ItemExtra line(QString kind, double qty, QString unit, double price, double cost,
                     const CatalogArticle *article)
{
    data::ItemExtra extra;
    extra.kind = std::move(kind);
    extra.qty = qty;
    extra.unit = std::move(unit);
    extra.price = price;
    extra.cost = cost;
    if (article)
        extra.articleId = q(article->id);
    return extra;
}

} // namespace

PositionPricer::PositionPricer(std::shared_ptr<const Catalog> catalog, engine::Design design,
                               engine::SystemRef system, engine::GlassRef glass, engine::ColorRef colorIn,
                               engine::ColorRef colorOut, QString kind, int qty,
                               std::set<std::string> extraIds)
    : m_catalog(std::move(catalog)), m_design(std::move(design)), m_system(std::move(system)),
      m_glass(std::move(glass)), m_colorIn(std::move(colorIn)), m_colorOut(std::move(colorOut)),
      m_kind(std::move(kind)), m_qty(qty), m_extraIds(std::move(extraIds))
{}

// Prices the design without shutter, extension or add-on lines, which price() adds afterwards. The
// norm rules are looked up by the id of the system given to the constructor.
engine::Quote1 PositionPricer::base() const
{
    engine::PricingInput input{m_design,
                               m_system,
                               m_qty,
                               m_glass,
                               m_catalog->panel(),
                               m_colorIn,
                               m_colorOut,
                               m_catalog->normsFor(m_system.id),
                               {}};
    return engine::priceProduct(input);
}

const CatalogArticle *PositionPricer::shutterArticle() const
{
    if (!m_design.shutter())
        return nullptr;
    const std::vector<const CatalogArticle *> shutters = m_catalog->shutters();
    // A stored id that is not among the shutter articles is not an error: the search falls through
    // to the first shutter article.
    if (const std::optional<std::string> &id = m_design.shutter()->articleId())
        for (const CatalogArticle *article : shutters)
            if (article->id == *id)
                return article;
    return shutters.empty() ? nullptr : shutters.front();
}

double PositionPricer::extraQty(const CatalogArticle &article) const
{
    const double w = m_design.width();
    const double h = m_design.height();
    // For a 1300 × 1400 design, "m2" gives 1.82, "m" gives 1.3, and a sill in "m" gives (1300 +
    // 100) / 1000 = 1.4. The result is rounded before price() multiplies it, so the amount agrees
    // with the quantity shown.
    double qty = 1;
    if (article.unit == "m2")
        qty = w * h / 1'000'000;
    else if (article.unit == "m")
        qty = (article.kind == "sill" ? w + 100 : w) / 1000;
    return round2(qty);
}

std::vector<PricedExtra> PositionPricer::shutterExtras() const
{
    if (!m_design.shutter())
        return {};
    const engine::Shutter &shutter = *m_design.shutter();
    const CatalogArticle *article = shutterArticle();
    // The shutter spans the side extensions as well as the frame, and its height below includes
    // above().
    const double width = m_design.width() + m_design.extLeft() + m_design.extRight();
    // Dividing mm² by 10,000 gives hundredths of a square metre, which are rounded and then
    // divided by 100: 1300 × 1400 becomes 182, then 1.82. The outer max keeps a negative product
    // from giving a negative quantity.
    const double area =
        std::max(0.0, std::round(width * (m_design.height() + m_design.above()) / 10'000) / 100);
    // A shutter without a colour of its own takes the outside colour of the position.
    const std::string colorId = shutter.colorId().value_or(m_colorOut.id);
    const QString colorName = q(m_catalog->color(colorId).name);
    const CatalogArticle *drive = m_catalog->shutterDrive(shutter.drive());

    // Without an article the line still shows the area in m², at price 0. An article in any other
    // unit counts as one piece.
    const bool perM2 = !article || article->unit == "m2";
    const double qty = perM2 ? area : 1;
    const bool raff = shutter.raff();
    // The catalogue's own name when there is a shutter article, else the word of the language.
    const std::optional<QString> articleName =
        article ? std::optional<QString>(q(article->name)) : std::nullopt;
    const double sell = article ? article->sellPrice : 0;
    const double cost = article ? article->cost.value_or(0) : 0;
    std::vector<PricedExtra> lines;
    // The closure captures copies of the texts, not the article or this pricer, so a name can
    // still be written after both are gone.
    lines.push_back({line(QStringLiteral("shutter"), qty, perM2 ? QStringLiteral("m²") : q(article->unit),
                          round2(qty * sell), round2(qty * cost), article),
                     [raff, articleName, colorName](const l10n::S &s) {
                         // The raff word wins even over the name of an article; the article still
                         // sets the amounts.
                         const QString name = raff          ? texts::raffStore(s)
                                              : articleName ? *articleName
                                                            : texts::rollerShutter(s);
                         return name + kDot + colorName;
                     }});
    const engine::ShutterDrive driveKind = shutter.drive();
    const QString side = q(shutter.side());
    // The drive line is added for every shutter. When the catalogue has no article for the drive,
    // it stays with amounts of 0 and no article id.
    lines.push_back(
        {line(QStringLiteral("shutter_drive"), 1, QStringLiteral("pcs"), drive ? round2(drive->sellPrice) : 0,
              drive ? round2(drive->cost.value_or(0)) : 0, drive),
         [driveKind, side](const l10n::S &s) {
             return shutterDriveName(s, driveKind) + kDot + texts::driveSide(s, side);
         }});
    return lines;
}

std::vector<PricedExtra> PositionPricer::extensionExtras() const
{
    if (m_design.shutterOnly())
        return {};
    const double w = m_design.width();
    // The left and right profiles also cover the height of the top and bottom extensions, while
    // those two run the plain width. With height 1400, top 50 and bottom 30, each side is 1480
    // long.
    const double sideLength = m_design.height() + m_design.extTop() + m_design.extBottom();
    struct Side
    {
        double width;
        double length;
        const char *name;
    };
    const Side sides[] = {{m_design.extBottom(), w, "bottom"},
                          {m_design.extTop(), w, "top"},
                          {m_design.extLeft(), sideLength, "left"},
                          {m_design.extRight(), sideLength, "right"}};
    std::vector<PricedExtra> lines;
    for (const Side &side : sides) {
        // Written as a negated comparison so that a width that is not a number is skipped along
        // with zero and negative ones.
        if (!(side.width > 0))
            continue;
        const QString sideName = QLatin1String(side.name);
        // Millimetres to metres with two decimals: 1480 becomes 148, then 1.48. Amounts are
        // computed from this rounded length.
        const double metres = std::round(side.length / 10) / 100;
        const std::vector<const CatalogArticle *> stack = m_catalog->extensionStack(side.width);
        // A width the catalogue offers no profiles for still gets a line, with its length and
        // width in the text but amounts of 0, so the extension stays visible on the position.
        if (stack.empty()) {
            const long long widthMm = std::llround(side.width);
            lines.push_back({line(QStringLiteral("extension"), metres, QStringLiteral("m"), 0, 0, nullptr),
                             [widthMm, sideName](const l10n::S &s) {
                                 return texts::extensionProfile(s, widthMm) + kDot +
                                        extensionSide(s, sideName);
                             }});
            continue;
        }
        // One extension may need several profiles side by side. Each gets its own line over the
        // full length of the side.
        for (const CatalogArticle *article : stack) {
            const QString articleName = q(article->name);
            lines.push_back({line(QStringLiteral("extension"), metres, QStringLiteral("m"),
                                  round2(article->sellPrice * metres),
                                  round2(metres * article->cost.value_or(0)), article),
                             [articleName, sideName](const l10n::S &s) {
                                 return articleName + kDot + extensionSide(s, sideName);
                             }});
        }
    }
    return lines;
}

PositionPrice PositionPricer::price() const
{
    // The order in which extras are filled is the order the quote lines get below.
    PositionPrice priced{base(), shutterExtras()};
    for (PricedExtra &extension : extensionExtras())
        priced.extras.push_back(std::move(extension));
    if (!m_design.shutterOnly()) {
        // Walks the catalogue rather than the ticked ids, so add-ons come in catalogue order and
        // an id that is not an add-on there adds nothing.
        for (const CatalogArticle *article : m_catalog->addOns()) {
            if (!m_extraIds.contains(article->id))
                continue;
            const double qty = extraQty(*article);
            data::ItemExtra extra =
                line(q(article->kind), qty, shownUnit(article->unit), round2(qty * article->sellPrice),
                     round2(qty * article->cost.value_or(0)), article);
            const QString articleName = q(article->name);
            priced.extras.push_back(
                {std::move(extra), [articleName](const l10n::S &) { return articleName; }});
        }
    }
    if (priced.extras.empty())
        return priced;
    engine::Quote1 &quote = priced.quote;
    double total = quote.total;
    std::optional<double> cost = quote.cost;
    // Adds exactly one quote line per extra, in the same order. Skipping one here would shift the
    // names that namedQuote() assigns.
    for (const PricedExtra &line : priced.extras) {
        const data::ItemExtra &extra = line.extra;
        engine::PriceLine added;
        added.qty = extra.qty;
        added.price = extra.price;
        // The article is looked up again for its raw unit, because extra.unit may already hold the
        // display form "m²". No article, or a unit parseUnit cannot read, gives pcs.
        const CatalogArticle *article =
            extra.articleId ? m_catalog->article(extra.articleId->toStdString()) : nullptr;
        if (extra.articleId)
            added.articleId = extra.articleId->toStdString();
        added.unit =
            article ? engine::parseUnit(article->unit).value_or(engine::Unit::pcs) : engine::Unit::pcs;
        // If the engine gave no cost, the lines and the total get none either, since a sum of the
        // extras alone would pass for the full unit cost.
        if (quote.cost)
            added.cost = extra.cost;
        quote.lines.push_back(std::move(added));
        total += extra.price;
        if (cost)
            *cost += extra.cost;
    }
    quote.total = total;
    quote.cost = cost;
    return priced;
}

data::ItemExtra PricedExtra::named(const l10n::S &s) const
{
    data::ItemExtra line = extra;
    line.name = name(s);
    return line;
}

std::vector<data::ItemExtra> named(const std::vector<PricedExtra> &lines, const l10n::S &s)
{
    std::vector<data::ItemExtra> result;
    result.reserve(lines.size());
    for (const PricedExtra &line : lines)
        result.push_back(line.named(s));
    return result;
}

std::vector<data::ItemExtra> PositionPrice::namedExtras(const l10n::S &s) const
{
    return named(extras, s);
}

engine::Quote1 PositionPrice::namedQuote(const l10n::S &s) const
{
    // Names are written into a copy, so the same price can be named again in another language.
    engine::Quote1 named = quote;
    // The extra lines are the last ones, in the order of `extras`.
    const std::size_t first = named.lines.size() - extras.size();
    for (std::size_t i = 0; i < extras.size(); ++i)
        named.lines[first + i].name = extras[i].name(s).toStdString();
    return named;
}

} // namespace mirovel::catalog
