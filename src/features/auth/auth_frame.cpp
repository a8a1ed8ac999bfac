/*
 * Builds a frame of two panes and places them by hand, because the arrangement depends on the
 * width. The constructor creates the widgets once, then calls paint and setTexts, which run again
 * when the theme or the language changes. Show and resize events both lead to applyLayout, which
 * picks the wide or narrow arrangement and starts the single animation that feeds progress to the
 * drawing. Pages fill the form column themselves, for example with the rows labelledInput makes.
 */
#include "features/auth/auth_frame.h"

#include "drawing/window_painter.h"
#include "engine/construction.h"
#include "engine/design.h"
#include "engine/system_geometry.h"
#include "engine/text_rules.h"
#include "features/shell/shell_parts.h"
#include "l10n/strings_scope.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/page_background.h"
#include "shared/text_entry.h"
#include "theme/theme.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace mirovel::features::auth {

namespace {

using theme::ColorRole;
using theme::MText;

constexpr int kFormWidth = 380;
constexpr int kFormMargin = 32;
constexpr int kPaneMargin = 48;
constexpr int kDrawMs = 2200;

/** The window the welcome pane draws: 1400 × 1500, a fixed light of 380 over two tilt-and-turn
 *  sashes of 700, on the default system geometry. */
std::shared_ptr<const engine::Construction> demoConstruction()
{
    // Parsed on the first call and kept, while each call builds its own Construction from it. The
    // parts of each split fill its side, 380 + 1120 = 1500 high and 700 + 700 = 1400 wide, so a
    // change to one size belongs with a change to its neighbour or to the whole.
    static const Json json = Json::parse(R"({
        "width": 1400, "height": 1500, "threshold": false,
        "root": {"type": "split", "id": "S", "axis": "horizontal", "parts": [
            {"size": 380, "field": {"type": "leaf", "id": "A1", "opening": "fixed", "fill": "glass"}},
            {"size": 1120, "field": {"type": "split", "id": "S2", "axis": "vertical", "parts": [
                {"size": 700, "field": {"type": "leaf", "id": "A2", "opening": "tiltTurnLeft", "fill": "glass"}},
                {"size": 700, "field": {"type": "leaf", "id": "A3", "opening": "tiltTurnRight", "fill": "glass"}}]}}]}})");
    return std::make_shared<const engine::Construction>(
        engine::Construction::of(engine::Design::fromJson(json), engine::SystemGeometry{}));
}

/** The product's lockup, 26 px high: the product mark and the name, as the shell's rail shows them. */
class Lockup : public QWidget
{
public:
    explicit Lockup(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("authLockup"));
        setFixedHeight(26);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(new shell::ProductMark(this));
        row->addWidget(new shared::MLabel(QStringLiteral("mirovel"), MText::make(19, 1.1, 600, -0.01),
                                          ColorRole::ink, this));
        // No layout of the frame holds this widget, so it takes its width from its own row here;
        // applyLayout only moves it.
        adjustSize();
    }
};

} // namespace

/** The self-drawing window of the welcome pane, painted over its whole area at the frame's progress. */
class DemoDrawing : public QWidget
{
public:
    explicit DemoDrawing(QWidget *parent) : QWidget(parent), m_construction(demoConstruction())
    {
        setObjectName(QStringLiteral("demoDrawing"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumHeight(120);
    }
    // Only schedules a repaint, so several steps that arrive before the next paint cost one
    // drawing.
    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }
    double progress() const { return m_progress; }

protected:
    // The painter is made anew for each paint and reads the current theme colours, so no colour
    // has to be kept in step here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        drawing::WindowPainter::Options options;
        options.progress = m_progress;
        drawing::WindowPainter(theme::Theme::colors(), m_construction, options).paint(p, size());
    }

private:
    std::shared_ptr<const engine::Construction> m_construction;
    double m_progress = 0;
};

AuthFrame::AuthFrame(QWidget *parent, std::function<void()> onTry)
    : QWidget(parent), m_onTry(std::move(onTry))
{
    m_lockup = new Lockup(this);

    // Welcome pane.
    m_welcome = new QWidget(this);
    m_welcome->setObjectName(QStringLiteral("welcomePane"));
    m_welcome->setAutoFillBackground(true);
    auto *pane = new QVBoxLayout(m_welcome);
    pane->setContentsMargins(kPaneMargin, kPaneMargin, kPaneMargin, kPaneMargin);
    pane->setSpacing(0);
    m_title = new shared::MLabel(MText::displayL(), ColorRole::ink, m_welcome);
    m_title->setObjectName(QStringLiteral("welcomeTitle"));
    m_title->setWordWrap(true);
    m_body = new shared::MLabel(MText::bodyL(), ColorRole::ink2, m_welcome);
    m_body->setObjectName(QStringLiteral("welcomeBody"));
    m_body->setWordWrap(true);
    m_drawing = new DemoDrawing(m_welcome);
    // The lockup covers y 48 to 74 of the pane. The pane's margin of 48 plus this space puts the
    // title at 122, which leaves 48 px between them.
    pane->addSpacing(26 + 48); // the lockup sits over this space in the wide frame
    pane->addWidget(m_title);
    pane->addSpacing(16);
    pane->addWidget(m_body);
    pane->addSpacing(32);
    // The only stretch in the pane: the drawing takes the height the texts leave.
    pane->addWidget(m_drawing, 1);
    // With an empty function no button is made and m_try stays null, which is why setTexts tests
    // it.
    if (m_onTry) {
        m_try = new shared::MButton(QString(), shared::MButtonKind::secondary, m_welcome);
        m_try->setObjectName(QStringLiteral("tryConfigurator"));
        m_try->setIcon(shared::kitIcon(shared::KitIcon::pencil));
        pane->addSpacing(16);
        pane->addWidget(m_try, 0, Qt::AlignLeft);
        connect(m_try, &QAbstractButton::clicked, this, [this] { m_onTry(); });
    }
    m_divider = new QWidget(this);
    m_divider->setFixedWidth(1);
    m_divider->setAutoFillBackground(true);

    // The form column.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content widget follows the size of the scroll area, which gives the stretches around the
    // form room to centre it; content taller than the area scrolls.
    m_scroll->setWidgetResizable(true);
    auto *viewport = new QWidget(m_scroll);
    m_form = new QWidget(viewport);
    m_form->setObjectName(QStringLiteral("authForm"));
    m_form->setMaximumWidth(kFormWidth);
    m_form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(m_form);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto *centre = new QVBoxLayout(viewport);
    centre->setContentsMargins(kFormMargin, kFormMargin, kFormMargin, kFormMargin);
    auto *row = new QHBoxLayout;
    // The form takes the width up to its cap, centred: the two sides share what is left.
    row->addStretch(1);
    // In a row of 500 px the form stops at its cap of 380 and each side gets 60. In one of 300 px
    // the weights 1 : 1000 : 1 leave it about 299.
    row->addWidget(m_form, 1000);
    row->addStretch(1);
    centre->addStretch(1);
    centre->addLayout(row);
    centre->addStretch(1);
    m_scroll->setWidget(viewport);

    // The scroll area's viewport and the content widget both lie over the frame, so the background
    // is set on all three layers.
    for (QWidget *layer : {static_cast<QWidget *>(this), m_scroll->viewport(), viewport})
        shared::usePageBackground(layer);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, &AuthFrame::paint);
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &AuthFrame::setTexts);
    // The signals above report later changes only, so the first colours and texts are set by
    // direct calls.
    paint();
    setTexts();
}

AuthFrame::~AuthFrame() = default;

double AuthFrame::drawingProgress() const
{
    return m_drawing->progress();
}

void AuthFrame::paint()
{
    const theme::MColors &c = theme::Theme::colors();
    // Changes the Window role on a copy of the widget's palette and keeps the other roles;
    // autoFillBackground fills with that role.
    const auto fill = [](QWidget *widget, const QColor &color) {
        QPalette p = widget->palette();
        p.setColor(QPalette::Window, color);
        widget->setPalette(p);
    };
    fill(m_welcome, c.panel);
    fill(m_divider, c.line);
}

void AuthFrame::setTexts()
{
    const l10n::S &s = l10n::currentS();
    m_title->setText(s.welcomeTitle());
    m_body->setText(s.welcomeBody());
    if (m_try)
        m_try->setText(s.tryConfigurator());
}

// A resize can come before the frame is visible, when applyLayout places the panes but does not
// start the drawing. The call from here gives it that start.
void AuthFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyLayout();
}

void AuthFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void AuthFrame::applyLayout()
{
    m_wide = width() >= kWideWidth;
    m_welcome->setVisible(m_wide);
    m_divider->setVisible(m_wide);
    if (m_wide) {
        // The panes share the width 11 : 9 with the line between them.
        const int left = (width() - 1) * 11 / 20;
        // At 980 px, the narrowest wide frame, left is 979 × 11 / 20 = 538 rounded down. The line
        // then stands at x 538 and the form starts at 539 with 441 px, so rounding leaves no gap.
        m_welcome->setGeometry(0, 0, left, height());
        m_divider->setGeometry(left, 0, 1, height());
        m_scroll->setGeometry(left + 1, 0, width() - left - 1, height());
        m_lockup->move(kPaneMargin, kPaneMargin);
        // The pointer doubles as the mark that the drawing has run: the animation is kept after it
        // ends, so this stays false on later layouts. Narrowing the frame midway does not stop it.
        if (!m_animation && isVisible()) {
            // Runs once, the first time the wide frame shows, and never again while the frame lives.
            m_animation = new QVariantAnimation(this);
            m_animation->setDuration(kDrawMs);
            m_animation->setStartValue(0.0);
            m_animation->setEndValue(1.0);
            // The curve starts and ends slowly and is symmetric, so half the time, 1100 ms, gives
            // a progress of 0.5. A segment must end at (1, 1) for the easing to reach its end
            // value.
            QEasingCurve curve(QEasingCurve::BezierSpline);
            curve.addCubicBezierSegment(QPointF(0.65, 0.0), QPointF(0.35, 1.0), QPointF(1.0, 1.0));
            m_animation->setEasingCurve(curve);
            connect(m_animation, &QVariantAnimation::valueChanged, this,
                    [this](const QVariant &value) { m_drawing->setProgress(value.toDouble()); });
            m_animation->start();
        }
    } else {
        m_lockup->move(24, 24);
        // The gap above the lockup plus its height, 50 px: a frame 700 px high leaves 650 for the
        // form, which scrolls below the lockup and not under it.
        const int top = 24 + 26;
        m_scroll->setGeometry(0, top, width(), height() - top);
    }
    // The lockup is created before the panes, so as the earlier sibling it lies beneath them.
    // Without this the filled welcome pane would cover it.
    m_lockup->raise();
}

// The label comes without text: the caller adds box to its layout, keeps label to set its words
// again on a language change, and reads what was typed from input. All three belong to box, which
// belongs to parent.
LabelledInput labelledInput(const QString &objectName, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *label = new shared::MLabel(theme::MText::label(), theme::ColorRole::ink2, box);
    auto *input = new QLineEdit(box);
    input->setObjectName(objectName);
    // Names, addresses and company details: what the service stores of them.
    shared::limitText(input, engine::textBounds::name);
    layout->addWidget(label);
    layout->addWidget(input);
    layout->addWidget(shared::limitNote(input, box));
    return {box, label, input};
}

} // namespace mirovel::features::auth
