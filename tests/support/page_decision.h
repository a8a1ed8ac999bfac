#pragma once

#include "backend/service.h"
#include "engine/json.h"

#include <QString>

namespace mirovel::test {

/** The customer's decision as the customer page makes it: the offer opened first, then `procedure`
 *  ("portal_accept" or "portal_decline") sent with the version of the offer the page showed. */
inline Json decideOnPage(backend::Service &service, const QString &procedure, Json params,
                         const QString &peer = QStringLiteral("198.51.100.7"))
{
    const Json shown =
        service.portal(QStringLiteral("portal_quote"), Json{{"p_token", params.at("p_token")}}, peer);
    params["p_version"] = shown.is_object() ? shown.at("version") : Json();
    return service.portal(procedure, params, peer);
}

} // namespace mirovel::test
