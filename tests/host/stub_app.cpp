// A stand-in for the app library, for the tests that start the real host program. It fills the
// window with a label and a line edit and then does what its environment asks:
// - MIROVEL_STUB_EXIT=N: answers N at once, leaving the window empty;
// - MIROVEL_STUB_ARGS=FILE: writes the arguments it got to FILE, each followed by a NUL byte;
// - MIROVEL_STUB_GRAB=FILE: once the window's first frame is on the screen, writes the size of a grab
//   of the window in device pixels ("W H") to FILE.
// Once the window is on the screen the stub closes it, so the host ends by itself.

#include "main.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

/** Grabs (if asked) and closes `window` once it is exposed, checking every few milliseconds. */
void closeOnceShown(QWidget *window)
{
    auto *timer = new QTimer(window);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, window, [window, timer] {
        if (!window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed())
            return;
        timer->stop();
        if (const QByteArray grabTo = qgetenv("MIROVEL_STUB_GRAB"); !grabTo.isEmpty()) {
            const QPixmap frame = window->grab();
            writeFile(QString::fromLocal8Bit(grabTo),
                      QByteArray::number(frame.width()) + ' ' + QByteArray::number(frame.height()));
        }
        window->close();
    });
    timer->start();
}

} // namespace

extern "C" __attribute__((visibility("default"))) int mirovel_app_start(QWidget *window, int count,
                                                                        const char *const *utf8Args)
{
    if (const QByteArray code = qgetenv("MIROVEL_STUB_EXIT"); !code.isEmpty())
        return code.toInt();
    if (const QByteArray argsTo = qgetenv("MIROVEL_STUB_ARGS"); !argsTo.isEmpty()) {
        QByteArray received;
        for (int i = 0; i < count; ++i)
            received += QByteArray(utf8Args[i]) + '\0';
        writeFile(QString::fromLocal8Bit(argsTo), received);
    }
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(new QLabel(QStringLiteral("Stub"), window));
    auto *edit = new QLineEdit(window);
    edit->setObjectName(QStringLiteral("stubEdit"));
    layout->addWidget(edit);
    closeOnceShown(window);
    return 0;
}
