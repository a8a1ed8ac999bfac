#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace mirovel::backend {

/** How the service draws the pages of a PDF for the language model. */
struct PdfPageLimits
{
    int maxPages = 4;
    int dpi = 110;
    /** A page larger than this at `dpi` on its longer side is drawn scaled down to it. */
    int maxSide = 4000;
    int jpegQuality = 82;
};

/** The first pages of a PDF, each drawn on white and encoded as JPEG. Nothing when the bytes hold no
 *  PDF that opens (damaged, locked by a password, no page). Heavy; safe on any thread. */
std::optional<QList<QByteArray>> pdfPagesAsJpeg(const QByteArray &pdf, const PdfPageLimits &limits = {});

} // namespace mirovel::backend
