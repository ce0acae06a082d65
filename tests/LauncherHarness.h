#pragma once

#include <memory>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "launcher/TMain.h"
#include "platform/ReceiverPort.h"
#include "support/FakeProcessTable.h"
#include "support/FakeProgramIcon.h"
#include "support/FakePrompts.h"
#include "support/FakeShellOpen.h"
#include "support/FakeSleeper.h"
#include "support/FakeTrayIcon.h"
#include "support/FakeWindowFrame.h"

// A port that opens when told to and records what the launcher does with it.
class RecordingPort final : public ReceiverPort
{
public:
    bool open(const QString&, int) override { return opened = opens; }
    bool isOpen() const override { return opened; }
    void write(const QByteArray& data) override { written.append(data); }
    QByteArray read(int) override { return reply; }
    void close() override
    {
        if (onClose) {
            onClose();
        }
        opened = false;
        ++closes;
    }

    bool opens = false;
    bool opened = false;
    QByteArray reply;
    QList<QByteArray> written;
    int closes = 0;
    std::function<void()> onClose;
};

// One launcher in a fresh folder, every seam a fake; main() is played by start().
struct LauncherHarness
{
    QTemporaryDir dir;
    FakePrompts prompts;
    FakeProcessTable processes;
    FakeShellOpen shell;
    FakeSleeper sleeper;
    FakeTrayIcon tray;
    RecordingPort port;
    FakeProgramIcon icons;
    FakeWindowFrame frame;
    QSize screen {1024, 768};
    std::unique_ptr<Launcher::TMain> main;
    std::unique_ptr<QSignalSpy> quits;

    QString folder() const { return dir.path() + u'/'; }
    QString settingsPath() const { return folder() + QStringLiteral("Trovenix.ini"); }

    void writeSettings(const QByteArray& bytes)
    {
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray settings() const
    {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A file that exists, so a chooser row finds its program.
    QString program(const QString& name)
    {
        QFile file(folder() + name);
        file.open(QIODevice::WriteOnly);
        return file.fileName();
    }

    Launcher::Services services()
    {
        return {prompts, processes, shell, sleeper, tray, port, icons, frame, [this] { return screen; }};
    }

    Launcher::TMain& create()
    {
        main = std::make_unique<Launcher::TMain>(services(), folder());
        quits = std::make_unique<QSignalSpy>(main.get(), &Launcher::TMain::quitRequested);
        return *main;
    }

    // What main() does: start-up, then the window becomes the tray's, then the loop shows it.
    Launcher::TMain& start()
    {
        create();
        main->FormCreate();
        tray.setMainWindow(main.get());
        if (main->showMainWindow()) {
            main->show();
        }
        return *main;
    }

    int ended() const { return int(quits->count()); }
};

// "[Window 1024x768]" with its four keys as the launcher writes them.
inline QByteArray geometrySection(const QSize& screen, const QRect& outer)
{
    return QStringLiteral("[Window %1x%2]\r\nLeft=%3\r\nTop=%4\r\nWidth=%5\r\nHeight=%6\r\n")
        .arg(screen.width())
        .arg(screen.height())
        .arg(outer.left())
        .arg(outer.top())
        .arg(outer.width())
        .arg(outer.height())
        .toLatin1();
}
