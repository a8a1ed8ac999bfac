#pragma once

#include <QString>
#include <cstddef>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace mirovel::shared {

class MLabel;

// What every text input of the screens shares: it takes no more than the service stores, marks a
// value that will be refused, and checks e-mail addresses by the service's own rule.

/** Stops `edit` at `bound` characters (typed or pasted). */
void limitText(QLineEdit *edit, std::size_t bound);
/** Stops `edit` at `bound` characters: what a paste or typing puts beyond it is dropped, the cursor
 *  kept where it was. */
void limitText(QPlainTextEdit *edit, std::size_t bound);

/** The line to put under `edit` (limited by limitText()) that says, while the input holds as many
 *  characters as it takes, that it takes no more: "At most 254 characters". Hidden otherwise, so it
 *  takes no room; in the screen's language. Object name: the input's followed by "Limit". */
MLabel *limitNote(QLineEdit *edit, QWidget *parent);
/** The same for a multi-line input limited by limitText(). */
MLabel *limitNote(QPlainTextEdit *edit, QWidget *parent);

/** Shows `editor` (a line or text input) in the danger colour while `invalid`, until set back. */
void markInvalid(QWidget *editor, bool invalid);
/** Whether `editor` is marked by markInvalid. */
bool isMarkedInvalid(const QWidget *editor);

/** Whether `text`, trimmed, is an address the service takes and can mail (engine::isMailAddress). */
bool isMailAddress(const QString &text);

} // namespace mirovel::shared
