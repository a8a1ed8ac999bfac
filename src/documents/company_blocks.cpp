/*
 * Builds the company's parts of a printed document, two as layout blocks and one as plain lines of
 * text. The block builders look up their images by key in the caller's map and treat a missing
 * entry like empty data, and that decides how the rest is arranged. companyLines() works from the
 * company's data alone and leaves out what is absent.
 */
#include "documents/company_blocks.h"

#include "data/company_info.h"

namespace mirovel::documents {

namespace {

constexpr double kWidth = 190;
constexpr double kLogoHeight = 46;
constexpr double kStripHeight = 62;
constexpr double kStampSide = 62;
constexpr double kStampBesideSignature = 58;
constexpr QSizeF kSignatureSize(120, 46);
constexpr double kSignatureLift = 2;

QByteArray imageOf(const QMap<QString, QByteArray> &images, const char *key)
{
    return images.value(QLatin1String(key));
}

} // namespace

BlockPtr pdfCompanyName(const QMap<QString, QByteArray> &images, const QString &name, const TextStyle &noLogo,
                        const TextStyle &underLogo)
{
    const QByteArray logo = imageOf(images, "logo");
    if (logo.isEmpty())
        return named(QStringLiteral("companyName"), text(name, noLogo));
    std::vector<BlockPtr> parts{
        named(QStringLiteral("logo"),
              image(logo, QSizeF(kWidth, kLogoHeight), ImageFit::contain, Qt::AlignLeft | Qt::AlignVCenter))};
    if (!name.isEmpty()) {
        parts.push_back(gap(6));
        parts.push_back(named(QStringLiteral("companyName"), text(name, underLogo)));
    }
    return column(std::move(parts));
}

BlockPtr pdfCompanySignature(const QMap<QString, QByteArray> &images, const QString &caption,
                             const TextStyle &captionStyle)
{
    const QByteArray signature = imageOf(images, "signature");
    const QByteArray stamp = imageOf(images, "stamp");
    std::vector<Layer> layers;
    // The stamp goes in before the signature so that the signature lies over it.
    if (!stamp.isEmpty()) {
        // Beside a signature the stamp covers 58 to 120 pt, so its right edge meets the end of the
        // 120 pt signature box and the two overlap.
        const double left = signature.isEmpty() ? 0 : kStampBesideSignature;
        layers.push_back(
            Layer{named(QStringLiteral("stamp"), image(stamp, QSizeF(kStampSide, kStampSide),
                                                       ImageFit::contain, Qt::AlignCenter, 0.85)),
                  QRectF(left, kStripHeight - kStampSide, kStampSide, kStampSide)});
    }
    if (!signature.isEmpty()) {
        // 62 - 2 - 46 puts the top 14 pt down the strip and the bottom at 60 pt.
        const QPointF topLeft(0, kStripHeight - kSignatureLift - kSignatureSize.height());
        layers.push_back(
            Layer{named(QStringLiteral("signature"),
                        image(signature, kSignatureSize, ImageFit::contain, Qt::AlignLeft | Qt::AlignTop)),
                  QRectF(topLeft, kSignatureSize)});
    }

    // Only the top border has a thickness, so this box without content draws as a single line.
    BoxStyle rule;
    rule.border = QMarginsF(0, 0.6, 0, 0);
    rule.borderColor = inkColor(Ink::muted);
    BoxStyle frame;
    frame.width = kWidth;
    return box(column({named(QStringLiteral("signatureStrip"),
                             stack(QSizeF(kWidth, kStripHeight), std::move(layers))),
                       named(QStringLiteral("signatureRule"), box(nullptr, rule)), gap(3),
                       named(QStringLiteral("signatureCaption"), text(caption, captionStyle))}),
               frame);
}

QStringList companyLines(const data::CompanyInfo &company, const QString &vatPrefix)
{
    QStringList lines;
    // An unset value and an empty text both count as absent, so no blank line or bare prefix is
    // printed. It also guards the dereferences below.
    const auto present = [](const std::optional<QString> &value) { return value && !value->isEmpty(); };
    if (present(company.legalName))
        lines << *company.legalName;
    // Collected apart so that the comma appears only between two parts: a city without an address
    // prints alone.
    QStringList place;
    if (present(company.address))
        place << *company.address;
    if (present(company.city))
        place << *company.city;
    if (!place.isEmpty())
        lines << place.join(QStringLiteral(", "));
    const QStringList phones = data::CompanyInfo::splitPhones(company.phone);
    if (!phones.isEmpty())
        lines << phones.join(QStringLiteral(", "));
    if (present(company.email))
        lines << *company.email;
    if (present(company.businessNo))
        lines << QStringLiteral("NUI ") + *company.businessNo;
    if (present(company.vatNo))
        lines << vatPrefix + *company.vatNo;
    if (company.bankOnTop())
        lines << company.bankLines();
    return lines;
}

} // namespace mirovel::documents
