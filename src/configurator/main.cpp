#include <QApplication>

#include "ProductNames.h"
#include "configurator/FileDialogs.h"
#include "configurator/ScreenReader.h"
#include "configurator/TMain.h"
#include "platform/Executable.h"
#include "platform/SessionBus.h"
#include "platform/Translations.h"
#include "ports/SerialPortNames.h"
#include "ports/SystemReceiverPort.h"
#include "widgets/ApplicationIcon.h"
#include "widgets/FontPreload.h"
#include "widgets/ProgramIcon.h"
#include "widgets/Prompts.h"

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    skipMissingSessionBus();
    // After the last change to the environment: fontconfig reads it on the preload's thread.
    FontPreload fonts;
    QApplication application(argc, argv);
    Configurator::installScreenReaderSupport();
    // The ports are read while the window is made.
    SystemSerialPortNames serialPortNames;
    installQtTranslations(application);
    // The application name is the windows' class, which the desktop entry names as StartupWMClass.
    QApplication::setApplicationName(Configurator::ApplicationTitle);
    QApplication::setApplicationVersion(QString::fromLatin1(Product::Version));
    QGuiApplication::setDesktopFileName(u"trovenix-konfigurator"_s);
    QApplication::setWindowIcon(applicationIcon());

    MessageBoxPrompts prompts;
    FileProgramIcon programIcon;
    Configurator::QtFileDialogs fileDialogs;
    SystemReceiverPort receiverPort;
    // The window's first control reads the font database.
    waitForPreloadedFonts();
    Configurator::TMain Main(prompts, serialPortNames, programIcon, fileDialogs, receiverPort, executableFolder());
    prompts.setOwner(&Main);
    Main.FormCreate();
    QObject::connect(
        &Main, &Configurator::TMain::endRequested, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    Main.show();
    return application.exec();
}
