#pragma once

#include "backend/store.h"

#include <QThread>
#include <gtest/gtest.h>

namespace mirovel::backend::test {

/** Waits until `count` statements wait for a row lock (PostgreSQL), at most 10 s; SQLite's writers
 *  queue for the write turn instead, which a pause lets them reach. */
inline void waitForLockWaiters(Store &holder, int count)
{
    if (holder.dialect().kind() != SqlDialect::Kind::Postgres) {
        QThread::msleep(400);
        return;
    }
    for (int waited = 0; waited < 10'000; waited += 20) {
        // pg_locks is read live; the activity view would stay as it was when the transaction began.
        StoreQuery waiting = holder.exec(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted"));
        if (waiting.next() && waiting.value(0).toInt() >= count)
            return;
        QThread::msleep(20);
    }
    ADD_FAILURE() << "the writers never reached the locked row";
}

} // namespace mirovel::backend::test
