#include "shared/mm_field.h"

#include "shared/formats.h"
#include "shared/kit_paint.h"
#include "shared/outside_tap.h"
#include "theme/theme.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace mirovel::shared {

using theme::MText;

namespace {

constexpr int kPadX = 12;
constexpr int kPadY = 11;
constexpr int kSuffixGap = 6;

bool isAllowed(QChar ch)
{
    return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('.') ||
           ch == QLatin1Char(',');
}

int labelBand(const QString &label)
{
    // A floating label sits in a notch of the top border: half of it above.
    return label.isEmpty() ? 0 : qCeil(MText::label().lineHeight() / 2);
}

} // namespace

MmField::MmField(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_outsideWatcher(new OutsideTapWatcher(this, m_edit))
{
    m_edit->setObjectName(QStringLiteral("mmFieldEdit"));
    m_edit->setFrame(false);
    // The field paints its own box; the edit inside is bare text.
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_edit->setFont(MText::num().font());
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFieldWidth(120);

    connect(m_edit, &QLineEdit::textEdited, this, &MmField::dropForeignCharacters);
    connect(m_edit, &QLineEdit::returnPressed, this, &MmField::commit);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));

    m_edit->setText(format(m_value, m_decimals));
    relayout();
}

MmField::~MmField()
{
    // Destroying the edit moves the focus away; a removed field commits nothing.
    m_edit->removeEventFilter(this);
    m_edit->disconnect(this);
    qApp->removeEventFilter(m_outsideWatcher);
}

void MmField::setValue(double value)
{
    const double previous = m_value;
    m_value = value;
    if (!m_edit->hasFocus() && value != previous)
        m_edit->setText(format(value, m_decimals));
}

void MmField::revert()
{
    m_edit->setText(format(m_value, m_decimals));
}

void MmField::setDecimals(int decimals)
{
    m_decimals = std::max(0, decimals);
}

void MmField::setRange(double min, double max)
{
    m_min = min;
    m_max = max;
}

void MmField::setLabel(const QString &label)
{
    m_label = label;
    relayout();
}

void MmField::setSuffix(const QString &suffix)
{
    m_suffix = suffix;
    relayout();
}

void MmField::setFieldWidth(int width)
{
    setFixedWidth(width);
    relayout();
}

void MmField::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    m_edit->setReadOnly(readOnly);
    m_edit->setCursor(readOnly ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (readOnly)
        m_edit->setText(format(m_value, m_decimals));
    update();
}

QString MmField::text() const
{
    return m_edit->text();
}

QString MmField::format(double x, int decimals)
{
    if (decimals <= 0)
        return QString::number(static_cast<qint64>(std::round(x)));
    return fixedText(x, decimals);
}

double MmField::roundToDecimals(double x) const
{
    const double scale = std::pow(10.0, m_decimals);
    return std::round(x * scale) / scale; // halves away from zero
}

void MmField::commit()
{
    if (m_readOnly)
        return;
    QString typed = m_edit->text();
    typed.remove(QLatin1Char(' '));
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    double number = typed.toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        m_edit->setText(format(m_value, m_decimals));
        return;
    }
    number = roundToDecimals(std::clamp(number, m_min, m_max));
    m_edit->setText(format(number, m_decimals));
    // Compared with the owner's value, not with the last report: until the owner
    // sets the new number, a second commit reports it again.
    if (number != m_value)
        emit changed(number);
}

void MmField::step(double delta)
{
    // The base is the text as typed, read as a plain number with a point; a
    // text with a decimal comma does not read, and the owner's value is used.
    bool ok = false;
    double base = m_edit->text().toDouble(&ok);
    if (!ok || !std::isfinite(base))
        base = m_value;
    const double next = std::clamp(base + delta, m_min, m_max);
    m_edit->setText(format(next, m_decimals));
    emit changed(next);
}

void MmField::dropForeignCharacters(const QString &text)
{
    QString kept;
    int cursor = m_edit->cursorPosition();
    for (int i = 0; i < text.size(); ++i) {
        if (isAllowed(text[i]))
            kept.append(text[i]);
        else if (i < m_edit->cursorPosition())
            --cursor;
    }
    if (kept != text) {
        m_edit->setText(kept);
        m_edit->setCursorPosition(std::max(0, cursor));
    }
}

bool MmField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!m_readOnly && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
                const double size = key->modifiers().testFlag(Qt::ShiftModifier) ? 100 : 10;
                step(key->key() == Qt::Key_Up ? size : -size);
                return true; // consumed: the caret does not move
            }
            break;
        }
        case QEvent::FocusIn:
            qApp->installEventFilter(m_outsideWatcher);
            update();
            break;
        case QEvent::FocusOut: {
            // Switching to another window or opening a context menu keeps the
            // field focused within its window: the typing goes on afterwards.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                break;
            qApp->removeEventFilter(m_outsideWatcher);
            update();
            commit();
            break;
        }
        default:
            break;
        }
        return false;
    }
    return false;
}

void MmField::relayout()
{
    const int band = labelBand(m_label);
    const int boxHeight = qCeil(MText::num().lineHeight()) + 2 * kPadY;
    setFixedHeight(band + boxHeight);
    const int suffixWidth = m_suffix.isEmpty() ? 0 : qCeil(textAdvance(MText::numS(), m_suffix)) + kSuffixGap;
    m_edit->setGeometry(kPadX, band + kPadY, std::max(0, width() - 2 * kPadX - suffixWidth),
                        qCeil(MText::num().lineHeight()));
    update();
}

void MmField::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int band = labelBand(m_label);
    // A read-only field is a sunken box with a quiet border and no focus ring: nothing to type into.
    const bool focused = m_edit->hasFocus() && !m_readOnly;
    const qreal border = focused ? 1.5 : 1.0;
    const QRectF box =
        QRectF(0, band, width(), height() - band).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    const QColor fill = m_readOnly ? c.sunken : c.surface;
    p.setPen(QPen(focused ? c.accent : (m_readOnly ? c.line : c.lineStrong), border));
    p.setBrush(fill);
    p.drawRoundedRect(box, 6, 6);

    if (!m_label.isEmpty()) {
        const theme::MTextStyle style = MText::label();
        const qreal w = textAdvance(style, m_label);
        const QRectF notch(kPadX - 4, 0, w + 8, style.lineHeight());
        // The notch breaks the top edge: the page's colour above it, the box's below.
        p.fillRect(QRectF(notch.left(), band - 2, notch.width(), 2), c.surface);
        p.fillRect(QRectF(notch.left(), band, notch.width(), 2), fill);
        drawStyledText(p, notch, Qt::AlignCenter, m_label, style, c.ink2);
    }
    if (!m_suffix.isEmpty()) {
        const QRectF r(m_edit->geometry().right() + 1, band, width() - kPadX - m_edit->geometry().right() - 1,
                       height() - band);
        drawStyledText(p, r, Qt::AlignRight | Qt::AlignVCenter, m_suffix, MText::numS(), c.ink3);
    }
}

} // namespace mirovel::shared
