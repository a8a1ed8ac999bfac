#pragma once

#include "engine/json.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>

namespace mirovel::client {
class Client;
}
namespace mirovel::data {
class Offline;
}

namespace mirovel::catalog {

class Catalog;

/** Reads one company's catalogue from the service into a Catalog, keeping the rows of the last
 *  successful read in the offline cache so that the catalogue survives a lost connection.
 *
 *  Cache entries: "catalog.<company>.false" for users who may not see costs, and
 *  "catalog.<company>.true.<user>" for those who may, so costs stay with the user who was
 *  allowed to read them; forgetCostCaches() removes the latter (at sign-out). Each holds
 *  {"systems": rows, "results": [articles, glass, colours, norms, article costs, glass costs]}
 *  exactly as the service gave them. The client and the offline store must outlive the repo. */
class CatalogRepo
{
public:
    static constexpr std::chrono::milliseconds kLoadLimit{20'000};

    CatalogRepo(client::Client &client, data::Offline &offline, QString companyId);

    const QString &companyId() const { return m_companyId; }
    /** A seam for tests: a shorter limit than the 20 seconds of a load. */
    void setLoadLimit(std::chrono::milliseconds limit) { m_limit = limit; }

    /** The company's catalogue. With `seedAllowed` (owners and administrators) the service
     *  writes the starter catalogue into a company without an active system, and the shutter
     *  and add-on articles into one that has none of them; without it such a company gets the
     *  demonstration catalogue. Cost rows are asked for only `withCosts`, and then every article
     *  and glass type has a cost (0 without a cost row); otherwise costs are none.
     *  A network failure or the 20-second limit answers from the cache; without a cache entry,
     *  and on any other failure (a refusal included), the error reaches the caller. */
    QCoro::Task<std::shared_ptr<const Catalog>> load(bool seedAllowed, bool withCosts);

    /** The cache key of this company's catalogue for the signed-in user. */
    QString cacheKey(bool withCosts) const;

    /** A catalogue from the rows of the service (or of the cache). A row that lacks a required
     *  column or has a value of the wrong type is left out with a warning. */
    static std::shared_ptr<const Catalog> build(const Json &systems, const Json &results, bool withCosts);

    /** The display value 0xFFRRGGBB of a colour text "#RRGGBB" ("#" optional); opaque white
     *  for any text that is not six hexadecimal digits. */
    static std::uint32_t colorValue(const std::string &hex);

    /** Removes every cached catalogue that holds costs. */
    static void forgetCostCaches(data::Offline &offline);
    /** Makes every sign-out on `client` remove the cached catalogues that hold costs. */
    static void forgetCostCachesAtSignOut(client::Client &client, data::Offline &offline);

private:
    /** The systems rows and the six lists of the cache entry. */
    struct Rows
    {
        Json systems;
        Json results;
    };
    // A fetch may outlive its repo (it goes on after the time limit), so it holds copies only.
    static QCoro::Task<Rows> readAll(client::Client *client, QString companyId, bool withCosts);
    static QCoro::Task<std::optional<Rows>> fetch(client::Client *client, QString companyId, bool seedAllowed,
                                                  bool withCosts);

    client::Client &m_client;
    data::Offline &m_offline;
    QString m_companyId;
    std::chrono::milliseconds m_limit = kLoadLimit;
};

} // namespace mirovel::catalog
