#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace mirovel::shared {

/** Asks for one existing file to open. The dialog is a QFileDialog named `objectName`, offering
 *  `nameFilter`; the test seam answers it, under `seamTitle`, with a path (QString) or with nothing.
 *  Nothing when the user picked nothing. */
QCoro::Task<std::optional<QString>> pickFileToOpen(QWidget *context, QString seamTitle, QString nameFilter,
                                                   QString objectName);

/** A file read whole, or found larger than the reader's limit. */
struct ReadFile
{
    QByteArray bytes; // empty when the file was too large, could not be read or was empty
    bool tooLarge = false;
};

/** Reads a file of at most `maxBytes`; a larger one is not read at all (tooLarge). */
ReadFile readFileAtMost(const QString &path, qint64 maxBytes);

} // namespace mirovel::shared
