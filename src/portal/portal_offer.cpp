/*
 * Reads the JSON bundle of one offer into a PortalOffer and refuses it with an OfferError when a
 * part does not fit. Small typed readers fetch one key each and name that key in their message.
 * The parser first gathers systems, glass and colours, because the catalogue is built from them in
 * one step, and then reads company, quote, items and assets. Errors from the readers it calls are
 * turned into OfferError, so a caller has one type to handle.
 */
#include "portal/portal_offer.h"

#include "catalog/catalog.h"
#include "l10n/formats.h"

#include <exception>

namespace mirovel::portal {

namespace {

/** The list under `key`: missing or null reads as empty; every element must be an object. */
std::vector<Json> offerList(const Json &bundle, const char *key)
{
    std::vector<Json> out;
    const auto it = bundle.find(key);
    if (it == bundle.end() || it->is_null())
        return out;
    if (!it->is_array())
        throw OfferError(std::string("\"") + key + "\" is not a list");
    for (const Json &element : *it) {
        if (!element.is_object())
            throw OfferError(std::string("an element of \"") + key + "\" is not an object");
        out.push_back(element);
    }
    return out;
}

// For required keys: a missing key, null and another type fail with the same message, while an
// empty text passes.
std::string offerText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        throw OfferError(std::string("\"") + key + "\" is not text");
    return it->get<std::string>();
}

// The fallback replaces a missing or null value but not an empty text, and a value of another type
// still throws.
std::string offerTextOr(const Json &object, const char *key, const char *fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    if (!it->is_string())
        throw OfferError(std::string("\"") + key + "\" is not text");
    return it->get<std::string>();
}

// An absent number stays distinct from zero: null gives no value, 0 gives 0.0. Whole numbers are
// read as double too.
std::optional<double> offerNumber(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number())
        throw OfferError(std::string("\"") + key + "\" is not a number");
    return it->get<double>();
}

// Returns a reference into the bundle, so the result may be used only while the bundle lives
// unchanged.
const Json &offerObject(const Json &bundle, const char *key)
{
    const auto it = bundle.find(key);
    if (it == bundle.end() || !it->is_object())
        throw OfferError(std::string("\"") + key + "\" is not an object");
    return *it;
}

} // namespace

std::uint32_t colorValueOf(const Json &hex)
{
    QString text =
        hex.is_string() ? QString::fromStdString(hex.get<std::string>()) : QStringLiteral("#FFFFFF");
    text.remove(QLatin1Char('#'));
    bool ok = false;
    // The FF in front makes the colour opaque: 1E2023 is read as FF1E2023. Eight digits such as
    // 801E2023 become ten, exceed 32 bits and give white.
    const qulonglong value = (QStringLiteral("FF") + text).toULongLong(&ok, 16);
    return ok && value <= 0xFFFFFFFFull ? std::uint32_t(value) : 0xFFFFFFFFu;
}

QString portalDate(const QDateTime &dateTime)
{
    // The language is fixed here, so the date looks the same whichever language the page is shown
    // in.
    return l10n::dateText(dateTime.date(), l10n::Lang::sq);
}

PortalOffer PortalOffer::parse(const Json &bundle)
{
    if (!bundle.is_object())
        throw OfferError("the offer is not an object");
    try {
        std::vector<catalog::CatalogSystem> systems;
        for (const Json &row : offerList(bundle, "systems")) {
            catalog::CatalogSystem system;
            system.id = offerText(row, "id");
            system.name = offerText(row, "name");
            system.brand = offerTextOr(row, "brand", "");
            system.material = offerTextOr(row, "material", "pvc");
            const auto geometry = row.find("geometry");
            if (geometry != row.end() && !geometry->is_null() && !geometry->is_object())
                throw OfferError("\"geometry\" is not an object");
            // A missing geometry goes on as a null Json, just as a written null does; the check
            // above stops the other types.
            system.geometry = engine::SystemGeometry::fromJson(geometry == row.end() ? Json() : *geometry);
            system.uf = offerNumber(row, "uf");
            systems.push_back(std::move(system));
        }
        // Applies when the list is missing, null or empty. A single unreadable system throws above
        // and does not lead here.
        if (systems.empty())
            systems = catalog::Catalog::demo()->catalogSystems();

        std::vector<engine::GlassRef> glass;
        for (const Json &row : offerList(bundle, "glass")) {
            engine::GlassRef ref;
            ref.id = offerText(row, "id");
            ref.name = offerText(row, "name");
            ref.ug = offerNumber(row, "ug");
            ref.priceM2 = 0;
            ref.minArea = 0.3;
            glass.push_back(std::move(ref));
        }
        std::vector<engine::ColorRef> colors;
        catalog::Catalog::ColorValues colorValues;
        for (const Json &row : offerList(bundle, "colors")) {
            colors.push_back({offerText(row, "id"), offerText(row, "name"), 0});
            const auto hex = row.find("hex");
            // A colour without hex gets white. When an id comes twice, the later value overwrites
            // the earlier one, though both stay in the list.
            colorValues[colors.back().id] = colorValueOf(hex == row.end() ? Json() : *hex);
        }

        PortalOffer offer;
        // The gathered lists are moved in and must not be read afterwards. Copies of the offer
        // share this one constant catalogue.
        offer.catalog = std::make_shared<const catalog::Catalog>(
            std::vector<catalog::CatalogArticle>{}, std::move(colorValues), std::move(colors),
            std::move(glass), std::vector<catalog::CatalogNorm>{}, std::move(systems), false);
        offer.company = data::CompanyInfo::fromJson(offerObject(bundle, "company"));
        // A copy, since the customer is put into it before the quote is read; the bundle itself
        // stays as it came.
        Json quote = offerObject(bundle, "quote");
        if (const auto customer = bundle.find("customer"); customer != bundle.end() && !customer->is_null())
            quote["customers"] = *customer;
        offer.quote = data::QuoteRow::fromJson(quote);
        if (const auto earlier = bundle.find("earlier_acceptance");
            earlier != bundle.end() && !earlier->is_null())
            offer.earlier = data::EarlierAcceptance::fromJson(*earlier);
        // A version that is missing or not text leaves the field empty and does not refuse the
        // offer.
        if (const auto version = bundle.find("version"); version != bundle.end() && version->is_string())
            offer.version = QString::fromStdString(version->get<std::string>());
        if (const auto paused = bundle.find("paused"); paused != bundle.end() && !paused->is_null()) {
            // A 0 or a quoted false is refused here and not taken as "not paused".
            if (!paused->is_boolean())
                throw OfferError("\"paused\" is not true or false");
            offer.paused = paused->get<bool>();
        }
        for (const Json &row : offerList(bundle, "items"))
            offer.items.push_back(data::QuoteItem::fromJson(row));
        if (const auto assets = bundle.find("assets"); assets != bundle.end() && !assets->is_null()) {
            if (!assets->is_object())
                throw OfferError("\"assets\" is not an object");
            for (const auto &[name, value] : assets->items()) {
                if (!value.is_string())
                    throw OfferError("an asset is not text");
                // Decoding stops at the first invalid character, so a damaged asset refuses the
                // offer and no partial image gets through.
                const auto bytes =
                    QByteArray::fromBase64Encoding(QByteArray::fromStdString(value.get<std::string>()),
                                                   QByteArray::AbortOnBase64DecodingErrors);
                if (!bytes)
                    throw OfferError("an asset is not base64");
                offer.assets.insert(QString::fromStdString(name), *bytes);
            }
        }
        return offer;
    } catch (const OfferError &) {
        // OfferError is itself a std::exception, so this handler has to come first; it lets the
        // error pass unchanged where the next one would wrap it again.
        throw;
    } catch (const std::exception &error) {
        throw OfferError(error.what());
    }
}

} // namespace mirovel::portal
