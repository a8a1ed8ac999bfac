#pragma once

#include <QString>
#include <QStringList>
#include <any>
#include <optional>

namespace mirovel::shared {

/** Answers the next dialogs without a person, for tests of the pages that ask them.
 *
 *  While answers are queued, every dialog of the kit (showMDialog and everything built on it, and
 *  the save dialog of saveFile) takes the oldest answer instead of showing itself: a value closes it
 *  with that value, dismissNext() closes it with nothing. The answer's type must be the dialog's
 *  result type (bool for confirmations, QString for the name dialog and for the path of a save
 *  dialog, PriceChoice, FormValues); a mismatch throws std::bad_any_cast from the dialog call.
 *  The titles of the dialogs answered this way are recorded in order. */
class DialogSeam
{
public:
    static void answerNext(std::any value);
    static void dismissNext();
    /** Drops queued answers and the record of asked titles. */
    static void reset();

    static bool hasAnswers();
    /** Titles (the suggested file name for a save dialog) of the dialogs answered so far. */
    static QStringList asked();

    /** For the dialogs themselves: the queued answer for a dialog with this title, if any.
     *  The outer optional says whether the seam answered; the inner one is the dialog's result. */
    static std::optional<std::optional<std::any>> take(const QString &title);
};

} // namespace mirovel::shared
