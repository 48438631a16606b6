// The order store's drafts folder with many brochure orders: listing alone (which must stay linear
// in the number of files) and listing followed by loading every order, as the background sync and
// the all-orders screen do. The "per_order" counter is the time for one order.
#include "brochure/SaveBrochuresOrder.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/foundation/DeviceFolders.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using Folder = OrderDiskManager::DirectoryName;

// A menu of ordinary size: a customer with its contact data, six brands of three formats with two
// prices each, and two categories of other drinks.
SaveBrochuresOrder sampleOrder(int number)
{
    SaveBrochuresOrder order;
    order.save = NetworkManager::OrderRequestType::saveCloud;
    order.filename = "Pedido " + std::to_string(number);
    order.orderLines.push_back({ PriceType::main, 50 });
    order.menu.style = 12;
    order.menu.language1Id = 1;
    order.menu.customer.name = "Bar La Esquina " + std::to_string(number);
    order.menu.customer.email = "barra@example.com";
    order.menu.customer.telephone = "600123456";
    order.menu.customer.contact = "María Pérez";
    order.menu.customer.pold = std::to_string(100000 + number);
    order.menu.customer.placePostalCode = "28001";
    order.menu.customer.placeLocality = "Madrid";
    for (int brand = 1; brand <= 6; ++brand) {
        SaveBrochuresOrder::Menu::BeerBrand entry;
        entry.brand = brand;
        entry.name = "Marca " + std::to_string(brand);
        for (int format = 1; format <= 3; ++format) {
            SaveBrochuresOrder::Menu::BeerBrand::Beer beer;
            beer.id = brand * 10 + format;
            beer.volume = 33;
            beer.prices = { { 1, 2.5 + format }, { 2, 3.1 + format } };
            entry.beers.push_back(beer);
        }
        order.menu.beerBrands.push_back(entry);
    }
    std::vector<SaveBrochuresOrder::Menu::OtherDrinkCategory> categories;
    for (int category = 1; category <= 2; ++category) {
        SaveBrochuresOrder::Menu::OtherDrinkCategory entry;
        entry.id = category;
        entry.name = "Categoría " + std::to_string(category);
        for (int drink = 1; drink <= 5; ++drink) {
            SaveBrochuresOrder::Menu::OtherDrinkCategory::OtherDrink other;
            other.id = drink;
            other.name = "Bebida " + std::to_string(drink);
            other.position = drink;
            other.prices = { { PriceType::main, 4.0 + drink } };
            entry.elements.push_back(other);
        }
        categories.push_back(entry);
    }
    order.menu.otherDrinks = categories;
    return order;
}

// One device folder per size, filled once: the files are written directly, since the benchmark
// measures reading them.
class DraftsFolder {
public:
    explicit DraftsFolder(int count)
    {
        std::string pattern = (fs::temp_directory_path() / "velko-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        home_ = pattern;
        foundation::setDeviceHome(home_);
        OrderDiskManager store;
        const fs::path folder = store.ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder";
        for (int number = 0; number < count; ++number) {
            const std::optional<std::string> encoded = makeJSONEncoder().encode(sampleOrder(number));
            std::ofstream(folder / ("Pedido " + std::to_string(number) + ".vdo"), std::ios::binary) << encoded.value();
        }
    }
    ~DraftsFolder()
    {
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }
    void use() const { foundation::setDeviceHome(home_); }

private:
    fs::path home_;
};

const DraftsFolder& draftsFolder(int count)
{
    static std::map<int, std::unique_ptr<DraftsFolder>> folders;
    auto& folder = folders[count];
    if (!folder)
        folder = std::make_unique<DraftsFolder>(count);
    return *folder;
}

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
BENCHMARK(BM_ListDrafts)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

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
BENCHMARK(BM_ListAndLoadDrafts)->Arg(10'000)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
