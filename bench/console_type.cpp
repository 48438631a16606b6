// The console's `type` into a text field, one key at a time as a person types: the cost of a key
// must not grow with the text already in the field, so that a long paste takes time in proportion
// to its length. Each run types the same keys at the end of a field that already holds from
// 100 to 160,000 characters; the time per key should be the same whatever the field holds (the
// complexity is fitted against that length, and should come out constant).
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace {

const std::size_t keysTyped = static_cast<std::size_t>(bench::sized(10000));

void BM_KeysIntoFieldHolding(benchmark::State& state)
{
    const std::string held(static_cast<std::size_t>(state.range(0)), 'a');
    const std::string keys(keysTyped, 'b');
    auto screen = std::make_shared<ui::ViewController>();
    auto field = screen->view().add<ui::TextField>("field");
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    for (auto _ : state) {
        // Filling the field is no key typed: it stays out of the time.
        state.PauseTiming();
        field->setText(held);
        state.ResumeTiming();
        if (auto refused = ui::userType(*field, keys, ui::KeySource::hardwareKeyboard))
            state.SkipWithError(refused->c_str());
        if (field->text().size() != held.size() + keys.size())
            state.SkipWithError(("the field holds " + std::to_string(field->text().size()) + " characters").c_str());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keysTyped));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_KeysIntoFieldHolding)
    ->Arg(bench::sized(100))
    ->Arg(bench::sized(10000))
    ->Arg(bench::sized(40000))
    ->Arg(bench::sized(160000))
    ->Complexity();

}

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
