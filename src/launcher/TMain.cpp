#include "launcher/TMain.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QResizeEvent>

#include "ui_TMain.h"

namespace Launcher {

TMain::TMain(const Services& services, const QString& folder, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_folder(folder)
    , ui(new Ui::TMain)
{
    ui->setupUi(this);
    connect(&Timer, &QTimer::timeout, this, &TMain::TimerTimer);
}

TMain::~TMain()
{
    delete ui;
}

QString TMain::settingsPath() const
{
    return m_folder + QStringLiteral("Trovenix.ini");
}

QString TMain::configuratorPath() const
{
    return m_folder + QStringLiteral("Trovenix - Konfigurator");
}

void TMain::FormCreate() {}
void TMain::StartAndWatch(int) {}
void TMain::LaunchButtonClick(QPushButton*) {}
void TMain::TimerTimer() {}
bool TMain::IsProgramRunning(const QString&)
{
    return false;
}
void TMain::TrayClick() {}
void TMain::Zakocz1Click() {}
void TMain::FormClose() {}
void TMain::RestoreWindowGeometry() {}
void TMain::SaveWindowGeometry() {}

void TMain::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

} // namespace Launcher
