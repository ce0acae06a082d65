#include <QApplication>

#include "ProductNames.h"
#include "configurator/FileDialogs.h"
#include "configurator/TMain.h"
#include "desktop/ApplicationIcon.h"
#include "desktop/ProgramIcon.h"
#include "desktop/Prompts.h"
#include "platform/SerialPortNames.h"
#include "platform/SessionBus.h"
#include "platform/Translations.h"

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    skipMissingSessionBus();
    QApplication application(argc, argv);
    installQtTranslations(application);
    // The application name is the windows' class, which the desktop entry names as StartupWMClass.
    QApplication::setApplicationName(Configurator::ApplicationTitle);
    QApplication::setApplicationVersion(QString::fromLatin1(Product::Version));
    QGuiApplication::setDesktopFileName(u"trovenix-konfigurator"_s);
    QApplication::setWindowIcon(applicationIcon());

    MessageBoxPrompts prompts;
    SystemSerialPortNames serialPortNames;
    FileProgramIcon programIcon;
    Configurator::QtFileDialogs fileDialogs;
    Configurator::TMain Main(
        prompts, serialPortNames, programIcon, fileDialogs, QCoreApplication::applicationDirPath());
    prompts.setOwner(&Main);
    Main.FormCreate();
    QObject::connect(
        &Main, &Configurator::TMain::endRequested, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    Main.show();
    return application.exec();
}
