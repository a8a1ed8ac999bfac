// The desktop host program: the application, the main window, and the app library from the "data"
// folder beside the program, started with the user's arguments.

#include "host/host.h"
#include "host/host_rules.h"

#include <QApplication>

int main(int argc, char **argv)
{
    using namespace mirovel::host;
    // Qt takes its own options (-platform, -style, ...) out of argc and argv; the app gets the rest.
    QApplication application(argc, argv);
    nameApplication();
    const std::vector<std::string> arguments = decodeArguments(argc, argv);
    HostWindow window;
    return runHost(window, arguments, HostSeams::standard());
}
