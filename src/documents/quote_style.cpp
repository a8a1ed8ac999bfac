/*
 * Turns a company's stored colour text into a colour and merges it with the chosen quote design.
 * quoteStyle resolves the brand colour once, then its switch sets the fields in which a design
 * departs from the defaults of QuoteStyle. Klasik and minimal use fixed colours and ignore the
 * brand.
 */
#include "documents/quote_style.h"

#include "data/company_info.h"

namespace mirovel::documents {

namespace {

const QColor kOrange(0xE4, 0x52, 0x1B);
const QColor kDeepOrange(0xB8, 0x3E, 0x0E);
const QColor kInk(0x17, 0x18, 0x1A);
const QColor kGrey(0x54, 0x56, 0x5B);
const QColor kMuted(0x6B, 0x6D, 0x72);
const QColor kSand(0xEC, 0xE9, 0xE2);

} // namespace

QColor brandColor(const std::optional<QString> &stored)
{
    const QString digits = stored.value_or(QString()).remove(QLatin1Char('#'));
    if (digits.size() != 6)
        return kOrange;
    QRgb rgb = 0xFF000000u;
    for (int i = 0; i < 6; ++i) {
        // A character outside Latin-1 becomes 0 here, which matches none of the ranges below and
        // so ends in the fallback.
        const char c = digits[i].toLatin1();
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        if (value < 0)
            return kOrange;
        // The first digit goes to the highest place: in "1F6FEB" the 1 is shifted by 20 bits and
        // the final B by 0, which gives 0xFF1F6FEB.
        rgb |= QRgb(value) << (4 * (5 - i));
    }
    return QColor::fromRgb(rgb);
}

QColor brandColor(const data::CompanyInfo &company)
{
    return brandColor(company.brandColor);
}

QuoteStyle quoteStyle(engine::QuoteTemplate design, const data::CompanyInfo &company)
{
    const QColor brand = brandColor(company);
    // A default QColor is invalid, so a band, table header or total box that a case leaves unset
    // counts as absent, not as black.
    QuoteStyle style;
    switch (design) {
    case engine::QuoteTemplate::plan:
        style.accent = brand;
        // A stored but unreadable colour counts as a brand colour here: both are the fallback orange.
        style.accent2 = company.brandColor ? brand : kDeepOrange;
        style.thickRule = true;
        break;
    case engine::QuoteTemplate::klasik:
        style.accent = kInk;
        style.accent2 = kGrey;
        style.headerBand = kInk;
        style.tableHeader = kSand;
        break;
    case engine::QuoteTemplate::modern:
        style.accent = brand;
        style.accent2 = brand;
        style.headerBand = brand;
        style.tableHeader = kInk;
        style.totalBox = brand;
        break;
    case engine::QuoteTemplate::minimal:
        style.accent = kMuted;
        style.accent2 = kMuted;
        style.drawingW = 104;
        style.drawingH = 96;
        break;
    case engine::QuoteTemplate::katalog:
        style.accent = brand;
        style.accent2 = brand;
        style.drawingW = 220;
        style.drawingH = 190;
        style.cards = true;
        style.thickRule = true;
        break;
    case engine::QuoteTemplate::kompakt:
        style.accent = brand;
        style.accent2 = brand;
        style.tableHeader = kSand;
        style.showDrawing = false;
        style.thickRule = true;
        break;
    }
    return style;
}

} // namespace mirovel::documents
