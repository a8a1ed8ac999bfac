#pragma once

#include "data/company_info.h"
#include "data/quote_item.h"
#include "data/quote_row.h"
#include "engine/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::portal {

/** An offer bundle that does not read: a required key missing, a value of another JSON type, an asset
 *  that is not base64. */
class OfferError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** One offer as the customer page shows it, read from the bundle of portal_quote. A value: each page
 *  reads its own, and nothing here reads the installed catalogue or the screen's language. */
struct PortalOffer
{
    data::CompanyInfo company;
    /** With the bundle's customer put in as its customer. */
    data::QuoteRow quote;
    /** In the bundle's order. */
    std::vector<data::QuoteItem> items;
    /** The customer's online acceptance a change of the quote took back last, when there is one. */
    std::optional<data::EarlierAcceptance> earlier;
    /** The version of what the offer shows, sent back with a decision: the service takes it only for
     *  the offer the page showed. */
    QString version;
    /** The company is suspended: the offer shows, but no answer can be taken until it is back. */
    bool paused = false;
    /** Image name → bytes ("logo"; the quote PDF's "signature", "stamp" and photos). */
    QMap<QString, QByteArray> assets;
    /** The offer's own catalogue: its systems (the demonstration systems when it names none), glass
     *  types at price 0 and 0.3 m² least area, colours without surcharge; no articles, no norms. It
     *  draws and describes, and never prices. */
    std::shared_ptr<const catalog::Catalog> catalog;

    /** Throws OfferError when the bundle does not read. */
    static PortalOffer parse(const Json &bundle);
};

/** A colour's ARGB value from its stored hex: "#1E2023" → 0xFF1E2023; null or text that is no
 *  hexadecimal number → opaque white. */
std::uint32_t colorValueOf(const Json &hex);

/** The day of a time stamp as the page writes it: "07.03.2026", the year as a plain number
 *  ("28.12.999"), from the value's own calendar fields. */
QString portalDate(const QDateTime &dateTime);

} // namespace mirovel::portal
