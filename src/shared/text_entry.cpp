#include "shared/text_entry.h"

#include "engine/text_rules.h"
#include "l10n/strings.h"
#include "l10n/strings_scope.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextCursor>
#include <algorithm>
#include <climits>
#include <functional>

namespace mirovel::shared {

namespace {

const char *const kErrorProperty = "error";
/** Where limitText() leaves a multi-line input's bound for its note to read. */
const char *const kBoundProperty = "textBound";

/** A note under `edit`, in the warning colour, that says it takes at most `bound()` characters while
 *  `full()`, and is hidden otherwise; it follows each `changed` of the input and the screen's language. */
template <typename Edit, typename Signal>
MLabel *fullNote(Edit *edit, Signal changed, QWidget *parent, const std::function<qsizetype()> &bound,
                 const std::function<bool()> &full)
{
    auto *note = new MLabel(theme::MText::bodyS(), theme::ColorRole::warn, parent);
    note->setObjectName(edit->objectName() + QStringLiteral("Limit"));
    note->setWordWrap(true);
    const auto follow = [note, bound, full] {
        note->setText(l10n::currentS().charactersAtMost(qint64(bound())));
        note->setVisible(full());
    };
    QObject::connect(edit, changed, note, follow);
    QObject::connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, note, follow);
    follow();
    return note;
}

} // namespace

void limitText(QLineEdit *edit, std::size_t bound)
{
    // QLineEdit counts UTF-16 units: a letter beyond the basic plane counts twice, so the input
    // never holds more characters than the bound.
    edit->setMaxLength(int(std::min<std::size_t>(bound, INT_MAX)));
}

void limitText(QPlainTextEdit *edit, std::size_t bound)
{
    const qsizetype most = qsizetype(std::min<std::size_t>(bound, INT_MAX));
    edit->setProperty(kBoundProperty, most);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, most] {
        QTextDocument *document = edit->document();
        const qsizetype over = document->characterCount() - 1 - most; // the count holds a paragraph end
        if (over <= 0)
            return;
        // What went beyond is what was typed or pasted last, just before the cursor.
        QTextCursor cursor = edit->textCursor();
        const int end = cursor.position();
        cursor.setPosition(int(std::max<qsizetype>(0, end - over)));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        if (document->characterCount() - 1 > most) {
            cursor.movePosition(QTextCursor::End);
            cursor.setPosition(int(most), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        edit->setTextCursor(cursor);
    });
}

MLabel *limitNote(QLineEdit *edit, QWidget *parent)
{
    // maxLength counts UTF-16 units, as the input does: a full input takes no other letter.
    return fullNote(
        edit, &QLineEdit::textChanged, parent, [edit] { return qsizetype(edit->maxLength()); },
        [edit] { return edit->text().size() >= edit->maxLength(); });
}

MLabel *limitNote(QPlainTextEdit *edit, QWidget *parent)
{
    const qsizetype most = edit->property(kBoundProperty).value<qsizetype>();
    // Connected after limitText()'s own check, so the note reads the text as it was cut back.
    return fullNote(
        edit, &QPlainTextEdit::textChanged, parent, [most] { return most; },
        [edit, most] { return most > 0 && edit->document()->characterCount() - 1 >= most; });
}

void markInvalid(QWidget *editor, bool invalid)
{
    if (!editor || isMarkedInvalid(editor) == invalid)
        return;
    editor->setProperty(kErrorProperty, invalid);
    // The style sheet reads the property only when the widget is polished again.
    editor->style()->unpolish(editor);
    editor->style()->polish(editor);
    editor->update();
}

bool isMarkedInvalid(const QWidget *editor)
{
    return editor && editor->property(kErrorProperty).toBool();
}

bool isMailAddress(const QString &text)
{
    // Its case does not matter to the rule; lower-casing first would let a few letters beyond ASCII
    // (the Kelvin sign) through as ASCII ones, which the service refuses.
    return engine::isMailAddress(text.trimmed().toStdString());
}

} // namespace mirovel::shared
