#pragma once

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "support/ScenarioFolder.h"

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
// two commands before and two after the one program at programPath, polled every second.
inline QByteArray receiverRunSettings(const QString& port,
                                      int baudRate,
                                      const QString& programPath,
                                      const QByteArray& parameters = QByteArray())
{
    return oneProgramSettings(programPath.toLocal8Bit(),
                              parameters,
                              "RS232Connect=1\r\nRS232Port=" + port.toLocal8Bit()
                                  + "\r\nRS232BaudRate=" + QByteArray::number(baudRate)
                                  + "\r\nCR=1\r\nLF=1\r\nSendBefore=1\r\nSendAfter=1\r\nInterval=1\r\n")
        + "[SendBefore]\r\nCount=2\r\nCommand[0]=$PON,1\r\nCommand[1]=$PON,2\r\n"
          "[SendAfter]\r\nCount=2\r\nCommand[0]=$POFF,1\r\nCommand[1]=$POFF,2\r\n";
}
