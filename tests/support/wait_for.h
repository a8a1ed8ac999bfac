#pragma once

// Runs a coroutine to completion in a nested event loop, like QCoro::waitFor, but passes its
// exception on: QCoro 0.8's own waitFor never leaves its loop when the task throws, so a test
// that expects an error would hang instead of failing.

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace mirovel::test {

template<typename T>
T waitFor(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto run = [&]() -> QCoro::Task<void> {
            try {
                co_await task;
            } catch (...) {
                error = std::current_exception();
            }
        };
        QCoro::waitFor(run());
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        auto run = [&]() -> QCoro::Task<void> {
            try {
                result.emplace(co_await task);
            } catch (...) {
                error = std::current_exception();
            }
        };
        QCoro::waitFor(run());
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace mirovel::test
