/*
 * Maps each ink to its fixed colour; a value outside the enum falls past the switch and gets the
 * text colour.
 */
#include "documents/document_style.h"

namespace mirovel::documents {

QColor inkColor(Ink ink)
{
    switch (ink) {
    case Ink::text:
        return QColor(0x17, 0x18, 0x1A);
    case Ink::secondary:
        return QColor(0x54, 0x56, 0x5B);
    case Ink::muted:
        return QColor(0x6B, 0x6D, 0x72);
    case Ink::rule:
        return QColor(0xE0, 0xDC, 0xD3);
    }
    return QColor(0x17, 0x18, 0x1A);
}

} // namespace mirovel::documents
