/*
 * Builds and paints the small controls of the configurator panel: kind chips, a drop-down, a
 * labelled switch, tool buttons and opening buttons. The owner pushes state in through setters,
 * and a tap goes out through a stored function or, for the drop-down, the `activated` signal.
 * Apart from the switch, which flips itself, a tap does not change what a control shows, so the
 * owner has to answer with the matching setter. Chips and opening buttons fade between two looks
 * through a shared transition helper, whose value their paint code reads on each repaint. Colours
 * are read at paint time, so a theme change needs only a repaint.
 */
#include "features/configurator/panel_controls.h"

#include "features/configurator/panel_texts.h"
#include "l10n/strings_scope.h"
#include "shared/elided_text.h"
#include "shared/flow_layout.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_label.h"
#include "shared/m_switch.h"
#include "theme/motion.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace mirovel::features::configurator {

using engine::Opening;
using theme::MText;

/** A look that changes between its off (0) and on (1) state over the hover duration; a hidden widget
 *  takes its new look at once. */
class LookTransition
{
public:
    // The animation's callback holds `this`, so the object must keep its address: `KindChip` has
    // it as a direct member and `OpeningButton` behind a pointer. A copy would still have its
    // animation write into the original.
    explicit LookTransition(QWidget *widget)
        : m_widget(widget), m_animation(theme::progressAnimation(widget, theme::kHoverMs,
                                                                 theme::standardCurve(), [this](qreal t) {
                                                                     // A straight blend between the start and target of
                                                                     // the current run. Turned off at 0.4, it runs from
                                                                     // 0.4 to 0, so t = 0.5 gives 0.2.
                                                                     m_value = m_from + (m_to - m_from) * t;
                                                                     m_widget->update();
                                                                 }))
    {}

    void setOn(bool on)
    {
        const double to = on ? 1 : 0;
        // Compares with the target and not with the value shown, so repeating the same state
        // during a fade does not restart it. `KindPicker::setKind` relies on this, as it sets
        // every chip on each call.
        if (to == m_to)
            return;
        // Starts from what is on screen now, so a change of direction halfway through a fade does
        // not jump.
        m_from = m_value;
        m_to = to;
        m_animation->stop();
        if (m_widget->isVisible()) {
            m_animation->start();
        } else {
            m_value = to;
            m_widget->update();
        }
    }
    double value() const { return m_value; }

private:
    QWidget *m_widget;
    QVariantAnimation *m_animation;
    double m_from = 0;
    double m_to = 0;
    double m_value = 0;
};

namespace {

// Item data role that carries the swatch colour from `showPopup` to the delegate. An invalid
// colour there means a row without a swatch.
constexpr int kSwatchRole = Qt::UserRole + 1;
constexpr int kPadX = 12;
constexpr int kBoxHeight = 44;
constexpr int kSwatch = 12;
constexpr int kSwatchGap = 8;
constexpr int kChevron = 18;

// Rounded up to whole pixels: a line height of 15 gives 8. The fixed height, the size hints and
// the painting of `SelectBox` all use this value, so they have to change together.
int labelBand()
{
    // The floating label sits in a notch of the top border, half of it above, as the number fields do.
    return int(std::ceil(MText::label().lineHeight() / 2));
}

void paintSwatch(QPainter &p, const QRectF &box, const QColor &color, const theme::MColors &c)
{
    // The callers go on painting with the same painter, so its pen, brush and hints are put back
    // at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.lineStrong, 1));
    p.setBrush(color);
    // The half-pixel inset centres the 1 px outline on pixel centres, which keeps it sharp and
    // inside the box.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    p.restore();
}

/** The menu rows of a select: swatch and text, 48 high in the short form, as tall as up to four lines
 *  of the small body style in the long form. */
class SelectDelegate : public QStyledItemDelegate
{
public:
    SelectDelegate(bool longItems, QObject *parent) : QStyledItemDelegate(parent), m_long(longItems) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const theme::MColors &c = theme::Theme::colors();
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            p->fillRect(option.rect, theme::Theme::instance().data().hover);
        QRectF r = QRectF(option.rect).adjusted(kPadX, 0, -kPadX, 0);
        const QColor swatch = index.data(kSwatchRole).value<QColor>();
        if (swatch.isValid()) {
            paintSwatch(*p, QRectF(r.left(), r.center().y() - kSwatch / 2.0, kSwatch, kSwatch), swatch, c);
            // With a swatch the text starts 12 + 12 + 8 = 32 px from the row's left edge, without
            // one at 12 px.
            r.setLeft(r.left() + kSwatch + kSwatchGap);
        }
        const theme::MTextStyle &style = m_long ? MText::bodyS() : MText::body();
        // An entry cut here shows whole under the pointer, as the closed box shows it.
        const QStringList lines = shared::ElidedTexts::wrapInView(option, index.data().toString(),
                                                                  style.font(), r.width(), m_long ? 4 : 2);
        // The lines are centred as one block, so a single line sits in the middle of the row and
        // further lines spread evenly above and below it.
        const qreal h = lines.size() * style.lineHeight();
        qreal y = r.center().y() - h / 2;
        for (const QString &line : lines) {
            shared::drawStyledText(*p, QRectF(r.left(), y, r.width(), style.lineHeight()),
                                   Qt::AlignLeft | Qt::AlignVCenter, line, style, c.ink);
            y += style.lineHeight();
        }
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Asked before the rows are laid out, the option may not know the width yet: the list's is used.
        const int rowWidth =
            option.rect.width() > 0 ? option.rect.width() : (option.widget ? option.widget->width() : 320);
        if (!m_long)
            return {rowWidth, 48};
        // Has to match the text width that `paint` arrives at, or the row would be sized for a
        // different number of lines than it draws. A row 300 wide leaves 276 px, or 256 with a
        // swatch.
        qreal width = rowWidth - 2 * kPadX;
        if (index.data(kSwatchRole).value<QColor>().isValid())
            width -= kSwatch + kSwatchGap;
        // The floor of 40 px keeps the wrapping width positive in a very narrow list. Both here
        // and in `paint` the long form stops at four lines.
        const int lines = int(
            shared::wrapText(index.data().toString(), MText::bodyS().font(), std::max<qreal>(width, 40), 4)
                .lines.size());
        // An empty text still gets the height of one line. The extra 12 px end up as 6 above and 6
        // below, because `paint` centres the block.
        return {rowWidth, int(std::ceil(std::max(1, lines) * MText::bodyS().lineHeight())) + 12};
    }

private:
    bool m_long;
};

QIcon chevronDown()
{
    // Built on the first call and kept. No colour is set here, since `SelectBox::paintEvent` tints
    // the icon each time it draws it.
    static const QIcon icon = shared::strokeIcon([](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(6, 9), QPointF(12, 15), QPointF(18, 9)}));
    });
    return icon;
}

/** One kind chip: 32 high, the label style with 12 px each side; the current kind solid in the primary
 *  colour, the others on the surface with a hairline. */
class KindChip : public QAbstractButton
{
public:
    KindChip(QString kind, QWidget *parent) : QAbstractButton(parent), m_kind(std::move(kind)), m_look(this)
    {
        setObjectName(QStringLiteral("kind_") + m_kind);
        setCursor(Qt::PointingHandCursor);
        // The current kind is kept in `m_current` and not in the button's checked state, so a tap
        // cannot switch a chip on or off by itself.
        setCheckable(false);
        connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    }

    const QString &kind() const { return m_kind; }
    void setCurrent(bool current)
    {
        // `isCurrent` is right at once while the look may still be fading; `setKind` reads it
        // straight after this call.
        m_current = current;
        m_look.setOn(current);
    }
    bool isCurrent() const { return m_current; }

    QSize sizeHint() const override
    {
        return {int(std::ceil(shared::textAdvance(MText::label(), text()))) + 24, 32};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &c = theme::Theme::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // One fraction drives border, fill and text together, so the text colour moves towards
        // `onPrimary` in step with the background it has to stand out from.
        const double on = m_look.value();
        p.setPen(QPen(theme::mixColors(c.line, c.primary, on), 1));
        p.setBrush(theme::mixColors(c.surface, c.primary, on));
        p.drawRoundedRect(box, 6, 6);
        shared::drawStyledText(p, QRectF(rect()), Qt::AlignCenter, text(), MText::label(),
                               theme::mixColors(c.ink, c.onPrimary, on));
    }

private:
    QString m_kind;
    bool m_current = false;
    LookTransition m_look;
};

// The order here is the order of the chips. Each string is also the value reported on a tap, the
// tail of the object name and the key in `setTexts`, where a kind without a branch of its own
// falls through to the roller shutter's text.
const char *const kKinds[] = {"window", "balcony_door", "door", "sliding", "fixed", "shutter"};

} // namespace

KindPicker::KindPicker(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kindPicker"));
    auto *flow = new shared::FlowLayout(6, 6, false, this);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const char *kind : kKinds) {
        auto *chip = new KindChip(QString::fromLatin1(kind), this);
        flow->addWidget(chip);
        m_chips.push_back(chip);
        connect(chip, &QAbstractButton::clicked, this, [this, chip] {
            if (m_onChosen) {
                // The cast holds because `m_chips` is filled only here, with `KindChip` objects.
                // The header knows them as `QAbstractButton` because `KindChip` is local to this
                // source file.
                const QString kind = static_cast<KindChip *>(chip)->kind();
                // Called through a copy, because the callback may call `setOnChosen` and so
                // replace the stored function while it is still running. `Toggle`, `Tool` and
                // `OpeningButton` do the same for this reason.
                const auto chosen = m_onChosen;
                chosen(kind);
            }
        });
    }
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] { setTexts(); });
    setTexts();
    setKind(QStringLiteral("window"));
}

// A kind that matches no chip is still stored and leaves every chip off. Nothing is reported from
// here, so the owner can call it from its own callback without a loop.
void KindPicker::setKind(const QString &kind)
{
    m_kind = kind;
    for (QAbstractButton *button : m_chips) {
        auto *chip = static_cast<KindChip *>(button);
        chip->setCurrent(chip->kind() == kind);
        // The balcony door is reached from a stored position only, so its chip shows while it is the kind.
        if (chip->kind() == QLatin1String("balcony_door"))
            chip->setVisible(chip->isCurrent());
    }
}

void KindPicker::setTexts()
{
    const l10n::S &s = l10n::currentS();
    for (QAbstractButton *button : m_chips) {
        auto *chip = static_cast<KindChip *>(button);
        const QString &kind = chip->kind();
        QString text;
        if (kind == QLatin1String("window"))
            text = s.window();
        else if (kind == QLatin1String("balcony_door"))
            text = s.balconyDoor();
        else if (kind == QLatin1String("door"))
            text = s.door();
        else if (kind == QLatin1String("sliding"))
            text = s.sliding();
        else if (kind == QLatin1String("fixed"))
            text = s.fixedWindow();
        else
            text = texts::rollerShutterKind(s);
        chip->setText(text);
        // The chip's width comes from its text, so the layout has to be told to ask for the size
        // again.
        chip->updateGeometry();
    }
}

SelectBox::SelectBox(bool longItems, QWidget *parent) : QWidget(parent), m_longItems(longItems)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(labelBand() + kBoxHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void SelectBox::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    update();
}

void SelectBox::setEntries(const QStringList &texts, const QList<QColor> &swatches)
{
    // An empty list leaves nothing to choose; the field stays readable but does not open.
    setEnabled(!texts.isEmpty());
    // Stands after `setEnabled` on purpose: a new box already holds an empty list, so being given
    // another one returns here but must still disable the field. Unchanged entries also leave an
    // open menu open.
    if (texts == m_texts && swatches == m_swatches)
        return;
    m_texts = texts;
    m_swatches = swatches;
    // The choice is kept by position, not by text: index 2 survives a change from five items to
    // three, but becomes -1 with two. The owner therefore sets the current item again after new
    // entries, as `Select` does with `setItems` and then `setValue`.
    if (m_current >= m_texts.size())
        m_current = -1;
    // An open menu shows the old items. It may be the one whose tap led here, so it goes when its
    // signal has returned (it deletes itself on closing).
    if (m_popup)
        m_popup->close();
    update();
}

void SelectBox::setCurrent(int index)
{
    // Any index out of range becomes -1. It is checked against the present entries, so new entries
    // have to be set first. A menu that is already open does not follow the change.
    const int current = index >= 0 && index < count() ? index : -1;
    if (current == m_current)
        return;
    m_current = current;
    update();
}

QString SelectBox::itemText(int index) const
{
    return index >= 0 && index < m_texts.size() ? m_texts[index] : QString();
}

QColor SelectBox::swatch(int index) const
{
    // The swatch list may be shorter than the texts or empty; the items beyond it have no swatch.
    return index >= 0 && index < m_swatches.size() ? m_swatches[index] : QColor();
}

QWidget *SelectBox::popup() const
{
    // A closed menu is deleted only later, from the event loop, so the pointer can outlive the
    // closing for a moment. The visibility test makes such a menu count as gone.
    return m_popup && m_popup->isVisible() ? m_popup.data() : nullptr;
}

void SelectBox::showPopup()
{
    if (!isEnabled() || m_texts.isEmpty())
        return;
    // The menu is made on first opening: a panel has a dozen selects and most are never opened.
    auto *menu = new QFrame(this, Qt::Popup);
    // Each opening builds a new menu from the present entries and theme colours. `m_popup` is a
    // `QPointer`, so it turns null by itself once the closed menu is deleted.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("selectMenu"));
    menu->setStyleSheet(
        QStringLiteral("QFrame#selectMenu { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(theme::Theme::colors().surface.name(), theme::Theme::colors().line.name()));
    auto *list = new QListWidget(menu);
    list->setObjectName(QStringLiteral("selectMenuList"));
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setItemDelegate(new SelectDelegate(m_longItems, list));
    list->setMouseTracking(true);
    list->viewport()->setAutoFillBackground(false);
    list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    for (int i = 0; i < m_texts.size(); ++i) {
        auto *item = new QListWidgetItem(m_texts[i], list);
        item->setData(kSwatchRole, swatch(i));
    }
    auto *layout = new QVBoxLayout(menu);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(list);
    const int width = this->width();
    // The width has to be set before the rows are measured, because in the long form a row's
    // height depends on where its text wraps. The list loses 8 px to the layout's margins; the
    // height of 100 is provisional.
    menu->resize(width, 100);
    list->resize(width - 8, 100);
    // Starts with the 4 px margins above and below. Five short rows give 8 + 240 + 2 = 250; nine
    // would give 442, which is cut to 420, and the list scrolls.
    int height = 8;
    for (int i = 0; i < list->count(); ++i)
        height += list->sizeHintForRow(i);
    height = std::min(height + 2, 420);
    const QPoint below = mapToGlobal(QPoint(0, this->height()));
    const QRect screen =
        this->screen() ? this->screen()->availableGeometry() : QRect(below, QSize(width, height));
    QPoint at = below;
    // Goes above only if the menu overruns the screen below and fits above; if neither side has
    // room it stays below. With the field from y = 948 to 1000, a menu of 250 and a screen from 0
    // to 1079, 1250 is too low and 698 fits, so it opens at 698.
    if (below.y() + height > screen.bottom() && mapToGlobal(QPoint(0, 0)).y() - height >= screen.top())
        at = mapToGlobal(QPoint(0, -height));
    menu->setGeometry(QRect(at, QSize(width, height)));
    if (m_current >= 0)
        list->setCurrentRow(m_current);
    connect(list, &QListWidget::itemClicked, this, [this, list, menu](QListWidgetItem *item) {
        // The row is read first and the menu closed before the signal goes out, so a handler finds
        // no open menu and may replace the entries. `m_current` is not touched here: the handler
        // has to call `setCurrent`.
        const int row = list->row(item);
        menu->close();
        emit activated(row);
    });
    m_popup = menu;
    menu->show();
    // Done after `show`, when the list has its final size, so that the centre is worked out from
    // the real viewport.
    if (m_current >= 0)
        list->scrollToItem(list->item(m_current), QAbstractItemView::PositionAtCenter);
}

QSize SelectBox::sizeHint() const
{
    return {160, labelBand() + kBoxHeight};
}

QSize SelectBox::minimumSizeHint() const
{
    return {80, labelBand() + kBoxHeight};
}

void SelectBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        showPopup();
}

void SelectBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        showPopup();
        break;
    default:
        // Other keys go to the base class, which lets them travel on to the parent widget.
        QWidget::keyPressEvent(event);
    }
}

void SelectBox::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int band = labelBand();
    // An open menu counts as focus, so the accent border stays even if the menu has taken the
    // keyboard focus.
    const bool focused = hasFocus() || popup();
    const qreal border = focused ? 1.5 : 1.0;
    // Inset by half the pen, so the outline stays within the widget at both widths.
    const QRectF box =
        QRectF(0, band, width(), height() - band).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(focused ? c.accent : c.lineStrong, border));
    p.setBrush(isEnabled() ? c.surface : c.sunken);
    p.drawRoundedRect(box, 6, 6);
    if (!m_label.isEmpty()) {
        const theme::MTextStyle &style = MText::label();
        // A long label is held to the width between the side paddings. A label 60 wide gets a
        // notch from x = 8 to 76, 4 px more than the text on each side.
        const qreal w = std::min<qreal>(shared::textAdvance(style, m_label), width() - 2 * kPadX);
        const QRectF notch(kPadX - 4, 0, w + 8, style.lineHeight());
        // Paints over the border in a strip 4 px high, 2 px on each side of the box's top edge. It
        // has to come after the box and before the label text.
        p.fillRect(QRectF(notch.left(), band - 2, notch.width(), 4), isEnabled() ? c.surface : c.sunken);
        // The spare half pixel keeps rounding from eliding a label that just fits.
        const QString shown = QFontMetricsF(style.font()).elidedText(m_label, Qt::ElideRight, w + 0.5);
        shared::drawStyledText(p, notch, Qt::AlignCenter, shown, style, c.ink2);
    }
    const QRectF chevron(width() - kPadX - kChevron, band + (kBoxHeight - kChevron) / 2.0, kChevron,
                         kChevron);
    p.drawPixmap(chevron.topLeft(), shared::tintedIcon(chevronDown(), kChevron, c.ink3, devicePixelRatioF()));
    // Ends 8 px before the chevron. In a field 200 wide the chevron starts at 170 and the content
    // runs from 12 to 162.
    QRectF content(kPadX, band, chevron.left() - 8 - kPadX, kBoxHeight);
    if (m_current < 0)
        return;
    const QColor swatchColor = swatch(m_current);
    if (!m_longItems && swatchColor.isValid()) {
        paintSwatch(p, QRectF(content.left(), content.center().y() - kSwatch / 2.0, kSwatch, kSwatch),
                    swatchColor, c);
        content.setLeft(content.left() + kSwatch + kSwatchGap);
    }
    const QString text = shared::ElidedTexts::on(this)->elide(currentText(), MText::body().font(), content);
    shared::drawStyledText(p, content, Qt::AlignLeft | Qt::AlignVCenter, text, MText::body(), c.ink);
}

Toggle::Toggle(QWidget *parent)
    : QWidget(parent), m_label(new shared::MLabel(MText::body(), theme::ColorRole::ink, this)),
      m_switch(new shared::MSwitch(this))
{
    m_label->setWordWrap(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_label, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    // `clicked` comes from a tap and not from `setChecked`, so `setValue` never reports back. By
    // then the switch has already flipped; an owner that declines the change has to call
    // `setValue` with the old value.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        if (m_onChanged) {
            const auto changed = m_onChanged;
            changed(on);
        }
    });
}

void Toggle::setLabel(const QString &label)
{
    m_label->setText(label);
}

QString Toggle::label() const
{
    return m_label->text();
}

void Toggle::setValue(bool value)
{
    m_switch->setChecked(value);
}

bool Toggle::value() const
{
    return m_switch->isChecked();
}

void paintToolIcon(QPainter &p, const QRectF &area, ToolIcon icon, const theme::MColors &c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(area.center().x() - 13, area.center().y() - 11, 26, 22);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.ink, 1.3));
    p.drawRect(r);
    const QPen mark(c.accent, 1.5);
    p.setPen(mark);
    switch (icon) {
    case ToolIcon::cols2:
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        break;
    case ToolIcon::cols3:
        for (const double f : {1.0 / 3, 2.0 / 3}) {
            const double x = r.left() + r.width() * f;
            p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        }
        break;
    case ToolIcon::rows2:
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        break;
    case ToolIcon::top:
        p.drawLine(QPointF(r.left(), r.top() + 6), QPointF(r.right(), r.top() + 6));
        break;
    case ToolIcon::merge: {
        p.setPen(QPen(c.ink3, 1.0));
        // Dashes of 2 px every 4 px down the middle. In the 22 px outline the last one starts at
        // 20 and ends exactly on the bottom edge; the `min` keeps it from going past.
        for (double y = r.top(); y < r.bottom(); y += 4)
            p.drawLine(QPointF(r.center().x(), y), QPointF(r.center().x(), std::min(y + 2, r.bottom())));
        break;
    }
    }
    p.restore();
}

void paintOpeningIcon(QPainter &p, const QRectF &area, Opening opening, const theme::MColors &c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(area.center().x() - 12, area.center().y() - 16, 24, 32);
    const QPointF ctr = r.center();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.ink, 1.2));
    p.drawRect(r);
    p.setPen(QPen(c.ink, 0.9));
    // Each helper draws two lines from the corners of one side to the middle of the opposite side.
    // The tilt-and-turn cases draw two of these figures over each other.
    const auto hingedLeft = [&] {
        p.drawLine(r.topLeft(), QPointF(r.right(), ctr.y()));
        p.drawLine(r.bottomLeft(), QPointF(r.right(), ctr.y()));
    };
    const auto hingedRight = [&] {
        p.drawLine(r.topRight(), QPointF(r.left(), ctr.y()));
        p.drawLine(r.bottomRight(), QPointF(r.left(), ctr.y()));
    };
    const auto tilt = [&] {
        p.drawLine(r.bottomLeft(), QPointF(ctr.x(), r.top()));
        p.drawLine(r.bottomRight(), QPointF(ctr.x(), r.top()));
    };
    switch (opening) {
    case Opening::fixed:
        shared::drawStyledText(p, QRectF(ctr.x() - 12, ctr.y() - 8, 24, 16), Qt::AlignCenter,
                               QStringLiteral("F"), MText::dimension(), c.ink3);
        break;
    // Doors share the figure of the turn sash on the same side; the outward ones are told apart by
    // the arrow added after the switch.
    case Opening::turnLeft:
    case Opening::doorInLeft:
    case Opening::doorOutLeft:
        hingedLeft();
        break;
    case Opening::turnRight:
    case Opening::doorInRight:
    case Opening::doorOutRight:
        hingedRight();
        break;
    case Opening::tiltTurnLeft:
        hingedLeft();
        tilt();
        break;
    case Opening::tiltTurnRight:
        hingedRight();
        tilt();
        break;
    case Opening::tilt:
        tilt();
        break;
    case Opening::topHung:
        p.drawLine(r.topLeft(), QPointF(ctr.x(), r.bottom()));
        p.drawLine(r.topRight(), QPointF(ctr.x(), r.bottom()));
        break;
    case Opening::slideLeft: {
        // The tip lies 5 px inside the outline and the shaft ends 5 px before the other side, so
        // it is 14 px long in the 24 px sash.
        const QPointF tip(r.left() + 5, ctr.y());
        p.drawLine(tip, QPointF(r.right() - 5, ctr.y()));
        p.drawLine(tip, tip + QPointF(5, -4));
        p.drawLine(tip, tip + QPointF(5, 4));
        break;
    }
    case Opening::slideRight: {
        const QPointF tip(r.right() - 5, ctr.y());
        p.drawLine(QPointF(r.left() + 5, ctr.y()), tip);
        p.drawLine(tip, tip + QPointF(-5, -4));
        p.drawLine(tip, tip + QPointF(-5, 4));
        break;
    }
    }
    if (opening == Opening::doorOutLeft || opening == Opening::doorOutRight) {
        const theme::MTextStyle arrow = MText::dimension().withSize(9);
        // The arrow lies outside the sash, up and to the right. In a 44 × 52 button the sash
        // covers x 10 to 34 and y 10 to 42, so the arrow's box starts at x 35, y 0.
        shared::drawStyledText(p, QRectF(r.right() + 1, r.top() - 10, 12, 12), Qt::AlignLeft | Qt::AlignTop,
                               QStringLiteral("↗"), arrow, c.accentInk);
    }
    p.restore();
}

Tool::Tool(ToolIcon icon, QWidget *parent) : QAbstractButton(parent), m_icon(icon)
{
    setFixedSize(52, 44);
    // A tool without an action keeps its tooltip, so it stays enabled and ignores the tap itself.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action) {
            const auto action = m_action;
            action();
        }
    });
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void Tool::setAction(std::function<void()> action)
{
    // An empty function makes the tool inactive again. The cursor changes with it, and the repaint
    // brings the glyph to its new opacity.
    m_action = std::move(action);
    setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void Tool::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.fillPath(shape,
               isActive() && (underMouse() || isDown()) ? theme::Theme::instance().data().hover : c.surface);
    p.setPen(QPen(c.line, 1));
    p.drawPath(shape);
    // Set only after the frame has been filled and outlined, so an inactive tool fades its glyph
    // and not its border.
    p.setOpacity(isActive() ? 1.0 : 0.35);
    paintToolIcon(p, QRectF(rect()), m_icon, c);
}

OpeningButton::OpeningButton(Opening opening, QWidget *parent)
    : QAbstractButton(parent), m_opening(opening), m_look(std::make_unique<LookTransition>(this))
{
    setFixedSize(44, 52);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action) {
            const auto action = m_action;
            action();
        }
    });
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

// Defined here because the header only declares `LookTransition`, and `unique_ptr` needs the full
// type to delete it.
OpeningButton::~OpeningButton() = default;

void OpeningButton::setSelected(bool selected)
{
    // Nothing is reported, and a tap does not come through here: the owner selects the button and
    // deselects the others.
    m_selected = selected;
    m_look->setOn(selected);
}

void OpeningButton::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double on = m_look->value();
    // The border grows with the fade and the inset below follows it: at 0.5 it is 1.25 wide and
    // inset by 0.625, so the outer edge stays in place.
    const qreal border = 1.0 + 0.5 * on;
    p.setPen(QPen(theme::mixColors(c.line, c.accent, on), border));
    p.setBrush(theme::mixColors(c.surface, c.accentSoft, on));
    p.drawRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 6, 6);
    paintOpeningIcon(p, QRectF(rect()), m_opening, c);
}

} // namespace mirovel::features::configurator
