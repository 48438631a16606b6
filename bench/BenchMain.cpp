#include "BenchMain.h"

#include "platform/dispatch/Dispatch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Shows the runs as the command line asks (--benchmark_format) and keeps the cases that failed.
class FailureCountingReporter : public benchmark::BenchmarkReporter {
public:
    explicit FailureCountingReporter(benchmark::BenchmarkReporter& shown)
        : shown_(shown)
    {
    }

    bool ReportContext(const Context& context) override { return shown_.ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                failed_.push_back(run.benchmark_name() + ": " + run.error_message);
        }
        shown_.ReportRuns(runs);
    }

    void Finalize() override { shown_.Finalize(); }

    const std::vector<std::string>& failed() const { return failed_; }

private:
    benchmark::BenchmarkReporter& shown_;
    std::vector<std::string> failed_;
};

}

namespace bench {

bool quickRun()
{
    static const bool quick = [] {
        const char* value = std::getenv("VELKO_BENCH_QUICK");
        return value && std::strcmp(value, "1") == 0;
    }();
    return quick;
}

std::int64_t sized(std::int64_t full)
{
    if (!quickRun() || full == 0)
        return full;
    return std::max<std::int64_t>(1, full / 100);
}

std::int64_t iterations(std::int64_t full)
{
    return quickRun() ? 1 : full;
}

int runBenchmarks(int argc, char** argv)
{
    // A quick run stops each case after its first iteration; a --benchmark_min_time of the command
    // line still comes after this one, and wins.
    std::vector<char*> arguments(argv, argv + argc);
    std::string quickMinimum = "--benchmark_min_time=0";
    if (quickRun())
        arguments.insert(arguments.begin() + 1, quickMinimum.data());
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    // A send of thousands of drafts on a loaded machine may take longer than a wait's usual bound;
    // only the runner bounds a benchmark.
    dispatch::setDefaultWait(std::chrono::hours(1));
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    FailureCountingReporter reporter(*benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!reporter.failed().empty()) {
        const std::size_t failed = reporter.failed().size();
        std::cerr << std::filesystem::path(arguments[0]).filename().string() << ": fallaron " << failed
                  << (failed == 1 ? " caso:\n" : " casos:\n");
        for (const std::string& failure : reporter.failed())
            std::cerr << "  " << failure << '\n';
        return 1;
    }
    return 0;
}

}
