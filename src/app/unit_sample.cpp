/*
 * Renumbers unit codes inside a single closure that onEmbeddedService runs against the service's
 * store. It walks orders, their items and their units in nested loops, and one counter runs
 * through all three.
 */
#include "app/unit_sample.h"

#include "app/embedded_service.h"
#include "backend/json_text.h"
#include "backend/rows.h"
#include "backend/service.h"

#include <functional>

namespace mirovel::app {

QCoro::Task<bool> codeSampleUnits(AppBackend &backend, QStringList orderIds)
{
    std::function<Json(backend::Service &)> work = [orderIds](backend::Service &service) {
        backend::Store &store = service.store();
        const QString units = QStringLiteral("units");
        // Declared outside the loops so numbering carries on across orders: if the first order has
        // two units, the second order starts at U-0000000003.
        qint64 next = 1;
        for (const QString &orderId : orderIds) {
            // Items with equal sort fall back to id, which keeps the sequence the same on every
            // run.
            const QList<Json> items =
                backend::selectRows(store, QStringLiteral("order_items"), QStringLiteral("order_id = ?"),
                                    {orderId}, QStringLiteral("sort, id"));
            for (const Json &item : items) {
                const QList<Json> ofItem =
                    backend::selectRows(store, units, QStringLiteral("item_id = ?"),
                                        {backend::textOf(item, "id")}, QStringLiteral("serial"));
                for (const Json &unit : ofItem) {
                    // Padded with zeros to ten digits in base 10, so 12 becomes U-0000000012.
                    const QString code = QStringLiteral("U-%1").arg(next++, 10, 10, QLatin1Char('0'));
                    backend::updateRows(store, units, Json{{"code", code.toStdString()}},
                                        QStringLiteral("id = ?"), {backend::textOf(unit, "id")});
                }
            }
        }
        return Json(true);
    };
    co_return co_await onEmbeddedService(backend, std::move(work));
}

} // namespace mirovel::app
