#pragma once

// Runs a coroutine to its end in a nested event loop and passes its result or its exception on.
// QCoro 0.8's own waitFor never leaves its loop when the task throws, so a test expecting an
// error would hang instead of failing; this one also gives up after a limit instead of hanging
// on a task that never ends. Call it qualified (mirovel::test::waitFor): an unqualified call
// also finds QCoro::waitFor through the argument's namespace.

#include "qt_printers.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace mirovel::test {

/** For a task started earlier (a dialog shown, then answered by the test). */
template <typename T>
T waitFor(QCoro::Task<T> &task, std::chrono::milliseconds limit = std::chrono::minutes(2))
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                result.emplace(true);
            } else {
                result.emplace(co_await task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = run();
    if (!done) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("the task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

template <typename T>
T waitFor(QCoro::Task<T> &&task, std::chrono::milliseconds limit = std::chrono::minutes(2))
{
    return waitFor(task, limit);
}

} // namespace mirovel::test
