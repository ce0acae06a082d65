#include <QApplication>

#include "configurator/FileDialogs.h"
#include "configurator/TMain.h"
#include "platform/ProgramIcon.h"
#include "platform/Prompts.h"
#include "platform/SerialPortNames.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(Configurator::ApplicationTitle);

    MessageBoxPrompts prompts;
    SystemSerialPortNames serialPortNames;
    FileProgramIcon programIcon;
    Configurator::QtFileDialogs fileDialogs;
    Configurator::TMain Main(
        prompts, serialPortNames, programIcon, fileDialogs, QCoreApplication::applicationDirPath());
    prompts.setOwner(&Main);
    QObject::connect(
        &Main, &Configurator::TMain::endRequested, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    Main.show();
    return application.exec();
}
