// The order store's drafts folder with many brochure orders: listing alone (which must stay linear
// in the number of files) and listing followed by loading every order, as the background sync and
// the all-orders screen do. The "per_order" counter is the time for one order.
#include "BenchMain.h"
#include "DraftsFolder.h"

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;
using Folder = OrderDiskManager::DirectoryName;

void perOrder(benchmark::State& state, int count)
{
    state.counters["per_order"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(count);
}

void BM_ListDrafts(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    draftsFolder(count).use();
    OrderDiskManager store;
    for (auto _ : state) {
        auto files = store.listFiles<SaveBrochuresOrder>(Folder::draft);
        if (!files || files->size() != static_cast<std::size_t>(count))
            state.SkipWithError("listing failed");
        benchmark::DoNotOptimize(files);
    }
    perOrder(state, count);
}
BENCHMARK(BM_ListDrafts)->Arg(bench::sized(1'000))->Arg(bench::sized(10'000))->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_ListAndLoadDrafts(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    draftsFolder(count).use();
    OrderDiskManager store;
    for (auto _ : state) {
        const auto files = store.listFiles<SaveBrochuresOrder>(Folder::draft);
        std::size_t loaded = 0;
        for (const StoredOrderFileInfo& file : files.value()) {
            auto order = store.load<SaveBrochuresOrder>(file.fileName, file.directory);
            loaded += order.has_value();
            benchmark::DoNotOptimize(order);
        }
        if (loaded != static_cast<std::size_t>(count))
            state.SkipWithError("an order did not load");
    }
    perOrder(state, count);
}
BENCHMARK(BM_ListAndLoadDrafts)->Arg(bench::sized(10'000))->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
