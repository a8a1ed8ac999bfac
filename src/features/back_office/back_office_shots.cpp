/*
 * Walks the running app through the back office and hands each state to the shot tour under a name
 * of its own. registerShots() only enters the visit; when it runs, it seeds sample data, signs in
 * as the operator and then goes through the sections, the company detail, the mail form and the
 * publisher's posts. Each state is described by a function that everyLook() is given, so such a
 * function has to reach its state from whatever the last one left open. The steps wait for named
 * widgets, so renaming one of these in the page breaks the step that looks for it.
 */
#include "features/back_office/back_office_shots.h"

#include "app/back_office_sample.h"
#include "app/session.h"
#include "features/back_office/back_office_company_dialog.h"
#include "features/back_office/back_office_page.h"
#include "features/back_office/back_office_values.h"
#include "features/back_office/back_office_view.h"
#include "features/shell/navigator.h"
#include "features/shell/services.h"
#include "features/shell/shots.h"
#include "shared/page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QString>
#include <QWidget>

namespace mirovel::features::back_office {

namespace {

using namespace shell::shot_steps;

/** Writes the back office's sample data and signs in as the operator; the back office's page, or
 *  none when it never loaded. */
QCoro::Task<features::back_office::AdminPage *> signInAsOperator(shell::ShotTour &tour)
{
    QWidget *window = tour.window();
    app::AppSession &session = tour.run().session;
    // The sample is written before the operator signs in, because the page loads its figures as
    // soon as it is shown. It is given the current time, which the page's own clock also follows
    // by default.
    if (!co_await app::seedBackOfficeSample(tour.backend(), QDateTime::currentDateTime())) {
        tour.fail(QStringLiteral("back office: the sample data set was not written"));
        co_return nullptr;
    }
    co_await session.signOut();
    // The outcome of this wait is not looked at; a sign-in page that never came shows up below as
    // a page that never loaded.
    co_await until([window] { return find<QWidget>(window, "signInPage") != nullptr; });
    co_await session.signUp(QStringLiteral("operator@mirovel.test"), QStringLiteral("sq"),
                            QStringLiteral("Bora Operatore"), QStringLiteral("operator password 1"));
    // Finding the page is not enough: it exists from its construction on, while its loader still
    // waits for the service. Only the loaded state means there is a view with data.
    const bool shown = co_await until([window] {
        auto *page = window->findChild<features::back_office::AdminPage *>();
        return page && page->loader()->state() == shared::LoaderView::State::loaded;
    });
    if (!shown) {
        tour.fail(QStringLiteral("back office: the page never loaded"));
        co_return nullptr;
    }
    auto *page = window->findChild<features::back_office::AdminPage *>();
    co_return page;
}

/** Opens the sample company's detail on one of its tabs. */
std::function<QCoro::Task<>()> companyTab(features::back_office::AdminPage *page, int tab)
{
    // Nothing happens until the returned function is called. Page and tab are captured by value,
    // so it can be run again for another look.
    return [page, tab]() -> QCoro::Task<> {
        using namespace features::back_office;
        closeDialogs();
        // Gives the event loop time to remove the closed dialogs. Otherwise the search for
        // CompanyDetail below could find the old one, which has no spinner any more, and end the
        // wait too early.
        co_await QCoro::sleepFor(50ms);
        page->select(AdminSection::companies);
        const auto *view = page->findChild<AdminView *>();
        // The row comes from the data the view was built with, so the name must match the sample
        // exactly. Without a view or a match no dialog opens, and the null check before showTab()
        // leaves the page as it is.
        for (const Json &row : adminList(adminField(view ? view->data() : Json(), "companies")))
            if (adminText(adminField(row, "name")) == QStringLiteral("Dritare Sh.p.k."))
                page->openCompany(row);
        QWidget *window = page->window();
        // The detail appears before its content has arrived; the tab is chosen only once the
        // spinner of tab 1 is gone, whichever tab was asked for.
        co_await until([window] {
            auto *detail = window->findChild<CompanyDetail *>();
            return detail && !detail->findChild<QWidget *>(QStringLiteral("tabSpinner_1"));
        });
        if (auto *detail = window->findChild<CompanyDetail *>())
            detail->showTab(tab);
    };
}

/** Opens a post of the publisher by its row, and its edit dialog when asked. */
std::function<QCoro::Task<>()> socialPost(features::back_office::AdminPage *page, const char *row, bool edit)
{
    using features::back_office::AdminSection;
    // Only the pointer of the row name is captured, so it must outlive the returned function. The
    // callers here pass string literals, which do.
    return [page, row, edit]() -> QCoro::Task<> {
        closeDialogs();
        // The closed dialogs go once the event loop turns: none of their buttons is taken.
        co_await until([] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (find<QWidget>(top, "socialDetail"))
                    return false;
            return true;
        });
        page->select(AdminSection::social);
        // The publisher fetches its posts after it is shown, so the row is not there right after
        // select().
        co_await until([page, row] { return find<QWidget>(page, row) != nullptr; });
        tap(find<QWidget>(page, row));
        // Without the edit dialog the step ends on the tap and does not wait for the detail.
        if (!edit)
            co_return;
        // Looks through all top-level windows, since the detail is a dialog and need not be found
        // below the page.
        const auto editButton = [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *button = find<QAbstractButton>(top, "socialEdit"))
                    return button;
            // The cast gives both returns the same type, which a lambda without a declared return
            // type needs.
            return static_cast<QAbstractButton *>(nullptr);
        };
        co_await until([editButton] { return editButton() != nullptr; });
        // Asked again after the wait, which can also end without a button; then nothing is
        // clicked.
        if (QAbstractButton *button = editButton())
            button->click();
        co_await until([] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (find<QWidget>(top, "socialEditor"))
                    return true;
            return false;
        });
    };
}

/** The back office, signed in as the operator of the sample data set: the page wide and narrow,
 *  the companies, messages and stuck sign-ups sections, and the e-mail form. */
QCoro::Task<> visitBackOffice(shell::ShotTour &tour)
{
    QWidget *window = tour.window();
    auto *page = co_await signInAsOperator(tour);
    if (!page)
        co_return;
    using features::back_office::AdminSection;
    const auto look = [&](QString name, AdminSection section) -> QCoro::Task<> {
        // Held as a local, so the function stays alive in this coroutine's frame while everyLook()
        // is suspended and may call it more than once.
        const std::function<QCoro::Task<>()> show = [page, section]() -> QCoro::Task<> {
            page->select(section); // again in each language: the ages' words are the operator's
            co_return;
        };
        co_await tour.everyLook(std::move(name), show);
    };
    co_await look(QStringLiteral("back-office"), AdminSection::overview);
    co_await look(QStringLiteral("back-office-companies"), AdminSection::companies);
    co_await look(QStringLiteral("back-office-users"), AdminSection::users);
    co_await look(QStringLiteral("back-office-messages"), AdminSection::messages);
    co_await look(QStringLiteral("back-office-stuck"), AdminSection::stuck);
    co_await look(QStringLiteral("back-office-ai"), AdminSection::aiCosts);
    co_await look(QStringLiteral("back-office-logins"), AdminSection::logins);
    co_await look(QStringLiteral("back-office-contacts"), AdminSection::contacts);
    co_await tour.everyLook(QStringLiteral("back-office-company"), companyTab(page, 0));
    co_await tour.everyLook(QStringLiteral("back-office-company-people"), companyTab(page, 1));
    co_await tour.everyLook(QStringLiteral("back-office-company-activity"), companyTab(page, 4));
    closeDialogs();
    const std::function<QCoro::Task<>()> mailForm = [page]() -> QCoro::Task<> {
        // A further look would otherwise start with the form of the previous one still open.
        closeDialogs();
        co_await QCoro::sleepFor(50ms);
        // The button belongs to the stuck section, so that section has to be shown before the
        // search for it.
        page->select(AdminSection::stuck);
        if (auto *button = page->findChild<QAbstractButton *>(QStringLiteral("stuckEmailUnconfirmed")))
            button->click();
    };
    co_await tour.everyLook(QStringLiteral("back-office-email"), mailForm);
    closeDialogs();
    // The publisher and the leads load their own data once shown.
    const auto loaded = [&](QString name, AdminSection section, const char *shown) -> QCoro::Task<> {
        const std::function<QCoro::Task<>()> show = [page, section, shown]() -> QCoro::Task<> {
            closeDialogs();
            page->select(section);
            // The selected section alone would be too early a state: the named widget is the sign
            // that its content is there, socialConnection for the publisher and leadsTable for the
            // leads.
            co_await until([page, shown] { return find<QWidget>(page, shown) != nullptr; });
        };
        co_await tour.everyLook(std::move(name), show);
    };
    co_await loaded(QStringLiteral("back-office-social"), AdminSection::social, "socialConnection");
    co_await loaded(QStringLiteral("back-office-leads"), AdminSection::market, "leadsTable");
    // A post by hand, with its stickers, one that failed on a network, and the edit dialog of a
    // planned one.
    co_await tour.everyLook(QStringLiteral("back-office-social-post"),
                            socialPost(page, "social-sample-post-5", false));
    co_await tour.everyLook(QStringLiteral("back-office-social-failed"),
                            socialPost(page, "social-sample-post-3", false));
    co_await tour.everyLook(QStringLiteral("back-office-social-edit"),
                            socialPost(page, "social-sample-post-6", true));
    closeDialogs();
    // 760 is below the page's limit of 900, so the rail moves into the drawer. The dialogs are
    // closed first so that the narrow looks show the page alone.
    window->resize(760, 900);
    co_await look(QStringLiteral("back-office-narrow"), AdminSection::companies);
    co_await look(QStringLiteral("back-office-stuck-narrow"), AdminSection::stuck);
    co_await look(QStringLiteral("back-office-users-narrow"), AdminSection::users);
    // Back to a wide window, so that whatever follows in the tour does not inherit the narrow
    // layout.
    window->resize(1440, 900);
    co_await tour.settle();
}

} // namespace

void registerShots(shell::ShotsRegistry &shots)
{
    // The visit is handed over as a function and not run here; the stage tells the registry where
    // it belongs.
    shots.add({.id = QStringLiteral("back_office"),
               .visit = visitBackOffice,
               .stage = shell::ShotsStage::backOffice});
}

} // namespace mirovel::features::back_office
