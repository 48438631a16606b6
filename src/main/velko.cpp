// The application binary: runs the application on the UI kit's console driver.
#include "main/DemoViewController.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Console.h"

namespace {

std::shared_ptr<ui::ApplicationDelegate> makeApplication(const ui::ConsoleOptions& options)
{
    if (options.offline)
        net::setForcedOffline(true);
    return std::make_shared<DemoApplicationDelegate>();
}

}

int main(int argc, char** argv)
{
    return ui::runConsole(argc, argv, makeApplication);
}
