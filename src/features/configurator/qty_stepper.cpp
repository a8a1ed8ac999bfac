/*
 * Puts a number between a minus and a plus button and reports wished changes without making them.
 * A tap or a usable keystroke calls the callback; the stored quantity moves when the owner answers
 * through setQty, which also updates the minus button and, where needed, the text. Focus frames
 * the typing: gaining it selects the text and installs the outside watcher on the application,
 * losing it removes the watcher and writes the stored quantity back over an unfinished entry.
 */
#include "features/configurator/qty_stepper.h"

#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/outside_tap.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace mirovel::features::configurator {

namespace {

constexpr int kHeight = 36;
constexpr int kIconSize = 16;

QIcon minusIcon()
{
    return shared::strokeIcon([](QPainter &p) { p.drawLine(QPointF(5, 12), QPointF(19, 12)); });
}

/** A square button of the stepper: its icon in the text colour, or dimmed to 40 % when disabled. */
class StepButton : public QAbstractButton
{
public:
    StepButton(const QIcon &icon, QWidget *parent) : QAbstractButton(parent)
    {
        setIcon(icon);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // Two pixels less than the box, whose layout keeps a margin of 1 on every side for the
        // outline: 34 + 2 = 36.
        setFixedSize(kHeight - 2, kHeight - 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &colors = theme::Theme::colors();
        QPainter p(this);
        p.setOpacity(isEnabled() ? 1.0 : 0.4);
        const QColor color = isEnabled() ? colors.ink : colors.ink3;
        const QPoint at((width() - kIconSize) / 2, (height() - kIconSize) / 2);
        p.drawPixmap(at, shared::tintedIcon(icon(), kIconSize, color, devicePixelRatioF()));
    }
};

// Accepts whole numbers above 0: "007" gives 7, while "" and "0" are refused. The target is
// overwritten even on refusal, so callers must test the result before using it.
bool parses(const QString &text, int *value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value > 0;
}

} // namespace

QtyStepper::QtyStepper(int qty, std::function<void(int)> onChanged, QWidget *parent)
    : QWidget(parent), m_qty(qty), m_onChanged(std::move(onChanged)),
      m_minus(new StepButton(minusIcon(), this)), m_input(new QLineEdit(this)),
      m_plus(new StepButton(shared::kitIcon(shared::KitIcon::plus), this)),
      m_outsideWatcher(new shared::OutsideTapWatcher(this, m_input))
{
    setObjectName(QStringLiteral("qtyStepper"));
    m_minus->setObjectName(QStringLiteral("qtyMinus"));
    m_input->setObjectName(QStringLiteral("qtyInput"));
    m_plus->setObjectName(QStringLiteral("qtyPlus"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    row->addWidget(m_minus);
    row->addWidget(m_input);
    row->addWidget(m_plus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_input->setFrame(false);
    m_input->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    m_input->setAlignment(Qt::AlignCenter);
    m_input->setFont(theme::MText::num().font());
    m_input->setFixedSize(48, kHeight - 2);
    m_input->setInputMethodHints(Qt::ImhDigitsOnly);
    // Typing is held to four digits; a larger quantity from the plus button is still shown, since the
    // validator only judges what is typed.
    m_input->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), m_input));
    m_input->installEventFilter(this);

    connect(m_minus, &QAbstractButton::clicked, this, [this] {
        // m_qty stays as it is here; without an answer through setQty the next tap would ask for
        // the same number again.
        if (m_qty > 1)
            m_onChanged(m_qty - 1);
    });
    connect(m_plus, &QAbstractButton::clicked, this, [this] { m_onChanged(m_qty + 1); });
    // textEdited is emitted for the user's typing but not for setText, so the text written by
    // setQty cannot come back as a new change.
    connect(m_input, &QLineEdit::textEdited, this, &QtyStepper::edited);
    connect(m_input, &QLineEdit::returnPressed, m_input, [this] { m_input->clearFocus(); });
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));

    m_input->setText(QString::number(m_qty));
    m_minus->setEnabled(m_qty > 1);
}

void QtyStepper::setQty(int qty)
{
    m_qty = qty;
    m_minus->setEnabled(qty > 1);
    int typed = 0;
    const bool valid = parses(m_input->text(), &typed);
    if (m_input->hasFocus() && !valid)
        return; // the user is typing
    // Numbers are compared, not strings: with quantity 5 a typed "05" stays as it is, so the
    // cursor is not disturbed in the middle of typing.
    if (!valid || typed != qty)
        m_input->setText(QString::number(qty));
}

QString QtyStepper::text() const
{
    return m_input->text();
}

void QtyStepper::edited(const QString &text)
{
    int typed = 0;
    // Every usable intermediate number is reported: going from 12 to 15 by way of "1" asks for 1,
    // then for 15. An emptied field reports nothing.
    if (parses(text, &typed) && typed != m_qty)
        m_onChanged(typed);
}

bool QtyStepper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input) {
        if (event->type() == QEvent::FocusIn) {
            qApp->installEventFilter(m_outsideWatcher);
            // After the press that gave the focus has placed the cursor.
            QTimer::singleShot(0, m_input, [input = m_input] { input->selectAll(); });
        } else if (event->type() == QEvent::FocusOut) {
            qApp->removeEventFilter(m_outsideWatcher);
            // Here the strings are compared, so an emptied field returns to the stored number and
            // "007" is tidied to "7".
            if (m_input->text() != QString::number(m_qty))
                m_input->setText(QString::number(m_qty));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QtyStepper::paintEvent(QPaintEvent *)
{
    const theme::MColors &colors = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colors.lineStrong, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace mirovel::features::configurator
