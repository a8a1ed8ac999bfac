/*
 * Holds prepared dialog results in one process-wide queue: tests append values or dismissals, and
 * take() hands each asking dialog the oldest one.
 */
#include "shared/dialog_seam.h"

#include <QList>

namespace mirovel::shared {

namespace {

struct SeamState
{
    QList<std::optional<std::any>> answers;
    QStringList asked;
};

// All dialogs run on the UI thread, so one plain queue is enough.
SeamState &state()
{
    static SeamState instance;
    return instance;
}

} // namespace

void DialogSeam::answerNext(std::any value)
{
    state().answers.append(std::move(value));
}

void DialogSeam::dismissNext()
{
    state().answers.append(std::nullopt);
}

void DialogSeam::reset()
{
    state() = SeamState{};
}

bool DialogSeam::hasAnswers()
{
    return !state().answers.isEmpty();
}

QStringList DialogSeam::asked()
{
    return state().asked;
}

std::optional<std::optional<std::any>> DialogSeam::take(const QString &title)
{
    // Returns before the title is recorded, so asked() lists only dialogs that were answered from
    // the queue.
    if (state().answers.isEmpty())
        return std::nullopt;
    state().asked.append(title);
    return state().answers.takeFirst();
}

} // namespace mirovel::shared
