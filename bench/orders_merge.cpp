// The all-orders screen's work on a large account: the merge of the server's list with the stored
// drafts (5,000 server orders, half of them cloud drafts, against 5,000 stored files, half of which
// pair with a cloud draft), and a search on the merged list: the rows rebuilt as the files gave
// them and merged with the server's answer for the typed text. Both must stay O(n log n); the aim
// is under 50 ms for the merge and under 5 ms for a search. Decoding the 5,000-order answer is
// measured beside them.
#include "BenchMain.h"
#include "SampleOrder.h"
#include "common/JSONCoders.h"
#include "ordermanagement/OrderListMerge.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using Folder = OrderDiskManager::DirectoryName;
using Clock = std::chrono::system_clock;

// `count` stored rows as the files give them: drink menus and textiles of both folders, a quarter of
// each kind synchronised with the server's draft number 100000 + n.
std::vector<DraftOrderRow> storedRows(int count)
{
    std::vector<DraftOrderRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int number = 0; number < count; ++number) {
        DraftOrderRow row;
        const bool synchronised = number % 2 == 0;
        const std::optional<std::int64_t> identifier = synchronised ? std::optional<std::int64_t>(100000 + number) : std::nullopt;
        row.state = number % 4 == 3 ? Folder::outbox : Folder::draft;
        row.syncState = row.state == Folder::outbox ? OrderSyncState::pendingToSend : OrderSyncState::savedLocally;
        row.date = Clock::time_point(std::chrono::seconds(1'700'000'000 + (number * 7919) % 100'000));
        row.filename = "Pedido " + std::to_string(number) + ".vdo";
        if (number % 5 == 4) {
            SaveTextileOrder textile;
            textile.orderIdentifier = identifier;
            textile.orderInformation.message = "Feria";
            textile.syncState = row.syncState;
            row.sectionIdentifier = SectionIdentifier::Textile{ApplicationType::textil};
            row.textileOrder = std::move(textile);
        } else {
            SaveBrochuresOrder menu = sampleOrder(number);
            menu.orderIdentifier = identifier;
            menu.syncState = row.syncState;
            row.sectionIdentifier = SectionIdentifier::Brochure{BrochureType::beer};
            row.brochureOrder = std::move(menu);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The server's answer: `count` orders, half of them the cloud drafts of the synchronised stored
// drafts (and of drafts on no device), half sent; one in eight is a textile order.
std::string answerText(int count, const std::string& onlyEstablishment = {})
{
    std::string brochures;
    std::string textiles;
    for (int number = 0; number < count; ++number) {
        const bool cloud = number % 2 == 0;
        const std::string establishment = "Bar La Esquina " + std::to_string(number);
        if (!onlyEstablishment.empty() && establishment.find(onlyEstablishment) == std::string::npos)
            continue;
        const std::string id = std::to_string(cloud ? 100000 + number : 200000 + number);
        const std::string common = R"("id":)" + id + R"(,"fecha":"05-03-2024 10:15:00","token":"t)" + id + R"(","pdv":")" + establishment
            + R"(","estado":")" + (cloud ? "Nube" : "Enviado") + R"(","estadoId":)" + (cloud ? "12" : "5")
            + R"(,"name_archive_tablet":"Pedido )" + std::to_string(number) + "\"";
        if (number % 5 == 4) {
            textiles += (textiles.empty() ? "{" : ",{") + common + R"(,"application_type_id":8,"typography_id":641})";
        } else {
            brochures += (brochures.empty() ? "{" : ",{") + common + R"(,"can_demand_qr":true,"tipo":"Carta de cervezas","tipoId":1})";
        }
    }
    return R"({"resumen":{"total":"1","sin_confirmar":"0","sin_completar":"0"},"pedidos":[)" + brochures + R"(],"pedidos_textil":[)"
        + textiles + "]}";
}

OrderList answer(const std::string& text)
{
    return makeJSONDecoder().decode<OrderList>(text).value();
}

void listSizes(benchmark::internal::Benchmark* benchmark)
{
    for (const std::int64_t count : {1'250, 2'500, 5'000, 10'000})
        benchmark->Arg(bench::sized(count));
}

void BM_MergeServerList(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<DraftOrderRow> stored = storedRows(count);
    const OrderList list = answer(answerText(count));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<DraftOrderRow> rows = stored;
        state.ResumeTiming();
        MergedOrderList merged = mergeOrderList(storedDraftRows(std::move(rows)), list);
        benchmark::DoNotOptimize(merged);
        // The screen keeps the rows; freeing them is no part of the merge.
        state.PauseTiming();
        merged = {};
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_MergeServerList)->Apply(listSizes)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

// A search: the typed text narrows the server's answer; the merged rows are rebuilt and merged
// with it, as the search button does after each change of the text.
void BM_SearchOnMergedList(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<DraftOrderRow> merged = mergeOrderList(storedRows(count), answer(answerText(count))).draftsOrderList;
    const OrderList found = answer(answerText(count, "Esquina 12"));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<DraftOrderRow> rows = merged;
        state.ResumeTiming();
        MergedOrderList searched = mergeOrderList(storedDraftRows(std::move(rows)), found);
        benchmark::DoNotOptimize(searched);
        state.PauseTiming();
        searched = {};
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_SearchOnMergedList)->Apply(listSizes)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

void BM_DecodeServerList(benchmark::State& state)
{
    const std::string text = answerText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto decoded = makeJSONDecoder().decode<OrderList>(text);
        if (!decoded)
            state.SkipWithError("the answer did not decode");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DecodeServerList)->Arg(bench::sized(5'000))->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
