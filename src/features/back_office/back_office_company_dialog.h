#pragma once

#include "engine/json.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QStackedWidget;
class QVBoxLayout;

namespace mirovel::shared {
class MTabs;
}

namespace mirovel::features::back_office {

class AdminPage;

/** The word of a stored activity: "payment" Pagesë, "sent" dërguar; other values as stored. */
QString adminEntityName(const QString &entity);
QString adminActionName(const QString &action);
/** A member's role in the back office's words ("–" without one; a text that is no role as stored). */
QString adminRoleName(const Json &role);

/** One company in depth: a header with its avatar, name and owner, the mail to the owner, the push
 *  to its team, its suspension or reactivation and a close button; under it the tabs "Përmbledhje"
 *  (from the company's row, shown at once), "Njerëzit", "Kyçjet", "AI" and "Aktiviteti" (from
 *  admin_company_detail, asked once when the dialog opens; a spinner until it answers, the error's
 *  text in place of every tab when it fails). A header action closes the dialog and then runs on
 *  the page.
 *
 *  Object names: companyName, companyOwner, companyMail, companyPush, companyMenu, companyStatus (the
 *  menu's entry), companyClose, companyTabs, companyFailure, summaryMini_<n>, summaryLine_<n>,
 *  members (the list), member_<n>, memberMail, opensList, sessionsList, aiMini_<n>, aiList,
 *  activityList, entry_<n> (one entry of a list: entryTitle, entrySubtitle, entryTime),
 *  tabSpinner_<n>, tabEmpty (the note of an empty list). */
class CompanyDetail : public QWidget
{
    Q_OBJECT
public:
    /** What the operator chose that runs once the dialog is closed. */
    using After = std::function<void()>;

    CompanyDetail(AdminPage &page, Json company, QWidget *parent = nullptr);

    void showTab(int index);
    int tab() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> load();
    void fill(const Json &detail);
    void fail(const QString &text);
    /** Closes the dialog, then runs `after` on the page. */
    void closeThen(After after);

    QWidget *header();
    QWidget *summary();
    QWidget *members(const Json &detail);
    QWidget *logins(const Json &detail);
    QWidget *ai(const Json &detail);
    QWidget *activity(const Json &detail);

    QPointer<AdminPage> m_page;
    Json m_company;
    shared::MTabs *m_tabs;
    QStackedWidget *m_stack;
};

/** Opens the detail of a company row of the companies section over the page; completes when the
 *  dialog closes (after the chosen action has started). */
QCoro::Task<> showCompanyDetail(AdminPage &page, Json company);

} // namespace mirovel::features::back_office
