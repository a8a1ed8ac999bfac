#pragma once

#include "data/operator_calls.h"
#include "engine/json.h"
#include "features/back_office/back_office_mail.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace mirovel::data {
class OperatorCalls;
}

namespace mirovel::shared {
class LoaderView;
}

namespace mirovel::features::back_office {

class AdminView;

/** The back office's sections, in the rail's order. */
enum class AdminSection {
    overview,
    companies,
    users,
    aiCosts,
    logins,
    stuck,
    contacts,
    messages,
    social,
    market
};

/** A section's rail entry: its id (object names), label and icon, and whether it opens the
 *  "BIZNESI" group. */
struct AdminSectionInfo
{
    AdminSection section;
    const char *id;
    QString label;
    QString icon;
};

/** The ten sections with their labels, in rail order; the rail and the top bar read it. */
const QList<AdminSectionInfo> &adminSections();
const AdminSectionInfo &adminSectionInfo(AdminSection section);

/** Which people the users section shows; each value's name is its part of the mail's audience
 *  ("users:quiet"). */
enum class AdminPeopleFilter { all, activeToday, active7, newToday, new7, noCompany, unconfirmed, quiet };

/** What the operator chose on the page; it lives as long as the page and survives reloads. */
struct AdminState
{
    AdminSection section = AdminSection::overview;
    /** One search text for the companies and users sections. */
    QString search;
    QSet<QString> pickedCompanies;
    std::optional<int> companyDays;
    QString stuckMailed = QStringLiteral("all");
    std::optional<int> stuckDays;
    AdminPeopleFilter people = AdminPeopleFilter::all;
};

/** The operator's back office: a rail of ten sections, a top bar with the time of its last build and
 *  a reload, and the chosen section, over the service-wide figures of admin_overview and
 *  admin_insights (the users section reads its people a page at a time). Every write of its sections runs
 * through run(): on success the page reloads and shows the done text, on failure the shared failure text with
 * the error in parentheses. Below 900 pixels of width the rail moves into a drawer. Its texts are Albanian
 * only, but for the shared failure text, the sign-out tooltip and the words of ages.
 *
 *  Object names: adminPage, adminView, adminRail, adminRail_<section id>, adminBadge_<section id>,
 *  adminRailEmail, adminSignOut, adminTitle, adminUpdated, adminReload, adminMenu, adminDrawer,
 *  adminScroll (the section's scroll area), adminSection_<section id>. */
class AdminPage : public QWidget
{
    Q_OBJECT
public:
    AdminPage(client::Client &client, std::function<void()> onSignOut, const QString &email,
              std::function<QDateTime()> now = {}, QWidget *parent = nullptr);
    ~AdminPage() override;

    shared::LoaderView *loader() const { return m_loader; }
    AdminState &state() { return m_state; }
    QDateTime now() const { return m_now(); }
    const QString &email() const { return m_email; }
    /** The address links of the mails lead to (a build setting); empty when none is set. */
    static QString webAppUrl();
    /** The product's public web site (a build setting); empty when none is set. */
    static QString websiteUrl();
    /** The operator's clock as the service reads the people's filters by it: p_now, and p_today and
     *  p_tomorrow, where the operator's calendar day begins and ends. */
    Json clockParams() const;
    /** Whether the page lays out for a narrow window (the rail in a drawer). */
    bool isNarrow() const;

    /** Shows another section (the drawer closes first in the narrow layout). */
    void select(AdminSection section);
    /** Loads everything again; the section, search, filters and selections stay. */
    void reload();
    /** Builds the current section again from the loaded data (after a tick, a search or a filter). */
    void refreshSection();

    /** Runs a write of a section: on success reloads and toasts `done`; on failure toasts the shared
     *  failure text with the error in parentheses and reloads nothing. Runs on by itself. */
    void run(std::function<QCoro::Task<>()> action, const QString &done);

    /** Mails one text to the addresses that hold an "@" (repeats dropped, compared exactly) after
     *  the operator confirmed the form; batches of 500, one after the other. Runs on by itself. */
    void email(const QStringList &addresses, const QString &audience, const QString &body,
               const MailTexts &texts = {});
    /** Sends one push to the members of the companies after the operator confirmed the form. */
    void push(const QStringList &companyIds, const QString &audience);

    /** Opens the detail dialog of a company row; its detail is asked once per opening. */
    void openCompany(const Json &company);
    /** Suspends ("suspended") or reactivates ("active") a company without asking: on success the
     *  page reloads and toasts "<name> u pezullua" or "<name> u aktivizua". */
    void setCompanyStatus(const Json &company, const QString &status);

    data::OperatorCalls &calls() { return m_calls; }

private:
    friend class AdminView;
    QCoro::Task<Json> load();
    QCoro::Task<> sendEmail(QStringList kept, QString audience, QString body, MailTexts texts);
    QCoro::Task<> sendPush(QStringList ids, QString audience);

    data::OperatorCalls m_calls;
    std::function<void()> m_onSignOut;
    QString m_email;
    std::function<QDateTime()> m_now;
    AdminState m_state;
    shared::LoaderView *m_loader;
    QPointer<AdminView> m_view;
};

} // namespace mirovel::features::back_office
