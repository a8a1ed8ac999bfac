#pragma once

#include <QHash>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>

namespace mirovel::backend {

/** The turn to write to one SQLite file among the connections of this process: SQLite has one writer
 *  at a time. Waiting writers are not served in whatever order the system wakes them but by writer:
 *  the next turn goes to the waiting writer whose last turn is oldest (one never served first, then
 *  the first to arrive). A writer sending long writes back to back from many connections therefore
 *  keeps another waiting for at most the write under way and one turn of each other writer that
 *  waits with it, not for the whole of its queue. A turn is handed over when it ends, so a writer that
 *  comes straight back cannot take it ahead of those already waiting. */
class WriteGate
{
public:
    /** Names the writer of this thread's transactions (the caller of the request served) until the
     *  scope ends; nested scopes restore the outer one. Transactions outside any scope (start-up,
     *  deliveries) share one unnamed writer. */
    class Writer
    {
    public:
        explicit Writer(QString name);
        ~Writer();
        Writer(const Writer &) = delete;
        Writer &operator=(const Writer &) = delete;

    private:
        QString m_outer;
    };

    /** Waits for this thread's writer's turn; false when it did not come within `wait`. */
    bool acquire(std::chrono::milliseconds wait);
    /** Ends the turn taken by acquire() and hands it to the next waiting writer. */
    void release();
    /** How many transactions wait for their turn now. */
    int waiting();

private:
    struct Waiter
    {
        QString writer;
        bool granted = false;
    };
    /** The waiter whose writer had its last turn longest ago; the first in line among equals. */
    std::list<Waiter>::iterator next();
    void grant(Waiter &waiter);

    std::mutex m_mutex;
    std::condition_variable m_handedOver;
    bool m_held = false;
    std::list<Waiter> m_waiting;    // in order of arrival
    QHash<QString, quint64> m_last; // writer → number of its last turn
    quint64 m_turns = 0;
};

} // namespace mirovel::backend
