#include "launcher/TraylessWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktopintegration/TrayIcon.h"
#include "launcher/LauncherServices.h"
#include "widgets/ApplicationIcon.h"
#include "widgets/WindowFont.h"

using namespace Qt::StringLiterals;

namespace Launcher {

TraylessWindow::TraylessWindow(TrayIcon& tray, QWidget& mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_tray(tray)
    , m_main(mainWindow)
    , m_status(new QLabel(this))
    , m_action(new QPushButton(this))
{
    setObjectName(u"TraylessWindow"_s);
    setWindowTitle(Title);
    setWindowIcon(applicationIcon());

    auto* area = new QLabel(u"Brak obszaru powiadomień, więc Trovenix pokazuje to okno."_s, this);
    area->setWordWrap(true);
    m_status->setObjectName(u"Status"_s);
    m_status->setWordWrap(true);
    m_action->setObjectName(u"Action"_s);
    auto* exit = new QPushButton(u"Zakończ"_s, this);
    exit->setObjectName(u"Exit"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_action);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(area);
    layout->addLayout(buttons);
    setMinimumWidth(280);

    connect(m_action, &QPushButton::clicked, this, &TraylessWindow::actionChosen);
    connect(exit, &QPushButton::clicked, this, &TraylessWindow::exitChosen);
    connect(&m_tray, &TrayIcon::docked, this, &TraylessWindow::leave);
    m_grace.setSingleShot(true);
    m_grace.setInterval(GraceMs);
    connect(&m_grace, &QTimer::timeout, this, &TraylessWindow::showIfStillWithoutArea);
    m_main.installEventFilter(this);
}

TraylessWindow::~TraylessWindow()
{
    m_main.removeEventFilter(this);
}

void TraylessWindow::setStatus(const QString& status, const QString& action)
{
    m_status->setText(status);
    m_action->setText(action);
}

void TraylessWindow::watch()
{
    if (!m_stopped && !m_main.isVisible() && !m_tray.isDocked()) {
        m_grace.start();
    }
}

void TraylessWindow::stop()
{
    m_stopped = true;
    leave();
}

void TraylessWindow::showIfStillWithoutArea()
{
    if (!m_stopped && !m_main.isVisible() && !m_tray.isDocked()) {
        // Chosen on the first show: the choice loads the font database, which a launcher waiting
        // in a notification area never needs.
        if (!m_fontChosen) {
            applyWindowFont(this);
            m_fontChosen = true;
        }
        show();
        raise();
    }
}

void TraylessWindow::leave()
{
    m_grace.stop();
    hide();
}

bool TraylessWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_main) {
        if (event->type() == QEvent::Show) {
            leave();
        } else if (event->type() == QEvent::Hide) {
            watch();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TraylessWindow::closeEvent(QCloseEvent* event)
{
    // It is the only way left to reach the launcher, so its close box only puts it aside; "Zakończ"
    // ends the launcher.
    event->ignore();
    showMinimized();
}

} // namespace Launcher
