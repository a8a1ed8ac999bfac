/*
 * Builds a labelled text editor that reports an edit when the user is done with it. The widget
 * filters its editor's events: losing the focus, or Enter in a one-line field, leads to commit(),
 * which compares the trimmed text with the stored one and emits the signal. Polish, style and font
 * events lead to fitLines(), which sets the height from the text, as each text change does. A
 * helper makes a number field commit before its dialog closes.
 */
#include "features/quotes/commit_text.h"

#include "shared/m_label.h"
#include "shared/mm_field.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace mirovel::features::quotes {

namespace {
constexpr int kStartLines = 3;
}

CommitText::CommitText(const QString &name, const QString &stored, const QString &label, bool allowEmpty,
                       int maxLines, QWidget *parent)
    : QWidget(parent), m_stored(stored), m_allowEmpty(allowEmpty), m_maxLines(std::max(1, maxLines))
{
    setObjectName(name);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label = new shared::MLabel(label, theme::MText::label(), theme::ColorRole::ink2, this);
    m_label->setWordWrap(true);
    column->addWidget(m_label);
    m_edit = new QPlainTextEdit(stored, this);
    m_edit->setObjectName(name + QStringLiteral("Edit"));
    m_edit->setFont(theme::MText::body().font());
    m_edit->setTabChangesFocus(true);
    if (m_maxLines == 1)
        m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->installEventFilter(this);
    column->addWidget(m_edit);
    connect(m_edit, &QPlainTextEdit::textChanged, this, &CommitText::fitLines);
    fitLines();
}

void CommitText::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    showReadOnly(readOnly);
}

void CommitText::showReadOnly(bool readOnly)
{
    // An unset property reads as false, so a first call with false changes nothing and spares the
    // polishing.
    if (m_edit->property("shownReadOnly").toBool() == readOnly)
        return;
    m_edit->setProperty("shownReadOnly", readOnly);
    // The style sheet reads the property when it polishes the widget.
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
    m_edit->update();
}

CommitText::~CommitText()
{
    // Going away is no leaving of the field: nothing is reported.
    m_edit->removeEventFilter(this);
}

bool CommitText::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees an event before the editor handles it, so the new font or frame is not in
    // place yet; the fit waits for the next turn of the event loop.
    if (watched == m_edit) {
        // The style sheet's border and padding come with polishing: the height follows them.
        if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange ||
            event->type() == QEvent::FontChange)
            QTimer::singleShot(0, this, &CommitText::fitLines);
        if (event->type() == QEvent::FocusOut)
            commit();
        else if (event->type() == QEvent::KeyPress && m_maxLines == 1) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                commit();
                // Swallowed, or the editor would put a line break into a one-line field.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CommitText::commit()
{
    const QString text = m_edit->toPlainText().trimmed();
    if (text.isEmpty() && !m_allowEmpty)
        return;
    // Typing the stored text back, or adding spaces around it, is no edit.
    if (text == m_stored.trimmed())
        return;
    emit committed(text);
}

void CommitText::fitLines()
{
    // Border and padding are the style sheet's, known once the editor is polished.
    m_edit->ensurePolished();
    const int lineHeight = int(std::ceil(QFontMetricsF(m_edit->font()).lineSpacing()));
    int lines = 0;
    // A wrapped paragraph counts with all its visual lines; one not laid out yet has 0 and counts
    // as 1.
    for (QTextBlock block = m_edit->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const int shown = m_maxLines == 1 ? 1 : std::clamp(lines, kStartLines, m_maxLines);
    const int frame = 2 * (m_edit->frameWidth() + int(m_edit->document()->documentMargin())) + 4;
    m_edit->setFixedHeight(shown * lineHeight + frame);
}

void commitThenClose(shared::MmField *field, QObject *guard, std::function<void()> close)
{
    // Return comes first because clearFocus() does nothing on a field without focus.
    emit field->lineEdit()->returnPressed();
    field->lineEdit()->clearFocus();
    const QPointer<QObject> alive(guard);
    QTimer::singleShot(0, guard, [alive, close = std::move(close)] {
        if (alive)
            close();
    });
}

} // namespace mirovel::features::quotes
