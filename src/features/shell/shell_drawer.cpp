/*
 * Builds a panel of entries over the whole shell and slides it in from the right edge. One number,
 * m_shown, drives both the panel's position and the strength of the dimming, so the two stay in
 * step while opening and closing. Entries do not act directly: a click goes through act() to
 * closeThen(), which plays the slide backwards and only then emits the shell's signal. The same
 * path without an action serves Escape and a press on the dimmed part. The drawer follows the
 * shell's size through an event filter.
 */
#include "features/shell/shell_drawer.h"

#include "features/shell/shell_icons.h"
#include "features/shell/shell_parts.h"
#include "features/shell/shell_texts.h"
#include "l10n/strings_scope.h"
#include "shared/elided_text.h"
#include "shared/hover_button.h"
#include "shared/m_label.h"
#include "shared/m_link.h"
#include "theme/motion.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace mirovel::features::shell {

using theme::ColorRole;
using theme::MText;

namespace {

// Duration of a full animation run, in milliseconds; closing halfway through opening takes just as
// long over the shorter way.
constexpr int kSlideMs = 220;

/** One row of the drawer: icon and one or two lines of text. */
class DrawerEntry : public shared::HoverButton
{
public:
    DrawerEntry(const QIcon &icon, ColorRole iconRole, const QString &title, ColorRole titleRole,
                const QString &second, bool dense, QWidget *parent)
        : shared::HoverButton(parent), m_iconRole(iconRole), m_titleRole(titleRole), m_second(second),
          m_dense(dense)
    {
        setIcon(icon);
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(dense ? 40 : second.isEmpty() ? 48 : 58);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const theme::MColors &c = theme::Theme::colors();
        if (isHovered())
            p.fillRect(rect(), c.sunken);
        // Text starts after the icon with 16 px on both sides of it: at 16 + 22 + 16 = 54 px, or
        // 50 px in a dense row. With 12 px kept free on the right, a 320 px wide row leaves 320 -
        // 54 - 12 = 254 px for the text before it is elided.
        const int iconSize = m_dense ? 18 : 22;
        p.drawPixmap(QPointF(16, (height() - iconSize) / 2.0),
                     tintedIcon(icon(), iconSize, c.role(m_iconRole)));
        const qreal x = 16 + iconSize + 16;
        const qreal w = width() - x - 12;
        const QFont titleFont = (m_dense ? MText::bodyS() : MText::body()).font();
        p.setFont(titleFont);
        p.setPen(c.role(m_titleRole));
        if (m_second.isEmpty()) {
            p.drawText(QRectF(x, 0, w, height()), Qt::AlignLeft | Qt::AlignVCenter,
                       shared::ElidedTexts::on(this)->elide(text(), titleFont, w));
            return;
        }
        // Two bands of 20 px, at 9 to 29 and 29 to 49, leave 9 px above and below in the 58 px
        // row.
        p.drawText(QRectF(x, 9, w, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   shared::ElidedTexts::on(this)->elide(text(), titleFont, w));
        const QFont secondFont = MText::bodyS().font();
        p.setFont(secondFont);
        p.setPen(c.ink3);
        p.drawText(QRectF(x, 29, w, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   shared::ElidedTexts::on(this)->elide(m_second, secondFont, w));
    }

private:
    ColorRole m_iconRole;
    ColorRole m_titleRole;
    QString m_second;
    bool m_dense;
};

// A one-pixel line made from a widget's background. The fill has to be switched on for the
// palette's Window colour to show; the colour is read once, when the line is built.
QWidget *divider(QWidget *parent)
{
    auto *frame = new QWidget(parent);
    frame->setFixedHeight(1);
    frame->setAutoFillBackground(true);
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, theme::Theme::colors().line);
    frame->setPalette(p);
    return frame;
}

} // namespace

// Takes 78 % of the window, cut to whole pixels and held within the limits: 360 gives 280, 300
// would give 234 and is raised to 240, 420 would give 327 and is lowered to 320.
int ShellDrawer::panelWidthFor(int windowWidth)
{
    return std::clamp(int(windowWidth * 0.78), 240, 320);
}

// Fills the panel completely before the slide starts. `content` is read only here and in the add
// methods, so later changes in the shell do not reach an open drawer.
ShellDrawer::ShellDrawer(AppShell *shell, const Content &content) : QWidget(shell)
{
    setObjectName(QStringLiteral("shellDrawer"));
    setAccessibleName(l10n::currentS().close());
    setFocusPolicy(Qt::StrongFocus);
    const theme::MColors &c = theme::Theme::colors();

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("drawerPanel"));
    m_panel->setAutoFillBackground(true);
    QPalette panelPalette = m_panel->palette();
    panelPalette.setColor(QPalette::Window, c.surface);
    m_panel->setPalette(panelPalette);
    auto *scroll = new QScrollArea(m_panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    // The scroll area's viewport and its content each have a background of their own, so both get
    // the panel's surface colour as well.
    inner->setPalette(panelPalette);
    scroll->viewport()->setPalette(panelPalette);
    scroll->setWidget(inner);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(scroll);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);

    addTopRow(shell, content, inner, column);
    addModuleEntries(shell, content, inner, column);
    addAccountEntries(shell, content, inner, column);

    // While opening, the animation's progress is m_shown itself. Each step moves the panel and
    // repaints the drawer, whose dimming depends on the same value.
    m_slide = theme::progressAnimation(this, kSlideMs, theme::cubicCurve(0.215, 0.61, 0.355, 1.0),
                                       [this](qreal value) {
                                           m_shown = m_closing ? 1.0 - value : value;
                                           place();
                                           update();
                                       });
    // Being a child widget does not resize the drawer with its parent, so the shell's resize
    // events are watched.
    shell->installEventFilter(this);
    setGeometry(shell->rect());
    // m_shown is still 0, which puts the panel just past the right edge; without this it could
    // show at a default position before the first animation step.
    place();
    show();
    raise();
    // Escape reaches keyPressEvent only while the drawer or one of its children has the focus.
    setFocus();
    m_slide->start();
}

// Wraps an action into a click handler. The action is kept by value in the handler, so it outlives
// the add method that made it.
std::function<void()> ShellDrawer::act(std::function<void()> then)
{
    return [this, then] { closeThen(then); };
}

void ShellDrawer::addTopRow(AppShell *shell, const Content &content, QWidget *inner, QVBoxLayout *column)
{
    auto *top = new QWidget(inner);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(16, 6, 10, 10);
    topRow->setSpacing(4);
    auto *company = new shared::MLabel(MText::headingS(), ColorRole::ink, top);
    company->setObjectName(QStringLiteral("drawerCompany"));
    // The name's own width is ignored by the layout, so a long company name cannot push the
    // language and theme buttons out of the panel.
    company->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A name of any length: cut with an ellipsis at the panel's width, whole under the pointer.
    company->setElided(true);
    company->setText(content.companyName);
    topRow->addWidget(company, 1);
    for (const l10n::Lang lang :
         {l10n::Lang(l10n::Lang::sq), l10n::Lang(l10n::Lang::en), l10n::Lang(l10n::Lang::sr)}) {
        auto *button = new shared::MLink(lang.code().toUpper(), MText::weight(MText::label(), 600),
                                         lang == content.lang ? ColorRole::ink : ColorRole::ink3, top);
        button->setObjectName(QStringLiteral("drawerLang_") + lang.code());
        // The language is captured by value, since the loop variable is gone by the time of the
        // click. Picking the current language is passed on too.
        connect(button, &QAbstractButton::clicked, this,
                act([shell, lang] { emit shell->languagePicked(lang); }));
        topRow->addWidget(button);
    }
    // The icon shows the theme a click leads to, not the present one: a sun while dark, a moon
    // while light.
    auto *theme = new IconButton(shellIcon(content.dark ? QStringLiteral("sun") : QStringLiteral("moon")), 20,
                                 ColorRole::ink2, top);
    theme->setObjectName(QStringLiteral("drawerTheme"));
    const bool dark = content.dark;
    connect(theme, &QAbstractButton::clicked, this,
            act([shell, dark] { emit shell->themeRequested(!dark); }));
    topRow->addWidget(theme);
    column->addWidget(top);
    column->addWidget(divider(inner));
}

void ShellDrawer::addModuleEntries(AppShell *shell, const Content &content, QWidget *inner,
                                   QVBoxLayout *column)
{
    for (const ShellItem &item : content.items) {
        auto *entry =
            new DrawerEntry(item.icon, item.module == content.module ? ColorRole::accent : ColorRole::ink2,
                            item.label, ColorRole::ink, QString(), false, inner);
        entry->setObjectName(QStringLiteral("drawer_") + item.id);
        // Only the module number is captured; a reference to the item would point into the
        // caller's content, which need not live as long as the drawer.
        const int number = item.module;
        connect(entry, &QAbstractButton::clicked, this,
                act([shell, number] { emit shell->goRequested(number); }));
        column->addWidget(entry);
    }
    column->addWidget(divider(inner));
}

void ShellDrawer::addAccountEntries(AppShell *shell, const Content &content, QWidget *inner,
                                    QVBoxLayout *column)
{
    const l10n::S &s = l10n::currentS();
    // The user's name is the second line; if it is empty the entry falls back to the one-line
    // height and drawing.
    auto *profile = new DrawerEntry(shellIcon(QStringLiteral("person")), ColorRole::ink2, texts::profile(s),
                                    ColorRole::ink, content.userName, false, inner);
    profile->setObjectName(QStringLiteral("drawerProfile"));
    connect(profile, &QAbstractButton::clicked, this, act([shell] { emit shell->profileRequested(); }));
    auto *pin = new DrawerEntry(shellIcon(QStringLiteral("key")), ColorRole::ink2, texts::pinEntry(s),
                                ColorRole::ink, QString(), false, inner);
    pin->setObjectName(QStringLiteral("drawerPin"));
    connect(pin, &QAbstractButton::clicked, this, act([shell] { emit shell->pinRequested(); }));
    auto *signOut = new DrawerEntry(shellIcon(QStringLiteral("signOut")), ColorRole::danger, s.signOut(),
                                    ColorRole::danger, QString(), false, inner);
    signOut->setObjectName(QStringLiteral("drawerSignOut"));
    connect(signOut, &QAbstractButton::clicked, this, act([shell] { emit shell->signOutRequested(); }));
    // Set apart from the entries above by a dense row and fainter text.
    auto *remove = new DrawerEntry(shellIcon(QStringLiteral("trash")), ColorRole::ink3,
                                   texts::deleteAccount(s), ColorRole::ink3, QString(), true, inner);
    remove->setObjectName(QStringLiteral("drawerDelete"));
    connect(remove, &QAbstractButton::clicked, this, act([shell] { emit shell->deleteAccountRequested(); }));
    column->addWidget(profile);
    column->addWidget(pin);
    column->addWidget(signOut);
    column->addWidget(remove);
    // Takes up the spare height, so the entries stay at the top of a tall window.
    column->addStretch(1);
}

// Turns m_shown into a position. In a 360 px window the panel is 280 px wide: 0 puts its left edge
// at 360, 0.5 at 220 and 1 at 80. The width is worked out anew each time, so the method also
// serves a resize.
void ShellDrawer::place()
{
    const int width = panelWidthFor(this->width());
    const int x = this->width() - int(width * m_shown);
    m_panel->setGeometry(x, 0, width, height());
}

void ShellDrawer::closeThen(std::function<void()> then)
{
    // The first request wins: a second click during the slide neither restarts it nor runs its own
    // action.
    if (m_closing)
        return;
    m_closing = true;
    m_slide->stop();
    // The drawer may be closed before it is fully open, so the way back starts from the place
    // reached. From 0.6, half the progress gives 0.6 * (1 - 0.5) = 0.3, with no jump at the start.
    const qreal from = m_shown;
    // Handlers bound to the drawer are removed before the closing ones are connected, so that two
    // handlers do not set m_shown in the same step.
    disconnect(m_slide, nullptr, this, nullptr);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this, from](const QVariant &value) {
        m_shown = from * (1.0 - value.toReal());
        place();
        update();
    });
    // The drawer is hidden and `closed` is emitted before the action runs, so whatever the action
    // opens is not covered by it. deleteLater leaves the object alive until control is back in the
    // event loop, which keeps this handler valid while `then` runs.
    connect(m_slide, &QVariantAnimation::finished, this, [this, then] {
        hide();
        emit closed();
        deleteLater();
        if (then)
            then();
    });
    m_slide->start();
}

void ShellDrawer::mousePressEvent(QMouseEvent *event)
{
    // A press that the panel's children leave unhandled travels up to the drawer as well, so the
    // position is tested to keep the panel's empty areas from closing it.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        closeThen({});
}

void ShellDrawer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeThen({});
        return;
    }
    QWidget::keyPressEvent(event);
}

void ShellDrawer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The black reaches 35 % at rest, an alpha of int(255 * 0.35) = 89, and fades with the panel.
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.35 * m_shown)));
}

bool ShellDrawer::eventFilter(QObject *watched, QEvent *event)
{
    // Covers the shell again after a resize and places the panel for the new width, also in the
    // middle of a slide. The event is passed on, so the shell still handles its own resize.
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        place();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mirovel::features::shell
