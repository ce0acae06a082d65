#include <QApplication>
#include <QDir>
#include <QScreen>

#include "launcher/TMain.h"
#include "platform/ApplicationIcon.h"
#include "platform/ProcessTable.h"
#include "platform/ProgramIcon.h"
#include "platform/Prompts.h"
#include "platform/SerialReceiverPort.h"
#include "platform/ShellOpen.h"
#include "platform/Sleeper.h"
#include "platform/SystemTrayIcon.h"
#include "platform/WindowFrame.h"

int main(int argc, char* argv[])
{
    skipMissingSessionBus();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trovenix"));
    QApplication::setWindowIcon(applicationIcon());
    // The launcher ends through its close sequence or its queued quit, never because no window shows.
    QApplication::setQuitOnLastWindowClosed(false);

    MessageBoxPrompts prompts;
    SystemProcessTable processes;
    SystemShellOpen shell;
    ThreadSleeper sleeper;
    SystemTrayIcon tray;
    SerialReceiverPort port;
    FileProgramIcon icons;
    SystemWindowFrame frame;
    const auto screenSize = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->size() : QSize();
    };
    const Launcher::Services services {prompts, processes, shell, sleeper, tray, port, icons, frame, screenSize};

    Launcher::TMain main(services, QDir::fromNativeSeparators(QCoreApplication::applicationDirPath()) + u'/');
    QObject::connect(
        &main, &Launcher::TMain::quitRequested, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    main.FormCreate();
    // Only now is the window the one the tray hides and shows.
    tray.setMainWindow(&main);
    if (main.showMainWindow()) {
        tray.showMainWindow();
    }
    return application.exec();
}
