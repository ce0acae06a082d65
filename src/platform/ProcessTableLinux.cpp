#include "platform/ProcessTable.h"

#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <QByteArray>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "core/FileDescriptor.h"
#include "core/NameText.h"

namespace {

// The kernel keeps at most this many bytes of a process's name (TASK_COMM_LEN less its NUL).
constexpr std::size_t commLength = 15;

bool imageMatches(std::string_view image, std::string_view name)
{
    return sameIgnoringAsciiCase(fileNamePart(image), name) || sameIgnoringAsciiCase(image, name);
}

// One open, one read, one close: every file under /proc/PID that we read is produced whole by its
// first read when the buffer is large enough. Returns the byte count, or -1.
ssize_t readProcFile(int procFd, const char* path, char* buffer, std::size_t size)
{
    const FileDescriptor file(::openat(procFd, path, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        return -1;
    }
    return ::read(file.get(), buffer, size);
}

// One look at the process table for one name. Nothing is allocated per process.
class Scan
{
public:
    Scan(int procFd, std::string_view name)
        : m_procFd(procFd)
        , m_name(name)
        , m_key(fileNamePart(name))
    {
    }

    bool runs(const char* pid) const
    {
        char path[32];
        const std::size_t pidLength = std::strlen(pid);
        if (pidLength + sizeof("/cmdline") > sizeof(path)) {
            return false;
        }
        std::memcpy(path, pid, pidLength);
        char* leaf = path + pidLength;

        // The hot path: comm is the cheapest file that names the process.
        char comm[64];
        std::memcpy(leaf, "/comm", sizeof("/comm"));
        const ssize_t commRead = readProcFile(m_procFd, path, comm, sizeof(comm));
        if (commRead <= 0) {
            return false;
        }
        std::string_view name(comm, static_cast<std::size_t>(commRead));
        if (name.back() == '\n') {
            name.remove_suffix(1);
        }
        const bool commIsName = sameIgnoringAsciiCase(name, m_name);
        const bool commMayBeCut = name.size() == commLength;
        const bool candidate = commIsName || sameIgnoringAsciiCase(name, m_key)
            || (commMayBeCut && m_key.size() > commLength && sameIgnoringAsciiCase(name, m_key.substr(0, commLength)));
        if (!candidate || isZombie(path, leaf)) {
            return false;
        }
        if (commIsName && !commMayBeCut) {
            return true;
        }

        // comm may be the first 15 bytes of a longer name, or the name is a whole path: the
        // program's argv[0] or its executable has to confirm it. A script started through "#!" has
        // the interpreter as both; the script is its first argument.
        char arguments[4096];
        std::memcpy(leaf, "/cmdline", sizeof("/cmdline"));
        const ssize_t argumentsRead = readProcFile(m_procFd, path, arguments, sizeof(arguments));
        bool known = false;
        if (argumentsRead > 0) {
            std::string_view rest(arguments, static_cast<std::size_t>(argumentsRead));
            for (int i = 0; i < 2 && !rest.empty(); ++i) {
                const std::size_t end = rest.find('\0');
                if (end == std::string_view::npos && argumentsRead == static_cast<ssize_t>(sizeof(arguments))) {
                    break;
                }
                const std::string_view argument = rest.substr(0, end);
                known = known || !argument.empty();
                if (imageMatches(argument, m_name)) {
                    return true;
                }
                rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            }
        }

        // Another user's executable link cannot be read; a Wine program's points at the loader.
        char exe[4096];
        std::memcpy(leaf, "/exe", sizeof("/exe"));
        const ssize_t exeRead = ::readlinkat(m_procFd, path, exe, sizeof(exe));
        if (exeRead > 0 && exeRead < static_cast<ssize_t>(sizeof(exe))) {
            std::string_view target(exe, static_cast<std::size_t>(exeRead));
            // A program whose file was replaced while it runs (an update) still runs.
            constexpr std::string_view deleted = " (deleted)";
            if (target.size() > deleted.size() && target.substr(target.size() - deleted.size()) == deleted) {
                target.remove_suffix(deleted.size());
            }
            if (imageMatches(target, m_name)) {
                return true;
            }
            known = true;
        }

        // A name of exactly 15 bytes that comm holds whole: only a longer argv[0] or executable
        // could tell it apart, and neither can be seen.
        return commIsName && !known;
    }

private:
    // A zombie keeps its comm until its parent collects it, but it no longer runs.
    bool isZombie(char* path, char* leaf) const
    {
        char stat[512];
        std::memcpy(leaf, "/stat", sizeof("/stat"));
        const ssize_t statRead = readProcFile(m_procFd, path, stat, sizeof(stat));
        if (statRead <= 0) {
            return true;
        }
        // "PID (comm) S ...": comm may hold ')' itself, so the state follows the last one.
        const std::string_view line(stat, static_cast<std::size_t>(statRead));
        const std::size_t close = line.rfind(')');
        if (close == std::string_view::npos || close + 2 >= line.size()) {
            return true;
        }
        const char state = line[close + 2];
        return state == 'Z' || state == 'X' || state == 'x';
    }

    int m_procFd;
    std::string_view m_name;
    std::string_view m_key;
};

} // namespace

bool SystemProcessTable::isRunning(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    if (utf8.isEmpty()) {
        return false;
    }
    const FileDescriptor proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (proc.get() < 0) {
        return false;
    }
    const Scan scan(proc.get(), std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));

    if (m_lastMatch > 0) {
        char pid[24];
        const auto written = std::to_chars(pid, pid + sizeof(pid) - 1, m_lastMatch);
        *written.ptr = '\0';
        if (scan.runs(pid)) {
            return true;
        }
    }

    // Large enough for a few hundred entries per call, so listing costs little beside the reads.
    alignas(dirent64) char entries[32768];
    for (;;) {
        const ssize_t count = ::getdents64(proc.get(), entries, sizeof(entries));
        if (count <= 0) {
            m_lastMatch = 0;
            return false;
        }
        for (ssize_t offset = 0; offset < count;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + offset);
            offset += entry->d_reclen;
            if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9' && scan.runs(entry->d_name)) {
                m_lastMatch = std::strtoll(entry->d_name, nullptr, 10);
                return true;
            }
        }
    }
}
