#pragma once

#include "app/company.h"
#include "engine/json.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

namespace mirovel::data {
class Repo;
}

namespace mirovel::l10n {
class S;
}

namespace mirovel::shared {
class LoaderView;
class MButton;
class MTabs;
class PageHeader;
} // namespace mirovel::shared

namespace mirovel::features::field {

/** What the agenda shows: the visits of the chosen tab in the order read, and every member's
 *  name by user id (inactive members too, so past visits still name their crew). */
struct Agenda
{
    Json visits = Json::array();
    QHash<QString, QString> members;
};

/** The header of a day of the agenda: "Today · " or "Tomorrow · " for those two calendar days,
 *  then the weekday, ", " and the date as dd.MM.yyyy. */
QString dayLabel(const l10n::S &s, const QDate &day, const QDate &today);

/** The field agenda: the company's visits (measurements, installations, service calls) by local
 *  calendar day, in three tabs (Upcoming from the earliest open visit on, Done from the latest
 *  back, All). Owners, admins, sales and field staff plan and change visits in a form, start them
 *  and finish them; everyone else sees the agenda read-only (the service checks every write
 *  whatever the screen shows). A write that fails says so in a toast; a refused form comes back
 *  with what was typed.
 *
 *  Object names: fieldPage, fieldHeader, fieldNew, fieldTabs, fieldLoader, fieldEmpty,
 *  fieldEmptyNew, fieldDay_<yyyy-MM-dd> (the day headers), visit_<id> (the cards) with visitTime,
 *  visitEnd, visitTitle, visitStatus, visitLine, visitNotes, visitStart and visitFinish inside. */
class FieldPage : public QWidget
{
    Q_OBJECT
public:
    /** `now`: the local time now (tests hand in a fixed one). */
    FieldPage(data::Repo &repo, const app::Company &company, std::function<QDateTime()> now,
              QWidget *parent = nullptr);

    /** The user's role may plan, change, start and finish visits. */
    bool canEdit() const;
    int tab() const { return m_tab; }
    void setTab(int tab);
    shared::LoaderView *loader() const { return m_loader; }

    /** Opens the visit form for `visit` (a `visits` row), or for a new visit without one. */
    QCoro::Task<> edit(std::optional<Json> visit = std::nullopt);
    /** Writes a visit's new status ("done" also stamps completed_at). */
    QCoro::Task<> setStatus(Json visit, QString status);

private:
    void setTexts();
    /** Runs one write; on success reads the agenda again and says "Saved". Whether it succeeded. */
    QCoro::Task<bool> run(std::function<QCoro::Task<>()> write);
    QWidget *build(const Agenda &agenda);
    QWidget *card(const Json &visit, const Agenda &agenda, QWidget *parent);

    data::Repo &m_repo;
    app::Company m_company;
    std::function<QDateTime()> m_now;
    int m_tab = 0;
    shared::PageHeader *m_header;
    shared::MButton *m_new = nullptr;
    shared::MTabs *m_tabs;
    shared::LoaderView *m_loader;
};

} // namespace mirovel::features::field
