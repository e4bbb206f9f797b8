// Reading large INI files: parse time and the memory a document holds, for the shapes of file that used to
// stall the start (many sections) and the largest file that is read at all (16 MB).
#include "core/Options.h"
#include "core/UnitTable.h"
#include "formats/IniDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

// `count` sections "[S<n>]" each followed by an empty line, as a save writes them.
QByteArray sections(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i) text += "[S" + QByteArray::number(i) + "]\r\n\r\n";
    return text;
}

// Lines made by `line(i)` until the text reaches the largest size that is read.
template <class Line> QByteArray upToLimit(const QByteArray& head, Line line) {
    QByteArray text = head;
    for (int i = 0; text.size() < IniDocument::MaxFileSize - 64; ++i) text += line(i);
    return text;
}

qint64 heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd); // small blocks and mapped ones
}

void parse(benchmark::State& state, const QByteArray& text) {
    qint64 held = 0;
    for (auto _ : state) {
        const qint64 before = heapInUse();
        IniDocument ini;
        ini.parse(text);
        held = heapInUse() - before;
        benchmark::DoNotOptimize(ini.sectionExists(QStringLiteral("Options")));
    }
    state.counters["file_MB"] = double(text.size()) / (1 << 20);
    state.counters["held_MB"] = double(held) / (1 << 20);
}

void BM_Parse80000Sections(benchmark::State& state) {
    parse(state, sections(80000));
}
BENCHMARK(BM_Parse80000Sections)->Unit(benchmark::kMillisecond);

void BM_Parse16MBOfSmallSections(benchmark::State& state) {
    parse(state, upToLimit({}, [](int i) { return "[S" + QByteArray::number(i) + "]\r\n"; }));
}
BENCHMARK(BM_Parse16MBOfSmallSections)->Unit(benchmark::kMillisecond);

void BM_Parse16MBOfKeysInOneSection(benchmark::State& state) {
    parse(state, upToLimit("[Options]\r\n", [](int i) { return "k" + QByteArray::number(i) + "=1\r\n"; }));
}
BENCHMARK(BM_Parse16MBOfKeysInOneSection)->Unit(benchmark::kMillisecond);

void BM_Parse16MBOfShortLines(benchmark::State& state) {
    // The most lines a file can hold: one character each, kept on rewrite as they stand.
    parse(state, upToLimit("[Options]\r\n", [](int) { return QByteArray("x\n"); }));
}
BENCHMARK(BM_Parse16MBOfShortLines)->Unit(benchmark::kMillisecond);

void BM_Parse16MBWithAStrayByteOnEveryLine(benchmark::State& state) {
    parse(state, upToLimit("[Options]\r\n", [](int i) { return "k" + QByteArray::number(i) + "=\xe9\r\n"; }));
}
BENCHMARK(BM_Parse16MBWithAStrayByteOnEveryLine)->Unit(benchmark::kMillisecond);

// What a start does with such a file: the options and the units read it, and each save reads and writes it.
void BM_StartAndSaveWith80000Sections(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Tarvel.ini");
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write("[Options]\r\nFirstTime=0\r\n" + sections(80000));
    f.close();
    for (auto _ : state) {
        Options options(file);
        UnitTable units(file);
        benchmark::DoNotOptimize(options.save() && units.save());
    }
}
BENCHMARK(BM_StartAndSaveWith80000Sections)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
