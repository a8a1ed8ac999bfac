#pragma once

// What the benchmarks of one run share (a grown database and its service, a server on loopback) is
// made on first use and owned by main's scope, not by a static: a static ends after main has returned,
// when the application, Qt's SQL registry and the threads it would still use are gone already.

#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace mirovel::bench {

/** main makes one after its application; what is kept ends with it, the last kept first. */
class RunScope
{
public:
    RunScope()
    {
        current() = this;
        ++generation();
    }
    ~RunScope()
    {
        while (!m_kept.empty())
            m_kept.pop_back();
        current() = nullptr;
    }
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;

    /** Hands `object` to the run's scope and answers it. */
    template <typename T> static T &keep(std::unique_ptr<T> object)
    {
        if (!current())
            throw std::logic_error("a benchmark keeps an object, but its main has no RunScope");
        T &kept = *object;
        current()->m_kept.push_back(std::shared_ptr<void>(std::move(object)));
        return kept;
    }

    /** The one T of the run, made (default-constructed) on first use in the current scope. Threads
     *  asking at once wait for the one being made: two made apart would be two servers (and, on one
     *  named database, the second's set-up meeting the first's rows). */
    template <typename T> static T &once()
    {
        static T *made = nullptr;
        static unsigned long long madeIn = 0;
        // Recursive: making one T may ask for another.
        const std::lock_guard guard(making());
        if (!made || madeIn != generation()) {
            made = &keep(std::make_unique<T>());
            madeIn = generation();
        }
        return *made;
    }

private:
    static RunScope *&current()
    {
        static RunScope *scope = nullptr;
        return scope;
    }

    static std::recursive_mutex &making()
    {
        static std::recursive_mutex lock;
        return lock;
    }

    /** Counts the scopes made, so that what an ended scope kept is never handed out again. */
    static unsigned long long &generation()
    {
        static unsigned long long made = 0;
        return made;
    }

    std::vector<std::shared_ptr<void>> m_kept;
};

} // namespace mirovel::bench
