/*
 * Answers a quote through the service's own portal calls instead of writing the row itself. The
 * job finds the quote's public_token, opens the offer with it, then accepts or declines. A step
 * that fails throws, which onEmbeddedService turns into false.
 */
#include "app/quote_sample.h"

#include "app/embedded_service.h"
#include "backend/json_text.h"
#include "backend/rows.h"
#include "backend/service.h"

#include <functional>
#include <stdexcept>

namespace mirovel::app {

QCoro::Task<bool> answerSampleQuote(AppBackend &backend, QString quoteId, bool accept, QString words)
{
    std::function<Json(backend::Service &)> work = [quoteId, accept, words](backend::Service &service) {
        const std::optional<Json> quote = backend::selectRow(service.store(), QStringLiteral("quotes"),
                                                             QStringLiteral("id = ?"), {quoteId});
        if (!quote)
            throw std::runtime_error("no such quote");
        const Json token = (*quote)["public_token"];
        const QString peer = QStringLiteral("127.0.0.1");
        // As the customer page does: the offer opened, then answered for the version it showed.
        const Json shown = service.portal(QStringLiteral("portal_quote"), Json{{"p_token", token}}, peer);
        if (!shown.is_object())
            throw std::runtime_error("no such offer");
        // The two calls name their text differently: p_name for the signer, p_reason for a
        // decline. Accepting also sends a null signature.
        Json params =
            accept ? Json{{"p_token", token}, {"p_name", words.toStdString()}, {"p_signature", nullptr}}
                   : Json{{"p_token", token}, {"p_reason", words.toStdString()}};
        params["p_version"] = shown["version"];
        const Json answer = service.portal(
            accept ? QStringLiteral("portal_accept") : QStringLiteral("portal_decline"), params, peer);
        // The object test must come first because value() throws on other JSON types; an answer
        // without "ok" counts as refused.
        if (!answer.is_object() || !answer.value("ok", false))
            throw std::runtime_error("the answer was refused");
        return answer;
    };
    co_return co_await onEmbeddedService(backend, std::move(work));
}

} // namespace mirovel::app
