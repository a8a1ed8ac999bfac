#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace mirovel::app {

class AppBackend;

/** An invoice of the sample data set with the days it is dated back to. */
struct SampleInvoiceDays
{
    QString id;
    QDate issued;
    QDate due;
};

/** Dates invoices of the embedded service back (the service dates an invoice the day it issues it and
 *  the app never changes its days), so that the shots run shows overdue invoices; false when the
 *  backend is not the embedded service or the write failed. */
QCoro::Task<bool> dateSampleInvoices(AppBackend &backend, QList<SampleInvoiceDays> invoices);

} // namespace mirovel::app
