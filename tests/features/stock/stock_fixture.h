#pragma once

// The stock page's world: the company fixture's service and owner, a catalogue of the test's own
// articles (stored too, so that moves and lines may name them), stock booked straight into the
// store, and the page's tables, dialogs and toasts found by their object names.

#include "../support/company_fixture.h"
#include "backend/crypto.h"
#include "catalog/catalog.h"
#include "features/stock/stock_page.h"
#include "shared/m_button.h"
#include "shared/m_table.h"
#include "shared/m_tabs.h"
#include "shared/page.h"
#include "shared/table_page.h"

#include <QComboBox>
#include <QTableView>

namespace mirovel::features::stock::test {

class StockFixture : public mirovel::test::CompanyFixture
{
protected:
    StockPage *open(engine::RoleSet role = engine::roles::Owner, int width = 1200)
    {
        app::Company company = m_company;
        company.role = role;
        auto catalog = std::make_shared<const catalog::Catalog>(
            m_articles, catalog::Catalog::ColorValues{}, std::vector<engine::ColorRef>{},
            std::vector<engine::GlassRef>{}, std::vector<catalog::CatalogNorm>{},
            std::vector<catalog::CatalogSystem>{});
        return showPage(new StockPage(*m_repo, company, catalog), width, 900);
    }

    /** An article of the company's catalogue, stored too so that moves may name it; its id. */
    std::string article(const char *code, std::optional<double> minimum = std::nullopt,
                        const char *kind = "frame", const char *unit = "m", double cost = 2)
    {
        catalog::CatalogArticle article;
        article.id = backend::crypto::uuidV4().toStdString();
        article.code = code;
        article.name = std::string("Article ") + code;
        article.kind = kind;
        article.unit = unit;
        article.minStock = minimum;
        article.cost = cost;
        insertRow(
            QStringLiteral("articles"),
            Json{{"id", article.id}, {"code", code}, {"name", article.name}, {"kind", kind}, {"unit", unit}});
        m_articles.push_back(article);
        return article.id;
    }

    void book(const std::string &articleId, double qty, const char *kind = "adjust")
    {
        insertRow(QStringLiteral("stock_moves"),
                  Json{{"article_id", articleId}, {"kind", kind}, {"qty", qty}});
    }

    /** "code stock minimum status" of each row of the Stock tab. */
    QStringList stockRows(StockPage *page)
    {
        QStringList rows;
        shared::MTableModel *model = tableOf(page, "stockTable");
        for (int row = 0; model && row < model->rowCount(); ++row)
            rows << QStringList{model->cell(row, 0)->text, model->cell(row, 2)->text,
                                model->cell(row, 3)->text, model->cell(row, 4)->text}
                        .join(QLatin1Char('|'));
        return rows;
    }

    QString tile(StockPage *page, const char *name)
    {
        auto *label = page->findChild<QLabel *>(QString::fromLatin1(name) + QStringLiteral("Value"));
        return label ? label->text() : QStringLiteral("(none)");
    }

    /** The moves of an article as "kind qty", oldest first. */
    QStringList moves(const std::string &articleId)
    {
        const Json rows = onStore([articleId](backend::Store &store) {
            return Json(
                backend::selectRows(store, QStringLiteral("stock_moves"), QStringLiteral("article_id = ?"),
                                    {QString::fromStdString(articleId)}, QStringLiteral("created_at, id")));
        });
        QStringList text;
        for (const Json &row : rows)
            text << QString::fromStdString(row["kind"].get<std::string>() + " " + row["qty"].dump());
        return text;
    }

    bool dialogShown() const
    {
        for (shared::MDialog *dialog : m_window->findChildren<shared::MDialog *>())
            if (dialog->isVisible())
                return true;
        return false;
    }

    std::vector<catalog::CatalogArticle> m_articles;

    /** The model of the shown tab's table, once its rows are loaded. */
    shared::MTableModel *tableOf(StockPage *page, const char *name) { return loadedTable(page, name); }

    void tapRow(StockPage *page, const char *table, int row)
    {
        QTableView *view = page->findChild<shared::MTable *>(QString::fromLatin1(table))->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
    }

    /** The names in the suppliers table, top to bottom, once it has `count` rows. */
    QStringList supplierNames(StockPage *page, int count)
    {
        QStringList names;
        (void)waitUntil([&] {
            shared::MTableModel *model = tableOf(page, "suppliersTable");
            names.clear();
            for (int row = 0; model && row < model->rowCount(); ++row)
                names << model->cell(row, 0)->text;
            return names.size() == count;
        });
        return names;
    }

    QString supplier(const char *name, const char *phone = nullptr)
    {
        const QString id = backend::crypto::uuidV4();
        insertRow(QStringLiteral("suppliers"),
                  Json{{"id", id.toStdString()}, {"name", name}, {"phone", phone ? Json(phone) : Json()}});
        return id;
    }

    Json storedRow(const QString &table, const QString &id)
    {
        return onStore([table, id](backend::Store &store) {
            return backend::selectRowBy(store, table, QStringLiteral("id"), id.toStdString());
        });
    }

    void save() { QTest::mouseClick(inDialog<shared::MButton>("formSave"), Qt::LeftButton); }

    bool actionShows(StockPage *page, const QString &text)
    {
        auto *action = page->findChild<shared::MButton *>(QStringLiteral("stockAction"));
        return action && action->isVisible() == !text.isEmpty() && (text.isEmpty() || action->text() == text);
    }
};

} // namespace mirovel::features::stock::test
