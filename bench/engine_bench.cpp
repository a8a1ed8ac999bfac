// Timings of the engine's hot paths: what the configurator runs on every edit, and the cutting
// plan of a large production order. Run by hand: build/bin/engine_bench

#include "engine/cutting.h"
#include "engine/formula.h"
#include "engine/pricing.h"
#include "engine/thermal.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

using namespace mirovel::engine;

namespace {

ArticleRef articleNo(int n, Unit unit)
{
    ArticleRef a;
    a.id = "art-" + std::to_string(n);
    a.code = "A" + std::to_string(n);
    a.name = "Article " + std::to_string(n);
    a.unit = unit;
    a.sellPrice = 1.5 + n % 17;
    a.cost = 0.8 + n % 11;
    a.wastePct = n % 3 == 0 ? 5 : 0;
    a.colorDependent = n % 4 == 0;
    a.barLength = unit == Unit::bar ? std::optional<int>(6500) : std::nullopt;
    a.weightPerUnit = 1.1;
    return a;
}

// A 2 × 2 window with a roller shutter: two columns, each split into a sash over a fixed light.
Design twoByTwoWithShutter()
{
    auto column = [](const std::string &id, const std::string &top, const std::string &bottom,
                     Opening opening) {
        return std::make_shared<Division>(
            id, SplitAxis::horizontal,
            std::vector<Part>{Part(700, std::make_shared<Leaf>(top, opening)),
                              Part(700, std::make_shared<Leaf>(bottom, Opening::fixed))});
    };
    const auto root = std::make_shared<Division>(
        "S1", SplitAxis::vertical,
        std::vector<Part>{Part(800, column("S2", "A1", "A2", Opening::tiltTurnLeft)),
                          Part(800, column("S3", "A3", "A4", Opening::tiltTurnRight))});
    return Design(1600, 1400, root, false,
                  Shutter(false, "right", ShutterMount::top, 200, ShutterDrive::motor));
}

// About a hundred norm rules of the kinds catalogues hold: fixed counts, lengths, areas,
// conditions and rules per opening family.
std::vector<NormRule> catalogueNorms()
{
    const std::vector<std::string> quantities = {
        "FL + ML + 2*SL",
        "1 + S*0.5 + M*0.3",
        "HN",
        "P * 2",
        "ceil(FL / 0.6)",
        "round(G * 1.1, 2)",
        "if(S > 0, S * 4, 0)",
        "BL",
        "max(1, RL)",
        "SL * 2 + ML",
        "N",
        "N * 2",
        "A",
        "RA",
        "RB / 1000 + 1",
    };
    const std::vector<std::optional<std::string>> conditions = {std::nullopt, "S > 0",  "W > 800 && H > 600",
                                                                "  ",         "RB > 0", std::nullopt};
    const std::vector<std::optional<std::string>> families = {std::nullopt, std::nullopt, "tilt_turn",
                                                              "door",       std::nullopt, "turn"};
    std::vector<NormRule> norms;
    for (int i = 0; i < 100; ++i) {
        const std::optional<std::string> family = families[i % families.size()];
        std::string qty = quantities[i % quantities.size()];
        if (!family && qty.find('N') == 0)
            qty = "M + 1";
        norms.push_back(NormRule{articleNo(i, i % 5 == 0 ? Unit::m : Unit::pcs), qty,
                                 conditions[i % conditions.size()], family});
    }
    return norms;
}

PricingInput benchInput()
{
    SystemRef system{1.3, "sys", "System 70", SystemGeometry{}, PriceMode::costPlus, {}};
    int n = 1000;
    for (PieceRole role : {PieceRole::frame, PieceRole::threshold, PieceRole::mullion, PieceRole::transom,
                           PieceRole::sash, PieceRole::bead, PieceRole::reinforcement, PieceRole::adapter})
        system.roleArticles[role] = articleNo(n++, Unit::bar);
    GlassRef glass;
    glass.id = "g1";
    glass.name = "4mm Float / 16 / 4mm Low-E";
    glass.ug = 1.1;
    glass.priceM2 = 38;
    glass.costM2 = 21;
    glass.minArea = 0.3;
    GlassRef panel;
    panel.id = "panel";
    panel.name = "Panel";
    panel.ug = 0.8;
    panel.priceM2 = 55;
    return PricingInput{
        twoByTwoWithShutter(),           system,           1, glass, panel, ColorRef{"w", "White", 0},
        ColorRef{"a", "Anthracite", 12}, catalogueNorms(), {}};
}

void BM_PriceConstructionAndThermal(benchmark::State &state)
{
    const PricingInput input = benchInput();
    for (auto _ : state) {
        Quote1 quote = priceProduct(input);
        Thermal thermal =
            thermalOf(quote.construction, input.system, &input.glass, input.glassById, input.panel);
        benchmark::DoNotOptimize(quote);
        benchmark::DoNotOptimize(thermal);
    }
}
BENCHMARK(BM_PriceConstructionAndThermal)->Unit(benchmark::kMicrosecond);

void BM_FormulaEvalFromCache(benchmark::State &state)
{
    const FormulaVariables vars = {{"W", 1600},  {"H", 1400}, {"S", 2},  {"M", 3},    {"FL", 6.024},
                                   {"ML", 3.06}, {"SL", 5.6}, {"HN", 2}, {"G", 1.85}, {"RB", 200}};
    const std::string text = "if(S > 0, FL + ML + 2*SL, round(G * 1.1, 2)) + max(1, HN) * 0.5";
    Formula::parse(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(Formula::parse(text).eval(vars));
}
BENCHMARK(BM_FormulaEvalFromCache)->Unit(benchmark::kNanosecond);

void BM_OptimiseCuts(benchmark::State &state)
{
    // Frame, sash and bead lengths of a mixed order, repeated.
    std::vector<CutRequest> requests;
    const auto count = static_cast<std::size_t>(state.range(0));
    unsigned seed = 12345;
    while (requests.size() < count) {
        seed = seed * 1103515245u + 12345u;
        requests.push_back(CutRequest{300.0 + (seed >> 8) % 2400, "piece", 45.0, 45.0});
    }
    for (auto _ : state) {
        CutPlan plan = optimiseCuts(requests, 6500);
        benchmark::DoNotOptimize(plan);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_OptimiseCuts)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A stored design far beyond a real one (a real design holds a few adapter pairs): a row of adapter
// pairs, to show that building stays linear in their number.
void BM_ConstructionOfAdapterPairs(benchmark::State &state)
{
    const auto pairs = static_cast<std::size_t>(state.range(0));
    std::vector<Part> row;
    for (std::size_t i = 0; i < pairs; ++i) {
        const std::string n = std::to_string(i);
        row.emplace_back(
            1000, std::make_shared<const Division>(
                      "P" + n, SplitAxis::vertical,
                      std::vector<Part>{{500, std::make_shared<const Leaf>("L" + n, Opening::turnLeft)},
                                        {500, std::make_shared<const Leaf>("R" + n, Opening::turnRight)}},
                      true, 1));
    }
    const Design design(1000.0 * static_cast<double>(pairs), 1400,
                        std::make_shared<const Division>("S1", SplitAxis::vertical, std::move(row)));
    const SystemGeometry geometry;
    for (auto _ : state) {
        Construction construction = Construction::of(design, geometry);
        benchmark::DoNotOptimize(construction);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pairs));
}
BENCHMARK(BM_ConstructionOfAdapterPairs)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
