#pragma once

#include <QString>

// Whether a process runs under a program's file name. A fresh look at the system on every call.
class ProcessTable
{
public:
    virtual ~ProcessTable() = default;
    // name is the file-name part of a configured path; a to z compare without case, every other
    // character exactly.
    virtual bool isRunning(const QString& name) = 0;
};

// The system's own process table (/proc on Linux, a Toolhelp32 snapshot on Windows).
class SystemProcessTable final : public ProcessTable
{
public:
    bool isRunning(const QString& name) override;

private:
    // The process that matched last is looked at first, so that watching a running program reads
    // one process per poll, not all of them. Only a hint: the answer is always the system's now.
    qint64 m_lastMatch = 0;
};
