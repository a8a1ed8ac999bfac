/*
 * Hands out one turn at a time, with its state guarded by one mutex. A free gate with an empty
 * queue is taken at once; otherwise the caller queues in acquire() until release() picks it and
 * passes the turn straight on. The name that a Writer scope sets for the thread decides whose turn
 * comes next.
 */
#include "backend/write_gate.h"

#include <utility>

namespace mirovel::backend {

namespace {

thread_local QString t_writer;

// Writers remembered at most; past it the memory starts afresh, which only costs the order of a few
// turns.
constexpr qsizetype maxRemembered = 4096;

} // namespace

WriteGate::Writer::Writer(QString name) : m_outer(std::exchange(t_writer, std::move(name))) {}

WriteGate::Writer::~Writer()
{
    t_writer = std::move(m_outer);
}

bool WriteGate::acquire(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_mutex);
    if (!m_held && m_waiting.empty()) {
        Waiter self{t_writer};
        grant(self);
        return true;
    }
    const auto self = m_waiting.insert(m_waiting.end(), Waiter{t_writer});
    // The result is the predicate's value at the end, so a turn granted just at the deadline still
    // counts.
    const bool granted = m_handedOver.wait_for(lock, wait, [&] { return self->granted; });
    // Leaves the queue on a timeout too, or release() could grant the turn to a caller that has
    // gone.
    m_waiting.erase(self);
    return granted;
}

void WriteGate::release()
{
    const std::lock_guard lock(m_mutex);
    m_held = false;
    const auto chosen = next();
    if (chosen == m_waiting.end())
        return;
    grant(*chosen);
    m_handedOver.notify_all();
}

int WriteGate::waiting()
{
    const std::lock_guard lock(m_mutex);
    return int(m_waiting.size());
}

std::list<WriteGate::Waiter>::iterator WriteGate::next()
{
    auto best = m_waiting.end();
    quint64 bestTurn = 0;
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        if (it->granted)
            continue;
        // Turns are numbered from 1, so 0 puts a writer without a remembered turn first.
        const quint64 turn = m_last.value(it->writer, 0);
        if (best == m_waiting.end() || turn < bestTurn) {
            best = it;
            bestTurn = turn;
        }
    }
    return best;
}

void WriteGate::grant(Waiter &waiter)
{
    m_held = true;
    waiter.granted = true;
    if (m_last.size() >= maxRemembered && !m_last.contains(waiter.writer))
        m_last.clear();
    m_last.insert(waiter.writer, ++m_turns);
}

} // namespace mirovel::backend
