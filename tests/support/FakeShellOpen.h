#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "desktopintegration/ShellOpen.h"

// A started process whose life the test decides.
class FakeStartedProcess final : public StartedProcess
{
public:
    bool isAlive() const override { return alive; }
    void end()
    {
        alive = false;
        emit ended();
    }

    bool alive = true;
};

// Records every start. With startsProcesses set, each start hands back a held process the test can
// end through `started`.
class FakeShellOpen final : public ShellOpen
{
public:
    struct Call
    {
        QWidget* owner;
        QString file;
        QString parameters;
    };

    std::unique_ptr<StartedProcess> open(QWidget* owner, const QString& file, const QString& parameters) override
    {
        calls.append({owner, file, parameters});
        if (!startsProcesses) {
            return nullptr;
        }
        auto process = std::make_unique<FakeStartedProcess>();
        started = process.get();
        return process;
    }

    QList<Call> calls;
    bool startsProcesses = false;
    // The last process handed out, while the launcher still holds it.
    QPointer<FakeStartedProcess> started;
};
