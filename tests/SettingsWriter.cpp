// Writes the settings file in a loop until it is killed: the other side of the power-cut test.
#include <cstdio>

#include <QByteArray>
#include <QFile>

#include "settings/SettingsFile.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: SettingsWriter FILE\n", stderr);
        return 2;
    }
    SettingsFile settings(QFile::decodeName(argv[1]));
    const QByteArray values[] = {QByteArray(1000, '1'), QByteArray(1900, '2')};
    const QByteArray keys[] = {"a", "b", "c", "d"};
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (unsigned pass = 0;; ++pass) {
        for (const QByteArray& key : keys) {
            settings.writeString("S", key, values[pass % 2]);
        }
    }
}
