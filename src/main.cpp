#include "main.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

extern "C" __attribute__((visibility("default"))) int mirovel_app_start(QWidget *mainWindow, int argc,
                                                                        char **argv)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (!mainWindow)
        return 1;

    // Until the root screen exists the window says plainly what it is.
    auto *layout = new QVBoxLayout(mainWindow);
    auto *label = new QLabel(QStringLiteral("Mirovel"), mainWindow);
    label->setObjectName(QStringLiteral("placeholder"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return 0;
}
