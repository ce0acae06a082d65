#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

// A program the launcher started, held by a handle that a reused process number cannot fool, so
// that it counts as running whatever image it has become (a wrapper script that execs the real
// program) and its end is told at once.
class StartedProcess : public QObject
{
    Q_OBJECT

public:
    virtual bool isAlive() const = 0;

signals:
    // Emitted once, from the message loop, when the process has ended.
    void ended();
};

// Starts program directly, detached from the launcher (it outlives it), and holds it. Returns null
// when it could not be started; where the system offers no such handle, a process that is never told
// alive, so the name rule alone decides.
std::unique_ptr<StartedProcess> startProcess(const QString& program, const QStringList& arguments);

// Whether two paths name the same file, however each is spelled or linked.
bool isSameFile(const QString& first, const QString& second);
