// The receiver stream against gpsd's own packet lexer on the same bytes: gpsd's recorded receivers,
// one after the other, each taken apart from its first byte to its last.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include "receiver/ReceiverStream.h"

#include "GpsdPacketLexer.h"

namespace {

QByteArrayList recordings()
{
    QByteArrayList all;
    const QDir logs(QStringLiteral(TROVENIX_GPSD_LOGS));
    for (const QString& name : logs.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            all.append(file.readAll());
        }
    }
    return all;
}

const QByteArrayList& logs()
{
    static const QByteArrayList all = recordings();
    return all;
}

qint64 totalBytes()
{
    qint64 total = 0;
    for (const QByteArray& log : logs()) {
        total += log.size();
    }
    return total;
}

// As the serial port hands them over.
constexpr qsizetype Piece = 1024;

void stream(benchmark::State& state)
{
    qint64 packets = 0;
    for (auto _ : state) {
        for (const QByteArray& log : logs()) {
            ReceiverStream stream;
            for (qsizetype at = 0; at < log.size(); at += Piece) {
                packets += stream.feed(log.mid(at, Piece)).size();
            }
            packets += stream.flush().size();
        }
    }
    benchmark::DoNotOptimize(packets);
    state.SetBytesProcessed(state.iterations() * totalBytes());
    state.counters["bytes"] = double(totalBytes());
}

void gpsd_lexer(benchmark::State& state)
{
    qint64 packets = 0;
    for (auto _ : state) {
        for (const QByteArray& log : logs()) {
            GpsdPacketLexer lexer;
            for (qsizetype at = 0; at < log.size(); at += Piece) {
                const qsizetype size = std::min(Piece, log.size() - at);
                lexer.feed(log.constData() + at, std::size_t(size), [&](int, const char*, std::size_t) { ++packets; });
            }
        }
    }
    benchmark::DoNotOptimize(packets);
    state.SetBytesProcessed(state.iterations() * totalBytes());
}

} // namespace

BENCHMARK(stream)->Unit(benchmark::kMillisecond);
BENCHMARK(gpsd_lexer)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
