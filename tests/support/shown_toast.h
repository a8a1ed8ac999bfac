#pragma once

#include "shared/m_dialog.h"
#include "shared/toast.h"

#include <QWidget>

namespace mirovel::test {

/** The messages the user sees on `window`: those of the newest dialog open over it (a message shown
 *  under an open dialog would be hidden), else the window's own. */
inline shared::ToastOverlay *shownToast(QWidget *window)
{
    shared::ToastOverlay *shown = shared::ToastOverlay::of(window);
    for (shared::MDialog *dialog : window->findChildren<shared::MDialog *>())
        if (dialog->isVisible())
            if (auto *overlay =
                    dialog->findChild<shared::ToastOverlay *>(QString(), Qt::FindDirectChildrenOnly))
                shown = overlay;
    return shown;
}

} // namespace mirovel::test
