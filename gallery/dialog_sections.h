#pragma once

#include "gallery_window.h"

namespace mirovel::gallery {

/** The sections of the dialogs, toasts, signature pad and offline banner. */
QList<GallerySection> dialogSections();

} // namespace mirovel::gallery
