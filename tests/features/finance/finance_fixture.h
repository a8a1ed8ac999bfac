#pragma once

// The finance page's world: the company fixture's service and owner, with invoices issued through
// the service's own procedures, quotes written straight into the store, and the open dialog and
// form of a page found by their object names.

#include "../support/company_fixture.h"
#include "backend/crypto.h"
#include "shared/dialog_seam.h"
#include "shared/m_dialog.h"

#include <QLineEdit>
#include <QTest>
#include <string>

namespace mirovel::features::finance::test {

class FinanceFixture : public mirovel::test::CompanyFixture
{
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        shared::DialogSeam::reset();
    }
    void TearDown() override
    {
        m_net.reset();
        shared::DialogSeam::reset();
        CompanyFixture::TearDown();
    }

    static Json line(const char *description, double qty, double unitPrice)
    {
        return Json{{"description", description}, {"qty", qty}, {"unit_price", unitPrice}};
    }

    /** A free invoice issued by the service; its id. */
    QString issue(Json lines, double vatRate = 0, Json customer = nullptr)
    {
        const Json id = mirovel::test::waitFor(
            m_client->rpc(QStringLiteral("create_invoice"), Json{{"p_company", m_company.id.toStdString()},
                                                                 {"p_customer", customer},
                                                                 {"p_lines", std::move(lines)},
                                                                 {"p_vat_rate", vatRate},
                                                                 {"p_due_days", 15},
                                                                 {"p_notes", ""}}));
        return QString::fromStdString(id.get<std::string>());
    }

    /** Sets columns of a stored row as the service would have them. */
    void setRow(const QString &table, const QString &id, Json values)
    {
        onStore([table, id, values](backend::Store &store) {
            return Json(backend::updateRows(store, table, values, QStringLiteral("id = ?"), {id}));
        });
    }

    Json storedRow(const QString &table, const QString &id)
    {
        return onStore([table, id](backend::Store &store) {
            return backend::selectRowBy(store, table, QStringLiteral("id"), id.toStdString());
        });
    }

    int count(const QString &table)
    {
        return onStore([table](backend::Store &store) {
                   backend::StoreQuery query = store.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table);
                   return Json(query.next() ? query.value(0).toInt() : -1);
               })
            .get<int>();
    }

    /** A customer of the company; its id. */
    QString customer(const char *name, const char *phone = nullptr)
    {
        const QString id = backend::crypto::uuidV4();
        insertRow(QStringLiteral("customers"),
                  Json{{"id", id.toStdString()}, {"name", name}, {"phone", phone ? Json(phone) : Json()}});
        return id;
    }

    /** A quote with its figures as the service computed them; its id. */
    QString quote(const char *number, const char *status, double subtotal, double discount = 0,
                  Json customerId = nullptr)
    {
        const QString id = backend::crypto::uuidV4();
        insertRow(QStringLiteral("quotes"), Json{{"id", id.toStdString()},
                                                 {"number", number},
                                                 {"status", status},
                                                 {"customer_id", customerId},
                                                 {"subtotal", subtotal},
                                                 {"discount", discount},
                                                 {"vat_rate", 18},
                                                 {"vat", 0},
                                                 {"total", subtotal - discount}});
        return id;
    }
};

} // namespace mirovel::features::finance::test
