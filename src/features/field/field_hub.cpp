/*
 * Hosts two field pages under one segmented control and keeps only the chosen one alive. User
 * clicks and calls from outside both go through setTab(), which stores the index and has showTab()
 * replace the page. m_tab is the lasting state; the page itself, with whatever it held, is lost on
 * each switch.
 */
#include "features/field/field_hub.h"

#include "features/field/field_page.h"
#include "features/field/measure_texts.h"
#include "features/field/measures_page.h"
#include "features/shell/navigator.h"
#include "features/shell/services.h"
#include "l10n/strings_scope.h"
#include "shared/m_segmented.h"

#include <QPointer>
#include <QVBoxLayout>

namespace mirovel::features::field {

FieldHub::FieldHub(int tab, shell::CompanyServices &company, shell::Navigator &navigator,
                   std::function<QDateTime()> now, QWidget *parent)
    : QWidget(parent), m_company(company), m_navigator(navigator), m_now(std::move(now)),
      m_tab(tab == 0 ? 0 : 1)
{
    // The order matters below: the bar becomes item 0 of the layout, where resizeEvent() looks for
    // it, and the control exists before setTexts() and showTab() use it.
    setObjectName(QStringLiteral("fieldHub"));
    m_tabs = new shared::MSegmented(this);
    m_tabs->setObjectName(QStringLiteral("fieldHubTabs"));
    m_tabs->setMaximumWidth(420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(24, 16, 24, 0);
    bar->addWidget(m_tabs, 1);
    bar->addStretch(0);
    layout->addLayout(bar);
    connect(m_tabs, &shared::MSegmented::changed, this,
            [this](const QVariant &value) { setTab(value.toInt()); });
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &FieldHub::setTexts);
    setTexts();
    showTab();
}

FieldPage *FieldHub::agenda() const
{
    // Both pages share the one m_page pointer, so the cast tells which is shown and gives null for
    // the other.
    return qobject_cast<FieldPage *>(m_page);
}

MeasuresPage *FieldHub::measures() const
{
    return qobject_cast<MeasuresPage *>(m_page);
}

void FieldHub::setTab(int tab)
{
    // Anything but 0 means the measurements: 1, 7 and -1 all become 1.
    m_tab = tab == 0 ? 0 : 1;
    // Made anew even when the same segment is chosen again: the list reads afresh.
    showTab();
}

void FieldHub::setTexts()
{
    const l10n::S &s = l10n::currentS();
    m_tabs->setItems({{0, measure_texts::agenda(s)}, {1, measure_texts::siteMeasurements(s)}});
    // The selection is set again from m_tab after the items have been replaced.
    m_tabs->setValue(m_tab);
}

void FieldHub::showTab()
{
    m_tabs->setValue(m_tab);
    // Deleting the page also takes it out of the layout. Both branches below assign a new one, so
    // m_page does not stay dangling.
    delete m_page;
    if (m_tab == 0) {
        m_page = new FieldPage(m_company.repo(), m_company.company(), m_now, this);
    } else {
        MeasuresOptions options;
        options.office = true;
        // The page asks for the catalogue when it needs it, and the guarded pointer yields null if
        // the company services are gone by then.
        const QPointer<shell::CompanyServices> company(&m_company);
        options.catalog = [company]() -> std::shared_ptr<const catalog::Catalog> {
            return company ? company->catalog() : nullptr;
        };
        shell::Navigator *navigator = &m_navigator;
        options.onOpenQuote = [navigator](const QString &quoteId) { navigator->openQuote(quoteId); };
        m_page = new MeasuresPage(m_company.repo(), std::move(options), this);
    }
    layout()->addWidget(m_page);
    static_cast<QVBoxLayout *>(layout())->setStretchFactor(m_page, 1);
}

void FieldHub::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The margin follows the width of the whole window, not of this widget: 16 at 759, 24 from 760
    // on.
    const int side = window()->width() < 760 ? 16 : 24;
    if (auto *bar = static_cast<QHBoxLayout *>(layout()->itemAt(0)->layout()))
        bar->setContentsMargins(side, 16, side, 0);
}

} // namespace mirovel::features::field
