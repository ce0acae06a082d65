#pragma once

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "support/ScenarioFolder.h"
#include "support/SettingsText.h"

// A fresh folder for a run of a real executable there, as a user keeps the two programs and the
// settings file side by side.
struct LauncherFolder : ScenarioFolder
{
    QString path(const QString& name) const { return dir.filePath(name); }

    // Copies an executable into the folder under name, keeping its permissions.
    bool copyExecutable(const QString& from, const QString& name) const
    {
        return QFile::copy(from, path(name)) && QFile::setPermissions(path(name), QFile::permissions(from));
    }

    bool writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // A shell script, for a stand-in program whose behaviour a test sets in a line or two.
    bool writeScript(const QString& name, const QByteArray& body) const
    {
        return writeFile(name, "#!/bin/sh\n" + body)
            && QFile::setPermissions(path(name), QFile::permissions(path(name)) | QFile::ExeOwner);
    }

    QByteArray readFile(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The launcher copied in as "Trovenix" beside "mapa", a stand-in program whose script body is
    // given, as the whole runs with a receiver keep them.
    bool holdLauncherAndProgram(const QString& launcherPath, const QByteArray& programBody) const
    {
        return dir.isValid() && copyExecutable(launcherPath, QStringLiteral("Trovenix"))
            && writeScript(QStringLiteral("mapa"), programBody);
    }

    // Starts the folder's launcher with its output on the test's own.
    bool startLauncher(QProcess& process) const
    {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        start(process, QStringLiteral("Trovenix"));
        return process.waitForStarted();
    }

    // Starts the executable name of the folder in it, on the offscreen platform.
    void start(QProcess& process, const QString& name) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir.path());
        process.start(path(name), {});
    }
};

// Settings for a whole run with a receiver: the port opened at baudRate, CR LF after every command,
// two commands before (or those given) and two after the one program at programPath, polled every
// second.
inline SettingsText receiverRunSettings(const QString& port,
                                        int baudRate,
                                        const QString& programPath,
                                        const QByteArray& parameters = QByteArray(),
                                        const QByteArrayList& before = {"$PON,1", "$PON,2"})
{
    return SettingsText()
        .section("Settings")
        .set("StartApplication", 1)
        .set("RS232Connect", 1)
        .set("RS232Port", port.toLocal8Bit())
        .set("RS232BaudRate", baudRate)
        .set("CR", 1)
        .set("LF", 1)
        .set("SendBefore", 1)
        .set("SendAfter", 1)
        .set("Interval", 1)
        .programs({{"Mapa", programPath.toLocal8Bit(), parameters}})
        .commands("SendBefore", before)
        .commands("SendAfter", {"$POFF,1", "$POFF,2"});
}
