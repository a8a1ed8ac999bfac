/*
 * Shows the catalogue's articles in a table with filter chips for all, for each system and for
 * none, and runs the form that adds or changes one. articlesTab builds the list; editArticle turns
 * an article into initial values and fields, merges the answered form into the stored article and
 * has the services write the result. m_systemFilter is the shared state: it outlives a rebuild of
 * the list and gives a new article its system. The form's keys are plain strings repeated in
 * articleInitial, articleFields and changedArticle, so a renamed key must change in all three.
 */
#include "catalog/catalog.h"
#include "data/repo.h"
#include "data/row_reading.h"
#include "features/catalog/catalog_lists.h"
#include "features/catalog/catalog_page.h"
#include "features/catalog/catalog_page_texts.h"
#include "features/catalog/catalog_widgets.h"
#include "features/shell/services.h"
#include "l10n/strings_scope.h"
#include "shared/form.h"
#include "shared/formats.h"
#include "shared/m_table.h"
#include "shared/run_action.h"
#include "theme/text_styles.h"

#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace mirovel::features::catalog {

namespace {

using l10n::currentS;

using mirovel::catalog::CatalogArticle;

// The filter has three states: unset lets every article through, set but empty takes those without
// a system, anything else is a system id to match.
bool passes(const CatalogArticle &article, const std::optional<QString> &filter)
{
    if (!filter)
        return true;
    if (filter->isEmpty())
        return !article.systemId;
    return article.systemId && data::qstr(*article.systemId) == *filter;
}

/** The id of the chip of a system filter: all, one system's articles, those of no system. */
QString systemChip(const std::optional<QString> &filter)
{
    // The prefix keeps a system's own id apart from the two fixed ids, even if it were "all" or
    // "none".
    if (!filter)
        return QStringLiteral("all");
    return filter->isEmpty() ? QStringLiteral("none") : QStringLiteral("system:") + *filter;
}

/** The system filter of a chip's id. */
std::optional<QString> systemFilterOf(const QString &chip)
{
    if (chip == QStringLiteral("all"))
        return std::nullopt;
    // section takes everything after the first colon, so an id that holds colons survives the
    // round trip through systemChip.
    return chip == QStringLiteral("none") ? QString(QLatin1String("")) : chip.section(QLatin1Char(':'), 1);
}

/** "25%", "−20%" (halves away from zero), or "–" without a selling price. */
QString marginText(double price, double cost)
{
    // Guards the division. With a price of 80 and a cost of 60 the result is 25%; 50 and 60 give
    // −20%. The sign is tested after rounding, so −0.2 shows as "0%".
    if (price <= 0)
        return QStringLiteral("–");
    const long long margin = std::llround((price - cost) / price * 100);
    return (margin < 0 ? QString(QChar(0x2212)) + QString::number(-margin) : QString::number(margin)) +
           QLatin1Char('%');
}

std::optional<double> number(const shared::FormValues &values, const char *key)
{
    // An invalid value means the form gave nothing for the key. Keeping that apart from 0 lets an
    // optional figure of a stored article be cleared.
    const QVariant value = values.value(QLatin1String(key));
    return value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

/** The form's values of a stored article, or a new one's defaults in the system of the filter. */
QVariantMap articleInitial(const CatalogArticle *article, const std::optional<QString> &systemFilter)
{
    QVariantMap initial;
    if (article) {
        initial[QStringLiteral("code")] = data::qstr(article->code);
        initial[QStringLiteral("name")] = data::qstr(article->name);
        initial[QStringLiteral("sell_price")] = article->sellPrice;
        // An absent figure gets no entry at all, so that the form starts with nothing for it
        // instead of a 0 that would be saved as a real value.
        if (article->barLengthMm)
            initial[QStringLiteral("bar_length_mm")] = double(*article->barLengthMm);
        if (article->weightPerUnit)
            initial[QStringLiteral("weight_per_unit")] = *article->weightPerUnit;
        if (article->uValue)
            initial[QStringLiteral("u_value")] = *article->uValue;
        if (article->widthMm)
            initial[QStringLiteral("width_mm")] = *article->widthMm;
        if (article->minStock)
            initial[QStringLiteral("min_stock")] = *article->minStock;
        if (article->cost)
            initial[QStringLiteral("cost")] = *article->cost;
    }
    initial[QStringLiteral("kind")] = article ? data::qstr(article->kind) : QStringLiteral("hardware");
    // A new article starts in the system being filtered; the filters for all articles and for
    // those without a system both end as the empty id, which is the first option of the form's
    // list.
    initial[QStringLiteral("system_id")] =
        article && article->systemId ? data::qstr(*article->systemId) : systemFilter.value_or(QString());
    initial[QStringLiteral("unit")] = article ? data::qstr(article->unit) : QStringLiteral("pcs");
    initial[QStringLiteral("waste_pct")] = article ? article->wastePct : 0.0;
    initial[QStringLiteral("color_dependent")] = article ? article->colorDependent : false;
    return initial;
}

/** The article form: a box height for a stored shutter only, a U value only where a panel may be chosen. */
QList<shared::F> articleFields(const mirovel::catalog::Catalog &catalog, bool existingShutter, bool offersUp)
{
    QList<std::pair<QString, QString>> systems{{QString(), texts::allSystems(currentS())}};
    for (const mirovel::catalog::CatalogSystem &system : catalog.catalogSystems())
        systems.append({data::qstr(system.id), data::qstr(system.name)});
    // Each unit in the screen's own word for it, as the lists show it.
    QList<std::pair<QString, QString>> units;
    for (const char *unit : {"m", "pcs", "set", "m2", "kg", "l", "pack"})
        units.append({QString::fromLatin1(unit), shared::unitText(unit)});
    using shared::F;
    using shared::FKind;
    const QString euroSign = QStringLiteral("€");
    QList<F> fields{
        F{.key = QStringLiteral("code"), .label = texts::code(currentS()), .required = true, .half = true},
        F{.key = QStringLiteral("kind"),
          .label = texts::type(currentS()),
          .kind = FKind::select,
          .options = texts::kindLabels(currentS()),
          .half = true},
        F{.key = QStringLiteral("name"), .label = currentS().name(), .required = true},
        F{.key = QStringLiteral("system_id"),
          .label = currentS().system(),
          .kind = FKind::select,
          .options = systems,
          .half = true},
        F{.key = QStringLiteral("unit"),
          .label = texts::unit(currentS()),
          .kind = FKind::select,
          .options = units,
          .half = true},
        F{.key = QStringLiteral("sell_price"),
          .label = texts::sellingPrice(currentS()),
          .kind = FKind::number,
          .required = true,
          .suffix = euroSign,
          .half = true},
        F{.key = QStringLiteral("cost"),
          .label = texts::purchaseCost(currentS()),
          .kind = FKind::number,
          .suffix = euroSign,
          .half = true},
        F{.key = QStringLiteral("bar_length_mm"),
          .label = texts::barLength(currentS()),
          .kind = FKind::number,
          .suffix = QStringLiteral("mm"),
          .half = true},
    };
    // The article's widthMm holds the box height when the article is a shutter, hence the key and
    // label that differ.
    if (existingShutter)
        fields << F{.key = QStringLiteral("width_mm"),
                    .label = texts::boxHeight(currentS()),
                    .kind = FKind::number,
                    .suffix = QStringLiteral("mm"),
                    .half = true};
    fields << F{.key = QStringLiteral("weight_per_unit"),
                .label = texts::weight(currentS()),
                .kind = FKind::number,
                .suffix = QStringLiteral("kg"),
                .half = true}
           << F{.key = QStringLiteral("waste_pct"),
                .label = texts::waste(currentS()),
                .kind = FKind::number,
                .suffix = QStringLiteral("%"),
                .half = true};
    if (offersUp)
        fields << F{.key = QStringLiteral("u_value"),
                    .label = texts::upValue(currentS()),
                    .kind = FKind::number,
                    .suffix = QStringLiteral("W/m²K"),
                    .half = true};
    fields << F{.key = QStringLiteral("min_stock"),
                .label = texts::minimumStock(currentS()),
                .kind = FKind::number}
           << F{.key = QStringLiteral("color_dependent"),
                .label = texts::colorDependent(currentS()),
                .kind = FKind::toggle};
    return fields;
}

/** The stored article as the form changed it. */
CatalogArticle changedArticle(const std::optional<CatalogArticle> &stored, const shared::FormValues &values,
                              bool existingShutter, bool offersUp)
{
    // What the form does not show (a shutter's box height, a U value) stays as the catalogue has it.
    CatalogArticle changed = stored.value_or(CatalogArticle{});
    const QString kind = values.value(QStringLiteral("kind")).toString();
    const QString system = values.value(QStringLiteral("system_id")).toString();
    changed.code = values.value(QStringLiteral("code")).toString().toStdString();
    changed.name = values.value(QStringLiteral("name")).toString().toStdString();
    changed.kind = kind.toStdString();
    changed.systemId = system.isEmpty() ? std::nullopt : std::optional<std::string>(system.toStdString());
    changed.unit = values.value(QStringLiteral("unit")).toString().toStdString();
    // The form gives a double and the article keeps whole millimetres: 6000.6 becomes 6001, an
    // empty field none.
    const std::optional<double> bar = number(values, "bar_length_mm");
    changed.barLengthMm = bar ? std::optional<int>(int(std::llround(*bar))) : std::nullopt;
    // Guarded by the same flag as the field itself: reading a key that the form never showed would
    // give none and wipe the stored value.
    if (existingShutter)
        changed.widthMm = number(values, "width_mm");
    changed.weightPerUnit = number(values, "weight_per_unit");
    // Where the field was offered, a U value is kept only if the kind is panel on saving, so one
    // typed before switching to another kind is dropped. Where it was not, the stored value is
    // left alone.
    if (offersUp)
        changed.uValue = kind == u"panel" ? number(values, "u_value") : std::nullopt;
    changed.wastePct = number(values, "waste_pct").value_or(0);
    changed.sellPrice = number(values, "sell_price").value_or(0);
    changed.minStock = number(values, "min_stock");
    changed.colorDependent = values.value(QStringLiteral("color_dependent")).toBool();
    // The cost is not taken over here; changed still carries the stored one, and editArticle
    // passes the form's figure to saveArticle separately.
    return changed;
}

} // namespace

QWidget *CatalogPage::articlesTab()
{
    const l10n::S &s = currentS();
    auto *list = new shared::TablePage<CatalogArticle>(QStringLiteral("article"), m_catalog->articles());
    QList<shared::TableFilter<CatalogArticle>> filters{{.id = systemChip(std::nullopt),
                                                        .label = texts::chipAll(s),
                                                        .objectName = QStringLiteral("chip_all")}};
    for (const mirovel::catalog::CatalogSystem &system : m_catalog->catalogSystems()) {
        const std::optional<QString> id = data::qstr(system.id);
        filters.append({.id = systemChip(id),
                        .label = data::qstr(system.name),
                        .accepts = [id](const CatalogArticle &article) { return passes(article, id); },
                        .objectName = QStringLiteral("chip_") + *id});
    }
    const std::optional<QString> none = QString(QLatin1String(""));
    filters.append({.id = systemChip(none),
                    .label = texts::chipNoSystem(s),
                    .accepts = [none](const CatalogArticle &article) { return passes(article, none); },
                    .objectName = QStringLiteral("chip_none")});
    // The old choice is put in first, settled against the new filters by setFilters, and only then
    // read back. Reading it earlier would keep the id of a system that no longer exists.
    list->selectFilter(systemChip(m_systemFilter));
    list->setFilters(std::move(filters));
    // A chosen system that is gone leaves all the articles shown.
    m_systemFilter = systemFilterOf(list->selectedFilter());
    connect(list, &shared::TablePageView::filterSelected, this,
            [this](const QString &id) { m_systemFilter = systemFilterOf(id); });

    QList<shared::TableColumn<CatalogArticle>> columns{
        {.col = {texts::code(s), 1, 110, false},
         .cell =
             [](const CatalogArticle &article) {
                 shared::MCell code = shared::MCell::plain(data::qstr(article.code), theme::ColorRole::ink2);
                 code.kind = shared::MCellKind::number;
                 return code;
             }},
        {.col = {s.name(), 3, std::nullopt, false},
         .cell =
             [](const CatalogArticle &article) { return shared::MCell::plain(data::qstr(article.name)); }},
        {.col = {texts::type(s), 2, std::nullopt, false},
         .cell =
             [](const CatalogArticle &article) {
                 return shared::MCell::plain(texts::kindLabel(currentS(), data::qstr(article.kind)),
                                             theme::ColorRole::ink2);
             }},
        {.col = {texts::price(s), 1, 140, true},
         .cell =
             [](const CatalogArticle &article) {
                 // The cell's number is the bare price; the unit is in the text only, so prices
                 // per metre and per piece are not converted to one another.
                 return shared::MCell::number(article.sellPrice, shared::euro(article.sellPrice) +
                                                                     QStringLiteral(" / ") +
                                                                     shared::unitText(article.unit));
             }},
    };
    // Cost and margin are added as a pair, and only when showsCosts() allows it: the margin beside
    // the price would be enough to work out the cost.
    if (showsCosts()) {
        columns.append({.col = {s.cost(), 1, 100, true}, .cell = [](const CatalogArticle &article) {
                            // A cost that is not set is shown as 0, and the next column then gives
                            // a margin of 100% for an article with a price.
                            const double cost = article.cost.value_or(0);
                            shared::MCell cell = shared::MCell::number(cost, shared::euro(cost));
                            cell.color = theme::ColorRole::ink2;
                            return cell;
                        }});
        columns.append({.col = {s.margin(), 1, 70, true}, .cell = [](const CatalogArticle &article) {
                            const double cost = article.cost.value_or(0);
                            // The number is the fraction behind the text, 0.25 for "25%". Without
                            // a price, -1e9 takes its place, far under any ordinary margin, and
                            // the division by zero is avoided.
                            shared::MCell margin = shared::MCell::number(
                                article.sellPrice > 0 ? (article.sellPrice - cost) / article.sellPrice : -1e9,
                                marginText(article.sellPrice, cost));
                            // Selling at exactly the cost, a margin of 0%, already counts as
                            // danger.
                            margin.color = article.sellPrice > cost ? theme::ColorRole::success
                                                                    : theme::ColorRole::danger;
                            return margin;
                        }});
    }
    showCatalogRows<CatalogArticle>(
        this, list, std::move(columns), [](const CatalogArticle &article) { return data::qstr(article.id); },
        [this](const CatalogArticle &article) { editArticle(data::qstr(article.id)); });
    m_list = list;
    return list;
}

void CatalogPage::setSystemFilter(std::optional<QString> filter)
{
    // The choice is stored in any case. The list is touched only while this tab is open; otherwise
    // articlesTab applies the choice when it next builds the list.
    m_systemFilter = std::move(filter);
    if (m_tab == 0 && m_list)
        m_list->selectFilter(systemChip(m_systemFilter));
}

// Without an id a new article is made; an id the catalogue does not know ends the call silently.
// Everything that needs the article pointer is worked out before the first co_await, because the
// pointer may not outlive the wait; after it only the copy in stored and the form's values are
// used.
QCoro::Task<> CatalogPage::editArticle(std::optional<QString> articleId)
{
    if (!manages())
        co_return;
    const CatalogArticle *article = articleId ? m_catalog->article(articleId->toStdString()) : nullptr;
    if (articleId && !article)
        co_return;
    // A copy: the catalogue may be replaced while the form is open.
    const std::optional<CatalogArticle> stored =
        article ? std::optional<CatalogArticle>(*article) : std::nullopt;
    const bool existingShutter = article && article->kind == "shutter";
    const bool offersUp = !article || article->kind == "panel";

    const QVariantMap initial = articleInitial(article, m_systemFilter);
    const QList<shared::F> fields = articleFields(*m_catalog, existingShutter, offersUp);

    shared::FormOptions options;
    options.canDelete = stored.has_value();
    options.initial = initial;
    const QString title = stored ? data::qstr(stored->name) : texts::newArticle(currentS());
    const QString id = stored ? data::qstr(stored->id) : QString();
    const std::optional<shared::FormValues> values =
        co_await valuesToWrite(fields, title, options, QStringLiteral("articles"), id);
    if (!values)
        co_return;
    // Takes the same two flags the fields were built with, so it reads the box height and the U
    // value only if they were shown.
    const CatalogArticle changed = changedArticle(stored, *values, existingShutter, offersUp);
    // An empty cost is sent as 0, unlike the weight or the minimum stock, which go as none.
    const double cost = number(*values, "cost").value_or(0);

    shell::CompanyServices *services = &m_services;
    const std::optional<QString> storedId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    // A coroutine lambda reads its captures from the lambda object, not from its own frame, so
    // write has to live until runAction is done. As a local of this suspended coroutine it does.
    // The article is captured by copy.
    const shared::ActionWork write = [services, storedId, changed,
                                      cost](shared::ActionScope &) -> QCoro::Task<> {
        co_await services->saveArticle(storedId, changed, cost);
    };
    shared::ActionOptions writing = writeOptions();
    co_await shared::runAction(this, write, std::move(writing));
}

} // namespace mirovel::features::catalog
