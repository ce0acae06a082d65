#pragma once

#include <QStringList>

#include "platform/ProcessTable.h"

// Running names are listed by hand; every question is recorded.
class FakeProcessTable final : public ProcessTable
{
public:
    bool isRunning(const QString& name) override
    {
        asked.append(name);
        return running.contains(name, Qt::CaseInsensitive);
    }

    QStringList running;
    QStringList asked;
};
