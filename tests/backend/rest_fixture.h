#pragma once

#include "backend/api_error.h"
#include "backend/caller.h"
#include "backend/rest.h"
#include "backend/rest_query.h"
#include "backend/rows.h"
#include "backend/settings.h"
#include "backend/store.h"

#include <QTimeZone>
#include <QUrl>
#include <gtest/gtest.h>

namespace mirovel::backend::test {

/** An article row of a company, a profile sold by the metre, coded "P". */
inline Json articleRow(const char *id, const char *company)
{
    return Json{{"id", id},    {"company_id", company}, {"code", "P"},
                {"name", "P"}, {"kind", "profile"},     {"unit", "m"}};
}

/** A migrated store of its own (in memory; on PostgreSQL in the PostgreSQL run) with the table endpoint,
 * seeded companies and members, and callers made directly. */
class RestFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (s_suiteStore) {
            // The suite's first case made and seeded it: every case after reads the same rows.
            settings = std::move(s_suiteStore->settings);
            store = std::move(s_suiteStore->store);
            rest = std::move(s_suiteStore->rest);
            s_suiteStore.reset();
            lent = true;
        } else {
            settings = Settings::forTests(); // in memory, or a schema of its own in the PostgreSQL run
            store = Store::open(settings.db);
            store->migrate(migrations());
            store->setClock(
                [] { return QDateTime(QDate(2026, 3, 7), QTime(9, 5, 0, 123), QTimeZone::utc()); });
            rest = std::make_unique<Rest>(*store, settings);
        }
        rest->setNotificationSink(
            [this](const QList<Json> &rows) { notified.insert(notified.end(), rows.begin(), rows.end()); });
    }

    void TearDown() override
    {
        if (!keptForTheSuite())
            return;
        rest->setNotificationSink({});
        s_suiteStore = std::make_unique<SuiteStore>();
        s_suiteStore->settings = std::move(settings);
        s_suiteStore->store = std::move(store);
        s_suiteStore->rest = std::move(rest);
    }

    static void TearDownTestSuite() { s_suiteStore.reset(); }

    /** True for a suite whose cases only read, or are refused before they write: its first case's
     *  store, endpoint and rows then serve every case after it, instead of a store migrated and
     *  seeded again for each. */
    virtual bool keptForTheSuite() const { return false; }

    static Caller caller(const QString &userId)
    {
        Caller c;
        c.userId = userId;
        c.email = userId + QStringLiteral("@example.com");
        c.sessionId = QStringLiteral("s-") + userId;
        return c;
    }

    void insert(const char *table, Json row)
    {
        if (!row.contains("created_at"))
            row["created_at"] = "2026-01-01T00:00:00.000Z";
        insertRow(*store, QLatin1String(table), row);
    }

    void addCompany(const char *id, const char *status = "active")
    {
        insert("companies", {{"id", id}, {"name", std::string("Company ") + id}, {"status", status}});
    }

    void addArticle(const char *id, const char *company) { insert("articles", articleRow(id, company)); }

    void addProfile(const char *id, const char *locale = "en")
    {
        if (selectRowBy(*store, QStringLiteral("profiles"), QStringLiteral("id"), id).is_null())
            insert("profiles", {{"id", id},
                                {"email", std::string(id) + "@example.com"},
                                {"full_name", std::string("Name ") + id},
                                {"locale", locale}});
    }

    void addMember(const char *company, const char *user, const char *role, bool active = true)
    {
        addProfile(user);
        insert("memberships",
               {{"company_id", company}, {"user_id", user}, {"role", role}, {"is_active", active}});
    }

    /** Sends "METHOD /rest/v1/<target>" where target may carry a query string; refusals become their error
     * response. */
    Response call(const QByteArray &method, const QString &target, const Caller &who,
                  const Json &body = nullptr, const QHash<QByteArray, QByteArray> &headers = {})
    {
        Request request;
        request.method = method;
        const QString path = target.section(QLatin1Char('?'), 0, 0);
        request.path = QStringLiteral("/rest/v1/") + path;
        const QString query = target.section(QLatin1Char('?'), 1);
        for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const QString key = pair.section(QLatin1Char('='), 0, 0);
            const QString value = pair.section(QLatin1Char('='), 1);
            request.query.append(
                {QUrl::fromPercentEncoding(key.toUtf8()), QUrl::fromPercentEncoding(value.toUtf8())});
        }
        request.headers = headers;
        if (!body.is_null())
            request.body = QByteArray::fromStdString(body.dump());
        try {
            return rest->handle(request, who);
        } catch (const ApiError &error) {
            return error.response();
        }
    }

    Json get(const QString &target, const Caller &who) { return call("GET", target, who).bodyJson(); }

    static QHash<QByteArray, QByteArray> representation() { return {{"prefer", "return=representation"}}; }

    /** The error code of an answer; empty for one that carries no error object. */
    static QString code(const Response &response)
    {
        const Json body = response.bodyJson();
        return body.is_object() ? QString::fromStdString(body.value("code", "")) : QString();
    }

    int count(const char *table)
    {
        StoreQuery query = store->exec(QStringLiteral("SELECT COUNT(*) FROM ") +
                                       store->dialect().quote(QLatin1String(table)));
        return query.next() ? query.value(0).toInt() : -1;
    }

    Settings settings;
    std::unique_ptr<Store> store;
    std::unique_ptr<Rest> rest;
    std::vector<Json> notified;
    /** SetUp took the store of the suite's earlier cases, seeded as they left it. */
    bool lent = false;

private:
    /** What a suite's cases hand on to the next (keptForTheSuite); the endpoint goes before its store. */
    struct SuiteStore
    {
        Settings settings;
        std::unique_ptr<Store> store;
        std::unique_ptr<Rest> rest;
        ~SuiteStore() { rest.reset(); }
    };
    static inline std::unique_ptr<SuiteStore> s_suiteStore;
};

} // namespace mirovel::backend::test
