/*
 * Installs the real platform before Main runs, since Sys() aborts without one; Main's result
 * becomes the exit code.
 */
#include "app/mod_subs.h"
#include "platform/platform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELKIDE"));
    platform::Install(platform::Make_Real_Platform());
    // The program takes no command-line arguments.
    return Main();
}
