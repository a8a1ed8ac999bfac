#pragma once

// The back office of the operator boss@mirovel.test over the sample data set, as the page suites
// drive it.

#include "../../app/service_fixture.h"
#include "../../support/grab_on_failure.h"
#include "backend/back_office_sample.h"
#include "backend/rows.h"
#include "backend/service.h"
#include "backend/store.h"
#include "features/back_office/back_office_filters.h"
#include "features/back_office/back_office_page.h"
#include "features/back_office/back_office_table.h"
#include "features/back_office/back_office_view.h"
#include "l10n/strings_scope.h"
#include "shared/dialog_seam.h"
#include "shared/form.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/page.h"
#include "shared/toast.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirovel::features::back_office {

using shared::DialogSeam;
using shared::FormValues;

inline const QString kOperator = QStringLiteral("boss@mirovel.test");
/** The words of a failure without words of its own; the service's text never follows them. */
inline const QString kFailure = QStringLiteral("Something went wrong. Please try again.");

/** The back office of the operator boss@mirovel.test over the sample data set, with the page's
 *  clock fixed at the time the set was written. */
class AdminPageTest : public app::test::ServiceFixture
{
protected:
    AdminPageTest() : ServiceFixture(true, kOperator) {}
    /** Over a service whose settings `adjust` changes (an outside service on loopback). */
    explicit AdminPageTest(const std::function<void(backend::Settings &)> &adjust)
        : ServiceFixture(true, kOperator, adjust)
    {}

    void SetUp() override
    {
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
        shared::ToastOverlay::setDisplayTime(std::chrono::milliseconds(60000));
        createAccount(kOperator);
        // Mid-afternoon today: "today" and "yesterday" of the sample hold at any hour the suite runs.
        m_now = QDateTime(QDate::currentDate(), QTime(14, 0));
        seed();
    }

    /** The service's data: the sample set, unless a suite writes its own. */
    virtual void seed()
    {
        onStore([now = m_now](backend::Store &store) {
            backend::seedBackOfficeSample(store, now.toUTC());
            return Json();
        });
    }

    void TearDown() override
    {
        DialogSeam::reset();
        m_grab.reset();
        delete m_window;
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_client->idle(); }, 20000));
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    }

    Json onStore(std::function<Json(backend::Store &)> work)
    {
        return mirovel::test::waitFor(m_transport.onServiceThread(
            [work = std::move(work)](backend::Service &service) { return work(service.store()); }));
    }

    AdminPage *open(int width = 1200, AdminSection section = AdminSection::overview)
    {
        delete m_window;
        m_window = new QWidget;
        m_window->resize(width, 900);
        auto *layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *page = new AdminPage(
            *m_client, [this] { ++m_signOuts; }, kOperator, [this] { return m_now; });
        page->state().section = section;
        layout->addWidget(page);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window));
        m_grab = std::make_unique<mirovel::test::GrabOnFailure>(m_window);
        EXPECT_TRUE(loaded(page));
        return page;
    }

    bool loaded(AdminPage *page)
    {
        return waitUntil([page] { return page->loader()->state() == shared::LoaderView::State::loaded; });
    }

    template <typename T> T *find(const QString &name) const { return m_window->findChild<T *>(name); }
    QString text(const QString &name) const
    {
        auto *label = find<shared::MLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    QString toast() const { return shared::ToastOverlay::of(m_window)->currentMessage(); }
    bool toastIsError() const { return shared::ToastOverlay::of(m_window)->currentIsError(); }

    static FormValues mailForm(const QString &subject = QStringLiteral("Lajm"))
    {
        FormValues values;
        values.insert(QStringLiteral("subject"), subject);
        values.insert(QStringLiteral("body"), QStringLiteral("Përshëndetje {name},\n\nTekst."));
        values.insert(QStringLiteral("button"), QVariant());
        values.insert(QStringLiteral("link"), QVariant());
        return values;
    }

    /** Taps a row of a list, brought into view first: it may lie below the fold. */
    static void tapRow(QWidget *row)
    {
        ASSERT_NE(row, nullptr);
        for (QWidget *up = row; up; up = up->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                scroll->ensureWidgetVisible(row);
                break;
            }
        QTest::qWait(50);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(300, 10));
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

    /** Waits until the page's last action is over: a toast shows. */
    bool toasted()
    {
        return waitUntil([this] { return !toast().isEmpty(); }, 20000);
    }

    QDateTime m_now;
    QWidget *m_window = nullptr;
    std::unique_ptr<mirovel::test::GrabOnFailure> m_grab;
    int m_signOuts = 0;
};

} // namespace mirovel::features::back_office
