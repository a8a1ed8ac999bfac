#pragma once

#include "gallery_window.h"

namespace mirovel::gallery {

/** The sections of the kit's own controls. */
QList<GallerySection> kitSections();

} // namespace mirovel::gallery
