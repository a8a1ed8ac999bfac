#pragma once

// The product's icon: a window of four panes, white on the accent colour. The host gives it to its
// window; tools/product_icon writes the same drawing into the Windows program's icon file.

#include <QIcon>
#include <QImage>

namespace mirovel::host {

/** The pixel sizes of the icon file, smallest first. */
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

/** The icon drawn at `size` × `size` pixels, 32-bit with alpha (premultiplied). */
QImage drawProductIcon(int size);

/** The icon at every size of kIconSizes. */
QIcon productIcon();

} // namespace mirovel::host
