#pragma once

// The fixture of the root's suites: the whole app over the real in-process service on an in-memory
// database, in a shown window.

#include "app/pin_lock.h"
#include "app/service_fixture.h"
#include "backend/service.h"
#include "backend/store.h"
#include "catalog/catalog.h"
#include "client/client.h"
#include "features/shell/app_shell.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "grab_on_failure.h"
#include "l10n/strings_scope.h"
#include "mirovel_app.h"
#include "modules.h"
#include "shared/dialog_seam.h"
#include "shared/m_dialog.h"
#include "wait_for.h"

#include <QApplication>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace mirovel::test {

/** The root over the real in-process service on an in-memory database, in a shown window. */
class RootTest : public app::test::ServiceFixture
{
protected:
    explicit RootTest(bool autoconfirm = true)
        : ServiceFixture(autoconfirm, QStringLiteral("operator@mirovel.test")), m_pinLock(*m_store)
    {
        registerModules(m_modules);
    }

    void SetUp() override { l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en)); }

    void TearDown() override
    {
        shared::DialogSeam::reset();
        m_grab.reset();
        m_window.reset();
        // The pages' reads still under way resume inside the client and the offline store.
        EXPECT_TRUE(QTest::qWaitFor([] { return features::shell::CompanyServices::retiring() == 0; }, 20000));
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    }

    /** `realCatalogue`: the root loads the company's catalogue from the service itself. */
    void start(int width = 1200, bool realCatalogue = false)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 800);
        RootOptions options;
        options.buildId = QStringLiteral("20261207140040");
        options.supportEmail = QStringLiteral("help@mirovel.test");
        options.suspendedRecheck = m_suspendedRecheck;
        options.windowUseRecheck = m_windowUseRecheck;
        if (!realCatalogue) {
            options.loadCatalog =
                [this](app::Company) -> QCoro::Task<std::shared_ptr<const catalog::Catalog>> {
                ++m_catalogLoads;
                if (m_catalogFails)
                    throw std::runtime_error("offline without a cached catalogue");
                co_return m_catalog;
            };
        }
        m_root = new MirovelApp(*m_client, m_offline, m_push, m_pinLock, *m_store, m_modules, options,
                                m_window.get());
        m_root->setGeometry(m_window->rect());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_grab = std::make_unique<mirovel::test::GrabOnFailure>(m_window.get());
    }

    bool waitFor(MirovelApp::Screen screen)
    {
        return QTest::qWaitFor([&] { return m_root->screen() == screen; }, 10000);
    }

    /** Runs one statement on the service's store; the first column of its first row, if any. */
    Json sql(const QString &statement, const QVariantList &values = {})
    {
        return mirovel::test::waitFor(m_transport.onServiceThread([=](backend::Service &service) -> Json {
            backend::StoreQuery query = service.store().exec(statement, values);
            return query.next() ? Json(query.value(0).toLongLong()) : Json();
        }));
    }

    /** A confirmed account; the client is left signed in as it. */
    QString account(const QString &email)
    {
        const client::SignUpResult result = mirovel::test::waitFor(
            m_client->signUp(email, password(), Json{{"full_name", "Ana Hoxha"}, {"locale", "en"}}));
        EXPECT_TRUE(result.session);
        return result.session ? result.session->userId() : QString();
    }

    /** A company owned by the signed-in user; its id. */
    QString company(const QString &name = QStringLiteral("Dritare"))
    {
        return QString::fromStdString(
            mirovel::test::waitFor(
                m_client->rpc(QStringLiteral("create_company"),
                              Json{{"p_name", name.toStdString()}, {"p_city", ""}, {"p_phone", ""}}))
                .get<std::string>());
    }

    /** A member of `companyId` in `role`, signed in afterwards. */
    QString member(const QString &email, const QString &companyId, const QString &role)
    {
        const QString userId = account(email);
        sql(QStringLiteral("INSERT INTO memberships (company_id, user_id, role, is_active, created_at) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {companyId, userId, role, true, backend::Store::timestampText(QDateTime::currentDateTimeUtc())});
        return userId;
    }

    /** Signs in a member in `role` ("owner": the owner) of a new company of `trade`; `n` tells this
     *  company's people from those of the others made in the same test. */
    void signedInAs(const char *role, const char *trade, int n)
    {
        mirovel::test::waitFor(m_client->signOut());
        account(QStringLiteral("owner%1@example.com").arg(n));
        const QString companyId = company();
        sql(QStringLiteral("UPDATE companies SET trade = ? WHERE id = ?"),
            {QString::fromLatin1(trade), companyId});
        if (QLatin1String(role) != QLatin1String("owner")) {
            mirovel::test::waitFor(m_client->signOut());
            member(QStringLiteral("member%1@example.com").arg(n), companyId, QString::fromLatin1(role));
        }
    }

    QStringList shellModules()
    {
        auto *shell = m_window->findChild<features::shell::AppShell *>();
        QStringList ids;
        if (shell)
            for (const features::shell::ShellItem &item : shell->items())
                ids << item.id;
        return ids;
    }

    int appOpens(const QString &userId)
    {
        const Json count = sql(QStringLiteral("SELECT COUNT(*) FROM app_opens WHERE user_id = ?"), {userId});
        return count.is_number() ? count.get<int>() : -1;
    }

    /** The first column of the first row `statement` reads for `userId`, as text. */
    QString textOf(const QString &statement, const QString &userId)
    {
        const Json value =
            mirovel::test::waitFor(m_transport.onServiceThread([=](backend::Service &service) -> Json {
                backend::StoreQuery query = service.store().exec(statement, {userId});
                return query.next() ? Json(query.value(0).toString().toStdString()) : Json();
            }));
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
    }

    QString profileLocale(const QString &userId)
    {
        return textOf(QStringLiteral("SELECT locale FROM profiles WHERE id = ?"), userId);
    }

    QString openedOn(const QString &userId)
    {
        return textOf(QStringLiteral("SELECT platform FROM app_opens WHERE user_id = ?"), userId);
    }

    static QString password() { return QString::fromLatin1(kPassword); }

    /** The dialog (the palette) shown over the window, once it shows; null when none does. */
    static shared::MDialog *shownDialog()
    {
        shared::MDialog *dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if ((dialog = qobject_cast<shared::MDialog *>(top)) && dialog->isVisible())
                    return true;
            dialog = nullptr;
            return false;
        });
        return dialog;
    }

    app::PinLock m_pinLock;
    features::shell::ModuleRegistry m_modules;
    std::unique_ptr<QWidget> m_window;
    MirovelApp *m_root = nullptr;
    std::unique_ptr<mirovel::test::GrabOnFailure> m_grab;
    int m_catalogLoads = 0;
    bool m_catalogFails = false;
    /** What the seam loads; the demonstration catalogue when null. */
    std::shared_ptr<const catalog::Catalog> m_catalog;
    std::chrono::milliseconds m_suspendedRecheck{30'000};
    std::chrono::milliseconds m_windowUseRecheck{3'000};
};

} // namespace mirovel::test
