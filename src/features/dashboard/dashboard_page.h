#pragma once

#include "app/company.h"
#include "data/quote_row.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace mirovel::data {
class Repo;
}

namespace mirovel::shared {
class LoaderView;
class MButton;
class MLabel;
class PageHeader;
} // namespace mirovel::shared

namespace mirovel::features::shell {
class Navigator;
}

namespace mirovel::features::dashboard {

class OnboardingCard;

/** What the dashboard's loader reads: the figures, then the company's quote list. */
struct DashboardData
{
    QMap<QString, double> figures;
    std::vector<data::QuoteRow> quotes;
};

/** The company's dashboard (module 0): its name and the day, the five figure tiles, the strip of
 *  site measurements waiting for a quote, the eight newest quotes, and for owners and
 *  administrators the set-up checklist and "Add staff". "New quote" and the quotes show only to a
 *  member who can open quotes, the measurements' strip only to one who can open the field
 *  module: nothing on it leads where the member cannot go. It keeps nothing between builds: the
 *  shell makes it anew whenever it is shown.
 *
 *  Object names: dashboardPage, dashboardHeader, addStaffButton, newQuoteButton, onboardingCard,
 *  measurementStrip, measurementText, dashboardLoader, kpiOpen, kpiWon, kpiActive, kpiReady,
 *  kpiCustomers, recentQuotesCaption, recentQuotesTable, noQuotesState, noQuotesNewQuote. */
class DashboardPage : public QWidget
{
    Q_OBJECT
public:
    /** Below this width the tiles take the whole width. */
    static constexpr int kNarrowWidth = 700;
    /** The quotes listed. */
    static constexpr int kRecentQuotes = 8;

    DashboardPage(data::Repo &repo, const app::Company &company, shell::Navigator &navigator,
                  QWidget *parent = nullptr);

    shared::LoaderView *loader() const { return m_loader; }
    OnboardingCard *onboarding() const { return m_onboarding; }
    /** The count the strip shows; none while it is read or after a failed read. */
    std::optional<int> measurementCount() const { return m_measurements; }

private:
    QCoro::Task<> readMeasurements();
    /** Reads the company's name as it is now: one renamed elsewhere shows its new name. */
    QCoro::Task<> readName();
    void setTexts();

    data::Repo &m_repo;
    app::Company m_company;
    shell::Navigator &m_navigator;
    shared::PageHeader *m_header;
    shared::MButton *m_addStaff = nullptr;
    shared::MButton *m_newQuote = nullptr;
    OnboardingCard *m_onboarding = nullptr;
    QWidget *m_strip;
    shared::MLabel *m_stripText;
    shared::LoaderView *m_loader;
    std::optional<int> m_measurements;
};

} // namespace mirovel::features::dashboard
