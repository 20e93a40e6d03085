// Loading a far-field table with the calculator's own reader (both passes), beside a
// plain read of the same file's lines in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

#include "calculator/calculator.h"
#include "host/host.h"
#include "tests/support/table_writer.h"
#include "tests/support/temp_folder.h"

namespace {

class VirtualClock final : public host::Clock {
public:
    int64_t now_ms() override { return now_; }
    void sleep_ms(int64_t ms) override { now_ += ms > 0 ? ms : 0; }
    bool wall_time(std::time_t& out) override {
        out = 0;
        return true;
    }

private:
    int64_t now_ = 0;
};

class NoSound final : public host::SoundSink {
public:
    void play_beep() override {}
};

class NoBoxes final : public host::MessageBoxes {
public:
    bool yes_no(const std::string&, const std::string&) override { return false; }
    void ok(const std::string&, const std::string&) override {}
};

// A beam at azimuth 0, elevation 15 over a -25 dBi floor: some 3,000 distinct gains
// at two decimals, like a real export.
double pattern(int azimuth, int elevation) {
    constexpr double d = 3.14159265358979323846 / 180;
    const double c = std::cos(elevation * d) * std::cos(azimuth * d) * std::cos(15 * d) +
                     std::sin(elevation * d) * std::sin(15 * d);
    return 10 * std::log10(std::max(0.003, 7.079 * std::pow(std::max(c, 0.0), 4)));
}

// Every gain different: the worst case for the reader.
double all_distinct(int azimuth, int elevation) { return -60 + ((elevation + 90) * 361 + azimuth) * 0.001; }

// The benchmark's tables live in a fresh folder of its own, removed at exit.
const support::TempFolder& bench_folder() {
    static const support::TempFolder folder{"orvane_bench"};
    return folder;
}

// The benchmark table, written once.
struct BenchTable {
    std::string path = bench_folder().file("table.txt");
    BenchTable() { support::write_far_field_table(path, pattern); }
};

const std::string& table_path() {
    static const BenchTable table;
    return table.path;
}

// The floor: every line of the same file, read and dropped.
void BM_PlainReadOfTheTable(benchmark::State& state) {
    const std::string& path = table_path();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        int64_t lines = 0;
        while (std::getline(in, line)) ++lines;
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_PlainReadOfTheTable)->Unit(benchmark::kMillisecond);

// Both passes: the resolution check on lines 13 and 14, then all 65,893 lines with
// the gain fields, the maximum and the integrand grid.
void BM_TableLoad(benchmark::State& state) {
    const std::string& path = table_path();
    VirtualClock clock;
    NoSound sound;
    NoBoxes boxes;
    host::Host h(clock, sound, boxes);
    calc::Calculator c(h);
    c.data().table_file_name = path;
    for (auto _ : state) {
        c.read_far_field_table();
        benchmark::DoNotOptimize(c.data().integrand.data());
    }
    if (!(c.data().max_gain > 8.4f)) state.SkipWithError("the table was not read");
}
BENCHMARK(BM_TableLoad)->Unit(benchmark::kMillisecond);

void BM_TableLoadAllGainsDistinct(benchmark::State& state) {
    const std::string p = bench_folder().file("distinct.txt");
    support::TableOptions o;
    o.gain_decimals = 3;
    support::write_far_field_table(p, all_distinct, o);
    VirtualClock clock;
    NoSound sound;
    NoBoxes boxes;
    host::Host h(clock, sound, boxes);
    calc::Calculator c(h);
    c.data().table_file_name = p;
    for (auto _ : state) {
        c.read_far_field_table();
        benchmark::DoNotOptimize(c.data().integrand.data());
    }
}
BENCHMARK(BM_TableLoadAllGainsDistinct)->Unit(benchmark::kMillisecond);

void BM_WriteTable(benchmark::State& state) {
    const std::string p = bench_folder().file("written.txt");
    for (auto _ : state) benchmark::DoNotOptimize(support::write_far_field_table(p, pattern));
}
BENCHMARK(BM_WriteTable)->Unit(benchmark::kMillisecond);

}  // namespace
