#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh folder for one scenario, and the settings file in it written and read back whole, byte
// for byte. A settings text that cannot be written ends the run: every check after it would test
// another scenario than the one it names.
struct ScenarioFolder
{
    QTemporaryDir dir;

    // With the trailing '/' a program's own folder has.
    QString folder() const { return dir.path() + u'/'; }
    QString settingsPath() const;
    void writeSettings(const QByteArray& bytes) const;
    // Empty if there is no file.
    QByteArray settings() const;
};
