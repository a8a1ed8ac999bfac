#pragma once

#include "data/customer.h"
#include "features/shell/navigator.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace mirovel::test {

/** A navigator that only writes down what pages ask of it, one line per request
 *  ("goTo 5 1", "openQuote q-1", "newQuote", "newQuote c-7", "editPosition window 18"), so a page
 *  test needs no shell. A position edit answers with the oldest of `editAnswers`, once they are
 *  used up with `editedPosition` (nothing: the user closed the configurator); its input is kept in
 *  `editInputs`. */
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
    QWidget *shownPage() const override { return page; }
    QCoro::Task<std::optional<catalog::ConfiguredItem>> editPosition(catalog::ConfiguratorInput input,
                                                                     double vatRate) override
    {
        calls << QStringLiteral("editPosition %1 %2")
                     .arg(input.kind.value_or(QStringLiteral("window")))
                     .arg(vatRate);
        editInputs.push_back(std::move(input));
        if (!editAnswers.empty()) {
            std::optional<catalog::ConfiguredItem> answer = std::move(editAnswers.front());
            editAnswers.pop_front();
            co_return answer;
        }
        co_return editedPosition;
    }

    QStringList calls;
    /** What shownPage answers. */
    QWidget *page = nullptr;
    std::vector<catalog::ConfiguratorInput> editInputs;
    std::optional<catalog::ConfiguredItem> editedPosition;
    std::deque<std::optional<catalog::ConfiguredItem>> editAnswers;
};

} // namespace mirovel::test
