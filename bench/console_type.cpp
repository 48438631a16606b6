// The console's `type` into a text field, one key at a time as a person types: the cost of a key
// must not grow with the text already in the field, so a long paste takes time in proportion to
// its length (the complexity the benchmark reports).
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace {

void BM_TypeIntoField(benchmark::State& state)
{
    const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
    auto screen = std::make_shared<ui::ViewController>();
    auto field = screen->view().add<ui::TextField>("field");
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    for (auto _ : state) {
        field->setText({});
        if (auto refused = ui::userType(*field, text, ui::KeySource::hardwareKeyboard))
            state.SkipWithError(refused->c_str());
        if (field->text().size() != text.size())
            state.SkipWithError(("typed " + std::to_string(field->text().size()) + " of " + std::to_string(text.size())).c_str());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TypeIntoField)->Arg(2500)->Arg(10000)->Arg(40000)->Arg(160000)->Complexity(benchmark::oN);

}

BENCHMARK_MAIN();
