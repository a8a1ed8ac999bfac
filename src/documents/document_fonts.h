#pragma once

#include <QFont>

class QPaintDevice;

namespace mirovel::documents {

/** The two document faces: Geist for running text, GeistMono for numbers, sizes and captions. */
enum class Face { sans, mono };

/** The regular face of `face` at `size` points with `spacing` points after every letter, for text
 *  measured and painted at 72 dots per inch. The faces are read from the program's resources and
 *  registered on first use, once per process; later documents spend nothing on fonts. Needs a
 *  QGuiApplication. */
QFont documentFont(Face face, double size, double spacing = 0);

/** A paint device of 72 dots per inch: text measured on it takes the sizes it prints at. */
const QPaintDevice *pointDevice();

} // namespace mirovel::documents
