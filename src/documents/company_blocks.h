#pragma once

#include "documents/pdf_layout.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace mirovel::data {
struct CompanyInfo;
}

namespace mirovel::documents {

// The company's blocks on quotes and invoices. Both read only their arguments: the caller hands
// them the images its print options allow (keys "logo", "signature", "stamp") and the name or
// caption as printed. An image that cannot be read leaves its place empty.

/** The company's logo, contained at the left of a box at most 190 × 46 pt, with `name` in
 *  `underLogo` 6 pt below it (no gap and no text for an empty name); without a logo the name alone
 *  in `noLogo`. Named parts: "logo", "companyName". */
BlockPtr pdfCompanyName(const QMap<QString, QByteArray> &images, const QString &name, const TextStyle &noLogo,
                        const TextStyle &underLogo);

/** The lines under the company's name in a document's head, those present and not empty: the legal
 *  name; address and city joined by ", "; the phones joined by ", "; the e-mail; "NUI " and the
 *  business number; `vatPrefix` and the VAT number; and the bank lines when the company prints them
 *  at the top. */
QStringList companyLines(const data::CompanyInfo &company, const QString &vatPrefix);

/** The company's signature field, 190 pt wide: a 62 pt strip with the stamp (62 × 62, at 85 %
 *  opacity, standing on the strip's bottom edge 58 pt from its left beside a signature, at its left
 *  without one) under the signature (120 × 46, at the left, its bottom 2 pt above the strip's), then
 *  a 0.6 pt rule in #6B6D72, 3 pt and `caption`. The strip keeps its height when it holds nothing.
 *  Named parts: "signatureStrip", "stamp", "signature", "signatureRule", "signatureCaption". */
BlockPtr pdfCompanySignature(const QMap<QString, QByteArray> &images, const QString &caption,
                             const TextStyle &captionStyle);

} // namespace mirovel::documents
