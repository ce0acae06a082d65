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

// Settings that start the one program at path and watch it: StartApplication=1 and the further
// [Settings] lines given, then a program list of that one entry ("Mapa"), with its parameters
// unless they are null.
QByteArray oneProgramSettings(const QByteArray& path,
                              const QByteArray& parameters = QByteArray(),
                              const QByteArray& settingsLines = QByteArray());
