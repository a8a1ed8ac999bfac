#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace mirovel::backend {

class Store;
class StoreQuery;

/** "?, ?, ?" for n bound values of an IN list. */
QString placeholders(qsizetype n);

/** Runs `statement`, whose "%1" stands for an IN list, over `values` a few hundred at a time, so that
 *  a long list never makes one statement with thousands of parameters; `before` are bound ahead of
 *  each part. `onRow` sees every row of every part. */
void forEachChunk(Store &store, const QString &statement, const QStringList &values,
                  const QVariantList &before, const std::function<void(StoreQuery &row)> &onRow = {});

} // namespace mirovel::backend
