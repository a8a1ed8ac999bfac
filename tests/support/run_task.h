#pragma once

// Runs a coroutine to completion in a nested event loop and hands back its value or
// rethrows its failure. QCoro::waitFor alone never returns when the task throws (its
// helper coroutine skips the loop's quit), so tests that expect failures use this.

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>

namespace mirovel::test {

template<typename T>
T runTask(QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>) {
        // Wrapped: QCoro cannot hold an exception_ptr as a task's value.
        struct Outcome {
            std::exception_ptr error;
        };
        auto guarded = [](QCoro::Task<void> inner) -> QCoro::Task<Outcome> {
            try {
                co_await inner;
            } catch (...) {
                co_return Outcome{std::current_exception()};
            }
            co_return Outcome{};
        };
        if (Outcome outcome = QCoro::waitFor(guarded(std::move(task))); outcome.error)
            std::rethrow_exception(outcome.error);
    } else {
        using Outcome = std::pair<std::optional<T>, std::exception_ptr>;
        auto guarded = [](QCoro::Task<T> inner) -> QCoro::Task<Outcome> {
            try {
                co_return Outcome{co_await inner, nullptr};
            } catch (...) {
                co_return Outcome{std::nullopt, std::current_exception()};
            }
        };
        Outcome outcome = QCoro::waitFor(guarded(std::move(task)));
        if (outcome.second)
            std::rethrow_exception(outcome.second);
        return std::move(*outcome.first);
    }
}

} // namespace mirovel::test
