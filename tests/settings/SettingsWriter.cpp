// The other program on the settings file, for the tests that need a second process:
//   SettingsWriter FILE                 writes in a loop until it is killed (the power-cut test)
//   SettingsWriter FILE keys PREFIX N   writes the keys PREFIX0 .. PREFIX<N-1>, one write each
//   SettingsWriter FILE hold MS         begins an editing batch, writes held=1, says "ready",
//                                       waits MS milliseconds and commits
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QFile>
#include <QThread>

#include "settings/SettingsError.h"
#include "settings/SettingsFile.h"

namespace {

void ready()
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

[[noreturn]] void loop(SettingsFile& settings)
{
    const QByteArray values[] = {QByteArray(1000, '1'), QByteArray(1900, '2')};
    const QByteArray keys[] = {"a", "b", "c", "d"};
    ready();
    for (unsigned pass = 0;; ++pass) {
        for (const QByteArray& key : keys) {
            settings.writeString("S", key, values[pass % 2]);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4 && argc != 5) {
        std::fputs("usage: SettingsWriter FILE [keys PREFIX N | hold MS]\n", stderr);
        return 2;
    }
    SettingsFile settings(QFile::decodeName(argv[1]));
    if (argc == 2) {
        loop(settings);
    }
    const QByteArray mode = argv[2];
    try {
        if (mode == "keys" && argc == 5) {
            ready();
            for (int i = 0, count = std::atoi(argv[4]); i < count; ++i) {
                settings.writeString("S", argv[3] + QByteArray::number(i), "1");
            }
            return 0;
        }
        if (mode == "hold" && argc == 4) {
            SettingsBatch batch(settings);
            settings.writeString("S", "held", "1");
            ready();
            QThread::msleep(std::strtoul(argv[3], nullptr, 10));
            batch.commit();
            return 0;
        }
    } catch (const SettingsError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 2;
}
