#pragma once

#include "engine/quote_template.h"

#include <QColor>
#include <QString>
#include <optional>

namespace mirovel::data {
struct CompanyInfo;
}

namespace mirovel::documents {

/** The company's brand colour: its stored colour without any "#", read when exactly six hexadecimal
 *  digits remain (either case), opaque; #E4521B for an absent or unreadable colour. */
QColor brandColor(const std::optional<QString> &stored);
QColor brandColor(const data::CompanyInfo &company);

/** The colours, sizes and switches of one quote design for one company. Sizes in points. */
struct QuoteStyle
{
    /** The thick rule under a plain head and the dimension lines of the drawings. */
    QColor accent;
    /** The dimension texts of the drawings and the position label of a card. */
    QColor accent2;
    /** When valid, the head is a band filled with it; otherwise a plain head with a rule. */
    QColor headerBand;
    /** When valid, the table header is filled with it and rows are padded 6 at the sides. */
    QColor tableHeader;
    /** When valid, the total sits in a box filled with it, with white texts. */
    QColor totalBox;
    /** The drawing box of a position. */
    double drawingW = 124;
    double drawingH = 112;
    /** Positions carry their drawing (and the table header its column). */
    bool showDrawing = true;
    /** Positions print as framed cards without a table header. */
    bool cards = false;
    /** The rule under a plain head is 1.2 pt in the accent colour instead of a thin grey one. */
    bool thickRule = false;
    /** The page colour; white in every design, which needs no fill. */
    QColor paper = Qt::white;
};

/** The style of `design` for `company`. */
QuoteStyle quoteStyle(engine::QuoteTemplate design, const data::CompanyInfo &company);

} // namespace mirovel::documents
