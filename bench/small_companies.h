#pragma once

// A store as a real server holds it: besides the company a benchmark measures, many small companies,
// each with a few customers, quotes, orders, invoices, payments, expenses and articles of its own, so
// that what is measured reads one company among many (the planner's figures and the indexes' shapes
// are those of a shared store, not of a store of one company).

#include "backend/rows.h"
#include "backend/store.h"

#include <QDate>
#include <string>

namespace mirovel::bench {

/** Writes `count` small companies of `rows` rows in each of their tables into the store, in one
 *  transaction, with keys of their own (kind 90…99 of a made-up UUID), so any benchmark may add them
 *  next to its own rows; a store that has them already (a database kept between runs) is left alone. */
inline void seedSmallCompanies(backend::Store &db, int count = 1000, int rows = 5)
{
    const auto key = [](int kind, int company, int i) {
        char text[40];
        std::snprintf(text, sizeof text, "%08d-%04d-4000-8000-%012d", 90 + kind, company % 10000, i);
        return std::string(text);
    };
    if (backend::selectRow(db, QStringLiteral("companies"), QStringLiteral("id = ?"),
                           {QString::fromStdString(key(0, 0, 0))}))
        return;
    const QDate first(2025, 1, 1);
    const auto day = [&](int i) { return first.addDays(i % 700).toString(Qt::ISODate).toStdString(); };
    db.transaction([&] {
        QList<Json> batch;
        const auto flush = [&](const char *table) {
            for (qsizetype from = 0; from < batch.size(); from += 1000)
                backend::insertRows(db, QString::fromLatin1(table), batch.mid(from, 1000));
            batch.clear();
        };
        for (int c = 0; c < count; ++c)
            batch.append(Json{{"id", key(0, c, 0)}, {"name", "Kompania " + std::to_string(c)}});
        flush("companies");
        const auto each = [&](const char *table, auto row) {
            for (int c = 0; c < count; ++c)
                for (int i = 0; i < rows; ++i) {
                    Json values = row(c, i);
                    values["company_id"] = key(0, c, 0);
                    batch.append(std::move(values));
                }
            flush(table);
        };
        each("customers", [&](int c, int i) {
            return Json{{"id", key(1, c, i)},
                        {"name", "Klient " + std::to_string(i)},
                        {"phone", "044 " + std::to_string(100000 + c * rows + i)},
                        {"city", "Prishtinë"}};
        });
        each("quotes", [&](int c, int i) {
            return Json{{"id", key(2, c, i)},          {"number", "2026-" + std::to_string(i)},
                        {"customer_id", key(1, c, i)}, {"status", "converted"},
                        {"subtotal", 1000.0 + i},      {"total", 1180.0 + i}};
        });
        each("orders", [&](int c, int i) {
            return Json{{"id", key(3, c, i)},
                        {"number", "2026-" + std::to_string(i)},
                        {"quote_id", key(2, c, i)},
                        {"customer_id", key(1, c, i)},
                        {"status", "new"}};
        });
        each("invoices", [&](int c, int i) {
            return Json{{"id", key(4, c, i)},
                        {"number", "F-" + std::to_string(i)},
                        {"customer_id", key(1, c, i)},
                        {"status", i % 3 == 0 ? "open" : "paid"},
                        {"issue_date", day(c + i * 37)},
                        {"due_date", day(c + i * 37 + 15)},
                        {"total", 500.0 + i},
                        {"paid", i % 3 == 0 ? 0.0 : 500.0 + i}};
        });
        each("payments", [&](int c, int i) {
            return Json{{"invoice_id", key(4, c, i)},
                        {"amount", 500.0 + i},
                        {"method", "bank"},
                        {"kind", "payment"},
                        {"paid_at", day(c + i * 37 + 3)}};
        });
        each("expenses", [&](int c, int i) {
            return Json{{"category", "materials"}, {"amount", 40.0 + i}, {"spent_at", day(c + i * 41)}};
        });
        each("articles", [&](int c, int i) {
            return Json{{"id", key(5, c, i)},
                        {"code", "A" + std::to_string(i)},
                        {"name", "Profil " + std::to_string(i)},
                        {"kind", "profile"},
                        {"unit", "m"}};
        });
        return 0;
    });
}

} // namespace mirovel::bench
