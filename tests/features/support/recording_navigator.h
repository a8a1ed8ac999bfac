#pragma once

#include "data/customer.h"
#include "features/shell/navigator.h"

#include <QString>
#include <QStringList>

namespace mirovel::test {

/** A navigator that only writes down what pages ask of it, one line per request
 *  ("goTo 5 1", "openQuote q-1", "newQuote", "newQuote c-7"), so a page test needs no shell. */
class RecordingNavigator : public features::shell::Navigator
{
public:
    void goTo(features::shell::Module module, int tab = 0) override
    {
        calls << QStringLiteral("goTo %1 %2").arg(int(module)).arg(tab);
    }
    void openQuote(const QString &quoteId) override { calls << QStringLiteral("openQuote ") + quoteId; }
    void closeQuote() override { calls << QStringLiteral("closeQuote"); }
    void openOrder(const QString &orderId) override { calls << QStringLiteral("openOrder ") + orderId; }
    void closeOrder() override { calls << QStringLiteral("closeOrder"); }
    void newQuote(const std::optional<data::Customer> &customer) override
    {
        calls << (customer ? QStringLiteral("newQuote ") + customer->id : QStringLiteral("newQuote"));
    }
    void openProfile() override { calls << QStringLiteral("openProfile"); }

    QStringList calls;
};

} // namespace mirovel::test
