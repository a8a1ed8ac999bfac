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
        const Json params =
            accept ? Json{{"p_token", token}, {"p_name", words.toStdString()}, {"p_signature", nullptr}}
                   : Json{{"p_token", token}, {"p_reason", words.toStdString()}};
        const Json answer =
            service.portal(accept ? QStringLiteral("portal_accept") : QStringLiteral("portal_decline"),
                           params, QStringLiteral("127.0.0.1"));
        if (!answer.is_object() || !answer.value("ok", false))
            throw std::runtime_error("the answer was refused");
        return answer;
    };
    co_return co_await onEmbeddedService(backend, std::move(work));
}

} // namespace mirovel::app
