// The brand search and filters of the drink-menu products section over a large catalogue: the
// filter's own work per keystroke and per filter change, the brand count after a tap, and the
// whole keystroke through the screen, where the UI kit builds every row the filter lets through.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/products/BrochureBrands.h"
#include "brochure/products/BrochureProductListViewController.h"
#include "brochure/products/BrochureProductsScenes.h"
#include "platform/foundation/DeviceFolders.h"

namespace {

// What a user types, one keystroke at a time; early keystrokes match every brand.
const std::vector<std::string> keystrokes {"a", "al", "ala", "alam", "alamo", "alamo ", "alamo 5", "alamo 59"};

// The catalogue benchmark's shape: brands of four formats each, in two properties. Pictures are
// left out: the kit would fetch each one from the network while the screen lays its rows out.
ApplicationInformation syntheticCatalogue(std::int64_t brands)
{
    ApplicationInformation catalogue;
    for (std::int64_t id = 1; id <= brands; ++id) {
        Product brand;
        brand.id = id;
        brand.name = "Cerveza Álamo " + std::to_string(id);
        brand.nameSanitice = "cerveza alamo " + std::to_string(id);
        brand.position = id;
        brand.bitterness = id % 5;
        brand.pairings = std::vector<std::int64_t> {1, 2, 3};
        brand.pairingsLabel = "Carnes rojas, pescado, arroces";
        brand.category = Product::Category {"Lager · Especial", "Especial", 1 + id % 2, 11, 12, 13, 14, 15};
        for (std::int64_t index = 0; index < 4; ++index) {
            Product::ProductFormat format;
            format.id = id * 10 + index;
            format.typeId = index;
            format.factorCorrection = 1.25;
            format.icon = "Caña 20cl";
            format.position = index;
            format.showOnBrochures = true;
            format.price = 2.35;
            brand.productList.push_back(format);
        }
        catalogue.products.push_back(std::move(brand));
    }
    Brochures brochures;
    Brochures::Type kind;
    kind.id = BrochureType::beer;
    kind.parameters = Brochures::Type::Parameters {};
    kind.parameters->maxBrandSelection = 12;
    brochures.types.push_back(kind);
    brochures.brandProperties = {{1, ApplicationFather::orderBeer, "Propia"}, {2, ApplicationFather::orderBeer, "Importada"}};
    catalogue.brochures = std::move(brochures);
    return catalogue;
}

// The catalogue and an open beer menu whose draft has a few brands chosen.
void openCatalogue(std::int64_t brands)
{
    static std::int64_t loaded = 0;
    if (loaded == brands)
        return;
    loaded = brands;
    auto& app = AppSingleton::shared();
    app.applicationInformation = syntheticCatalogue(brands);
    app.actualSection = SectionIdentifier(SectionIdentifier::Brochure {BrochureType::beer});
    auto draft = std::make_shared<BrochureIntermediateData>();
    for (std::int64_t id = 1; id <= brands; id += brands / 10)
        draft->setFormatSelected(true, id * 10, id);
    Customer customer;
    customer.priorityBrandIdentifiers = std::vector<std::int64_t> {};
    for (std::int64_t id = 1; id <= brands; id += 10)
        customer.priorityBrandIdentifiers->push_back(id);
    draft->customerInformation = customer;
    BrochureIntermediateData::setShared(draft);
}

std::set<std::int64_t> priorityBrands()
{
    const auto& identifiers = *BrochureIntermediateData::shared()->customerInformation->priorityBrandIdentifiers;
    return {identifiers.begin(), identifiers.end()};
}

void FilterKeystroke(benchmark::State& state)
{
    openCatalogue(state.range(0));
    const auto brands = brochureBrands(AppSingleton::shared().applicationInformation->products, ApplicationFather::orderBeer);
    const auto priority = priorityBrands();
    std::size_t next = 0;
    for (auto _ : state) {
        BrandFilterChoice choice;
        choice.search = keystrokes[next++ % keystrokes.size()];
        benchmark::DoNotOptimize(filterBrands(brands, choice, priority));
    }
    state.SetComplexityN(state.range(0));
}

void FilterChange(benchmark::State& state)
{
    openCatalogue(state.range(0));
    const auto brands = brochureBrands(AppSingleton::shared().applicationInformation->products, ApplicationFather::orderBeer);
    const auto priority = priorityBrands();
    const BrandFilterChoice changes[] = {{true, std::nullopt, std::nullopt}, {true, std::nullopt, 1},
        {false, std::nullopt, 1}, {false, std::nullopt, std::nullopt}};
    std::size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(filterBrands(brands, changes[next++ % 4], priority));
    state.SetComplexityN(state.range(0));
}

std::shared_ptr<BrochureProductListViewController> loadedScreen(std::int64_t brands)
{
    openCatalogue(brands);
    auto screen = ui::Storyboard::named("Brochures").instantiate<BrochureProductListViewController>(
        BrochureProductListViewController::storyboardIdentifier);
    // The editor gives each section the kind of menu it edits before the section loads.
    screen->openAs(BrochureType::beer);
    screen->loadViewIfNeeded();
    return screen;
}

// A tap on a tile: the draft changes and the screen counts the chosen brands again.
void CountAfterTap(benchmark::State& state)
{
    auto screen = loadedScreen(state.range(0));
    for (auto _ : state)
        screen->refreshSelectionCounters();
    state.SetComplexityN(state.range(0));
}

// Typing through the screen's search field: the filter, then the kit's table reload, which builds
// a row (and its four tiles) for every brand shown.
void typeInScreen(benchmark::State& state, const std::vector<std::string>& typed)
{
    auto screen = loadedScreen(state.range(0));
    auto& field = *screen->priorityBrandsFilter->searchBrandTextField;
    std::size_t next = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        field.setText(typed[next++ % typed.size()]);
        screen->searchTextFieldEditingChanged();
        rows += screen->brandsList->size();
    }
    // Every keystroke's text is that of some brand: a screen that shows none measures nothing.
    if (rows == 0)
        state.SkipWithError("the screen showed no brand");
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
    state.SetComplexityN(state.range(0));
}

void ScreenKeystroke(benchmark::State& state)
{
    typeInScreen(state, keystrokes);
}

// Keystrokes that narrow the list to brand 149 and its ten neighbours at every catalogue size: the
// kit builds the same few rows, so what grows with the catalogue is the screen's own work.
void ScreenNarrowKeystroke(benchmark::State& state)
{
    const std::string brand = "alamo " + std::to_string(bench::sized(149));
    typeInScreen(state, {brand, brand + "9", brand, brand + "8"});
}

void catalogueSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(bench::sized(1500))->Arg(bench::sized(3000))->Arg(bench::sized(6000))->Complexity(benchmark::oN);
}

BENCHMARK(FilterKeystroke)->Apply(catalogueSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(FilterChange)->Apply(catalogueSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(CountAfterTap)->Apply(catalogueSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScreenNarrowKeystroke)->Apply(catalogueSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScreenKeystroke)->Apply(catalogueSizes)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    foundation::setDeviceHome(std::filesystem::temp_directory_path() / "velko-bench-brand-filter");
    registerBrochureProductsScenes();
    return bench::runBenchmarks(argc, argv);
}
