// Timings of the backend service's hot paths on the embedded store. Run by hand:
// build/bin/backend_bench

#include "backend/rows.h"
#include "backend/service.h"
#include "backend/store.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace mirovel;
using namespace mirovel::backend;

namespace {

// Builds the request in memory and hands it straight to the service's handle, so no socket or HTTP
// parsing enters the timings. The Authorization header is added only for a non-empty token, which
// lets sign-up, the one call made before a token exists, go through the same helper.
Response post(Service &service, const QString &path, const Json &body, const QString &token = {},
              const QList<std::pair<QString, QString>> &query = {})
{
    Request request;
    request.method = "POST";
    request.path = path;
    request.query = query;
    request.body = QByteArray::fromStdString(body.dump());
    if (!token.isEmpty())
        request.headers.insert("authorization", "Bearer " + token.toUtf8());
    return service.handle(request);
}

/** A signed-in owner with one quote of ten positions on an in-memory store. */
struct QuoteBench
{
    std::unique_ptr<Service> service = std::make_unique<Service>(Settings::forTests());
    QString token;
    QString company;
    // The id is chosen here because create_quote_with_id takes it from the caller, so the set-up
    // need not read it back from the answer. It can be fixed, as each QuoteBench has a service of
    // its own.
    QString quote = QStringLiteral("0b6d3f1e-2a4c-4e8f-9b1d-3c5e7a9b1d2f");

    QuoteBench()
    {
        // The three calls depend on each other: sign-up yields the token, the token authorises
        // create_company, and the new company's id goes into the quote.
        const Json session = post(*service, QStringLiteral("/auth/v1/signup"),
                                  Json{{"email", "bench@mirovel.test"}, {"password", "bench-password"}})
                                 .bodyJson();
        token = QString::fromStdString(session["access_token"].get<std::string>());
        company = QString::fromStdString(
            post(*service, QStringLiteral("/rest/v1/rpc/create_company"),
                 Json{{"p_name", "Bench"}, {"p_city", nullptr}, {"p_phone", nullptr}}, token)
                .bodyJson()
                .get<std::string>());
        post(*service, QStringLiteral("/rest/v1/rpc/create_quote_with_id"),
             Json{{"p_id", quote.toStdString()},
                  {"p_company", company.toStdString()},
                  {"p_customer", nullptr},
                  {"p_title", "Bench"}},
             token);
        // Sorts 0 to 9 are taken here; the benchmark adds its own position with sort 10.
        for (int i = 0; i < 10; ++i)
            addPosition(i);
    }

    // Writes the row straight into the store and returns the id found in the stored row, since
    // none is passed in. The values vary with sort so that the positions differ: sort 4 gives qty
    // 2, unit price 104.5 and a glass-only design, while sort 10 gives qty 2, 110.5 and a design
    // that is not glass-only.
    QString addPosition(int sort)
    {
        const Json row = insertRow(
            service->store(), QStringLiteral("quote_items"),
            Json{{"company_id", company.toStdString()},
                 {"quote_id", quote.toStdString()},
                 {"kind", "window"},
                 {"position", "P" + std::to_string(sort)},
                 {"qty", 1 + sort % 3},
                 {"unit_price", 100.5 + sort},
                 {"design",
                  {{"glass_only", sort % 4 == 0}, {"width", 1200}, {"height", 1400}, {"m2_price", 42}}},
                 {"sort", sort}});
        return QString::fromStdString(row["id"].get<std::string>());
    }
};

// One position written and the quote recalculated, as the quote editor does
// after each saved position (the position goes straight into the store here).
void BM_InsertPositionAndRecalcQuote(benchmark::State &state)
{
    QuoteBench bench;
    const Json params{{"p_quote", bench.quote.toStdString()}};
    for (auto _ : state) {
        const QString item = bench.addPosition(10);
        const Response response =
            post(*bench.service, QStringLiteral("/rest/v1/rpc/recalc_quote"), params, bench.token);
        // An answer other than 200 marks the run as failed, so a refused call is not reported as a
        // timing.
        if (response.status != 200)
            state.SkipWithError("recalc_quote failed");
        // The added position is removed outside the timing, so each recalculation covers eleven
        // positions. Without this the quote would grow by one row per iteration and the time would
        // depend on how many iterations ran.
        state.PauseTiming();
        bench.service->store().exec(QStringLiteral("DELETE FROM quote_items WHERE id = ?"), {item});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertPositionAndRecalcQuote)->Unit(benchmark::kMillisecond);

// The quote list's read: 1,000 quotes with their customer embedded, through the router
// (session, access rule, select list, order, limit) as Repo.quotes asks for them.
void BM_ReadQuotesWithCustomers(benchmark::State &state)
{
    QuoteBench bench;
    Store &store = bench.service->store();
    const std::string company = bench.company.toStdString();
    // One transaction holds the 200 customers and 999 quotes, so the set-up commits once and not
    // per row.
    store.transaction([&] {
        for (int i = 0; i < 200; ++i) {
            insertRow(store, QStringLiteral("customers"),
                      Json{{"id", "cust-" + std::to_string(i)},
                           {"company_id", company},
                           {"name", "Customer " + std::to_string(i)},
                           {"phone", "+355 69 000 " + std::to_string(i)},
                           {"city", "Tirana"}});
        }
        // Starts at 1 because QuoteBench has already made one quote: 999 more give the 1,000 that
        // the request's limit asks for.
        for (int i = 1; i < 1000; ++i) {
            // Every tenth quote has no customer, so the read also meets an empty embed. The others
            // share the 200 customers in turn: quote 207 points to cust-7, quote 210 to none.
            insertRow(store, QStringLiteral("quotes"),
                      Json{{"company_id", company},
                           {"customer_id", i % 10 == 0 ? Json() : Json("cust-" + std::to_string(i % 200))},
                           {"number", "2026-" + std::to_string(i)},
                           {"title", "Quote " + std::to_string(i)},
                           {"services", Json::array({{{"kind", "install"},
                                                      {"name", "Montim"},
                                                      {"qty", 1},
                                                      {"unit", "copë"},
                                                      {"price", 50}}})},
                           {"total", 1234.5 + i}});
        }
    });
    // Built once before the loop, so the timing holds the handling of the request and not its
    // assembly.
    Request request;
    request.method = "GET";
    request.path = QStringLiteral("/rest/v1/quotes");
    request.query = {{QStringLiteral("select"), QStringLiteral("*, customers(*)")},
                     {QStringLiteral("company_id"), QStringLiteral("eq.") + bench.company},
                     {QStringLiteral("order"), QStringLiteral("created_at.desc.nullslast")},
                     {QStringLiteral("limit"), QStringLiteral("1000")}};
    request.headers.insert("authorization", "Bearer " + bench.token.toUtf8());
    for (auto _ : state) {
        const Response response = bench.service->handle(request);
        // The size is in bytes, not rows: it catches an answer of status 200 whose list is empty
        // or nearly so.
        if (response.status != 200 || response.body.size() < 1000)
            state.SkipWithError("quote list read failed");
        benchmark::DoNotOptimize(response.body.data());
    }
}
BENCHMARK(BM_ReadQuotesWithCustomers)->Unit(benchmark::kMillisecond);

} // namespace
