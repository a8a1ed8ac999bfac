#pragma once

#include "data/time_limit.h"

#include <QCoro/QCoroTask>
#include <QThread>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorosignal.h>
#include <type_traits>
#include <utility>

namespace mirovel::data {

/** Runs heavy work (a key digest, a cutting plan, a PDF) on a thread of its own, so the UI thread
 *  stays responsive, and gives its result, or rethrows its exception, on the awaiting thread.
 *  `work` gets copies of what it needs: it must not touch widgets or other objects of the UI
 *  thread. The work runs to its end even when nobody waits for the result any more.
 *  Inside a coroutine, name the work before awaiting it (`auto work = [...]{...};
 *  co_await runOffThread(std::move(work));`): GCC 12 destroys a lambda with non-trivial captures
 *  that is made inside the co_await expression twice. */
template <typename Work> auto runOffThread(Work work) -> QCoro::Task<std::invoke_result_t<Work &>>
{
    using T = std::invoke_result_t<Work &>;
    using Slot = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;
    auto result = std::make_shared<Slot>();
    auto error = std::make_shared<std::exception_ptr>();
    std::unique_ptr<QThread> thread(QThread::create([work = std::move(work), result, error]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                *result = true;
            } else {
                result->emplace(work());
            }
        } catch (...) {
            *error = std::current_exception();
        }
    }));
    // The end is heard through a signal of this thread connected before the work starts. QCoro's
    // wait for a thread looks whether it has finished and connects only after that: a short work
    // ending in between was never heard of, and its caller waited for ever.
    LimitSignal ended;
    QObject::connect(thread.get(), &QThread::finished, &ended, &LimitSignal::settled, Qt::QueuedConnection);
    thread->start();
    co_await qCoro(&ended, &LimitSignal::settled);
    if (*error)
        std::rethrow_exception(*error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(**result);
}

} // namespace mirovel::data
