#include "support/ScenarioFolder.h"

#include <QFile>

#include "settings/SettingsKeys.h"

QString ScenarioFolder::settingsPath() const
{
    return SettingsKeys::filePathIn(folder());
}

void ScenarioFolder::writeSettings(const QByteArray& bytes) const
{
    QFile file(settingsPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write the settings file %s", qPrintable(settingsPath()));
    }
}

QByteArray ScenarioFolder::settings() const
{
    QFile file(settingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray oneProgramSettings(const QByteArray& path, const QByteArray& parameters, const QByteArray& settingsLines)
{
    QByteArray text = "[Settings]\r\nStartApplication=1\r\n" + settingsLines
        + "[Application]\r\nCount=1\r\nName[0]=Mapa\r\nPath[0]=" + path + "\r\n";
    if (!parameters.isNull()) {
        text += "Parameters[0]=" + parameters + "\r\n";
    }
    return text;
}
