// The host program as it starts, ending at the main window's first painted frame: then it prints
// "painted" on standard output and quits. host_bench times it from the start of its process.

#include "host/host.h"
#include "host/host_rules.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    using namespace mirovel::host;
    QApplication application(argc, argv);
    nameApplication();
    HostWindow window;
    QObject::connect(&window, &HostWindow::firstFramePainted, [] {
        std::puts("painted");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return runHost(window, decodeArguments(argc, argv), HostSeams::standard());
}
