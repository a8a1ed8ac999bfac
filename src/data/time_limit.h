#pragma once

#include "client/errors.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace mirovel::data {

/** Signals that a limited operation has an outcome, or that its time is up. */
class LimitSignal : public QObject
{
    Q_OBJECT
signals:
    void settled();
};

namespace detail {

template <typename T> struct LimitState
{
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
    std::unique_ptr<LimitSignal> signal = std::make_unique<LimitSignal>();
};

// Owns the operation (its factory and its frame) until it ends, so an answer that
// arrives after the limit lands here and is dropped without touching the caller.
template <typename T>
QCoro::Task<void> runLimited(std::function<QCoro::Task<T>()> start, std::shared_ptr<LimitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await start();
            state->value = true;
        } else {
            state->value = co_await start();
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    emit state->signal->settled();
}

} // namespace detail

/** Runs `start()` and gives up after `limit`: the caller then gets a TimeoutError (a NetworkError),
 *  which every part of the app treats as the service being out of reach. The
 *  operation itself is not cancelled; a late answer is ignored. */
// `start` is taken by reference and copied into the runner: callers pass a named
// object, because GCC 12 mishandles temporaries with destructors inside co_await.
template <typename T>
QCoro::Task<T> withTimeLimit(const std::function<QCoro::Task<T>()> &start, std::chrono::milliseconds limit)
{
    auto state = std::make_shared<detail::LimitState<T>>();
    detail::runLimited<T>(start, state);
    if (!state->done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, state->signal.get(), &LimitSignal::settled);
        timer.start(limit);
        co_await qCoro(state->signal.get(), &LimitSignal::settled);
    }
    if (!state->done)
        throw client::TimeoutError(limit);
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*state->value);
}

} // namespace mirovel::data
