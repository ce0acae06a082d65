#include "ports/PortDiagnosis.h"

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ports/DevicePath.h"
#include "ports/PortServices.h"

using namespace Qt::StringLiterals;

namespace {

QString groupName(gid_t gid)
{
    char buffer[4096];
    group entry {};
    group* found = nullptr;
    if (getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
        return QString();
    }
    return QString::fromLocal8Bit(found->gr_name);
}

// The name of a process that has the device open, from /proc; empty when none can be seen (another
// user's descriptors cannot be read).
QString holderOf(const QString& device)
{
    const QString self = QString::number(getpid());
    const QStringList processes = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        if (pid == self || pid.isEmpty() || !pid.at(0).isDigit()) {
            continue;
        }
        const QDir descriptors(u"/proc/"_s + pid + u"/fd"_s);
        const QFileInfoList links = descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& link : links) {
            if (link.symLinkTarget() != device) {
                continue;
            }
            QFile comm(u"/proc/"_s + pid + u"/comm"_s);
            if (comm.open(QIODevice::ReadOnly)) {
                return QString::fromLocal8Bit(comm.readAll().trimmed());
            }
        }
    }
    return QString();
}

// Whether the device refuses to be opened because it is in use: another program holds it for
// exclusive use (as gpsd and ModemManager do), whether or not that program can be seen.
bool refusedAsBusy(const QByteArray& native)
{
    const int descriptor = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0) {
        ::close(descriptor);
        return false;
    }
    return errno == EBUSY;
}

} // namespace

PortProbe probeSerialPort(const QString& name)
{
    PortProbe probe;
    const QString path = devicePath(name);
    const QByteArray native = QFile::encodeName(path);
    struct stat status
    {
    };
    if (::stat(native.constData(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            probe.state = PortProbe::State::Missing;
        }
        return probe;
    }
    if (::access(native.constData(), R_OK | W_OK) != 0 && errno == EACCES) {
        probe.state = PortProbe::State::NoPermission;
        probe.group = groupName(status.st_gid);
        return probe;
    }
    const QString device = resolvedDevicePath(path);
    if (modemManagerDevices(PortServiceTimeoutMs).contains(device)) {
        probe.state = PortProbe::State::Busy;
        probe.modemManager = true;
        return probe;
    }
    probe.holder = holderOf(device);
    if (!probe.holder.isEmpty() || refusedAsBusy(native)) {
        probe.state = PortProbe::State::Busy;
    }
    return probe;
}
