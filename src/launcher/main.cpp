#include <vector>

#include <QApplication>
#include <QScreen>

#include "ProductNames.h"
#include "desktopintegration/ShellOpen.h"
#include "desktopintegration/SystemTrayIcon.h"
#include "desktopintegration/WindowFrame.h"
#include "launcher/DisplayPlatform.h"
#include "launcher/TMain.h"
#include "platform/DisplayLoss.h"
#include "platform/Executable.h"
#include "platform/ProcessTable.h"
#include "platform/SessionBus.h"
#include "platform/Sleeper.h"
#include "platform/TerminationSignals.h"
#include "platform/Translations.h"
#include "ports/SystemReceiverPort.h"
#include "widgets/ApplicationIcon.h"
#include "widgets/FontPreload.h"
#include "widgets/ProgramIcon.h"
#include "widgets/Prompts.h"

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    skipMissingSessionBus();
    // After the last change to the environment: fontconfig reads it on the preload's thread. A
    // launcher that opens in the tray or with its program shows no text for a long while, and there
    // the reading would only slow the icon's coming.
    const QString folder = executableFolder();
    FontPreload fonts([&folder] { return Launcher::TMain::opensWithText(folder); });
    // In a Wayland session with an X display the launcher runs on the X display, where its window
    // is placed where it was left and stays above others; the user's own choice of platform wins.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QByteArray(argv[i]));
    }
    const Launcher::DisplaySession session = Launcher::DisplaySession::fromEnvironment();
    arguments = Launcher::withPlatform(arguments, Launcher::launcherPlatform(session));
    std::vector<char*> toolkitArguments;
    for (QByteArray& argument : arguments) {
        toolkitArguments.push_back(argument.data());
    }
    toolkitArguments.push_back(nullptr);
    int toolkitCount = int(arguments.size());
    QApplication application(toolkitCount, toolkitArguments.data());
    installQtTranslations(application);
    QApplication::setApplicationName(QString::fromLatin1(Product::LauncherName));
    QApplication::setApplicationVersion(QString::fromLatin1(Product::Version));
    // The desktop entry's name; the windows' class is the application's name, as StartupWMClass says.
    QGuiApplication::setDesktopFileName(u"trovenix"_s);
    QApplication::setWindowIcon(applicationIcon());
    // The launcher ends through its close sequence or its queued quit, never because no window shows.
    QApplication::setQuitOnLastWindowClosed(false);
    // SIGTERM at logout or from kill, SIGINT and SIGHUP run the close sequence from here on.
    TerminationSignals termination;

    MessageBoxPrompts prompts;
    SystemProcessTable processes;
    SystemShellOpen shell;
    PaintingSleeper sleeper;
    BlockingSleeper blockingSleeper;
    SystemTrayIcon tray;
    SystemReceiverPort port;
    FileProgramIcon icons;
    SystemWindowFrame frame;
    const auto screenSize = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->size() : QSize();
    };
    const Launcher::Services services {
        prompts, processes, shell, sleeper, blockingSleeper, tray, port, icons, frame, screenSize};

    Launcher::TMain main(services, folder);
    // Wayland compositors may tile; X window managers, openbox among them, are left as they are.
    if (Launcher::isWaylandSession(session)) {
        main.holdSizeWhileMapped();
    }
    QObject::connect(
        &main, &Launcher::TMain::quitRequested, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &main, &Launcher::TMain::requestEnd);
    // The display's end ends the process from inside Qt: the receiver is switched off on the way.
    const DisplayLoss displayLoss([&main] { main.displayLost(); });
    main.start();
    return application.exec();
}
