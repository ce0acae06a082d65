#pragma once

#include <memory>

#include <QFile>
#include <QSignalSpy>

#include "launcher/TMain.h"
#include "support/FakeProcessTable.h"
#include "support/FakeProgramIcon.h"
#include "support/FakePrompts.h"
#include "support/FakeReceiverPort.h"
#include "support/FakeShellOpen.h"
#include "support/FakeSleeper.h"
#include "support/FakeTrayIcon.h"
#include "support/FakeWindowFrame.h"
#include "support/ScenarioFolder.h"

// One launcher in a fresh folder, every seam a fake unless a test puts a real one in its place.
struct LauncherHarness : ScenarioFolder
{
    FakePrompts prompts;
    FakeProcessTable processes;
    FakeShellOpen shell;
    FakeSleeper sleeper;
    FakeSleeper blockingSleeper;
    FakeTrayIcon tray;
    FakeReceiverPort port;
    FakeProgramIcon icons;
    FakeWindowFrame frame;
    QSize screen {1024, 768};
    // Real seams in place of the fakes, set before create().
    ShellOpen* realShell = nullptr;
    ProgramIcon* realIcons = nullptr;
    std::unique_ptr<Launcher::TMain> main;
    std::unique_ptr<QSignalSpy> quits;

    // A file that exists, so a chooser row finds its program.
    QString program(const QString& name)
    {
        QFile file(folder() + name);
        file.open(QIODevice::WriteOnly);
        return file.fileName();
    }

    Launcher::Services services()
    {
        return {prompts,
                processes,
                realShell ? *realShell : shell,
                sleeper,
                blockingSleeper,
                tray,
                port,
                realIcons ? *realIcons : icons,
                frame,
                [this] { return screen; }};
    }

    // The window, its settings in launcherFolder (this harness's folder unless given).
    Launcher::TMain& create(const QString& launcherFolder = QString())
    {
        main = std::make_unique<Launcher::TMain>(services(), launcherFolder.isEmpty() ? folder() : launcherFolder);
        quits = std::make_unique<QSignalSpy>(main.get(), &Launcher::TMain::quitRequested);
        return *main;
    }

    // The window as main() starts it.
    Launcher::TMain& start()
    {
        create();
        main->start();
        return *main;
    }

    int ended() const { return int(quits->count()); }
};
