/*
 * Shows the price of the configured position, with a breakdown that folds out above it, and turns
 * taps into callbacks. State comes in whole through setState, which refills the rows, rewrites the
 * texts and starts the folding animation; taps on the toggle, the price or the add button go out
 * through the callbacks, and the card follows once a new state arrives. The panel's height comes
 * from one place, showOpen, which both setState and each animation step call. A manual unit price
 * takes precedence over the quote's total in the figures derived from it.
 */
#include "features/configurator/price_card.h"

#include "domain_widgets/price_dialog.h"
#include "engine/pricing.h"
#include "features/configurator/breakdown.h"
#include "features/configurator/configurator_texts.h"
#include "features/configurator/qty_stepper.h"
#include "l10n/strings.h"
#include "l10n/strings_scope.h"
#include "shared/counting_text.h"
#include "shared/formats.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/m_segmented.h"
#include "shared/run_action.h"
#include "theme/motion.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace mirovel::features::configurator {

namespace {

using theme::ColorRole;
using theme::MText;

constexpr int kPad = 20;
// Greatest height of the open breakdown, with the tabs and both gaps counted in, not just the
// list.
constexpr int kPanelMax = 280;
// Used twice in the panel, between tabs and list and below the list, which is why showOpen counts
// it double.
constexpr int kPanelGap = 10;
constexpr int kOpenMs = 220;

/** "PRICE BREAKDOWN" in the overline style with a chevron: down while the breakdown is open. */
class BreakdownToggle : public QAbstractButton
{
public:
    explicit BreakdownToggle(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Without focus a click on the toggle leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

    void setOpen(bool open)
    {
        m_open = open;
        update();
    }
    bool isOpen() const { return m_open; }

    // The width is the text, a gap of 6 and 10 for the chevron. paintEvent places the chevron by
    // the same numbers, so change both together.
    QSize sizeHint() const override
    {
        return {qCeil(shared::textAdvance(MText::overline(), text())) + 6 + 10,
                qCeil(MText::overline().lineHeight()) + 4};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor color = theme::Theme::colors().ink3;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal textWidth = shared::textAdvance(MText::overline(), text());
        shared::drawStyledText(p, QRectF(0, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                               text(), MText::overline(), color);
        // The centre lies 5 into the chevron's 10 pixels, and the arms reach 4 to each side,
        // leaving room for the pen's round ends.
        const qreal cx = textWidth + 6 + 5;
        const qreal cy = height() / 2.0;
        // The y axis grows downwards, so a positive value puts the middle point below the ends and
        // the chevron points down.
        const qreal dy = m_open ? 2 : -2;
        p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(cx - 4, cy - dy), QPointF(cx, cy + dy), QPointF(cx + 4, cy - dy)}));
    }

private:
    bool m_open = false;
};

/** The tappable total with its pencil: a tap edits the unit price. */
class PriceEdit : public QAbstractButton
{
public:
    explicit PriceEdit(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // QAbstractButton does not take its size from a layout, so the hint is passed on from it.
    // Until layOutCard has installed the layout the size is invalid.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    // QAbstractButton leaves this pure virtual; the total and the pencil are child widgets that
    // paint themselves.
    void paintEvent(QPaintEvent *) override {}
};

/** The pencil after the total, in the muted colour. */
class Pencil : public QWidget
{
public:
    // Handles no mouse events, so a press on the pencil goes on to the button around it.
    explicit Pencil(QWidget *parent) : QWidget(parent) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0,
                     shared::tintedIcon(shared::kitIcon(shared::KitIcon::pencil), 16,
                                        theme::Theme::colors().ink3, devicePixelRatioF()));
    }
};

/** The parts of a figure line joined by " · ", where alone the line may break when it does not
 *  fit: a label never parts from its figure ("VAT 18%:" from its amount, a number from its "€"). */
QString figureLine(const QStringList &parts)
{
    // The loop copies each part because replace() edits in place. The result holds no-break
    // spaces, so comparing it with text typed with ordinary spaces fails; only the separator keeps
    // ordinary ones.
    QStringList kept;
    for (QString part : parts)
        kept << part.replace(QLatin1Char(' '), QChar::Nbsp);
    return kept.join(QStringLiteral(" · "));
}

/** The warnings' messages that forbid adding, each once in first-seen order. */
QStringList blockingMessages(const engine::Quote1 &quote, const l10n::S &s)
{
    QStringList messages;
    for (const std::string &warning : quote.warnings) {
        // Warnings whose code begins with "norm" do not count as a reason for blocking and are
        // left out of the message.
        if (warning.starts_with("norm"))
            continue;
        // Duplicates are dropped by the translated message, not by the code, so two codes with the
        // same wording show up once.
        const QString message = s.problem(QString::fromStdString(warning));
        if (!messages.contains(message))
            messages << message;
    }
    return messages;
}

} // namespace

// Members are initialised in the order the class declares them, so the panel must be declared
// before its tabs and scroll area, and the price button before the total. The breakdown list
// starts without a parent and gets one in layOutBreakdown.
PriceCard::PriceCard(PriceCardCallbacks callbacks, QWidget *parent)
    : QWidget(parent), m_callbacks(std::move(callbacks)), m_panel(new QWidget(this)),
      m_tabs(new shared::MSegmented(m_panel)), m_scroll(new QScrollArea(m_panel)), m_list(new Breakdown),
      m_toggle(new BreakdownToggle(this)), m_priceEdit(new PriceEdit(this)),
      m_total(new shared::CountingText([](double v) { return shared::euro(v); }, MText::numL(),
                                       ColorRole::ink, m_priceEdit)),
      m_manual(new shared::MLabel(MText::numS(), ColorRole::accentInk, this)),
      m_perPiece(new shared::MLabel(MText::numS(), ColorRole::ink3, this)),
      m_margin(new shared::MLabel(MText::numS(), ColorRole::success, this)),
      m_stepper(new QtyStepper(
          1,
          [this](int qty) {
              if (m_callbacks.onQty)
                  m_callbacks.onQty(qty);
          },
          this)),
      m_blocked(new shared::MLabel(MText::bodyS(), ColorRole::danger, this)),
      m_openAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("priceCard"));
    m_panel->setObjectName(QStringLiteral("breakdownPanel"));
    m_tabs->setObjectName(QStringLiteral("breakdownTabs"));
    m_toggle->setObjectName(QStringLiteral("breakdownToggle"));
    m_priceEdit->setObjectName(QStringLiteral("priceEdit"));
    m_total->setObjectName(QStringLiteral("priceTotal"));
    m_manual->setObjectName(QStringLiteral("manualLine"));
    m_perPiece->setObjectName(QStringLiteral("perPieceLine"));
    m_margin->setObjectName(QStringLiteral("marginLine"));
    m_blocked->setObjectName(QStringLiteral("blockedMessage"));
    // Whether there is an add button is settled here once. Without onAdd none is created, so each
    // use of m_add tests it first.
    if (m_callbacks.onAdd) {
        m_add = new shared::MButton(QString(), shared::MButtonKind::accent, this);
        m_add->setObjectName(QStringLiteral("addButton"));
        m_add->setIcon(shared::kitIcon(shared::KitIcon::plus));
        m_add->setExpand(true);
    }

    // The add button has to exist by now, because layOutCard places it only if it is there.
    layOutBreakdown();
    layOutCard();

    m_openAnimation->setDuration(kOpenMs);
    m_openAnimation->setEasingCurve(theme::standardCurve());
    connect(m_openAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_openness = value.toReal();
        showOpen();
    });

    // Only reports the tap. The chevron and the panel move when setState brings back a changed
    // open flag.
    connect(m_toggle, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onToggle)
            m_callbacks.onToggle();
    });
    connect(m_tabs, &shared::MSegmented::changed, this, [this](const QVariant &value) {
        if (m_callbacks.onTab)
            m_callbacks.onTab(value.toInt());
    });
    connect(m_priceEdit, &QAbstractButton::clicked, this, &PriceCard::editPrice);
    if (m_add)
        connect(m_add, &QAbstractButton::clicked, this, [this] {
            if (!m_state.blocked && m_callbacks.onAdd)
                m_callbacks.onAdd();
        });
    // The texts are set from code, so a change of language has to write them all again; the
    // colours are read while painting, so for a theme change a repaint is enough.
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] { setTexts(); });
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));

    setTexts();
}

void PriceCard::layOutBreakdown()
{
    // The breakdown: views over a list that scrolls once the panel reaches its height.
    auto *panelColumn = new QVBoxLayout(m_panel);
    // The gap to the price row belongs to the panel, so it disappears with it when the breakdown
    // is closed.
    panelColumn->setContentsMargins(0, 0, 0, kPanelGap);
    panelColumn->setSpacing(kPanelGap);
    panelColumn->addWidget(m_tabs);
    panelColumn->addWidget(m_scroll);
    // The amounts keep clear of the scroll bar.
    auto *listHolder = new QWidget;
    auto *listMargin = new QVBoxLayout(listHolder);
    listMargin->setContentsMargins(0, 0, 10, 0);
    listMargin->addWidget(m_list);
    m_scroll->setWidget(listHolder);
    listHolder->setAutoFillBackground(false); // after setWidget, which turns it on: the card shows through
    // Lets the list follow the width of the viewport, which it needs since there is no horizontal
    // scroll bar.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_panel->hide();
}

void PriceCard::layOutCard()
{
    auto *totalRow = new QHBoxLayout(m_priceEdit);
    totalRow->setContentsMargins(0, 0, 0, 0);
    totalRow->setSpacing(8);
    totalRow->addWidget(m_total);
    totalRow->addWidget(new Pencil(m_priceEdit), 0, Qt::AlignVCenter);
    // Takes up the spare width, so the pencil stays right behind the total.
    totalRow->addStretch(1);

    auto *priceColumn = new QVBoxLayout;
    priceColumn->setContentsMargins(0, 0, 0, 0);
    priceColumn->setSpacing(4);
    priceColumn->addWidget(m_toggle, 0, Qt::AlignLeft);
    priceColumn->addWidget(m_priceEdit);
    priceColumn->addWidget(m_manual);
    priceColumn->addWidget(m_perPiece);
    priceColumn->addWidget(m_margin);
    for (shared::MLabel *line : {m_manual, m_perPiece, m_margin})
        line->setWordWrap(true);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The price column gets all the spare width and the stepper keeps its own, so long figure
    // lines wrap instead of pushing the stepper out.
    row->addLayout(priceColumn, 1);
    row->addWidget(m_stepper, 0, Qt::AlignBottom);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPad, 16, kPad, 16);
    // No automatic spacing: the gaps are added one by one, and a hidden panel leaves none behind.
    column->setSpacing(0);
    column->addWidget(m_panel);
    column->addLayout(row);
    if (m_add) {
        column->addSpacing(14);
        column->addWidget(m_add);
    }
    m_blocked->setWordWrap(true);
    column->addSpacing(8);
    column->addWidget(m_blocked);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

// Tests whether a manual price is present, not its value, so a manual price of 0 still wins. With
// neither a manual price nor a quote the result is 0.
double PriceCard::unitPrice() const
{
    if (m_state.manualPrice)
        return *m_state.manualPrice;
    return m_state.quote ? m_state.quote->total : 0.0;
}

void PriceCard::setState(PriceCardState state)
{
    // Must be compared before the next line overwrites the old state.
    const bool openChanged = state.open != m_state.open;
    m_state = std::move(state);
    m_stepper->setQty(m_state.qty);
    if (m_state.quote)
        m_list->setRows(breakdownRows(*m_state.quote, m_state.tab));
    else
        m_list->setRows({});
    setTexts();
    if (openChanged) {
        // Starts from the openness reached so far, so a toggle in mid-movement turns round without
        // a jump: closing at 0.4 runs from 0.4 to 0.
        m_openAnimation->stop();
        m_openAnimation->setStartValue(m_openness);
        m_openAnimation->setEndValue(m_state.open ? 1.0 : 0.0);
        m_openAnimation->start();
    }
    // Needed without an animation too, since new rows can change the height of the list.
    showOpen();
}

void PriceCard::showOpen()
{
    // The toggle's class is known only here, so m_toggle is held by a base type; the cast is valid
    // because the constructor creates nothing else.
    static_cast<BreakdownToggle *>(m_toggle)->setOpen(m_state.open);
    const int tabsHeight = m_tabs->sizeHint().height();
    // The list gets what the tabs and the two gaps leave of the maximum. With tabs 36 high that is
    // 280 - 36 - 20 = 224; a list of 400 is cut to 224 and scrolls, one of 100 keeps its height.
    const int listHeight = std::min(m_list->sizeHint().height(), kPanelMax - tabsHeight - 2 * kPanelGap);
    m_scroll->setFixedHeight(std::max(0, listHeight));
    const int full = tabsHeight + listHeight + 2 * kPanelGap;
    // The openness scales the full height: a panel of 156 at 0.5 shows 78 pixels. At 0 it is
    // hidden altogether, so it takes no room in the column.
    const int shown = static_cast<int>(std::lround(full * m_openness));
    m_panel->setMaximumHeight(shown);
    m_panel->setVisible(shown > 0);
}

// Rewrites every text from the stored state, so it can run at any time: at construction with the
// default state, after each setState and on a change of language.
void PriceCard::setTexts()
{
    const l10n::S &s = l10n::currentS();
    m_toggle->setText(s.breakdown().toUpper());
    // The toggle's size depends on its text, so the layout has to be told to ask again.
    m_toggle->updateGeometry();
    // The numbers are the tab values that go out through onTab and come back as the state's tab,
    // which also selects the breakdown rows.
    m_tabs->setItems({{0, s.materials()}, {1, s.cuts()}, {2, s.glassList()}});
    m_tabs->setValue(m_state.tab);

    const int qty = m_state.qty;
    const double unit = unitPrice();
    // Before the first price there is nothing to count from: the first one shows at once.
    if (m_state.quote)
        m_total->setValue(unit * qty);

    m_manual->setVisible(m_state.manualPrice.has_value());
    if (m_state.manualPrice && m_state.quote)
        m_manual->setText(figureLine({texts::manualPrice(s), texts::catalogue(s) + QLatin1Char(' ') +
                                                                 shared::euro(m_state.quote->total)}));

    QStringList perPiece{shared::euro(unit) + QLatin1Char(' ') + s.perPiece()};
    // The rate is in percent and the amount is for the whole quantity, although the price before
    // it is for one piece: 3 pieces at 100 with 18% give 54.
    if (m_state.vatRate > 0)
        perPiece << s.vat() + QLatin1Char(' ') + shared::pct(m_state.vatRate) + QStringLiteral("%: ") +
                        shared::euro(unit * qty * m_state.vatRate / 100);
    m_perPiece->setText(figureLine(perPiece));

    // The margin needs a known cost and a price to divide by.
    const bool costKnown = m_state.quote && m_state.quote->cost.has_value();
    const double cost = costKnown ? *m_state.quote->cost : 0.0;
    const bool showMargin = m_state.canSeeCosts && costKnown && unit != 0;
    m_margin->setVisible(showMargin);
    if (showMargin) {
        // The margin is a share of the price, not of the cost: price 100 and cost 75 give 25%. A
        // manual price below cost makes it negative.
        const double margin = (unit - cost) / unit;
        m_margin->setText(figureLine(
            {s.margin() + QLatin1Char(' ') + QString::number(std::llround(100 * margin)) + QLatin1Char('%'),
             s.cost() + QLatin1Char(' ') + shared::euro(cost * qty)}));
        // Compares the unrounded margin, and exactly 0.2 still counts as a warning. So 20.4% and
        // 19.6% both read "20%" but in different colours.
        m_margin->setRole(margin > 0.2 ? ColorRole::success : ColorRole::warn);
    }

    if (m_add) {
        m_add->setText(m_state.editing ? s.savePosition() : s.addToQuote());
        m_add->setEnabled(!m_state.blocked);
        m_add->setShortcutHint(m_state.blocked ? QString() : QStringLiteral("↵"));
    }
    // The reasons come from the quote's warnings, so without a quote the button is disabled but no
    // message appears.
    const bool showBlocked = m_state.blocked && m_state.quote;
    m_blocked->setVisible(showBlocked);
    if (showBlocked)
        m_blocked->setText(blockingMessages(*m_state.quote, s).join(QLatin1Char(' ')) + QLatin1Char(' ') +
                           texts::blockedHint(s));
}

void PriceCard::editPrice()
{
    // The dialog needs the catalogue price, which only a quote supplies.
    if (!m_state.quote)
        return;
    const double catalogPrice = m_state.quote->total;
    const bool manual = m_state.manualPrice.has_value();
    const int qty = m_state.qty;
    const double current = unitPrice();
    // This and the values above are copied because a new state may arrive while the dialog is
    // open. After the wait the code uses only the answer and this copy.
    const auto onManual = m_callbacks.onManual;
    shared::runAction(
        this,
        [this, catalogPrice, manual, qty, current, onManual](shared::ActionScope &scope) -> QCoro::Task<> {
            const std::optional<domain_widgets::PriceChoice> choice = co_await scope.wait(
                domain_widgets::showPriceDialog(this, catalogPrice, manual, qty, current));
            // A dialog closed without an answer changes nothing. A PriceSet passes its value on;
            // the other kind of answer passes nothing, which stands for no manual price.
            if (!choice || !onManual)
                co_return;
            if (const auto *set = std::get_if<domain_widgets::PriceSet>(&*choice))
                onManual(set->value);
            else
                onManual(std::nullopt);
        });
}

void PriceCard::paintEvent(QPaintEvent *)
{
    const theme::MColors &colors = theme::Theme::colors();
    QPainter p(this);
    p.fillRect(rect(), colors.surface);
    // A line one pixel high along the top edge, drawn after the background, which would otherwise
    // cover it.
    p.fillRect(QRect(0, 0, width(), 1), colors.line);
}

} // namespace mirovel::features::configurator
