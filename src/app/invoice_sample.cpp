/*
 * Sends the service thread one job that updates both dates of each listed invoice directly in its
 * table; an exception from an update ends the loop and makes the result false.
 */
#include "app/invoice_sample.h"

#include "app/embedded_service.h"
#include "backend/rows.h"
#include "backend/service.h"

namespace mirovel::app {

QCoro::Task<bool> dateSampleInvoices(AppBackend &backend, QList<SampleInvoiceDays> invoices)
{
    // The list is captured by value, so the job reads its own copy on the other thread.
    std::function<Json(backend::Service &)> work = [invoices](backend::Service &service) {
        for (const SampleInvoiceDays &invoice : invoices)
            backend::updateRows(service.store(), QStringLiteral("invoices"),
                                Json{{"issue_date", invoice.issued.toString(Qt::ISODate).toStdString()},
                                     {"due_date", invoice.due.toString(Qt::ISODate).toStdString()}},
                                QStringLiteral("id = ?"), {invoice.id});
        return Json(true);
    };
    co_return co_await onEmbeddedService(backend, std::move(work));
}

} // namespace mirovel::app
