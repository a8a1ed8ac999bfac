/*
 * Sets up the data that production tests run on and reads back what the pages did with it. Rows go
 * in and come out through onStore, which hands a lambda the service's store and returns its Json,
 * so nothing here passes through the pages or the client. useArticles, stock and newOrder prepare
 * a state; standing, count and calls look at the result afterwards. m_catalog is the one piece of
 * state kept here, and it is replaced as a whole by useArticles, so a pointer copied earlier still
 * leads to the former catalogue.
 */
#pragma once

// The production module's world for its suites: the company's service with catalogue articles
// stored on both sides (the page's catalogue and the service's rows that stock moves name), and
// orders written straight into the store in any stage.

#include "../../catalog/catalog_builders.h"
#include "../support/company_fixture.h"
#include "engine/design.h"
#include "shared/dialog_seam.h"
#include "theme/theme.h"

#include <QTest>

namespace mirovel::features::production {

class ProductionFixture : public mirovel::test::CompanyFixture
{
protected:
    // The dialog answers and the theme are reached through statics that outlive a test, so both
    // are put back to a known state here: no queued answers, light colours.
    void SetUp() override
    {
        CompanyFixture::SetUp();
        shared::DialogSeam::reset();
        theme::Theme::instance().setDark(false);
    }
    void TearDown() override
    {
        shared::DialogSeam::reset();
        CompanyFixture::TearDown();
    }

    /** A catalogue with system S1 (frame "fr", sash "sa", bead "be") and articles a<n> of `kind`, each
     *  also stored in the service so that stock moves may name them. */
    void useArticles(int count, const std::string &kind = "accessory")
    {
        using catalog::test::article;
        std::vector<catalog::CatalogArticle> articles;
        // The ids come out as p-frame, p-sash and p-glazing_bead, in bars of 6500 mm. They stand
        // in the catalogue alone: unlike the a<n> articles below, they get no row in the service.
        for (const char *role : {"frame", "sash", "glazing_bead"}) {
            catalog::CatalogArticle a =
                article(std::string("p-") + role, std::string("P-") + role, role, "m", 10, "S1");
            a.barLengthMm = 6500;
            articles.push_back(a);
        }
        Json rows = Json::array();
        for (int i = 1; i <= count; ++i) {
            const std::string id = "a" + std::to_string(i);
            catalog::CatalogArticle a = article(id, "A-" + std::to_string(i), kind, "m");
            a.name = "Article " + std::to_string(i);
            articles.push_back(a);
            rows.push_back(Json{{"id", id},
                                {"company_id", m_company.id.toStdString()},
                                {"code", a.code},
                                {"name", a.name},
                                {"kind", kind},
                                {"unit", "m"}});
        }
        engine::GlassRef glass;
        glass.id = "g1";
        glass.name = "4/16/4 Clear";
        m_catalog =
            catalog::test::catalogOf(std::move(articles), {catalog::test::system("S1")}, {}, {}, {glass});
        // With a count of 0 there are no rows to write, and the catalogue holds just the three
        // profiles.
        if (!rows.empty())
            onStore([rows](backend::Store &store) {
                backend::insertRows(store, QStringLiteral("articles"), QList<Json>(rows.begin(), rows.end()));
                return Json();
            });
    }

    /** On hand of an article: one purchase move. */
    void stock(const std::string &articleId, double qty)
    {
        // Adds a move and replaces none, so two calls for one article leave two moves.
        insertRow(QStringLiteral("stock_moves"),
                  Json{{"article_id", articleId}, {"kind", "purchase"}, {"qty", qty}});
    }

    // One line of an order as newOrder stores it. The pieces ordered and the unit rows can differ:
    // qty 3 with units 1 stores an item of three pieces and a single unit, and units 0 stores an
    // item with no units.
    struct Position
    {
        std::string label;
        int qty = 1;
        Json bom = Json::array();
        int units = -1; // -1: one per piece
        /** The position's design; a 1200 × 1400 window without one. */
        std::optional<engine::Design> design = std::nullopt;
    };

    /** An order in `status` with the positions given; units coded "<number>-<label>-<serial>". */
    QString newOrder(const std::string &status, const std::vector<Position> &positions,
                     const std::string &number = "2026-0007", bool customer = true)
    {
        Json order{{"number", number}, {"status", status}};
        // Each call adds a customer row of its own, even under the same name. Without a customer
        // the order row has no customer_id at all.
        if (customer) {
            const Json row = onStore([this](backend::Store &store) {
                return backend::insertRow(
                    store, QStringLiteral("customers"),
                    Json{{"company_id", m_company.id.toStdString()}, {"name", "Arben Krasniqi"}});
            });
            order["customer_id"] = row["id"];
        }
        order["company_id"] = m_company.id.toStdString();
        const Json stored = onStore([order](backend::Store &store) {
            return backend::insertRow(store, QStringLiteral("orders"), order);
        });
        int sort = 0;
        for (const Position &position : positions) {
            Json design = position.design.value_or(engine::Design::single(1200, 1400)).toJson();
            // Replaces whatever meta the design had. S1 and g1 are the system and the glass of the
            // catalogue that useArticles builds, so call that first where the design must be
            // resolved against it.
            design["meta"] = {{"system", "S1"}, {"glass", "g1"}, {"kind", "window"}};
            Json itemRow{{"company_id", m_company.id.toStdString()},
                         {"order_id", stored["id"]},
                         {"kind", "window"},
                         {"position", position.label},
                         {"name", "Window"},
                         {"qty", position.qty},
                         {"design", design},
                         {"status", status},
                         {"bom", position.bom},
                         {"sort", sort++}};
            // Stored before its units because they need the id the store gave the item. Order,
            // item and units all start in the same status.
            const Json item = onStore([itemRow](backend::Store &store) {
                return backend::insertRow(store, QStringLiteral("order_items"), itemRow);
            });
            const int units = position.units < 0 ? position.qty : position.units;
            // Serials start at 1 in every position, so the label keeps the codes apart:
            // 2026-0007-P1-1 and 2026-0007-P2-1.
            for (int serial = 1; serial <= units; ++serial) {
                const Json unit{{"company_id", m_company.id.toStdString()},
                                {"order_id", stored["id"]},
                                {"item_id", item["id"]},
                                {"serial", serial},
                                {"status", status},
                                {"code", number + "-" + position.label + "-" + std::to_string(serial)}};
                onStore([unit](backend::Store &store) {
                    return backend::insertRow(store, QStringLiteral("units"), unit);
                });
            }
        }
        return QString::fromStdString(stored["id"].get<std::string>());
    }

    /** The statuses of the order and of its units, "order | unit unit …". */
    std::string standing(const QString &orderId)
    {
        // Units are asked for by code, which gives the text a fixed order to compare with. An
        // order in status new without units reads "new |".
        return onStore([orderId](backend::Store &store) {
                   std::string text =
                       backend::selectRowBy(store, QStringLiteral("orders"), QStringLiteral("id"),
                                            orderId.toStdString())["status"];
                   text += " |";
                   for (const Json &unit :
                        backend::selectRows(store, QStringLiteral("units"), QStringLiteral("order_id = ?"),
                                            {orderId}, QStringLiteral("code")))
                       text += " " + unit["status"].get<std::string>();
                   return Json(text);
               })
            .get<std::string>();
    }

    int count(const QString &sql)
    {
        // Takes the first column of the first row. -1 means that the query gave no row, which
        // keeps it apart from a count of 0.
        return onStore([sql](backend::Store &store) {
                   backend::StoreQuery query = store.exec(sql);
                   return Json(query.next() ? query.value(0).toInt() : -1);
               })
            .get<int>();
    }

    /** The calls of a procedure the pages made. */
    int calls(const QString &procedure) const
    {
        // Matches the end of the path including "/rpc/", so a procedure whose name merely ends in
        // the same letters is not counted.
        int n = 0;
        for (const backend::Request &request : m_net.requests())
            n += request.path.endsWith(QStringLiteral("/rpc/") + procedure) ? 1 : 0;
        return n;
    }

    // The demo catalogue serves until a test calls useArticles.
    std::shared_ptr<const catalog::Catalog> m_catalog = catalog::Catalog::demo();
};

} // namespace mirovel::features::production
