/*
 * Builds the dashboard from a fixed frame and a content widget that the loader makes once the
 * figures, and for some members the quotes, have been read. The page's constructor settles what
 * the member may see, lays out the parts and starts two independent reads, for the measurement
 * count and for the company's current name. Page and content each have a setTexts() that runs at
 * construction and again on a language change, with null pointers telling it which parts were left
 * out.
 */
#include "features/dashboard/dashboard_page.h"

#include "data/company_info.h"
#include "data/repo.h"
#include "domain_widgets/quote_chip.h"
#include "features/dashboard/dashboard_texts.h"
#include "features/dashboard/kpi_tile.h"
#include "features/dashboard/onboarding_card.h"
#include "features/shell/module_registry.h"
#include "features/shell/navigator.h"
#include "features/shell/shell_icons.h"
#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/formats.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/m_table.h"
#include "shared/page.h"
#include "shared/run_action.h"
#include "shared/scroll_column.h"
#include "shared/table_page.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace mirovel::features::dashboard {

namespace {

using theme::ColorRole;
using theme::MText;

// Figures arrive as doubles, so the cast drops any fraction towards zero: 12.0 and 12.9 both give
// "12".
QString count(double value)
{
    return QString::number(qint64(value));
}

/** The tappable strip that announces site measurements waiting for a quote. */
class MeasurementStrip : public QAbstractButton
{
public:
    explicit MeasurementStrip(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(10);
        m_icon = new QLabel(this);
        m_text = new shared::MLabel(MText::label(), ColorRole::accentInk, this);
        m_text->setObjectName(QStringLiteral("measurementText"));
        m_text->setWordWrap(true);
        m_chevron = new QLabel(this);
        row->addWidget(m_icon);
        row->addWidget(m_text, 1);
        row->addWidget(m_chevron);
        connect(&theme::Theme::instance(), &theme::Theme::changed, this, &MeasurementStrip::tint);
        // The first tinting has to wait until both icon labels exist, because tint() sets a pixmap
        // on each.
        tint();
    }

    shared::MLabel *text() const { return m_text; }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // QAbstractButton leaves painting to its subclasses, so the rounded background is drawn here;
    // icon, text and chevron are child labels that paint themselves on top.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::Theme::colors().accentSoft);
        p.drawRoundedRect(rect(), 10, 10);
    }

private:
    // The colour is baked into the pixmaps, so a theme change needs new ones and not just a
    // repaint.
    void tint()
    {
        const QColor ink = theme::Theme::colors().accentInk;
        m_icon->setPixmap(
            shared::tintedIcon(shell::shellIcon(QStringLiteral("ruler")), 18, ink, devicePixelRatioF()));
        m_chevron->setPixmap(
            shared::tintedIcon(shell::shellIcon(QStringLiteral("chevron")), 16, ink, devicePixelRatioF()));
    }

    QLabel *m_icon;
    shared::MLabel *m_text;
    QLabel *m_chevron;
};

/** What the loader shows: the tiles, the caption and the newest quotes (or the empty state), the
 *  quotes only for a member who can open them. It keeps the loaded values and sets its words again
 *  on a language change. */
class DashboardContent : public QWidget
{
public:
    // The data is moved into the widget, so a language change needs no new read. Quotes are added
    // before setTexts() runs, because that method looks at m_caption to decide whether there is a
    // quote part to fill.
    DashboardContent(DashboardData data, bool opensQuotes, shell::Navigator &navigator, QWidget *parent)
        : QWidget(parent), m_data(std::move(data))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto *tiles = new QWidget(this);
        m_flow = new shared::FlowLayout(12, 12, false, tiles);
        m_flow->setContentsMargins(0, 0, 0, 0);
        // The order of these names is the index order setTexts() relies on: m_tiles[0] is kpiOpen,
        // m_tiles[4] is kpiCustomers. Moving or inserting a name here means renumbering there.
        for (const char *name : {"kpiOpen", "kpiWon", "kpiActive", "kpiReady", "kpiCustomers"}) {
            auto *tile = new KpiTile(tiles);
            tile->setObjectName(QLatin1String(name));
            m_flow->addWidget(tile);
            m_tiles.append(tile);
        }
        column->addWidget(tiles);
        // Rows that could not open their quote would be controls that do nothing.
        if (opensQuotes)
            addQuotes(column, navigator);
        column->addStretch(1);
        connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this,
                &DashboardContent::setTexts);
        setTexts();
    }

protected:
    // The test looks at the width of the whole window, but a narrow tile takes the width of this
    // widget. A window of 699 px gives tiles as wide as the content, one of 700 px gives tiles of
    // 230 px. The fixed size then holds until this widget is resized again.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Narrow pages give each tile the whole width.
        const int width =
            window() && window()->width() < DashboardPage::kNarrowWidth ? event->size().width() : 230;
        for (KpiTile *tile : std::as_const(m_tiles))
            tile->setFixedSize(width, tile->sizeHint().height());
    }

private:
    /** The caption and the newest quotes, or the empty state with "New quote". */
    void addQuotes(QVBoxLayout *column, shell::Navigator &navigator)
    {
        column->addSpacing(12);
        m_caption = new shared::MLabel(MText::headingS(), ColorRole::ink, this);
        m_caption->setObjectName(QStringLiteral("recentQuotesCaption"));
        column->addWidget(m_caption);
        // Exactly one of m_empty and m_list is created here. setTexts() depends on that: once
        // there is a caption, it fills the empty state if it exists and otherwise uses m_list
        // directly.
        if (m_data.quotes.empty()) {
            m_empty = new shared::EmptyState(shell::shellIcon(QStringLiteral("quote")), QString(), this);
            m_empty->setObjectName(QStringLiteral("noQuotesState"));
            m_emptyAction = new shared::MButton(QString(), shared::MButtonKind::primary);
            m_emptyAction->setObjectName(QStringLiteral("noQuotesNewQuote"));
            m_emptyAction->setIcon(shared::kitIcon(shared::KitIcon::plus));
            connect(m_emptyAction, &QAbstractButton::clicked, this,
                    [&navigator] { navigator.newQuote(std::nullopt); });
            m_empty->setAction(m_emptyAction);
            column->addWidget(m_empty);
        } else {
            // The list is cut, not sorted, so the order is the one the quotes were read in. Of 23
            // quotes the first 8 are copied, of 3 all 3; the minimum keeps the end iterator inside
            // the vector.
            const std::size_t shown =
                std::min<std::size_t>(m_data.quotes.size(), DashboardPage::kRecentQuotes);
            m_list = new shared::TablePage<data::QuoteRow>(
                QStringLiteral("recentQuotes"),
                std::vector<data::QuoteRow>(m_data.quotes.begin(),
                                            m_data.quotes.begin() + std::ptrdiff_t(shown)),
                this);
            // The quote's id doubles as the row id, so the handler below can pass the activated id
            // straight to openQuote().
            m_list->setRowId([](const data::QuoteRow &quote) { return quote.id; });
            m_list->setActivatable(true);
            connect(m_list, &shared::TablePageView::activated, this,
                    [&navigator](const QString &id) { navigator.openQuote(id); });
            column->addWidget(m_list);
        }
    }

    // A figure missing from the map reads as 0 through QMap::value(), so its tile shows zero.
    void setTexts()
    {
        const l10n::S &s = l10n::currentS();
        const QMap<QString, double> &f = m_data.figures;
        m_tiles[0]->setLabel(s.openQuotes());
        m_tiles[0]->setValue(count(f.value(QStringLiteral("quotes_open"))));
        m_tiles[0]->setSub(shared::euro(f.value(QStringLiteral("quotes_open_value")), 0));
        m_tiles[1]->setLabel(s.wonValue());
        m_tiles[1]->setValue(shared::euro(f.value(QStringLiteral("quotes_won_value")), 0));
        m_tiles[2]->setLabel(s.activeOrders());
        m_tiles[2]->setValue(count(f.value(QStringLiteral("orders_active"))));
        m_tiles[2]->setAccent(f.value(QStringLiteral("orders_active")) > 0);
        m_tiles[3]->setLabel(s.readyOrders());
        m_tiles[3]->setValue(count(f.value(QStringLiteral("orders_ready"))));
        m_tiles[4]->setLabel(s.mCustomers());
        m_tiles[4]->setValue(count(f.value(QStringLiteral("customers"))));
        // Without a caption addQuotes() never ran, so neither the empty state nor the list exists.
        if (!m_caption)
            return;
        m_caption->setText(s.recentQuotes());

        if (m_empty) {
            m_empty->setTitle(s.noQuotes());
            m_empty->setBody(s.noQuotesBody());
            m_emptyAction->setText(texts::newQuote(s));
            return;
        }
        // The titles are evaluated here, so a language change has to set the columns anew. The
        // cell functions capture nothing and ask currentS() for their words when they run, so they
        // don't hold on to the s of this call.
        m_list->setColumns({
            {.col = {s.number(), 1, 110, false},
             .cell =
                 [](const data::QuoteRow &quote) {
                     return shared::MCell{quote.number, quote.number, shared::MCellKind::number};
                 }},
            {.col = {s.customer(), 3, std::nullopt, false},
             .cell =
                 [](const data::QuoteRow &quote) {
                     return shared::MCell::plain(quote.customer ? quote.customer->name
                                                                : l10n::currentS().noCustomer(),
                                                 quote.customer ? ColorRole::ink : ColorRole::ink3);
                 }},
            {.col = {s.status(), 1, 140, false},
             .cell =
                 [](const data::QuoteRow &quote) {
                     const domain_widgets::ChipColors colors = domain_widgets::quoteChipColors(quote.status);
                     return shared::MCell::chip(l10n::currentS().quoteStatus(quote.status), colors.color,
                                                colors.background);
                 }},
            {.col = {s.total(), 1, 120, true},
             .cell =
                 [](const data::QuoteRow &quote) {
                     return shared::MCell::number(quote.total, shared::euro(quote.total));
                 }},
        });
    }

    DashboardData m_data;
    shared::FlowLayout *m_flow;
    QList<KpiTile *> m_tiles;
    shared::MLabel *m_caption = nullptr;
    shared::EmptyState *m_empty = nullptr;
    shared::MButton *m_emptyAction = nullptr;
    shared::TablePage<data::QuoteRow> *m_list = nullptr;
};

} // namespace

// The repo and the navigator are kept as references and must outlive the page. The company is
// copied into m_company, so readName() can change the name without touching the caller's object.
// m_addStaff and m_newQuote stay null when left out, and later code tests for that.
DashboardPage::DashboardPage(data::Repo &repo, const app::Company &company, shell::Navigator &navigator,
                             QWidget *parent)
    : QWidget(parent), m_repo(repo), m_company(company), m_navigator(navigator)
{
    setObjectName(QStringLiteral("dashboardPage"));
    const bool manager = company.manages();
    // Controls that lead to a module the member is not offered are left out, not left dead.
    const bool opensQuotes = shell::offered(shell::Module::quotes, company);

    m_header = new shared::PageHeader(company.name, this);
    m_header->setObjectName(QStringLiteral("dashboardHeader"));
    if (manager) {
        m_addStaff = new shared::MButton(QString(), shared::MButtonKind::secondary);
        m_addStaff->setObjectName(QStringLiteral("addStaffButton"));
        m_addStaff->setIcon(shell::shellIcon(QStringLiteral("personPlus")));
        m_header->addAction(m_addStaff);
    }
    if (opensQuotes) {
        m_newQuote = new shared::MButton(QString(), shared::MButtonKind::primary);
        m_newQuote->setObjectName(QStringLiteral("newQuoteButton"));
        m_newQuote->setIcon(shared::kitIcon(shared::KitIcon::plus));
        m_header->addAction(m_newQuote);
    }

    auto *scroll = new shared::ScrollColumn(this);
    QVBoxLayout *column = scroll->column();
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(16);
    if (manager) {
        m_onboarding = new OnboardingCard(repo, company.glass(), true, navigator, scroll->content());
        column->addWidget(m_onboarding);
    }
    auto *strip = new MeasurementStrip(scroll->content());
    strip->setObjectName(QStringLiteral("measurementStrip"));
    // Hidden until readMeasurements() has a count above zero, so no empty strip shows while the
    // read is under way.
    strip->hide();
    // The strip's class is local to this source file, so the header holds it as a plain QWidget;
    // its label is kept separately for setTexts().
    m_strip = strip;
    m_stripText = strip->text();
    column->addWidget(m_strip);

    // The first function fetches the data, the second turns it into a widget. The two awaits run
    // one after the other, and a member who cannot open quotes causes no quote request, which
    // leaves data.quotes empty. opensQuotes is captured by value because it is a local of this
    // constructor.
    m_loader = new shared::Loader<DashboardData>(
        [&repo, opensQuotes]() -> QCoro::Task<DashboardData> {
            DashboardData data;
            data.figures = co_await repo.dashboard();
            if (opensQuotes)
                data.quotes = co_await repo.quotes();
            co_return data;
        },
        [&navigator, opensQuotes](const DashboardData &data, auto) -> QWidget * {
            return new DashboardContent(data, opensQuotes, navigator, nullptr);
        },
        scroll->content());
    m_loader->setObjectName(QStringLiteral("dashboardLoader"));
    column->addWidget(m_loader, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(scroll, 1);

    if (m_addStaff)
        connect(m_addStaff, &QAbstractButton::clicked, this,
                [this] { m_navigator.goTo(shell::Module::team); });
    if (m_newQuote)
        connect(m_newQuote, &QAbstractButton::clicked, this, [this] { m_navigator.newQuote(std::nullopt); });
    connect(strip, &QAbstractButton::clicked, this, [this] { m_navigator.goTo(shell::Module::field, 1); });
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &DashboardPage::setTexts);
    // The reads come last because they use the header and the strip. Their tasks need not be kept:
    // a QCoro task starts when called and runs on after the returned object is gone.
    setTexts();
    readMeasurements();
    readName();
}

QCoro::Task<> DashboardPage::readName()
{
    // The page may be destroyed while the answer is on its way. The QPointer is null then, so it
    // must be tested after co_await before any member is used.
    const QPointer<DashboardPage> self(this);
    // A failed read leaves the name the page was opened with.
    const std::optional<data::CompanyInfo> info = co_await shared::orNothing(m_repo.company());
    if (!self || !info || info->name.isEmpty())
        co_return;
    // Stored as well as shown, since setTexts() takes the title from m_company on the next
    // language change.
    m_company.name = info->name;
    m_header->setTitle(m_company.name);
}

QCoro::Task<> DashboardPage::readMeasurements()
{
    const QPointer<DashboardPage> self(this);
    // A failed count hides the strip; there is nothing the user could do about it here.
    const std::optional<int> count = co_await shared::orNothing(m_repo.newMeasurements());
    if (!self)
        co_return;
    // Stored first because setTexts() reads it. No value and 0 both keep the strip hidden; 3 shows
    // it if the field module is offered, and setTexts() then writes the text for 3.
    m_measurements = count;
    // The strip leads to the field module's measurements; a member without it is not shown the strip.
    m_strip->setVisible(count && *count > 0 && shell::offered(shell::Module::field, m_company));
    setTexts();
}

void DashboardPage::setTexts()
{
    const l10n::S &s = l10n::currentS();
    m_header->setTitle(m_company.name);
    m_header->setSubtitle(s.today().toUpper());
    if (m_addStaff)
        m_addStaff->setText(texts::addStaff(s));
    if (m_newQuote)
        m_newQuote->setText(texts::newQuote(s));
    if (m_measurements && *m_measurements > 0)
        m_stripText->setText(texts::newMeasurements(s, *m_measurements));
}

} // namespace mirovel::features::dashboard
