// Zone integration against the cheapest possible pass over the same grid.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "calculator/gain_field.h"
#include "calculator/integration.h"

namespace {

std::vector<double> beam_integrand() {
    std::vector<double> g(calc::GRID_ELEMENTS, 0.0);
    for (int phi = 0; phi <= 360; ++phi) {
        for (int16_t theta = 0; theta <= 180; ++theta) {
            const double d = 3.141592653589793 / 180;
            const double c = std::sin(theta * d) * std::cos(phi * d);
            const double dbi = 10 * std::log10(std::max(0.001, 6 * c * c * c * c)) ;
            g[calc::grid_index(phi, theta)] = calc::integrand_element(dbi, theta);
        }
    }
    return g;
}

const std::vector<double>& grid() {
    static const std::vector<double> g = beam_integrand();
    return g;
}

// The floor: one plain pass summing the 65,341 grid values.
void BM_GridSumFloor(benchmark::State& state) {
    const double* g = grid().data();
    for (auto _ : state) {
        double sum = 0;
        for (int32_t k = 1; k < calc::GRID_ELEMENTS; ++k) sum += g[k];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (calc::GRID_ELEMENTS - 1));
}
BENCHMARK(BM_GridSumFloor);

void BM_ZoneIntegralsOneAlpha(benchmark::State& state) {
    const double* g = grid().data();
    std::array<double, calc::ROW_INTEGRAL_ELEMENTS> rows{};
    for (auto _ : state) {
        auto z = calc::zone_integrals(g, rows.data(), static_cast<int16_t>(state.range(0)));
        benchmark::DoNotOptimize(z);
    }
}
BENCHMARK(BM_ZoneIntegralsOneAlpha)->Arg(0)->Arg(30)->Arg(90);

// A result page: the 19 rows of alpha 0, 5, ..., 90.
void BM_ZoneIntegralsPageOf19(benchmark::State& state) {
    const double* g = grid().data();
    std::array<double, calc::ROW_INTEGRAL_ELEMENTS> rows{};
    for (auto _ : state) {
        for (int16_t alpha = 0; alpha <= 90; alpha = static_cast<int16_t>(alpha + 5)) {
            auto z = calc::zone_integrals(g, rows.data(), alpha);
            benchmark::DoNotOptimize(z);
        }
    }
}
BENCHMARK(BM_ZoneIntegralsPageOf19)->Unit(benchmark::kMillisecond);

// Arg: how many distinct gains come round in turn (1: always the same gain; 100,000:
// more than the memo holds, so every call pays for the power function).
void BM_IntegrandElement(benchmark::State& state) {
    const int distinct = static_cast<int>(state.range(0));
    int i = 0;
    int16_t theta = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calc::integrand_element(-30.0 + i * 0.0007, theta));
        i = i + 1 == distinct ? 0 : i + 1;
        theta = static_cast<int16_t>(theta == 180 ? 0 : theta + 1);
    }
}
BENCHMARK(BM_IntegrandElement)->Arg(1)->Arg(100000);

}  // namespace
