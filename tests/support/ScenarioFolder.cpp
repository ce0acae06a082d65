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
