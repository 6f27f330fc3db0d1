// INI engine costs, each next to a baseline in the same run:
// - reading one key vs only reading the file's bytes (the parse overhead),
//   for a config.ini-sized file and for a 15 MB file (the largest one read);
// - writing one key vs a batch of a whole profile (23 keys): what storing a
//   profile as one replacement costs against a single key write.
#include "bench/GoogleBenchMain.h"
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The 23 keys of one profile section; they fill every profile section of the config-sized file and
// are the keys each profile-store iteration writes into Config6.
const char* const kProfileKeys[] = {
    "K1",          "K2",         "K3",          "K4",           "K5",          "K6",
    "K7",          "K8",         "DPI_LEVEL",   "WHEEL_STATUS", "MACRO_MODE2", "DPI_SET1",
    "DPI_SET_EN1", "DPI_SET2",   "DPI_SET_EN2", "DPI_SET3",     "DPI_SET_EN3", "DPI_SET4",
    "DPI_SET_EN4", "LED_STATUS", "DPI_SPEED",   "WHEEL_SPEED",  "FIRE_TIME"};

// Init plus eleven profile sections, as the delivered file has (about 3 KB).
std::string configSizedFile() {
    // The Init section is followed by 11 sections of 23 keys each, 253 key lines in all, every
    // value 1, with CRLF line ends.
    std::string text = "[Init]\r\nCurConfig=1\r\nVER_SEL=1\r\n";
    const char* const sections[] = {"Config1",   "Config2",   "Config3",     "Config4",
                                    "Config5",   "Config6",   "CfgReset2",   "CfgReset3",
                                    "CfgReset4", "CfgReset5", "CfgReset_EN5"};
    for (const char* section : sections) {
        text += std::string("\r\n[") + section + "]\r\n";
        for (const char* key : kProfileKeys)
            text += std::string(key) + "=1\r\n";
    }
    return text;
}

// 15 MB, just under the largest file the program reads; 1 MB in a short run.
std::string largeFile() {
    // 15u << 20 is 15,728,640 bytes; a short run builds 1,048,576 instead.
    const std::size_t size = vux::bench::runLength(15u << 20, 1u << 20);
    std::string text;
    // Each chunk is about 60 bytes, so the loop overshoots the target by less than one chunk; the
    // 4096 spare bytes cover that and the appended tail without a reallocation.
    text.reserve(size + 4096);
    for (int i = 0; text.size() < size; ++i)
        text += "[Section" + std::to_string(i) + "]\r\nkey=" + std::string(40, 'v') + "\r\n";
    // The looked-up section and key are appended after all the filler, so finding them means going
    // through the whole file.
    return text + "[Config6]\r\nFIRE_TIME=50\r\n";
}

struct Fixture {
    // Declared before path on purpose: members initialise in declaration order, and path is built
    // from dir, which must already exist.
    QTemporaryDir dir;
    QString path;
    // Writes the content once, before timing starts; the file lives as long as the fixture, that
    // is, for the whole benchmark.
    explicit Fixture(const std::string& content) : path(dir.filePath("config.ini")) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content.data(), qint64(content.size()));
    }
};

void BM_FileBytesOnly_ConfigSized(benchmark::State& state) {
    Fixture f(configSizedFile());
    for (auto _ : state) {
        QFile file(f.path);
        file.open(QIODevice::ReadOnly);
        // DoNotOptimize keeps the read bytes alive, so the read cannot be dropped as unused.
        benchmark::DoNotOptimize(file.readAll());
    }
}
BENCHMARK(BM_FileBytesOnly_ConfigSized);

void BM_ReadKey_ConfigSized(benchmark::State& state) {
    Fixture f(configSizedFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(vux::ini::readString(f.path, "CfgReset_EN5", "FIRE_TIME", 5));
}
BENCHMARK(BM_ReadKey_ConfigSized);

void BM_FileBytesOnly_15MB(benchmark::State& state) {
    Fixture f(largeFile());
    for (auto _ : state) {
        QFile file(f.path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
}
BENCHMARK(BM_FileBytesOnly_15MB)->Unit(benchmark::kMillisecond);

void BM_ReadKey_15MB(benchmark::State& state) {
    Fixture f(largeFile());
    // Section and key are passed in lower case, while the file spells them Config6 and FIRE_TIME.
    for (auto _ : state)
        benchmark::DoNotOptimize(vux::ini::readString(f.path, "config6", "fire_time", 5));
}
BENCHMARK(BM_ReadKey_15MB)->Unit(benchmark::kMillisecond);

void BM_WriteOneKey_ConfigSized(benchmark::State& state) {
    Fixture f(configSizedFile());
    int value = 0;
    // ++value % 300 changes on every iteration (1, 2, …, 299, 0, 1 …), so no two consecutive
    // writes store the same value.
    for (auto _ : state)
        vux::ini::writeString(f.path, "Config6", "FIRE_TIME", QString::number(++value % 300));
}
BENCHMARK(BM_WriteOneKey_ConfigSized)->Unit(benchmark::kMicrosecond);

void BM_WriteProfileBatch_ConfigSized(benchmark::State& state) {
    Fixture f(configSizedFile());
    int value = 0;
    for (auto _ : state) {
        vux::ini::WriteBatch batch;
        ++value;
        for (const char* key : kProfileKeys)
            batch.set("Config6", key, QString::number(value % 300));
        // One commit per iteration stores all 23 keys at once.
        batch.commit(f.path);
    }
}
BENCHMARK(BM_WriteProfileBatch_ConfigSized)->Unit(benchmark::kMicrosecond);

void BM_WriteProfileKeyByKey_ConfigSized(benchmark::State& state) {
    Fixture f(configSizedFile());
    int value = 0;
    for (auto _ : state) {
        ++value;
        for (const char* key : kProfileKeys)
            vux::ini::writeString(f.path, "Config6", key, QString::number(value % 300));
    }
}
BENCHMARK(BM_WriteProfileKeyByKey_ConfigSized)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Each entry gives the figure's title, then the benchmark reported as ours, then its baseline,
    // matching the ours-then-baseline order of a figure line.
    return vux::bench::runGoogleBenchmarks(
        argc, argv,
        {{"config.ini: read one key (baseline: the file's bytes only)", "BM_ReadKey_ConfigSized",
          "BM_FileBytesOnly_ConfigSized"},
         {"15 MB INI: read one key (baseline: the file's bytes only)", "BM_ReadKey_15MB",
          "BM_FileBytesOnly_15MB"},
         {"config.ini: store a profile (baseline: key by key)", "BM_WriteProfileBatch_ConfigSized",
          "BM_WriteProfileKeyByKey_ConfigSized"}});
}
