#include "backend/quote_link.h"

#include "backend/crypto.h"

namespace mirovel::backend {

Json newQuoteLink()
{
    const QString token = crypto::randomToken();
    return Json{{"public_token", token.toStdString()},
                {"public_token_hash", crypto::sha256Hex(token.toUtf8()).toStdString()}};
}

} // namespace mirovel::backend
