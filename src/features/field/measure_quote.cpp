/*
 * Turns a stored measurement into the positions of a new quote and asks the server to create it.
 * The catalogue supplies one set of materials for the whole run. Each valid line then becomes a
 * design, is priced together with its shutter if it has one, and is written as JSON values with
 * its material list. quoteFromMeasurement builds all of this before its single server call and
 * returns the quote id with the texts on left-out lines. When it throws, quoteFailureText picks
 * the words for the user from the exception's type or refusal code.
 */
#include "features/field/measure_quote.h"

#include "catalog/catalog.h"
#include "data/offline.h"
#include "data/repo.h"
#include "data/row_reading.h"
#include "data/service_error.h"
#include "engine/json_read.h"
#include "engine/pricing.h"
#include "engine/rounding.h"
#include "engine/text_rules.h"
#include "features/field/measure_line.h"
#include "features/field/measure_texts.h"
#include "l10n/strings.h"
#include "shared/error_text.h"

#include <cmath>
#include <string_view>
#include <utility>

namespace mirovel::features::field {

namespace {

// Qt converts to and from std::string as UTF-8 here, so accents and signs such as "·" survive the
// trip in both directions.
std::string str(const QString &text)
{
    return text.toStdString();
}

QString qstr(const std::string &text)
{
    return QString::fromStdString(text);
}

/** What every position of one run is made of, taken once from the catalogue. */
struct Materials
{
    engine::SystemRef system;
    engine::GlassRef glass;
    engine::ColorRef color;
    engine::GlassRef panel;
    std::vector<engine::NormRule> norms;
    // Not owned: it points at an article reached through the catalogue, so these materials must
    // not outlive it. Null means the catalogue offers no shutter, and positions then get no
    // shutter line.
    const catalog::CatalogArticle *shutter = nullptr;
};

Materials materialsOf(const catalog::Catalog &catalog)
{
    // Must come before the front() calls below, which are undefined on an empty list.
    if (catalog.systems().empty() || catalog.glass().empty() || catalog.colors().empty())
        throw CatalogNotReady("the catalogue has no profile system, glass or colour");
    Materials m;
    m.system = catalog.systems().front();
    m.glass = catalog.glass().front();
    // The first glass with "low-e" in its name, in any letter case, replaces the first of the
    // list. With "Float 4" followed by "4-16-4 Low-E" the second is taken; without a match the
    // first stays.
    for (const engine::GlassRef &glass : catalog.glass()) {
        if (qstr(glass.name).toLower().contains(QLatin1String("low-e"))) {
            m.glass = glass;
            break;
        }
    }
    m.color = catalog.colors().front();
    m.panel = catalog.panel();
    // Needs m.system to be chosen already, because the norms are looked up by its id.
    m.norms = catalog.normsFor(m.system.id);
    const std::vector<const catalog::CatalogArticle *> shutters = catalog.shutters();
    m.shutter = shutters.empty() ? nullptr : shutters.front();
    return m;
}

/** The shutter line of a position whose design has a shutter, by the area it covers. */
data::ItemExtra shutterLine(const catalog::CatalogArticle &article, const engine::ColorRef &color,
                            const engine::Design &design)
{
    const bool byArea = article.unit == "m2";
    // Square metres to two decimals: mm² / 10 000 rounded, then / 100.
    const double area = std::round((design.width() + design.extLeft() + design.extRight()) *
                                   (design.height() + design.above()) / 10'000) /
                        100;
    // An article sold in any unit other than "m2" counts as one piece whatever the opening's size.
    // By area, 1230 × 1480 mm without extensions gives 182.04, rounded to 182, so 1.82 m².
    const double qty = byArea ? area : 1;
    data::ItemExtra extra;
    extra.kind = QStringLiteral("shutter");
    extra.name = qstr(article.name) + QStringLiteral(" · ") + qstr(color.name);
    extra.qty = qty;
    extra.unit = byArea ? QStringLiteral("m²") : qstr(article.unit);
    // Price and cost use the rounded quantity, so they agree with the quantity shown on the line.
    // An article without a cost adds 0.
    extra.price = engine::round2(article.sellPrice * qty);
    extra.cost = engine::round2(qty * article.cost.value_or(0));
    extra.articleId = qstr(article.id);
    return extra;
}

/** `text` cut after `bound` characters, never inside one. */
QString cutAt(const QString &text, std::size_t bound)
{
    // Has to be a named local, since `kept` is a view into its bytes. Equal byte sizes below mean
    // nothing was cut, and the original text is returned.
    const std::string whole = str(text);
    const std::string_view kept = engine::firstCharacters(whole, bound);
    return kept.size() == whole.size() ? text : QString::fromUtf8(kept.data(), qsizetype(kept.size()));
}

/** The room that names a line's position and the position's note, trimmed. The room is cut where the
 *  field's input stops (a line stored before may hold more), and then the whole room leads the note;
 *  the note stops where a position's note does. */
std::pair<QString, QString> positionTexts(const MeasureLine &line)
{
    const QString room = line.room.trimmed();
    // Trimmed again because the cut may fall right after a space. A room that fits comes out
    // unchanged, so the comparison below detects a real cut.
    const QString named = cutAt(room, engine::textBounds::name).trimmed();
    QString note = line.notes.trimmed();
    if (named != room)
        note = note.isEmpty() ? room : room + QLatin1Char('\n') + note;
    // When room and note together are too long, the end of the note is lost first, because the
    // room stands in front.
    return {named, cutAt(note, engine::textBounds::freeText)};
}

} // namespace

QString measurementQuoteTitle(const l10n::S &s, const QString &address)
{
    const QString place = address.trimmed();
    const QString word = measure_texts::measurement(s);
    return place.isEmpty() ? word : word + QStringLiteral(" · ") + place;
}

// Returns an array in the order of the lines, empty when none is valid. It throws CatalogNotReady
// for an incomplete catalogue even then, as the materials are taken before the loop.
Json measurementPositions(const catalog::Catalog &catalog, const Json &measurements, const l10n::S &s)
{
    // Every stored line is read before anything is priced: one that cannot be read refuses the whole
    // measurement rather than leaving an opening out of the quote unseen.
    const std::vector<MeasureLine> lines = measureLines(measurements);
    const Materials m = materialsOf(catalog);
    Json positions = Json::array();
    for (const MeasureLine &line : lines) {
        if (!line.valid())
            continue;
        // The design is given the id of the same shutter article that is priced below; with no
        // such article it gets none.
        const engine::Design design =
            line.design(m.shutter ? std::optional<std::string>(m.shutter->id) : std::nullopt);
        const engine::Quote1 priced = engine::priceProduct(engine::PricingInput{
            design, m.system, line.qty, m.glass, m.panel, m.color, m.color, m.norms, {}});
        std::vector<data::ItemExtra> extras;
        if (design.shutter() && m.shutter)
            extras.push_back(shutterLine(*m.shutter, m.color, design));
        double extrasPrice = 0;
        double extrasCost = 0;
        for (const data::ItemExtra &extra : extras) {
            extrasPrice += extra.price;
            extrasCost += extra.cost;
        }
        Json bom = Json::array();
        for (const engine::PriceLine &priceLine : priced.lines) {
            // Price lines without an article stay in the price but not in the material list.
            // Quantities there keep three decimals: 1.23456 becomes 1.235.
            if (!priceLine.articleId)
                continue;
            bom.push_back({{"article_id", *priceLine.articleId},
                           {"qty", std::round(priceLine.qty * 1000) / 1000},
                           {"unit", engine::toName(priceLine.unit)},
                           {"label", priceLine.name}});
        }
        const auto [room, note] = positionTexts(line);
        const QString kindName = MeasureLine::kindName(s, line.kind);
        // The unit price is rounded once, after the extras are added. The extras' cost counts only
        // if the product's own cost is known; otherwise the whole unit cost is unknown, since a
        // shutter's cost alone would look like the full figure.
        data::Repo::ItemInput input{
            .design = design,
            .meta = data::ItemMeta{qstr(m.system.id), qstr(m.glass.id), qstr(m.color.id), qstr(m.color.id),
                                   MeasureLine::positionKind(line.kind)},
            .name = room.isEmpty() ? kindName : room + QStringLiteral(" · ") + kindName,
            .qty = line.qty,
            .quoteId = QString(),
            .unitPrice = engine::round2(priced.total + extrasPrice),
            .itemId = std::nullopt,
            .manual = false,
            .notes = note.isEmpty() ? std::nullopt : std::optional<QString>(note),
            .unitCost = priced.cost ? std::optional<double>(*priced.cost + extrasCost) : std::nullopt,
            .extras = extras,
            .bom = bom};
        Json position = data::Repo::positionValues(input);
        position.erase("manual_price");
        position["id"] = str(data::Repo::newId());
        if (!position.contains("notes"))
            position["notes"] = nullptr;
        // An unknown cost is stored as 0, as for any position.
        position["unit_cost"] = input.unitCost.value_or(0);
        position["bom"] = bom;
        positions.push_back(std::move(position));
    }
    return positions;
}

// The order of the tests matters: the two exception types are recognised first, then network
// errors, even those carrying a code, and last the individual refusal codes.
QString quoteFailureText(const l10n::S &s, const std::exception &error)
{
    namespace texts = measure_texts;
    if (dynamic_cast<const CatalogNotReady *>(&error))
        return texts::catalogNotReady(s);
    if (dynamic_cast<const engine::JsonReadError *>(&error))
        return texts::unreadableLines(s);
    const QString code = data::refusalCode(error);
    if (code.isEmpty() || data::Offline::isNetworkError(error)) {
        const QString said = shared::errorText(s, error);
        // The general "something wrong" wording is replaced by one that says the quote was not
        // made; a more specific text is kept.
        return said == s.somethingWrong() ? texts::quoteNotMade(s) : said;
    }
    if (code == QLatin1String("not_sent"))
        return texts::notSent(s);
    if (code == QLatin1String("not_found"))
        return texts::measurementGone(s);
    // A quantity, a price or the number of positions past what a quote holds.
    if (code == QLatin1String("23514"))
        return texts::beyondQuoteLimits(s);
    if (code == QLatin1String("unavailable") || code.contains(QLatin1String("rate_limit")))
        return texts::serviceBusy(s);
    // A code not handled above gets the shared wording if there is one, else a text that includes
    // the code itself.
    return shared::refusalWords(s, code).value_or(texts::quoteRefused(s, code));
}

// The catalogue and row are taken by value, so the coroutine keeps them alive while it is
// suspended; `repo` is a reference and must outlive the pending call.
QCoro::Task<MeasurementQuote> quoteFromMeasurement(data::Repo &repo,
                                                   std::shared_ptr<const catalog::Catalog> catalog, Json row,
                                                   const l10n::S &s)
{
    const QString address = data::textOrEmpty(row, "address");
    const Json measurements = row.value("measurements", Json());
    // Unreadable lines or an incomplete catalogue throw while these parameters are built, so
    // nothing has been sent by then.
    const Json params{{"p_visit", row.value("id", Json())},
                      {"p_quote", str(data::Repo::newId())},
                      {"p_title", str(measurementQuoteTitle(s, address))},
                      {"p_items", measurementPositions(*catalog, measurements, s)}};
    const QStringList leftOut = leftOutLines(measureLines(measurements), s);
    const Json answer = co_await repo.rpc(QStringLiteral("quote_from_measurement"), params);
    // Any answer other than a JSON string, null included, counts as a failure, because the caller
    // needs the id.
    if (!answer.is_string())
        throw std::runtime_error("quote_from_measurement answered no quote id");
    co_return MeasurementQuote{qstr(answer.get<std::string>()), leftOut};
}

} // namespace mirovel::features::field
