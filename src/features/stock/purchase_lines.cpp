/*
 * Turns a purchase order's stored JSON rows into what the screens need and builds the rows that go
 * back, without reading or writing storage itself. The status text decides which changes an order
 * takes, and a text that names no status permits none of them. Amounts are rounded line by line
 * before they are added, so the total agrees with the amounts shown beside it. New rows come from
 * one builder, whether the user filled in the form or asked for what is low. The second case takes
 * its judgement and its quantity from the stock level rules.
 */
#include "features/stock/purchase_lines.h"

#include "catalog/catalog.h"
#include "data/row_reading.h"
#include "engine/order_status.h"
#include "engine/rounding.h"
#include "features/stock/stock_levels.h"
#include "features/stock/stock_queries.h"
#include "features/stock/stock_texts.h"
#include "l10n/strings.h"

#include <set>

namespace mirovel::features::stock {

namespace {

using engine::PurchaseOrderStatus;
using theme::ColorRole;

std::optional<PurchaseOrderStatus> statusOf(const Json &order)
{
    // A missing status reads as an empty text. A text that names no status gives an empty
    // optional, which the callers treat as "not allowed".
    return engine::purchaseOrderStatusFromName(data::textOrEmpty(order, "status").toStdString());
}

std::string articleOf(const Json &line)
{
    return data::textOrEmpty(line, "article_id").toStdString();
}

} // namespace

PoChip poChip(const QString &status, const l10n::S &s)
{
    // An unknown status gets the draft look, so there is a chip to show, although isEditable and
    // canMarkSent refuse such an order.
    switch (engine::purchaseOrderStatusFromName(status.toStdString()).value_or(PurchaseOrderStatus::draft)) {
    case PurchaseOrderStatus::sent:
        return {texts::poSent(s), ColorRole::info, ColorRole::infoSoft};
    case PurchaseOrderStatus::partial:
        return {texts::poPartial(s), ColorRole::warn, ColorRole::warnSoft};
    case PurchaseOrderStatus::received:
        return {texts::received(s), ColorRole::success, ColorRole::successSoft};
    case PurchaseOrderStatus::cancelled:
        return {texts::poCancelled(s), ColorRole::danger, ColorRole::dangerSoft};
    case PurchaseOrderStatus::draft:
        break;
    }
    return {texts::poDraft(s), ColorRole::ink2, ColorRole::sunken};
}

bool isEditable(const Json &order)
{
    const std::optional<PurchaseOrderStatus> status = statusOf(order);
    return status && engine::takesLineChanges(*status);
}

bool canMarkSent(const Json &order, bool hasLines)
{
    // An empty optional does not equal draft, so an unreadable status fails this test without a
    // check of its own.
    return hasLines && statusOf(order) == PurchaseOrderStatus::draft;
}

double lineAmount(const Json &line)
{
    // 3 pieces at 1.333 make 3.999, which becomes 4.00.
    return engine::round2(data::realOr(line, "qty") * data::realOr(line, "unit_cost"));
}

double linesTotal(const std::vector<Json> &lines)
{
    // Adds the rounded amounts, not the raw products: three lines of 1 × 0.334 count 0.33 each and
    // total 0.99, where the raw sum of 1.002 would show 1.00. Rounding after each step also keeps
    // binary remainders from piling up.
    double total = 0;
    for (const Json &line : lines)
        total = engine::round2(total + lineAmount(line));
    return total;
}

QList<shared::F> lineFields(const catalog::Catalog *catalog, const l10n::S &s)
{
    QList<std::pair<QString, QString>> articles;
    // Without a catalogue the select stays in the form but has no options.
    if (catalog)
        for (const catalog::CatalogArticle &article : catalog->articles())
            if (article.kind != "other")
                articles.append({QString::fromStdString(article.id),
                                 QString::fromStdString(article.code + " · " + article.name)});
    return {
        shared::F{.key = QStringLiteral("article_id"),
                  .label = texts::article(s),
                  .kind = shared::FKind::select,
                  .options = articles,
                  .required = true},
        shared::F{.key = QStringLiteral("qty"),
                  .label = s.quantity(),
                  .kind = shared::FKind::number,
                  .required = true,
                  .half = true},
        shared::F{.key = QStringLiteral("unit_cost"),
                  .label = texts::purchasePrice(s),
                  .kind = shared::FKind::number,
                  .suffix = QStringLiteral("€"),
                  .half = true},
    };
}

QVariantMap lineInitial(const Json &line)
{
    QVariantMap initial;
    if (const std::string article = articleOf(line); !article.empty())
        initial.insert(QStringLiteral("article_id"), QString::fromStdString(article));
    // A missing, null or non-numeric value gets no entry at all, so the form can tell an absent
    // price from a price of 0.
    for (const char *key : {"qty", "unit_cost"})
        if (const auto it = line.find(key); it != line.end() && it->is_number())
            initial.insert(QLatin1String(key), it->get<double>());
    return initial;
}

Json lineRow(const catalog::CatalogArticle &article, const QString &poId, double qty,
             std::optional<double> unitCost)
{
    // Only an absent price falls back to the cost. With a cost of 4.50, no price gives 4.50, while
    // a given price of 0 stays 0.
    return Json{{"po_id", poId.toStdString()},
                {"article_id", article.id},
                {"description", article.code + " · " + article.name},
                {"qty", qty},
                {"unit", article.unit},
                {"unit_cost", unitCost.value_or(article.cost.value_or(0))}};
}

std::vector<Json> lowLines(const catalog::Catalog &catalog, const std::vector<Json> &lines,
                           const std::map<std::string, double> &onHand, const QString &poId)
{
    std::set<std::string> ordered;
    for (const Json &line : lines)
        ordered.insert(articleOf(line));
    std::vector<Json> added;
    for (const catalog::CatalogArticle &article : catalog.articles()) {
        const auto found = onHand.find(article.id);
        const double have = found == onHand.end() ? 0.0 : found->second;
        // isLow is true only for an article with a minimum, which is what makes reading minStock
        // below valid. With a minimum of 5 and 2 on hand the new line orders 8.
        if (ordered.contains(article.id) || !isLow(article, have))
            continue;
        added.push_back(lineRow(article, poId, reorderQty(*article.minStock, have), std::nullopt));
    }
    return added;
}

} // namespace mirovel::features::stock
