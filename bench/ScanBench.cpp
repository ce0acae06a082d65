// One poll of the process table, ours against its peers: pgrep -x started per poll, libproc2 in
// process, and the floor (one open, read and close per process).
//
//   trovenix_bench_scan [benchmark flags]        timings; NAME is a name that no process bears
//   trovenix_bench_scan --find METHOD NAME       exit 0 when METHOD finds NAME running, else 1
//   trovenix_bench_scan --scan METHOD COUNT      COUNT polls for a missing name (strace, callgrind);
//                                                prints the number of processes

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <QString>

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <libproc2/pids.h>
#include <spawn.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ProcessTable.h"

extern char** environ;

namespace {

// Short enough for pgrep -x, which gives up on names longer than a comm, to look at every process.
const char* const missingName = "nobody-runs-me";

// Visits every process directory of /proc; the listing is the same for every method we own.
template<typename Visit> void forEachProcess(int procFd, Visit visit)
{
    alignas(dirent64) char entries[32768];
    ssize_t count;
    while ((count = ::getdents64(procFd, entries, sizeof(entries))) > 0) {
        for (ssize_t offset = 0; offset < count;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + offset);
            offset += entry->d_reclen;
            if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9') {
                visit(entry->d_name);
            }
        }
    }
}

int processCount()
{
    const int procFd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int count = 0;
    forEachProcess(procFd, [&](const char*) { ++count; });
    ::close(procFd);
    return count;
}

// The least any scan by name can do: open, read and close the smallest file that names a process.
bool floorScan(const char*)
{
    const int procFd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    char path[sizeof(dirent64::d_name) + sizeof("/comm")];
    char comm[64];
    int read = 0;
    forEachProcess(procFd, [&](const char* pid) {
        std::snprintf(path, sizeof(path), "%s/comm", pid);
        const int fd = ::openat(procFd, path, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            read += ::read(fd, comm, sizeof(comm)) > 0;
            ::close(fd);
        }
    });
    ::close(procFd);
    return read < 0;
}

bool trovenixScan(const char* name)
{
    SystemProcessTable table;
    return table.isRunning(QString::fromUtf8(name));
}

// A watcher built on libproc2 keeps its handle between polls and compares comm, a to z without
// case, skipping zombies.
bool libproc2Scan(const char* name)
{
    static pids_item items[] = {PIDS_CMD, PIDS_STATE};
    static pids_info* info = nullptr;
    if (!info && procps_pids_new(&info, items, 2) < 0) {
        return false;
    }
    const pids_fetch* fetch = procps_pids_reap(info, PIDS_FETCH_TASKS_ONLY);
    if (!fetch) {
        return false;
    }
    bool found = false;
    for (int i = 0; i < fetch->counts->total; ++i) {
        const pids_stack* stack = fetch->stacks[i];
        if (PIDS_VAL(1, s_ch, stack, info) != 'Z' && ::strcasecmp(PIDS_VAL(0, str, stack, info), name) == 0) {
            found = true;
        }
    }
    return found;
}

bool pgrepScan(const char* name)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char program[] = "pgrep";
    char exact[] = "-x";
    std::string pattern(name);
    char* arguments[] = {program, exact, pattern.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

using Scan = bool (*)(const char*);

Scan method(const char* name)
{
    const struct
    {
        const char* name;
        Scan scan;
    } methods[] = {{"trovenix", trovenixScan}, {"libproc2", libproc2Scan}, {"pgrep", pgrepScan}, {"floor", floorScan}};
    for (const auto& entry : methods) {
        if (std::strcmp(entry.name, name) == 0) {
            return entry.scan;
        }
    }
    std::fprintf(stderr, "unknown method %s\n", name);
    std::exit(2);
}

double cpuSeconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double childrenCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU time, ours and that of the children a poll starts: on a machine that other work shares, the
// wall clock measures the other work as much as the scan.
void runScan(benchmark::State& state, Scan scan)
{
    const int before = processCount();
    for (auto _ : state) {
        const double self = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double children = childrenCpuSeconds();
        benchmark::DoNotOptimize(scan(missingName));
        state.SetIterationTime(cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - self + childrenCpuSeconds() - children);
    }
    state.counters["processes"] = (before + processCount()) / 2.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--find") == 0) {
        return method(argv[2])(argv[3]) ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--scan") == 0) {
        const Scan scan = method(argv[2]);
        const int count = std::atoi(argv[3]);
        for (int i = 0; i < count; ++i) {
            benchmark::DoNotOptimize(scan(missingName));
        }
        std::printf("%d\n", processCount());
        return 0;
    }

    for (const char* name : {"trovenix", "libproc2", "pgrep", "floor"}) {
        benchmark::RegisterBenchmark(name, runScan, method(name))->UseManualTime()->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
