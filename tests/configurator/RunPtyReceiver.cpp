// A pseudo-terminal receiver for the desktop checks. usage: RunPtyReceiver FOLDER [STAND-IN]
// Without a stand-in it answers every command ended with CR LF with "OK" and three position
// sentences; with one (u-blox, u-blox-binary, mediatek, modem) it plays that receiver. Writes the
// slave's path to FOLDER/port, and everything received so far to FOLDER/received; ends when
// FOLDER/stop appears.
#include <QFile>
#include <QHash>
#include <QThread>

#include "support/PtyReceiver.h"
#include "support/StandInReceiver.h"

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path + QStringLiteral(".new"));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && (QFile::remove(path) || !QFile::exists(path)) && file.rename(path);
}

} // namespace

int main(int argc, char* argv[])
{
    const QHash<QByteArray, StandIn> standIns = {
        {"u-blox", StandIn::UbloxBanner},
        {"u-blox-binary", StandIn::UbloxBinary},
        {"u-blox-zed-f9p", StandIn::UbloxZedF9p},
        {"mediatek", StandIn::MediaTek},
        {"modem", StandIn::Modem},
    };
    if (argc < 2 || argc > 3 || (argc == 3 && !standIns.contains(argv[2]))) {
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    PtyReceiver receiver;
    if (!receiver.isValid()) {
        qWarning("%s", qPrintable(receiver.errorText()));
        return 1;
    }
    if (argc == 3) {
        playStandIn(receiver, standIns.value(argv[2]));
    } else {
        receiver.setTerminator("\r\n");
        receiver.setDefaultAnswer(PtyReceiver::text("OK\r\n" + PtyReceiver::nmea(186)));
    }
    receiver.start();
    if (!writeFile(folder + QStringLiteral("/port"), receiver.slavePath().toLocal8Bit())) {
        return 1;
    }
    QByteArray written;
    while (!QFile::exists(folder + QStringLiteral("/stop"))) {
        const QByteArray received = receiver.received();
        if (received != written && writeFile(folder + QStringLiteral("/received"), received)) {
            written = received;
        }
        QThread::msleep(50);
    }
    return 0;
}
