#pragma once

// A page's world for its tests: the real in-process service on an in-memory database, one
// signed-in owner with a company, that company's Repo over the offline store, a recording
// navigator, and a way to write rows straight into the service's store (rows a test needs that
// no screen of the app writes, such as orders in a given stage).

#include "../../app/service_fixture.h"
#include "../../support/grab_on_failure.h"
#include "app/company.h"
#include "backend/rows.h"
#include "backend/service.h"
#include "backend/store.h"
#include "data/repo.h"
#include "l10n/strings_scope.h"
#include "recording_navigator.h"
#include "shared/m_dialog.h"
#include "shared/m_table.h"
#include "shared/page.h"
#include "shared/toast.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace mirovel::test {

class CompanyFixture : public app::test::ServiceFixture
{
protected:
    CompanyFixture() : ServiceFixture(true) {}

    void SetUp() override
    {
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
        shared::ToastOverlay::setDisplayTime(std::chrono::milliseconds(60000));
        m_userId = createAccount(QStringLiteral("owner@example.com"));
        const Json id = mirovel::test::waitFor(
            m_client->rpc(QStringLiteral("create_company"),
                          Json{{"p_name", "Dritare Sh.p.k."}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}));
        m_company = app::Company{QString::fromStdString(id.get<std::string>()),
                                 QStringLiteral("Dritare Sh.p.k."), engine::roles::Owner};
        m_repo = std::make_unique<data::Repo>(*m_client, m_offline, m_company.id);
    }

    void TearDown() override
    {
        m_grab.reset();
        delete m_window;
        // Reads still under way resume inside the repo, the client and the offline store, and
        // some reads go to the client without the repo (the catalogue's loads). A page's answer
        // may start its next read from a posted event, so the quiet is looked at twice.
        const auto idle = [this] { return m_repo->idle() && m_client->idle(); };
        EXPECT_TRUE(QTest::qWaitFor(idle, 20000));
        QTest::qWait(20);
        EXPECT_TRUE(QTest::qWaitFor(idle, 20000));
        m_repo.reset();
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    }

    /** Shows `page` in a window of `width` × `height`; the window owns it. */
    template <typename Page> Page *showPage(Page *page, int width = 1200, int height = 900)
    {
        delete m_window;
        m_window = new QWidget;
        m_window->resize(width, height);
        auto *layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        page->setParent(m_window);
        layout->addWidget(page);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window));
        m_grab = std::make_unique<GrabOnFailure>(m_window);
        return page;
    }

    /** Runs `work` on the service with its store, inside no request. */
    Json onStore(std::function<Json(backend::Store &)> work)
    {
        return mirovel::test::waitFor(m_transport.onServiceThread(
            [work = std::move(work)](backend::Service &service) { return work(service.store()); }));
    }

    /** Inserts a row of the company into `table`. */
    void insertRow(const QString &table, Json values)
    {
        values["company_id"] = m_company.id.toStdString();
        onStore([table, values](backend::Store &store) { return backend::insertRow(store, table, values); });
    }

    QString toast() const
    {
        return m_window ? shared::ToastOverlay::of(m_window)->currentMessage() : QString();
    }

    template <typename T> T *find(const QString &name) const { return m_window->findChild<T *>(name); }

    /** The dialog shown over the test's window, once it is visible. */
    shared::MDialog *openDialog()
    {
        shared::MDialog *dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            for (shared::MDialog *candidate : m_window->findChildren<shared::MDialog *>())
                if (candidate->isVisible())
                    dialog = candidate;
            return dialog != nullptr;
        });
        return dialog;
    }

    template <typename T> T *inDialog(const char *name)
    {
        shared::MDialog *dialog = openDialog();
        return dialog ? dialog->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }

    static void type(QLineEdit *edit, const QString &text)
    {
        ASSERT_TRUE(edit);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    /** The model of the table `name` in `page`, once its loader (the same name with "Loader" for
     *  "Table") has loaded and the table shows. */
    shared::MTableModel *loadedTable(QWidget *page, const char *name)
    {
        shared::MTable *table = nullptr;
        const QString loaderName =
            QString::fromLatin1(name).replace(QStringLiteral("Table"), QStringLiteral("Loader"));
        (void)waitUntil([&] {
            table = page->findChild<shared::MTable *>(QString::fromLatin1(name));
            auto *loader = page->findChild<shared::LoaderView *>(loaderName);
            return table && table->isVisible() && loader &&
                   loader->state() == shared::LoaderView::State::loaded;
        });
        return table ? qobject_cast<shared::MTableModel *>(table->model()) : nullptr;
    }

    /** How many reads of `table` the app has sent so far. */
    int tableReads(const QString &table) const
    {
        int reads = 0;
        for (const backend::Request &request : m_net.requests())
            reads += request.method == "GET" && request.path.endsWith(QStringLiteral("/") + table);
        return reads;
    }

    QString m_userId;
    app::Company m_company;
    std::unique_ptr<data::Repo> m_repo;
    RecordingNavigator m_navigator;
    QWidget *m_window = nullptr;
    std::unique_ptr<GrabOnFailure> m_grab;
};

} // namespace mirovel::test
