// The order store's drafts folder with many brochure orders: listing alone (which must stay linear
// in the number of files) and listing followed by loading every order, as the background sync and
// the all-orders screen do; and the store's index of order keys as a start finds it: built from
// every file when it has no file of its own (the first start), checked against the files when it has
// one. The "per_order" counter is the time for one order.
#include "BenchMain.h"
#include "DraftsFolder.h"
#include "orders/store/OrderCopies.h"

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

// A start's first use of the index: `build` without its file (each file read for its key), else
// with the file the last start wrote (each file's dates checked against it).
void startIndex(benchmark::State& state, bool build)
{
    const int count = static_cast<int>(state.range(0));
    draftsFolder(count).use();
    OrderDiskManager store;
    const fs::path indexFile = order_key_index::indexFile(store.ordersDirectoryURL());
    // The drafts were written a moment ago; a start finds them older than the margin within which a
    // change may hide from their dates.
    const std::chrono::nanoseconds margin = order_key_index::setRecentChangeMarginForTesting(std::chrono::nanoseconds(0));
    order_key_index::forgetForTesting();
    indexStoredCopies(store);
    for (auto _ : state) {
        state.PauseTiming();
        order_key_index::forgetForTesting();
        if (build)
            fs::remove(indexFile);
        state.ResumeTiming();
        const std::size_t read = indexStoredCopies(store);
        if (read != (build ? static_cast<std::size_t>(count) : 0))
            state.SkipWithError("the index read other files than expected");
    }
    order_key_index::setRecentChangeMarginForTesting(margin);
    perOrder(state, count);
}

void BM_BuildIndexAtFirstStart(benchmark::State& state)
{
    startIndex(state, true);
}
BENCHMARK(BM_BuildIndexAtFirstStart)->Arg(bench::sized(5'000))->Unit(benchmark::kMillisecond);

void BM_CheckIndexAtStart(benchmark::State& state)
{
    startIndex(state, false);
}
BENCHMARK(BM_CheckIndexAtStart)->Arg(bench::sized(5'000))->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
