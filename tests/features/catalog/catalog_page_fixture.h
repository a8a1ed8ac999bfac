#pragma once

// The catalogue page over the in-process service: the signed-in owner's company, the page opened
// for a role and trade with a given catalogue, and a reload that loads the company's catalogue
// from the service as the app root does.

#include "../support/company_fixture.h"
#include "catalog/catalog.h"
#include "catalog/catalog_repo.h"
#include "features/catalog/catalog_page.h"
#include "features/shell/services.h"
#include "shared/dialog_seam.h"
#include "shared/form.h"
#include "shared/m_dialog.h"
#include "shared/m_table.h"

#include <QAbstractButton>

namespace mirovel::features::catalog::test {

class CatalogPageFixture : public mirovel::test::CompanyFixture
{
protected:
    void TearDown() override
    {
        // A reload still under way reads through this fixture's client and store: it ends first.
        EXPECT_TRUE(waitUntil([this] { return m_reloadsRunning == 0; }));
        shared::DialogSeam::reset();
        // The page goes first, as it holds the services; their repo's reads end before the client goes.
        delete m_window;
        m_window = nullptr;
        shell::CompanyServices::retire(std::move(m_services));
        EXPECT_TRUE(QTest::qWaitFor([] { return shell::CompanyServices::retiring() == 0; }, 20000));
        CompanyFixture::TearDown();
    }

    /** The company's catalogue as the service gives it to the owner (seeded on the first load). */
    std::shared_ptr<const mirovel::catalog::Catalog> loadCatalog()
    {
        mirovel::catalog::CatalogRepo repo(*m_client, m_offline, m_company.id);
        return mirovel::test::waitFor(repo.load(true, true));
    }

    CatalogPage *open(int tab = 0, const QString &role = QStringLiteral("owner"),
                      std::shared_ptr<const mirovel::catalog::Catalog> catalog = nullptr,
                      const QString &trade = QStringLiteral("windows"))
    {
        app::Company company = m_company;
        company.role = engine::roles::fromName(role.toStdString());
        company.trade = trade;
        if (!catalog)
            catalog = loadCatalog();
        // A page of its own for each open: the services of the company as this member sees it.
        delete m_window;
        m_window = nullptr;
        shell::CompanyServices::retire(std::move(m_services));
        m_services = std::make_shared<shell::CompanyServices>(
            company, std::make_unique<data::Repo>(*m_client, m_offline, m_company.id));
        m_services->setCatalog(std::move(catalog));
        const std::weak_ptr<shell::CompanyServices> services = m_services;
        auto onChanged = [this, services]() -> QCoro::Task<> {
            ++m_reloads;
            ++m_reloadsRunning;
            struct Ended
            {
                int &running;
                ~Ended() { --running; }
            } ended{m_reloadsRunning};
            mirovel::catalog::CatalogRepo repo(*m_client, m_offline, m_company.id);
            std::shared_ptr<const mirovel::catalog::Catalog> loaded = co_await repo.load(true, true);
            if (const std::shared_ptr<shell::CompanyServices> current = services.lock())
                current->setCatalog(std::move(loaded));
        };
        return showPage(new CatalogPage(tab, *m_services, onChanged));
    }

    /** The values a form gives, in the order written. */
    static shared::FormValues form(std::initializer_list<std::pair<const char *, QVariant>> entries)
    {
        shared::FormValues values;
        for (const auto &[key, value] : entries)
            values.insert(QString::fromLatin1(key), value);
        return values;
    }

    bool clickButton(const char *name)
    {
        auto *button = find<QAbstractButton>(QString::fromLatin1(name));
        if (!button || !button->isVisibleTo(m_window))
            return false;
        button->click();
        return true;
    }

    /** The texts of a table's column, in the order shown. */
    static QStringList column(shared::MTable *table, int col)
    {
        QStringList texts;
        QAbstractItemModel *model = table->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, col).data().toString();
        return texts;
    }

    /** The dialog shown over the page, once it shows; null when none does. */
    shared::MDialog *shownDialog()
    {
        shared::MDialog *dialog = nullptr;
        waitUntil([&] {
            dialog = m_window->findChild<shared::MDialog *>();
            return dialog && dialog->isVisible();
        });
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    /** Waits until the glass or colour tab has read its rows and shows its table. */
    shared::MTable *loadedTable(CatalogPage *page)
    {
        EXPECT_TRUE(waitUntil([page] { return page->table() != nullptr; }));
        return page->table();
    }

    /** Rows of a company table as the service holds them, all columns. */
    Json stored(const QString &table, const QString &where = QStringLiteral("1 = 1"),
                const QVariantList &binds = {})
    {
        return onStore([table, where, binds](backend::Store &store) {
            Json rows = Json::array();
            for (const Json &row : backend::selectRows(store, table, where, binds))
                rows.push_back(row);
            return rows;
        });
    }

    QString errorToastFor(const char *tail) const
    {
        return l10n::StringsScope::instance().s().somethingWrong() + QLatin1Char(' ') +
               QString::fromLatin1(tail);
    }

    int m_reloads = 0;
    int m_reloadsRunning = 0;
    std::shared_ptr<shell::CompanyServices> m_services; // of the page open
};

} // namespace mirovel::features::catalog::test
