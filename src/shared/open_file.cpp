/*
 * Gets a file path from the user and reads a file up to a size limit; the two functions are
 * independent. The picker asks DialogSeam first and opens a real file dialog only when no answer
 * waits there.
 */
#include "shared/open_file.h"

#include "shared/dialog_seam.h"
#include "shared/m_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <any>

namespace mirovel::shared {

QCoro::Task<std::optional<QString>> pickFileToOpen(QWidget *context, QString seamTitle, QString nameFilter,
                                                   QString objectName)
{
    // The outer optional tells whether an answer was waiting, the inner one whether it holds a
    // path. A value that is not a QString makes any_cast throw.
    if (auto answer = DialogSeam::take(seamTitle)) {
        if (!*answer)
            co_return std::nullopt;
        co_return std::any_cast<QString>(**answer);
    }
    QPointer<QFileDialog> dialog = new QFileDialog(hostWindow(context));
    dialog->setObjectName(objectName);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter);
    dialog->open();
    const int result = co_await dialogFinished(dialog);
    // The host window may destroy the dialog during the wait; the QPointer is then null and the
    // result is not used.
    if (!dialog)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.front();
}

ReadFile readFileAtMost(const QString &path, qint64 maxBytes)
{
    ReadFile read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return read;
    if (file.size() > maxBytes) {
        read.tooLarge = true;
        return read;
    }
    // A file that grows while it is read is cut at the limit plus one byte, and so still refused.
    read.bytes = file.read(maxBytes + 1);
    if (read.bytes.size() > maxBytes) {
        read.bytes.clear();
        read.tooLarge = true;
    }
    return read;
}

} // namespace mirovel::shared
