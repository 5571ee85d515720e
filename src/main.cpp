#include "app/mod_subs.h"
#include "platform/platform.h"

#include <QApplication>
#include <QByteArray>

int main(int argc, char *argv[])
{
    // The program is built for X11: its windows, its keys and the keyboard's lights follow the X
    // model. On a Wayland desktop it asks for Qt's X11 platform and so runs through Xwayland,
    // unless the user has named a platform (QT_QPA_PLATFORM, or Qt's -platform argument).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    // The window's pixels go to the X server through the socket, not through shared memory
    // (MIT-SHM). Before Qt's X11 backing store paints over pixels it last handed to the server
    // in shared memory, it waits for the server to answer a request, so that the server does
    // not read them half painted; the caret's blink paints the same few pixels each time, and
    // each wait woke two threads more: 6 wake-ups a second while the caret blinks instead of 2.
    // Through the socket the pixels are copied and nothing waits. Measured on Xvfb: in a window
    // of about 1000 by 800 pixels a key comes on the screen sooner (0.17 instead of 0.23 ms)
    // and a whole page (Ctrl+End, Page Down) as soon as before; in one of four times as many
    // pixels a whole page takes 7.5 instead of 5.3 ms and a key 0.04 to 0.2 ms more. This rests
    // on Qt's X11 platform reading QT_XCB_NO_MITSHM when it connects (Qt 5 and 6; Qt does not
    // document it): where it does not, the program paints as before, with the wake-ups.
    // It is read once, as the connection is made, so the programs the editor starts (the
    // compiler, the browser) are not given it.
    const bool socket_pixels_asked = !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (socket_pixels_asked)
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
    QApplication application(argc, argv);
    if (socket_pixels_asked)
        qunsetenv("QT_XCB_NO_MITSHM");
    QApplication::setApplicationName(QStringLiteral("VELKIDE"));
    platform::Install(platform::Make_Real_Platform());
    // The program takes no command-line arguments.
    return Main();
}
