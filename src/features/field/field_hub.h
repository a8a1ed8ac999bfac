#pragma once

#include <QDateTime>
#include <QWidget>
#include <functional>

namespace mirovel::features::shell {
class CompanyServices;
class Navigator;
} // namespace mirovel::features::shell

namespace mirovel::shared {
class MSegmented;
}

namespace mirovel::features::field {

class FieldPage;
class MeasuresPage;

/** The field module's page: the agenda of visits (tab 0) or the site measurements sent from the
 *  field (tab 1), switched by a segmented control. The page of a segment is made anew on every
 *  switch, so the measurements are read again each time they are chosen; a quote made or opened
 *  there opens in the quotes module.
 *
 *  Object names: fieldHub, fieldHubTabs, and the pages' own (fieldPage, measuresPage). */
class FieldHub : public QWidget
{
    Q_OBJECT
public:
    /** `now`: the local time now (tests hand in a fixed one). */
    FieldHub(int tab, shell::CompanyServices &company, shell::Navigator &navigator,
             std::function<QDateTime()> now, QWidget *parent = nullptr);

    int tab() const { return m_tab; }
    void setTab(int tab);
    /** The agenda while it is shown, else null. */
    FieldPage *agenda() const;
    /** The measurements while they are shown, else null. */
    MeasuresPage *measures() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setTexts();
    void showTab();

    shell::CompanyServices &m_company;
    shell::Navigator &m_navigator;
    std::function<QDateTime()> m_now;
    int m_tab;
    shared::MSegmented *m_tabs;
    QWidget *m_page = nullptr;
};

} // namespace mirovel::features::field
