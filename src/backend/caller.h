#pragma once

#include <QString>

namespace mirovel::backend {

/** Who a request speaks for, resolved from its session; nothing in it comes from the client's say-so. */
struct Caller
{
    QString userId;
    QString email;
    QString sessionId;
    bool isOperator = false;
    bool isRecoverySession = false;

    bool anonymous() const { return userId.isEmpty(); }
};

} // namespace mirovel::backend
