// The finance page's money figures counted by the service over every row, through the router on a
// SQLite file: finance_summary (This year) and job_profits for a company with 10k and 100k rows in
// each of payments, invoices, expenses, costed quote positions and consumption moves (orders a tenth
// of that). Run by hand: build/bin/finance_figures_bench

#include "backend/rows.h"
#include "backend/service.h"
#include "backend/store.h"

#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace mirovel;
using namespace mirovel::backend;

namespace {

Response post(Service &service, const QString &path, const Json &body, const QString &token = {})
{
    Request request;
    request.method = "POST";
    request.path = path;
    request.body = QByteArray::fromStdString(body.dump());
    if (!token.isEmpty())
        request.headers.insert("authorization", "Bearer " + token.toUtf8());
    return service.handle(request);
}

std::string uuid(int kind, int i)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08d-0000-4000-8000-%012d", kind, i);
    return text;
}

/** A signed-in owner of one company with `rows` rows in each money table, on a SQLite file. */
struct Company
{
    QTemporaryDir dir;
    std::unique_ptr<Service> service;
    QString token;
    std::string company;

    explicit Company(int rows)
    {
        service = std::make_unique<Service>(Settings::forTests(dir.path()));
        const Json session = post(*service, QStringLiteral("/auth/v1/signup"),
                                  Json{{"email", "bench@mirovel.test"}, {"password", "bench-password"}})
                                 .bodyJson();
        token = QString::fromStdString(session["access_token"].get<std::string>());
        company = post(*service, QStringLiteral("/rest/v1/rpc/create_company"),
                       Json{{"p_name", "Bench"}, {"p_city", nullptr}, {"p_phone", nullptr}}, token)
                      .bodyJson()
                      .get<std::string>();
        Store &db = service->store();
        const int orders = rows / 10;
        const int articles = 10;
        const QDate first(2025, 1, 1);
        const auto day = [&](int i) { return first.addDays(i % 700).toString(Qt::ISODate).toStdString(); };
        db.transaction([&] {
            QList<Json> batch;
            const auto flush = [&](const char *table) {
                insertRows(db, QString::fromLatin1(table), batch);
                batch.clear();
            };
            for (int a = 0; a < articles; ++a)
                batch.append(Json{{"id", uuid(1, a)},
                                  {"company_id", company},
                                  {"code", "A" + std::to_string(a)},
                                  {"name", "Profil"},
                                  {"kind", "profile"},
                                  {"unit", "m"}});
            flush("articles");
            for (int a = 0; a < articles; ++a)
                batch.append(
                    Json{{"article_id", uuid(1, a)}, {"company_id", company}, {"cost_price", 2.5 + a}});
            flush("article_costs");
            for (int o = 0; o < orders; ++o)
                batch.append(Json{{"id", uuid(2, o)},
                                  {"company_id", company},
                                  {"subtotal", 1000.0 + o % 900},
                                  {"discount", 10},
                                  {"status", "converted"}});
            flush("quotes");
            for (int o = 0; o < orders; ++o)
                batch.append(Json{{"id", uuid(3, o)},
                                  {"company_id", company},
                                  {"quote_id", uuid(2, o)},
                                  {"number", "P-" + std::to_string(o)},
                                  {"status", "new"}});
            flush("orders");
            for (int i = 0; i < rows; ++i)
                batch.append(Json{{"id", uuid(4, i)},
                                  {"company_id", company},
                                  {"quote_id", uuid(2, i % orders)},
                                  {"kind", "window"},
                                  {"design", Json::object()},
                                  {"position", "P"},
                                  {"qty", 1 + i % 3},
                                  {"sort", i / orders}});
            flush("quote_items");
            for (int i = 0; i < rows; ++i)
                batch.append(
                    Json{{"item_id", uuid(4, i)}, {"company_id", company}, {"unit_cost", 80.125 + i % 50}});
            flush("quote_item_costs");
            for (int i = 0; i < rows; ++i)
                batch.append(Json{{"company_id", company},
                                  {"article_id", uuid(1, i % articles)},
                                  {"order_id", uuid(3, i / articles)},
                                  {"kind", "consume"},
                                  {"qty", -1.5}});
            flush("stock_moves");
            for (int i = 0; i < rows; ++i) {
                const double total = 100 + i % 4000;
                batch.append(Json{{"id", uuid(5, i)},
                                  {"company_id", company},
                                  {"number", "F-" + std::to_string(i)},
                                  {"status", i % 10 == 0 ? "cancelled" : "open"},
                                  {"issue_date", day(i)},
                                  {"due_date", day(i + 15)},
                                  {"total", total},
                                  {"paid", i % 50 == 0 ? total / 2 : total}});
            }
            flush("invoices");
            for (int i = 0; i < rows; ++i)
                batch.append(Json{{"company_id", company},
                                  {"invoice_id", uuid(5, i)},
                                  {"amount", 50.005 + i % 700},
                                  {"method", "bank"},
                                  {"kind", i % 20 == 0 ? "refund" : "payment"},
                                  {"paid_at", day(i)}});
            flush("payments");
            for (int i = 0; i < rows; ++i) {
                Json expense{{"company_id", company},
                             {"category", "materials"},
                             {"amount", 12.345 + i % 300},
                             {"spent_at", day(i)}};
                expense["order_id"] = i % 3 == 0 ? Json(uuid(3, i % orders)) : Json(nullptr);
                batch.append(expense);
            }
            flush("expenses");
            return 0;
        });
    }
};

Company &companyOf(int rows)
{
    static std::map<int, std::unique_ptr<Company>> companies;
    auto &made = companies[rows];
    if (!made)
        made = std::make_unique<Company>(rows);
    return *made;
}

void BM_FinanceSummary(benchmark::State &state)
{
    Company &c = companyOf(int(state.range(0)));
    const Json params{{"p_company", c.company},
                      {"p_from", "2026-01-01"},
                      {"p_to", "2027-01-01"},
                      {"p_today", "2026-06-15"}};
    for (auto _ : state) {
        const Response answer =
            post(*c.service, QStringLiteral("/rest/v1/rpc/finance_summary"), params, c.token);
        if (answer.status != 200)
            state.SkipWithError("finance_summary failed");
        benchmark::DoNotOptimize(answer.body.size());
    }
}
BENCHMARK(BM_FinanceSummary)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_JobProfits(benchmark::State &state)
{
    Company &c = companyOf(int(state.range(0)));
    const Json params{{"p_company", c.company}};
    for (auto _ : state) {
        const Response answer = post(*c.service, QStringLiteral("/rest/v1/rpc/job_profits"), params, c.token);
        if (answer.status != 200)
            state.SkipWithError("job_profits failed");
        benchmark::DoNotOptimize(answer.body.size());
    }
}
BENCHMARK(BM_JobProfits)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
