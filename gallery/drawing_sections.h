#pragma once

#include "gallery_window.h"

namespace mirovel::gallery {

/** The window drawing: sample designs drawn complete, and as list thumbnails. */
QList<GallerySection> drawingSections();

} // namespace mirovel::gallery
