/*
 * Paints and animates a push button whose colours follow its kind, hover, busy and enabled state.
 * Changes to that state, and theme changes, go through restyle(), which works out target colours
 * and either fades or snaps to them. Three animations write m_colorProgress, m_scale and
 * m_spinAngle and ask for a repaint; paintEvent() reads those values. The press scale is driven
 * from event(), which looks at isDown() after the base class has handled an event. sizeHint(),
 * rowStart(), labelRoom() and paintEvent() measure the same row of lead, label and key hint, so
 * their sums must change together.
 */
#include "shared/m_button.h"

#include "shared/kit_paint.h"
#include "theme/motion.h"
#include "theme/theme.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace mirovel::shared {

using theme::MColors;
using theme::MText;
using theme::Theme;

namespace {

constexpr int kPadding = 14;
constexpr int kGap = 8;
constexpr int kIconSize = 16;
constexpr int kSpinnerSize = 14;
constexpr qreal kSpinnerStroke = 1.6;

theme::MTextStyle labelStyle()
{
    return MText::weight(MText::body(), 500);
}

// Blends alpha along with the colour channels, so a ghost button's fill can fade in from
// transparent. t = 0 gives a, t = 1 gives b; alpha 0 to 1 at t = 0.25 gives 0.25.
QColor lerp(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

MButton::MButton(const QString &label, MButtonKind kind, QWidget *parent)
    : QAbstractButton(parent), m_kind(kind)
{
    setText(label);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_colorAnimation =
        theme::progressAnimation(this, theme::kHoverMs, theme::standardCurve(), [this](qreal t) {
            m_colorProgress = t;
            update();
        });
    // No start or end value is set here: onDownChanged() sets both before each run.
    m_scaleAnimation = new QVariantAnimation(this);
    m_scaleAnimation->setDuration(theme::kPressMs);
    m_scaleAnimation->setEasingCurve(theme::standardCurve());
    connect(m_scaleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_scale = v.toReal();
        update();
    });
    m_spinAnimation = theme::spinAnimation(this, [this](qreal angle) {
        m_spinAngle = angle;
        update();
    });

    connect(&Theme::instance(), &Theme::changed, this, [this] {
        restyle(false);
        updateGeometry();
    });

    // The from-colours are still invalid here, so this call fills both ends of the fade and
    // paintEvent() has valid colours to blend.
    restyle(false);
    updateCursor();
}

void MButton::setKind(MButtonKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    restyle(false);
}

void MButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // setDown() does not call onDownChanged() itself; the repaint it requests passes through
    // event(), which then lets the scale return to 1.
    if (busy && isDown())
        setDown(false); // a busy button holds no tap
    restyle(true);
    updateCursor();
    updateSpinner();
    // The spinner uses the same 16-pixel slot as an icon, so the width changes here only for a
    // button without an icon.
    updateGeometry();
}

void MButton::setShortcutHint(const QString &hint)
{
    m_shortcutHint = hint;
    updateGeometry();
    update();
}

void MButton::setExpand(bool expand)
{
    m_expand = expand;
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

void MButton::setButtonHeight(int height)
{
    m_height = height;
    updateGeometry();
}

QColor MButton::targetBackground() const
{
    const MColors &c = Theme::colors();
    // Inactive wins over kind and hover, so a busy button under the pointer keeps the sunken fill.
    if (!isActive())
        return c.sunken;
    const QColor towards = c.dark ? QColor(Qt::black) : QColor(Qt::white);
    switch (m_kind) {
    case MButtonKind::primary:
        return m_hovered ? theme::mixColors(c.primary, towards, 0.12) : c.primary;
    case MButtonKind::accent:
        return m_hovered ? theme::mixColors(c.accentSolid, towards, 0.12) : c.accentSolid;
    case MButtonKind::secondary:
        return m_hovered ? c.sunken : c.surface;
    case MButtonKind::ghost:
        return m_hovered ? c.sunken : QColor(Qt::transparent);
    }
    return c.surface;
}

QColor MButton::targetBorder() const
{
    const MColors &c = Theme::colors();
    // Even a ghost button gets a visible line while inactive. Among active buttons hover plays no
    // part in the border, so entering or leaving fades the fill alone.
    if (!isActive())
        return c.line;
    switch (m_kind) {
    case MButtonKind::primary:
        return c.primary;
    case MButtonKind::accent:
        return c.accentSolid;
    case MButtonKind::secondary:
        return c.lineStrong;
    case MButtonKind::ghost:
        return Qt::transparent;
    }
    return c.lineStrong;
}

QColor MButton::foreground() const
{
    const MColors &c = Theme::colors();
    // An inactive button sits on the sunken fill; the light-on-dark label of
    // a primary or accent button would vanish there, so every kind takes the
    // ordinary ink and the half opacity says "not now".
    if (!isActive())
        return m_kind == MButtonKind::ghost ? c.ink2 : c.ink;
    switch (m_kind) {
    case MButtonKind::primary:
        return c.onPrimary;
    case MButtonKind::accent:
        return c.onAccent;
    case MButtonKind::secondary:
        return c.ink;
    case MButtonKind::ghost:
        return c.ink2;
    }
    return c.ink;
}

void MButton::restyle(bool animate)
{
    const QColor bg = targetBackground();
    const QColor border = targetBorder();
    // Unchanged targets return early, which also keeps a fade already heading there from starting
    // over.
    if (bg == m_toBackground && border == m_toBorder && m_fromBackground.isValid())
        return;
    if (animate && m_fromBackground.isValid() && isVisible()) {
        // Start from what is on screen now, so a reversal mid-way does not jump.
        m_fromBackground = lerp(m_fromBackground, m_toBackground, m_colorProgress);
        m_fromBorder = lerp(m_fromBorder, m_toBorder, m_colorProgress);
        // The targets are replaced only after both from-colours were blended from the old ones. A
        // fade interrupted at 0.4 thus restarts from the colour 40% along the way.
        m_toBackground = bg;
        m_toBorder = border;
        m_colorProgress = 0;
        m_colorAnimation->stop();
        m_colorAnimation->start();
    } else {
        // A fade still running would overwrite m_colorProgress on its next tick, so it is stopped
        // before the colours snap.
        m_colorAnimation->stop();
        m_fromBackground = m_toBackground = bg;
        m_fromBorder = m_toBorder = border;
        m_colorProgress = 1;
    }
    update();
}

void MButton::updateCursor()
{
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MButton::updateSpinner()
{
    // The spinner ticks only while it can be seen; showEvent() calls this again for a button made
    // busy while hidden.
    if (m_busy && isVisible())
        m_spinAnimation->start();
    else
        m_spinAnimation->stop();
}

void MButton::onDownChanged(bool down)
{
    // event() calls this after nearly every event, repaints included, so without this check the
    // animation would restart endlessly.
    if (down == m_shownDown)
        return;
    m_shownDown = down;
    m_scaleAnimation->stop();
    // Starting from the current scale avoids a jump: a release at 0.99 grows from 0.99 back to 1.
    m_scaleAnimation->setStartValue(m_scale);
    m_scaleAnimation->setEndValue(down ? 0.98 : 1.0);
    if (isVisible())
        m_scaleAnimation->start();
    else
        m_scale = down ? 0.98 : 1.0;
}

QSize MButton::sizeHint() const
{
    // A label 50.3 wide with an icon and no key hint gives 28 + 50.3 + 24 = 102.3, rounded up to
    // 103 so that the label is not cut.
    qreal width = 2 * kPadding + textAdvance(labelStyle(), text());
    if (m_busy || !icon().isNull())
        width += kIconSize + (text().isEmpty() ? 0 : kGap);
    if (!m_shortcutHint.isEmpty())
        width += kGap + kbdSize(m_shortcutHint).width();
    return QSize(qCeil(width), m_height);
}

QSize MButton::minimumSizeHint() const
{
    // The minimum equals the full content, so a layout that respects it does not squeeze the
    // label.
    return sizeHint();
}

bool MButton::hitButton(const QPoint &pos) const
{
    // The press scale affects painting only; the area that takes taps stays the full rectangle.
    return rect().contains(pos);
}

qreal MButton::rowStart() const
{
    const bool hasLead = m_busy || !icon().isNull();
    const QSizeF kbd = m_shortcutHint.isEmpty() ? QSizeF() : kbdSize(m_shortcutHint);
    // An icon-only button (a back arrow) keeps no gap after its icon.
    const int leadGap = text().isEmpty() ? 0 : kGap;
    const qreal content = (hasLead ? kIconSize + leadGap : 0) + textAdvance(labelStyle(), text()) +
                          (kbd.isValid() ? kGap + kbd.width() : 0);
    // With an icon and a label 60 wide, content is 84: a 200-wide button starts its row at 58. At
    // width 80 the half difference is -2, so the padding of 14 applies and the label has to give
    // way.
    return std::max<qreal>(kPadding, (width() - content) / 2);
}

qreal MButton::labelRoom() const
{
    const bool hasLead = m_busy || !icon().isNull();
    const QSizeF kbd = m_shortcutHint.isEmpty() ? QSizeF() : kbdSize(m_shortcutHint);
    const qreal x = rowStart() + (hasLead ? kIconSize + (text().isEmpty() ? 0 : kGap) : 0);
    // In that 80-wide button the label begins at 14 + 24 = 38 and gets 80 - 14 - 38 = 28. The key
    // hint is taken off first, so it keeps its full width.
    return std::max<qreal>(0, width() - kPadding - x - (kbd.isValid() ? kGap + kbd.width() : 0));
}

bool MButton::isTextCut() const
{
    // The half pixel matches the allowance given to elidedText() in paintEvent(), so rounding
    // alone does not count as a cut.
    return !text().isEmpty() && textAdvance(labelStyle(), text()) > labelRoom() + 0.5;
}

void MButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isActive())
        p.setOpacity(0.5);

    // A 1-pixel pen is centred on its path; the half-pixel inset puts the stroke on whole pixels
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (!qFuzzyCompare(m_scale, 1.0)) {
        const QPointF centre = box.center();
        // Moving the origin to the centre makes the box shrink evenly on all sides. The transform
        // stays set, so the row painted below shrinks too.
        p.translate(centre);
        p.scale(m_scale, m_scale);
        p.translate(-centre);
    }
    p.setPen(QPen(lerp(m_fromBorder, m_toBorder, m_colorProgress), 1));
    p.setBrush(lerp(m_fromBackground, m_toBackground, m_colorProgress));
    p.drawRoundedRect(box, 6, 6);

    // One centred row: spinner or icon, label, key hint.
    const QColor fg = foreground();
    const theme::MTextStyle style = labelStyle();
    const qreal labelWidth = textAdvance(style, text());
    const bool hasLead = m_busy || !icon().isNull();
    const QSizeF kbd = m_shortcutHint.isEmpty() ? QSizeF() : kbdSize(m_shortcutHint);
    const int leadGap = text().isEmpty() ? 0 : kGap;
    qreal x = rowStart();
    const qreal midY = height() / 2.0;

    if (m_busy) {
        // The 14-pixel spinner sits 1 pixel inside the 16-pixel slot, so the label keeps its place
        // when a spinner replaces an icon.
        const QRectF spin(x + (kIconSize - kSpinnerSize) / 2.0, midY - kSpinnerSize / 2.0, kSpinnerSize,
                          kSpinnerSize);
        paintSpinner(p, spin, kSpinnerStroke, fg, m_spinAngle);
    } else if (!icon().isNull()) {
        p.drawPixmap(QPointF(x, midY - kIconSize / 2.0),
                     tintedIcon(icon(), kIconSize, fg, devicePixelRatioF()));
    }
    if (hasLead)
        x += kIconSize + leadGap;

    const qreal available = labelRoom();
    const QString shown = QFontMetricsF(style.font()).elidedText(text(), Qt::ElideRight, available + 0.5);
    drawStyledText(p, QRectF(x, 0, std::min(labelWidth, available) + 1, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, shown, style, fg);
    // Advancing by the capped width puts the key hint right after a label that fits, and makes it
    // end at the right padding when the label is cut.
    x += std::min(labelWidth, available);

    if (kbd.isValid()) {
        x += kGap;
        const bool inverted = m_kind == MButtonKind::primary || m_kind == MButtonKind::accent;
        paintKbd(p, QRectF(QPointF(x, midY - kbd.height() / 2), kbd), m_shortcutHint, inverted);
    }
}

bool MButton::event(QEvent *event)
{
    // A deferred delete ends inside the base's handler with the button gone.
    if (event->type() == QEvent::DeferredDelete)
        return QAbstractButton::event(event);
    // The base runs first, as it is what changes the down state. Members are used after it
    // returns, so a clicked handler must remove the button with deleteLater(), not delete.
    const bool handled = QAbstractButton::event(event);
    // Press, release, a drag off the button and a cancelled tap all end here;
    // the scale follows whatever the button's down state became.
    onDownChanged(isDown());
    return handled;
}

void MButton::enterEvent(QEnterEvent *event)
{
    // Set before restyle(), which reads it through targetBackground().
    m_hovered = true;
    restyle(true);
    QAbstractButton::enterEvent(event);
}

void MButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    restyle(true);
    QAbstractButton::leaveEvent(event);
}

void MButton::mousePressEvent(QMouseEvent *event)
{
    // A busy button is still enabled, so Qt delivers presses to it. Skipping the base keeps it
    // from going down, and ignoring the event passes it on to the parent.
    if (m_busy) {
        event->ignore();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void MButton::changeEvent(QEvent *event)
{
    // This also arrives when a parent is enabled or disabled, and isEnabled() already gives the
    // new state.
    if (event->type() == QEvent::EnabledChange) {
        // Enter and leave reach a disabled button too, so a button enabled
        // under the pointer shows the hover colour at once, without a transition.
        if (!isEnabled() && isDown())
            setDown(false);
        restyle(false);
        updateCursor();
    } else if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
    }
    QAbstractButton::changeEvent(event);
}

void MButton::showEvent(QShowEvent *event)
{
    // isVisible() is already true when Qt sends the show event, so a busy button starts spinning
    // here.
    updateSpinner();
    QAbstractButton::showEvent(event);
}

void MButton::hideEvent(QHideEvent *event)
{
    // m_busy stays as it is, so the next show event resumes the spinner.
    m_spinAnimation->stop();
    QAbstractButton::hideEvent(event);
}

} // namespace mirovel::shared
