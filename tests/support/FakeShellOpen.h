#pragma once

#include <QList>
#include <QString>

#include "desktopshell/ShellOpen.h"

class FakeShellOpen final : public ShellOpen
{
public:
    struct Call
    {
        QWidget* owner;
        QString file;
        QString parameters;
    };

    void open(QWidget* owner, const QString& file, const QString& parameters) override
    {
        calls.append({owner, file, parameters});
    }

    QList<Call> calls;
};
