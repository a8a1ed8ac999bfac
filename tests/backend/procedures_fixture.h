#pragma once

#include "backend/rows.h"
#include "service_fixture.h"

namespace mirovel::backend::test {

/** A service with a signed-in owner of one company, and quotes and positions written for it. */
class ProceduresTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        owner =
            confirmedUser(QStringLiteral("owner@b.co"), QStringLiteral("Olta Owner"), QStringLiteral("sq"));
        company = companyOf(owner);
    }

    int count(const QString &sql, const QVariantList &binds = {})
    {
        StoreQuery query = service().store().exec(sql, binds);
        return query.next() ? query.value(0).toInt() : -1;
    }

    QString newQuote(const QString &title = QStringLiteral("Kitchen"))
    {
        const QString id =
            QStringLiteral("6f1c2a9e-4b7d-4c1e-9a2b-%1").arg(++m_quotes, 12, 10, QLatin1Char('0'));
        const Response created = rpc(QStringLiteral("create_quote_with_id"),
                                     Json{{"p_id", id.toStdString()},
                                          {"p_company", company.toStdString()},
                                          {"p_customer", nullptr},
                                          {"p_title", title.toStdString()}},
                                     owner);
        EXPECT_EQ(created.status, 200) << created.body.toStdString();
        return id;
    }

    /** A position written straight into the store, as a client write would leave it. */
    void addItem(const QString &quoteId, Json values)
    {
        values["company_id"] = company.toStdString();
        values["quote_id"] = quoteId.toStdString();
        if (!values.contains("kind"))
            values["kind"] = "window";
        if (!values.contains("design"))
            values["design"] = Json::object();
        if (!values.contains("position"))
            values["position"] = "P1";
        insertRow(service().store(), QStringLiteral("quote_items"), values);
    }

    Json quoteRow(const QString &id)
    {
        return *selectRow(service().store(), QStringLiteral("quotes"), QStringLiteral("id = ?"), {id});
    }

    void setQuote(const QString &id, const Json &values)
    {
        updateRows(service().store(), QStringLiteral("quotes"), values, QStringLiteral("id = ?"), {id});
    }

    /** A confirmed user with a membership of `role` in the company. */
    TestUser memberWith(const QString &email, const char *role, bool active = true)
    {
        const TestUser user = confirmedUser(email);
        insertRow(service().store(), QStringLiteral("memberships"),
                  Json{{"company_id", company.toStdString()},
                       {"user_id", user.id.toStdString()},
                       {"role", role},
                       {"is_active", active}});
        return user;
    }

    TestUser owner;
    QString company;
    int m_quotes = 0;
};

/** The operator boss@mirovel.test beside the owner and company of ProceduresTest. */
class OperatorProceduresTest : public ProceduresTest
{
protected:
    void adjust(Settings &settings) override { settings.operators = QStringLiteral("boss@mirovel.test"); }

    void SetUp() override
    {
        ProceduresTest::SetUp();
        boss = confirmedUser(QStringLiteral("boss@mirovel.test"));
    }

    Store &store() { return service().store(); }

    TestUser boss;
};

/** Procedures on a database that several services open, as the threads of a server do. */
class SharedProceduresTest : public ProceduresTest
{
protected:
    void adjust(Settings &settings) override { settings.db = Settings::forTests(m_dir.path()).db; }
};

} // namespace mirovel::backend::test
