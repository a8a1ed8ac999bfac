#include "backend/api_error.h"
#include "backend/bounded_values.h"
#include "backend/procedures.h"
#include "backend/roles.h"
#include "backend/schema.h"
#include "backend/store.h"
#include "engine/order_status.h"
#include "engine/quote_status.h"
#include "engine/rounding.h"

namespace mirovel::backend {

/** dashboard_figures(p_company) → {"customers", "quotes_open", "quotes_open_value",
 *  "quotes_won_value", "orders_active", "orders_ready"}, all six always present.
 *
 *  The dashboard's figures counted where the rows are: three aggregate statements instead of
 *  sending every quote, order and customer row to the app. Readable by every member who may read
 *  those tables (every role but field; a suspended company answers company_suspended).
 *  - quotes_open: quotes in draft, sent or viewed; quotes_open_value the sum of their totals;
 *  - quotes_won_value: the sum of the totals of accepted and converted quotes;
 *    a missing total counts 0; sums in euro rounded to the cent (totals are cents already, so
 *    this only takes off the float noise of the addition order);
 *  - orders_active: orders neither done nor cancelled (a status this version does not know
 *    counts as still in the workshop); orders_ready: orders in ready;
 *  - customers: the company's customers. */
Json Procedures::dashboardFigures(Context &context)
{
    const QString companyId = companyParam(context);
    requireRole(context.caller, companyId, roles::OFF, QStringLiteral("dashboard_figures"));

    qint64 open = 0;
    double openValue = 0.0;
    double wonValue = 0.0;
    StoreQuery quotes = m_store.exec(QStringLiteral("SELECT status, COUNT(*), SUM(") +
                                         boundedSql(QStringLiteral("COALESCE(total, 0)"), bounds::money) +
                                         QStringLiteral(") FROM quotes WHERE company_id = ? GROUP BY status"),
                                     {companyId});
    while (quotes.next()) {
        const auto status = engine::quoteStatusFromName(quotes.value(0).toString().toStdString());
        if (!status)
            continue;
        if (engine::isOpen(*status)) {
            open += quotes.value(1).toLongLong();
            openValue += quotes.value(2).toDouble();
        } else if (engine::isWon(*status)) {
            wonValue += quotes.value(2).toDouble();
        }
    }

    qint64 active = 0;
    qint64 ready = 0;
    StoreQuery orders = m_store.exec(
        QStringLiteral("SELECT status, COUNT(*) FROM orders WHERE company_id = ? GROUP BY status"),
        {companyId});
    while (orders.next()) {
        const auto status = engine::orderStageFromName(orders.value(0).toString().toStdString());
        const qint64 count = orders.value(1).toLongLong();
        if (!status || engine::isActive(*status))
            active += count;
        if (status == engine::OrderStage::ready)
            ready += count;
    }

    StoreQuery customers =
        m_store.exec(QStringLiteral("SELECT COUNT(*) FROM customers WHERE company_id = ?"), {companyId});
    const qint64 customerCount = customers.next() ? customers.value(0).toLongLong() : 0;

    return Json{{"customers", customerCount},
                {"quotes_open", open},
                {"quotes_open_value", engine::round2(openValue)},
                {"quotes_won_value", engine::round2(wonValue)},
                {"orders_active", active},
                {"orders_ready", ready}};
}

} // namespace mirovel::backend
