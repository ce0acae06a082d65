#pragma once

#include <QStringList>

#include "configurator/FileDialogs.h"

// Answers the open dialog from a script; empty text (also once the script runs out) is a cancel.
class FakeFileDialogs final : public Configurator::FileDialogs
{
public:
    QString openApplication(QWidget*) override
    {
        ++opened;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }

    QStringList answers;
    int opened = 0;
};
