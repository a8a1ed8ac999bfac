/*
 * Paints and lays out a 56 px bar holding an optional close button, a title over a subtitle, and
 * undo and redo buttons. `setState` is the one way in: it stores the state, then pushes its texts
 * and callbacks down to the child widgets, whose taps call those callbacks. Colours are looked up
 * while painting, so a theme change needs only a repaint, while a language change runs `setTexts`
 * again for the tooltips.
 */
#include "features/configurator/top_bar.h"

#include "l10n/strings_scope.h"
#include "shared/elided_text.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "theme/theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirovel::features::configurator {

namespace {

constexpr int kBarHeight = 56;
constexpr int kSide = 20;

/** The pencil after a renameable title: 15 px in the muted ink. */
class PencilMark : public QWidget
{
public:
    // Handles no mouse events, so Qt passes a press on the pencil up to the button it sits in, and
    // it counts as a tap on the title.
    explicit PencilMark(QWidget *parent) : QWidget(parent) { setFixedSize(15, 15); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0,
                     shared::tintedIcon(shared::kitIcon(shared::KitIcon::pencil), 15,
                                        theme::Theme::colors().ink3, devicePixelRatioF()));
    }
};

/** The tappable area of the title and its pencil, with corners of radius 6. */
class TitleButton : public QAbstractButton
{
public:
    explicit TitleButton(QWidget *parent) : QAbstractButton(parent)
    {
        // A button keeps to its size hint by default; the title gives way to undo and redo.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // At rest nothing is painted and the bar shows through. A disabled button can still be
        // under the mouse, so it is ruled out first; a title that can't be renamed gets no
        // highlight.
        if (!isEnabled() || !(underMouse() || isDown()))
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(shape, theme::Theme::instance().data().hover);
    }
};

} // namespace

IconBtn::IconBtn(const QIcon &icon, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), m_onTap(std::move(onTap))
{
    setIcon(icon);
    setFixedSize(34, 34);
    setCursor(Qt::PointingHandCursor);
    // An inactive button keeps its tooltip, so it stays enabled and ignores the tap itself.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Looks up `m_onTap` at the moment of the click, so `setOnTap` can swap the function
        // without connecting again.
        if (m_onTap)
            m_onTap();
    });
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void IconBtn::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void IconBtn::paintEvent(QPaintEvent *)
{
    const theme::MColors &colors = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset centres the 1 px outline on whole pixels: at 34 px the path runs from
    // 0.5 to 33.5, which keeps the straight edges sharp and inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (isActive() && (isDown() || underMouse()))
        p.fillPath(shape, isDown() ? theme::Theme::instance().data().highlight
                                   : theme::Theme::instance().data().hover);
    p.setPen(QPen(colors.line, 1));
    p.drawPath(shape);
    const QColor ink = isActive() ? colors.ink : theme::withOpacity(colors.ink3, 0.4);
    const QPixmap glyph = shared::tintedIcon(icon(), 17, ink, devicePixelRatioF());
    p.drawPixmap(QPointF((width() - 17) / 2.0, (height() - 17) / 2.0), glyph);
}

ElidedText::ElidedText(const theme::MTextStyle &style, theme::ColorRole role, QWidget *parent)
    : QWidget(parent), m_style(style), m_role(role), m_elided(new shared::ElidedTexts(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void ElidedText::setText(const QString &text)
{
    m_text = text;
    // The size hint depends on the text, so the layout has to be told to ask for it again.
    updateGeometry();
    update();
}

QString ElidedText::shownText() const
{
    // Elides against the current width, so the result follows every resize. The extra half pixel
    // tolerates small measuring differences: a 120 px widget offers 120.5.
    return m_elided->elide(m_text, m_style.font(), width() + 0.5);
}

QSize ElidedText::sizeHint() const
{
    // Rounded up so that the full text fits at the hinted width: an advance of 120.2 asks for 121
    // px.
    return {static_cast<int>(std::ceil(shared::textAdvance(m_style, m_text))),
            static_cast<int>(std::ceil(m_style.lineHeight()))};
}

QSize ElidedText::minimumSizeHint() const
{
    // Zero width lets a layout squeeze the text as far as it must, leaving `shownText` to shorten
    // it.
    return {0, static_cast<int>(std::ceil(m_style.lineHeight()))};
}

void ElidedText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    shared::drawStyledText(p, QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, shownText(), m_style,
                           theme::Theme::colors().role(m_role));
}

TopBar::TopBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("configuratorTopBar"));
    setFixedHeight(kBarHeight);

    m_close = new IconBtn(shared::kitIcon(shared::KitIcon::close), {}, this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    // A widget rather than layout spacing, so that the gap can be hidden together with the close
    // button.
    m_closeGap = new QWidget(this);
    m_closeGap->setFixedWidth(12);
    m_titleButton = new TitleButton(this);
    m_titleButton->setObjectName(QStringLiteral("titleButton"));
    m_title = new ElidedText(theme::MText::headingS(), theme::ColorRole::ink, m_titleButton);
    m_title->setObjectName(QStringLiteral("positionTitle"));
    m_pencil = new PencilMark(m_titleButton);
    m_subtitle = new ElidedText(theme::MText::numS(), theme::ColorRole::ink3, this);
    m_subtitle->setObjectName(QStringLiteral("positionSubtitle"));
    m_undo = new IconBtn(shared::kitIcon(shared::KitIcon::undo), {}, this);
    m_undo->setObjectName(QStringLiteral("undoButton"));
    m_redo = new IconBtn(shared::kitIcon(shared::KitIcon::redo), {}, this);
    m_redo->setObjectName(QStringLiteral("redoButton"));

    auto *titleRow = new QHBoxLayout(m_titleButton);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(6);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_pencil);
    auto *titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    // With no stretch of its own and a stretch after it, the button stays as wide as title and
    // pencil, so empty space to the right is not tappable. When room is short the title inside it
    // shrinks first.
    titleLine->addWidget(m_titleButton, 0);
    titleLine->addStretch(1);
    auto *block = new QVBoxLayout;
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(0);
    block->addStretch(1);
    block->addLayout(titleLine);
    block->addWidget(m_subtitle);
    block->addStretch(1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kSide, 0, kSide, 0);
    row->setSpacing(0);
    row->addWidget(m_close);
    row->addWidget(m_closeGap);
    row->addLayout(block, 1);
    row->addWidget(m_undo);
    row->addSpacing(4);
    row->addWidget(m_redo);

    connect(m_titleButton, &QAbstractButton::clicked, this, [this] {
        if (m_state.onRename)
            m_state.onRename();
    });
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] { setTexts(); });
    // Has to come last, as it reaches into all the child widgets made above. The empty state hides
    // the close button and pencil and leaves undo and redo without a function.
    setState({});
}

void TopBar::setState(TopBarState state)
{
    // From here on only `m_state` may be read, since `state` has been moved from.
    m_state = std::move(state);
    m_close->setVisible(static_cast<bool>(m_state.onClose));
    // With both shown, the title block starts at 20 + 34 + 12 = 66 px; with both hidden it moves
    // left to the 20 px margin.
    m_closeGap->setVisible(static_cast<bool>(m_state.onClose));
    m_close->setOnTap(m_state.onClose);
    const bool renameable = static_cast<bool>(m_state.onRename);
    m_titleButton->setEnabled(renameable);
    m_titleButton->setCursor(renameable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_pencil->setVisible(renameable);
    m_title->setText(m_state.title);
    m_subtitle->setText(m_state.subtitle);
    // Undo works only when `canUndo` is set and a callback was given; otherwise the button
    // receives an empty function, which makes its tap do nothing and its cursor an arrow.
    m_undo->setOnTap(m_state.canUndo ? m_state.onUndo : std::function<void()>());
    m_redo->setOnTap(m_state.canRedo ? m_state.onRedo : std::function<void()>());
    setTexts();
}

void TopBar::setTexts()
{
    const l10n::S &s = l10n::currentS();
    m_close->setToolTip(s.close());
    m_undo->setToolTip(s.undo() + QStringLiteral("  ⌘Z"));
    m_redo->setToolTip(s.redo() + QStringLiteral("  ⇧⌘Z"));
}

void TopBar::paintEvent(QPaintEvent *)
{
    const theme::MColors &colors = theme::Theme::colors();
    QPainter p(this);
    p.fillRect(rect(), colors.panel);
    // Drawn after the fill, which would cover it otherwise: the bottom pixel row, y = 55 at the
    // fixed height, forms the dividing line.
    p.fillRect(QRect(0, height() - 1, width(), 1), colors.line);
}

} // namespace mirovel::features::configurator
