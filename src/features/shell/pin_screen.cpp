/*
 * Asks for a four-digit PIN. The on-screen keys and the keyboard both end in press() and back(),
 * which change the entered digits and then redraw dots and message through showState(). The fourth
 * digit starts the asynchronous check, and while it runs the full entry blocks further input. A
 * wrong PIN empties the entry for another try until the lock's failure limit is reached; then the
 * screen requests a sign-out with the same signal the link at the bottom sends.
 */
#include "features/shell/pin_screen.h"

#include "app/pin_lock.h"
#include "features/shell/shell_icons.h"
#include "features/shell/shell_texts.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/m_link.h"
#include "shared/run_action.h"
#include "shared/toast.h"
#include "theme/theme.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirovel::features::shell {

using theme::ColorRole;
using theme::MText;

namespace {

// Entry stops and the check starts at this length, so a PIN of another length cannot be entered
// here.
constexpr int kDigits = 4;
constexpr int kKeySize = 64;

} // namespace

/** The four dots of the lock screen: filled for each digit entered, all in the danger colour
 *  while the last PIN was wrong. */
class PinDots : public QWidget
{
public:
    explicit PinDots(QWidget *parent) : QWidget(parent)
    {
        // Four cells of 14 with three gaps of 14 make 98. paintEvent steps by 28, a cell and a
        // gap, so the last dot's cell runs from 84 to 98; the circle is inset by 1 to keep its 1.5
        // wide outline inside the cell.
        setFixedSize(kDigits * 14 + (kDigits - 1) * 14, 14);
        connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    }

    void set(int filled, bool wrong)
    {
        m_filled = filled;
        m_wrong = wrong;
        setProperty("filled", filled);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const theme::MColors &c = theme::Theme::colors();
        const QColor rim = m_wrong ? c.danger : c.lineStrong;
        const QColor fill = m_wrong ? c.danger : c.ink;
        for (int i = 0; i < kDigits; ++i) {
            const QRectF dot(i * 28 + 1, 1, 12, 12);
            p.setPen(QPen(i < m_filled ? fill : rim, 1.5));
            p.setBrush(i < m_filled ? fill : Qt::transparent);
            p.drawEllipse(dot);
        }
    }

private:
    int m_filled = 0;
    bool m_wrong = false;
};

PinScreen::PinScreen(app::PinLock &lock, QString userId, const QString &email, QWidget *parent)
    : QWidget(parent), m_lock(lock), m_userId(std::move(userId))
{
    setObjectName(QStringLiteral("pinScreen"));
    // The screen itself takes the keyboard, and showEvent() gives it the focus; the scroll area
    // below is set to refuse it so that the keys keep arriving here.
    setFocusPolicy(Qt::StrongFocus);

    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);

    auto *icon = new QLabel(column);
    icon->setObjectName(QStringLiteral("pinIcon"));
    m_heading = new shared::MLabel(MText::headingM(), ColorRole::ink, column);
    m_heading->setObjectName(QStringLiteral("pinHeading"));
    m_heading->setAlignment(Qt::AlignCenter);
    m_email = new shared::MLabel(email, MText::bodyS(), ColorRole::ink3, column);
    m_email->setObjectName(QStringLiteral("pinEmail"));
    m_email->setAlignment(Qt::AlignCenter);
    m_dots = new PinDots(column);
    m_dots->setObjectName(QStringLiteral("pinDots"));
    m_wrongLabel = new shared::MLabel(MText::bodyS(), ColorRole::danger, column);
    m_wrongLabel->setObjectName(QStringLiteral("pinWrong"));
    m_wrongLabel->setAlignment(Qt::AlignCenter);
    // The line keeps its height when empty, so the keypad does not move.
    m_wrongLabel->setFixedHeight(qCeil(MText::bodyS().lineHeight()) + 8);

    QWidget *keypad = buildKeypad(column);

    m_signOut = new shared::MLink(QString(), MText::bodyS(), ColorRole::ink2, column);
    m_signOut->setObjectName(QStringLiteral("pinSignOut"));
    connect(m_signOut, &QAbstractButton::clicked, this, &PinScreen::signOutRequested);

    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(m_heading);
    layout->addSpacing(4);
    layout->addWidget(m_email);
    layout->addSpacing(24);
    layout->addWidget(m_dots, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(m_wrongLabel);
    layout->addSpacing(8);
    layout->addWidget(keypad, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(m_signOut, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(column);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    followTheme(icon);
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &PinScreen::setTexts);
    showState();
    setTexts();
}

QWidget *PinScreen::buildKeypad(QWidget *column)
{
    auto *keypad = new QWidget(column);
    auto *grid = new QGridLayout(keypad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    // The helper captures locals by reference and is used inside this function; the click handler
    // outlives it, so it holds the digit by value.
    const auto addKey = [&](int digit, int row, int col) {
        auto *key = new shared::MButton(QString::number(digit), shared::MButtonKind::secondary, keypad);
        key->setObjectName(QStringLiteral("pinKey") + QString::number(digit));
        key->setFixedSize(kKeySize, kKeySize - 8);
        key->setButtonHeight(kKeySize - 8);
        connect(key, &QAbstractButton::clicked, this, [this, digit] { press(digit); });
        grid->addWidget(key, row, col);
    };
    // Digit 6 lands in row 5 / 3 = 1, column 5 % 3 = 2. Row 3 is left for 0 in the middle and
    // backspace at its right.
    for (int digit = 1; digit <= 9; ++digit)
        addKey(digit, (digit - 1) / 3, (digit - 1) % 3);
    addKey(0, 3, 1);
    auto *backspace = new shared::MButton(QString(), shared::MButtonKind::ghost, keypad);
    backspace->setObjectName(QStringLiteral("pinBackspace"));
    backspace->setIcon(shellIcon(QStringLiteral("backspace")));
    backspace->setFixedSize(kKeySize, kKeySize - 8);
    backspace->setButtonHeight(kKeySize - 8);
    connect(backspace, &QAbstractButton::clicked, this, &PinScreen::back);
    grid->addWidget(backspace, 3, 2);
    return keypad;
}

void PinScreen::followTheme(QLabel *icon)
{
    const auto paint = [this, icon] {
        const theme::MColors &c = theme::Theme::colors();
        // Loaded afresh for each theme change. SourceIn keeps the pixmap's alpha and replaces its
        // colour, so the lock takes the theme's ink; the painter has to end before the pixmap is
        // handed on.
        QPixmap pixmap = shellIcon(QStringLiteral("lock")).pixmap(32, 32);
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), c.ink2);
        tint.end();
        icon->setPixmap(pixmap);
        QPalette p = palette();
        p.setColor(QPalette::Window, c.bg);
        setPalette(p);
        setAutoFillBackground(true);
    };
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, paint);
    paint();
}

// Also runs on a language change, so the wrong-PIN line is derived from m_wrong again rather than
// left in the old language.
void PinScreen::setTexts()
{
    const l10n::S &s = l10n::currentS();
    m_heading->setText(texts::pinHeading(s));
    m_wrongLabel->setText(m_wrong ? texts::pinWrong(s) : QString());
    m_signOut->setText(texts::pinForgot(s));
    m_signOut->updateGeometry();
}

// Has to follow a change of m_entered or m_wrong, since neither redraws anything by itself.
void PinScreen::showState()
{
    m_dots->set(int(m_entered.size()), m_wrong);
    m_wrongLabel->setText(m_wrong ? texts::pinWrong(l10n::currentS()) : QString());
}

void PinScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus();
}

void PinScreen::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (event->key() == Qt::Key_Backspace) {
        back();
        return;
    }
    // isDigit() also accepts decimal digits of other scripts; the limit of 128 leaves 0 to 9.
    // Other keys go to the base class, which leaves them to the parent widget.
    if (text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128) {
        press(text.at(0).digitValue());
        return;
    }
    QWidget::keyPressEvent(event);
}

void PinScreen::press(int digit)
{
    // A fifth digit, typed while the four are checked, is ignored.
    if (m_entered.size() >= kDigits)
        return;
    m_entered += QString::number(digit);
    m_wrong = false;
    showState();
    if (m_entered.size() == kDigits)
        check(m_entered);
}

// A full entry is under check, so a digit cannot be taken back from it.
void PinScreen::back()
{
    if (m_entered.size() >= kDigits || m_entered.isEmpty())
        return;
    m_entered.chop(1);
    showState();
}

// Takes the PIN by value: the coroutine outlives the call from press(), and m_entered may be
// emptied meanwhile.
QCoro::Task<> PinScreen::check(QString pin)
{
    const QPointer<PinScreen> self(this);
    const std::optional<bool> right = co_await shared::orNothing(m_lock.check(m_userId, pin));
    // A damaged record cannot be checked: the digits stay and the link is the way out.
    if (!right)
        co_return;
    // The guard is tested before anything below, because the screen may be gone after the wait and
    // the rest uses its members.
    if (!self || *right)
        co_return; // the lock says so and the root leaves this screen
    // Below the limit the entry is emptied, which opens the keypad again. At the limit it stays
    // full, so no further digit is taken while the sign-out is under way.
    if (m_lock.failures(m_userId) < app::PinLock::kMaxFailures) {
        m_entered.clear();
        m_wrong = true;
        showState();
        co_return;
    }
    shared::showMToast(this, texts::pinTooManyTries(l10n::currentS()), true);
    // Comes last, as a receiver may destroy the screen; nothing touches its members afterwards.
    emit signOutRequested();
}

} // namespace mirovel::features::shell
