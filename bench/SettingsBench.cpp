// The configurator's load and save of a full settings file (255 entries in each of the three
// lists) against one plain read and one plain atomic write of the same bytes.

#include <cstdio>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsLists.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWrite.h"

namespace {

using namespace SettingsKeys;
using namespace SettingsLists;

struct FullSettings
{
    QList<QByteArray> sendBefore;
    QList<QByteArray> sendAfter;
    QList<ApplicationEntry> applications;
};

FullSettings fullSettings()
{
    FullSettings settings;
    for (int i = 0; i < MaxListEntries; ++i) {
        const QByteArray n = QByteArray::number(i).rightJustified(3, '0');
        settings.sendBefore.append("$PSRF103,0" + QByteArray::number(i % 6) + ",00,01,01*" + n);
        settings.sendAfter.append("$PSRF117,16*" + n);
        settings.applications.append({"Mapa \xc5\x81\xc3\xb3\x64\xc5\xba " + n,
                                      "C:\\Program Files\\Nawigacja " + n + "\\nav" + n + ".exe",
                                      "--port COM3 --baud 4800 --profile \"car " + n + "\""});
    }
    return settings;
}

// What the configurator's load reads, in its order.
void load(const SettingsFile& file, FullSettings& into)
{
    const SettingsView stored(file, Program::Configurator);
    benchmark::DoNotOptimize(stored.read(RS232Connect));
    benchmark::DoNotOptimize(stored.read(RS232Port));
    benchmark::DoNotOptimize(stored.text(RS232BaudRate));
    benchmark::DoNotOptimize(stored.read(CR));
    benchmark::DoNotOptimize(stored.read(LF));
    benchmark::DoNotOptimize(stored.read(SendBefore));
    benchmark::DoNotOptimize(stored.read(StartApplication));
    benchmark::DoNotOptimize(stored.read(Interval));
    benchmark::DoNotOptimize(stored.read(SendAfter));
    into.sendBefore = readCommandList(file, CommandList::Before);
    into.applications = readApplicationList(file);
    into.sendAfter = readCommandList(file, CommandList::After);
}

// What the configurator's OK writes, in its order.
void save(SettingsFile& file, const FullSettings& settings)
{
    write(file, RS232Connect, true);
    write(file, RS232Port, "ttyUSB0");
    writeText(file, RS232BaudRate, "4800");
    write(file, CR, true);
    write(file, LF, true);
    write(file, SendBefore, true);
    write(file, StartApplication, false);
    write(file, Interval, 5);
    write(file, SendAfter, true);
    rewriteCommandList(file, CommandList::Before, settings.sendBefore);
    rewriteApplicationList(file, settings.applications);
    rewriteCommandList(file, CommandList::After, settings.sendAfter);
}

// The bytes of a full file as the configurator's save leaves them: made once, by one save.
const QByteArray& fullFileBytes()
{
    static const QByteArray bytes = [] {
        const QTemporaryDir dir;
        const QString path = filePathIn(dir.path());
        SettingsFile file(path);
        save(file, fullSettings());
        QFile written(path);
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    }();
    return bytes;
}

// A fresh folder holding the full file.
class Folder
{
public:
    Folder()
        : m_file(filePathIn(m_dir.path()))
    {
        QFile file(m_file);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(fullFileBytes());
        }
    }

    const QString& file() const { return m_file; }
    const QByteArray& bytes() const { return fullFileBytes(); }

private:
    QTemporaryDir m_dir;
    QString m_file;
};

void settingsLoad(benchmark::State& state)
{
    const Folder folder;
    const SettingsFile file(folder.file());
    FullSettings loaded;
    for (auto _ : state) {
        load(file, loaded);
    }
    state.counters["bytes"] = folder.bytes().size();
    if (loaded.applications.size() != MaxListEntries) {
        state.SkipWithError("the full file did not load whole");
    }
}

// The same reads inside one batch: the file is read and parsed once.
void settingsLoadBatch(benchmark::State& state)
{
    const Folder folder;
    SettingsFile file(folder.file());
    FullSettings loaded;
    for (auto _ : state) {
        SettingsBatch batch(file);
        load(file, loaded);
    }
    if (loaded.applications.size() != MaxListEntries) {
        state.SkipWithError("the full file did not load whole");
    }
}

void plainRead(benchmark::State& state)
{
    const Folder folder;
    const QByteArray path = QFile::encodeName(folder.file());
    char buffer[1 << 16];
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        QByteArray bytes;
        ssize_t count;
        while ((count = ::read(fd, buffer, sizeof(buffer))) > 0) {
            bytes.append(buffer, count);
        }
        ::close(fd);
        benchmark::DoNotOptimize(bytes);
    }
}

void settingsSave(benchmark::State& state)
{
    const Folder folder;
    SettingsFile file(folder.file());
    const FullSettings settings = fullSettings();
    for (auto _ : state) {
        save(file, settings);
    }
}

// The same writes inside one batch: one read, one atomic replacement.
void settingsSaveBatch(benchmark::State& state)
{
    const Folder folder;
    SettingsFile file(folder.file());
    const FullSettings settings = fullSettings();
    for (auto _ : state) {
        SettingsBatch batch(file);
        save(file, settings);
        batch.commit();
    }
}

// Written beside, flushed to disk, renamed over: the same promise a settings write keeps.
void plainAtomicWrite(benchmark::State& state)
{
    const Folder folder;
    for (auto _ : state) {
        QSaveFile file(folder.file());
        if (!file.open(QIODevice::WriteOnly) || file.write(folder.bytes()) != folder.bytes().size() || !file.commit()) {
            state.SkipWithError("plain write failed");
            break;
        }
    }
}

} // namespace

BENCHMARK(settingsLoad)->Name("load")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(settingsLoadBatch)->Name("load_batch")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(plainRead)->Name("plain_read")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(settingsSave)->Name("save")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(settingsSaveBatch)->Name("save_batch")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(plainAtomicWrite)->Name("plain_atomic_write")->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
