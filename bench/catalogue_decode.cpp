// Typed decoding and encoding of a catalogue-sized document against the bare parse of the same bytes,
// and the peak memory that one decode takes. Two measures show what a typed decode cannot go below:
// making and freeing the records themselves, and reading every part of the text for its syntax.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include "BenchMain.h"

#include "models/ApplicationInformation.h"
#include "platform/json/JsonCoding.h"

namespace {

// Bytes asked for through the operators below and not yet freed. Memory taken straight from
// malloc, or through the aligned forms, does not show here.
std::atomic<std::size_t> liveBytes{0};
// Highest value of liveBytes since peakMegabytes last reset it.
std::atomic<std::size_t> peakBytes{0};

// Adds a block to the live total and raises the peak if the new total passes it.
void countAllocation(std::size_t size) {
    // fetch_add returns the total from before the addition, so `size` is added again to get the
    // total that includes this block.
    std::size_t now = liveBytes.fetch_add(size) + size;
    std::size_t peak = peakBytes.load();
    // A failed exchange loads the current peak into `peak`, and the test runs again. The loop ends
    // when this total is stored or when another thread has already recorded one at least as high.
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}

}

// Each block carries its size in front so that delete can count it back. GCC cannot see that the
// replaced operator new and delete pair up with malloc and free here. Every form but the aligned
// ones is replaced: a sanitizer's runtime provides the others itself, and a block one of them made
// would reach this delete without its size in front.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    // The header takes a whole max_align_t although it holds one size_t: that keeps the pointer
    // handed out as strictly aligned as the one malloc returned.
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block)
        throw std::bad_alloc();
    *block = size;
    // Counts the size the caller asked for, without the header. It comes after the null check, so
    // a failed allocation leaves both counters as they were.
    countAllocation(size);
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

// Undoes operator new: steps back over the header, subtracts the recorded size and frees the block
// malloc gave. Deleting null is legal and must return before the header is read.
void operator delete(void* pointer) noexcept {
    if (!pointer)
        return;
    // The distance must equal the one operator new added; changing one without the other would
    // read a wrong size and pass free a pointer malloc never returned.
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
    // The size is read before the free, since the header goes away with the block.
    liveBytes.fetch_sub(*block);
    std::free(block);
}

// The size the compiler passes is ignored: the header already holds the figure that was counted.
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

// The array forms forward to the single-object ones, so all of them share one header layout and
// one pair of counters.
void* operator new[](std::size_t size) { return operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The throwing form does the work, and its exception becomes the null that nothrow callers
    // test for. Nothing may escape here, as the function is noexcept.
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }

void operator delete[](void* pointer) noexcept { operator delete(pointer); }

void operator delete[](void* pointer, std::size_t) noexcept { operator delete(pointer); }

// The language calls this form when a constructor throws after a nothrow new; it has to count the
// block back like the ordinary delete.
void operator delete(void* pointer, const std::nothrow_t&) noexcept { operator delete(pointer); }

void operator delete[](void* pointer, const std::nothrow_t&) noexcept { operator delete(pointer); }

namespace {
// A record that names no key: the whole text is read for its syntax only.
struct NoKeys {};
}

template <>
struct json::Codable<NoKeys> {
    // Registers no member, so decoding into NoKeys leaves nothing to store.
    static void describe(json::Table<NoKeys>&) {}
};

namespace {

// The key serves both as the cache key and as the file name in the URL, where it is inserted
// without escaping, so it should hold only characters that a URL path accepts.
HashedResource picture(const std::string& key, std::int64_t kind) {
    HashedResource made;
    made.cacheKey = key;
    made.downloadURL = *foundation::URL::parse("https://cdn.example.test/img/" + key + ".png");
    made.downloadType = kind;
    return made;
}

// `full` decides whether the pictures, the box size, the volume limits and the price are set;
// otherwise those members keep their defaults. Mixing both kinds gives the decoder formats of
// different shapes.
Product::ProductFormat format(std::int64_t id, bool full) {
    Product::ProductFormat made;
    made.id = id;
    // The remainders spread the values over small ranges: id 13 gets type 6, position 3 and
    // highlight position 1.
    made.typeId = id % 7;
    made.factorCorrection = 1.25;
    made.icon = "Caña 20cl";
    made.position = id % 5;
    made.showOnSellingSheet = full;
    made.showOnBrochures = true;
    made.isBottle = !full;
    made.isHighlightable = full;
    made.positionHighlightable = id % 3;
    made.minimalPrice = 1.6;
    made.isVolumeEditable = full;
    if (full) {
        made.image = picture("formato-" + std::to_string(id), 2);
        made.imageThumb = picture("formato-mini-" + std::to_string(id), 0);
        made.bottleBoxImage = picture("caja-" + std::to_string(id), 0);
        made.bottlesPerBox = 24;
        made.minimumVolume = 20;
        made.maximumVolume = 50;
        made.price = 2.35;
    }
    return made;
}

// Thousands of brands with several formats each, plus the rest of the catalogue's shapes.
ApplicationInformation syntheticCatalogue(std::size_t brands) {
    ApplicationInformation catalogue;
    catalogue.validations.lstMenuQrTableQuantity = {5, 10, 25};
    catalogue.validations.lstMenuQrDoorQuantity = {1, 2};
    catalogue.validations.lstMenuQrTacoQuantity = {4, 8, 12};
    catalogue.validations.printedMyselfHelptext = "Imprime tú mismo las cartas en el local.";
    catalogue.validations.printedVelkoHelptext = "Nosotros imprimimos y enviamos las cartas.";
    catalogue.validations.promotionHourDayInit = "6:00";
    catalogue.validations.archivePrice = picture("precios", 3);
    for (std::int64_t id = 1; id <= 20; ++id)
        catalogue.pairings.push_back({id, "Maridaje " + std::to_string(id), id});
    for (std::size_t index = 0; index < brands; ++index) {
        // Ids start at 1 while the index starts at 0, so the first brand, id 1, has index 0 and
        // gets a logo and isMain.
        auto id = static_cast<std::int64_t>(index + 1);
        Product brand;
        brand.id = id;
        brand.name = "Cerveza Álamo " + std::to_string(id);
        brand.nameSanitice = "cerveza alamo " + std::to_string(id);
        brand.position = id;
        brand.withLogo = index % 2 == 0;
        brand.image = picture("marca-" + std::to_string(id), 1);
        brand.bitterness = id % 5;
        brand.pairings = std::vector<std::int64_t>{1, 2, 3};
        brand.pairingsLabel = "Carnes rojas, pescado, arroces";
        brand.isMain = index % 3 == 0;
        brand.category = Product::Category{"Lager · Especial", "Especial", 1, 11, 12, 13, 14, 15};
        // Brand 12 gets formats 120 to 123, of which 120 and 122 are full.
        for (std::int64_t formatIndex = 0; formatIndex < 4; ++formatIndex)
            brand.productList.push_back(format(id * 10 + formatIndex, formatIndex % 2 == 0));
        catalogue.products.push_back(std::move(brand));
        // Repeats the resource already given to the brand as its image, under the same key.
        catalogue.images.push_back(picture("marca-" + std::to_string(id), 1));
    }

    Brochures brochures;
    // This count does not go through bench::sized: a quick run cuts the brands from 6000 to 60 but
    // still writes 200 styles.
    for (std::int64_t id = 1; id <= 200; ++id) {
        Brochures::Style style;
        style.id = id;
        style.name = "Estilo " + std::to_string(id);
        style.position = id;
        style.typeId = 1;
        style.firstImage = picture("estilo-f1-" + std::to_string(id), 1);
        style.secondImage = picture("estilo-f2-" + std::to_string(id), 1);
        style.thumbImage = picture("estilo-mini-" + std::to_string(id), 2);
        style.logotypeIdentifiers = {1, 2, 3};
        style.preferredBrands = {id, id + 1};
        style.attributesList.push_back({id, "Nombre del local", 30, 1, {{1, "Rojo", 2}, {2, "Azul", 1}}});
        brochures.styles.push_back(std::move(style));
    }
    Brochures::Type kind;
    kind.name = "Carta de cervezas";
    // The parameters are given a value first, because the two lines below write through the arrow
    // operator.
    kind.parameters = Brochures::Type::Parameters{};
    kind.parameters->rangeOrderQuantity = {25, 50, 100};
    kind.parameters->maxBrandSelection = 12;
    brochures.types.push_back(kind);
    catalogue.brochures = std::move(brochures);
    return catalogue;
}

// The text is built and encoded on the first call and kept until the program ends. main calls this
// before it measures memory, so the building stays out of the peaks.
const std::string& document() {
    static const std::string text = *json::encode(syntheticCatalogue(static_cast<std::size_t>(bench::sized(6000))));
    return text;
}

// Parses into a simdjson DOM without making records, as the baseline for TypedDecode.
void BareParse(benchmark::State& state) {
    const std::string& text = document();
    // simdjson may read a little past the end of its input, so it gets a copy with padding. The
    // copy and the parser are made outside the loop; the parser's buffers are reused from one
    // iteration to the next.
    simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        auto root = parser.parse(padded);
        benchmark::DoNotOptimize(root.error());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The decoded catalogue is destroyed at the end of each pass, so its freeing is part of the time.
void TypedDecode(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        auto catalogue = json::decode<ApplicationInformation>(text);
        if (!catalogue.ok())
            state.SkipWithError(catalogue.error().describe().c_str());
        benchmark::DoNotOptimize(catalogue);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The allocations any decoder makes: the decoded records copied and freed.
void CopyRecords(benchmark::State& state) {
    // Decoded once, outside the timing. In the loop each copy is made and destroyed in the same
    // pass, which times both halves.
    const auto catalogue = json::decode<ApplicationInformation>(document());
    for (auto _ : state) {
        ApplicationInformation copy = *catalogue;
        benchmark::DoNotOptimize(copy);
    }
}

// Uses the same text and entry point as TypedDecode, so the gap between the two is the cost of
// matching keys and filling records.
void SyntaxOnly(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        auto decoded = json::decode<NoKeys>(text);
        if (!decoded.ok())
            state.SkipWithError(decoded.error().describe().c_str());
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Encode(benchmark::State& state) {
    const std::string& text = document();
    // Decoding happens before the loop, so just the writing is timed. The byte rate uses the
    // length of document(), not that of each encoded result.
    auto catalogue = json::decode<ApplicationInformation>(text);
    for (auto _ : state) {
        auto stored = json::encode(*catalogue);
        benchmark::DoNotOptimize(stored);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(TypedDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(SyntaxOnly)->Unit(benchmark::kMillisecond);

}

// Bytes allocated at the peak of `work`, beyond what was live before it.
template <class Work>
double peakMegabytes(Work work) {
    // Lowering the peak to the current live total makes the result relative: with 10 MB live
    // before and a peak of 35 MB, it returns 25. Calls must not be nested, because an inner one
    // would reset the peak of the outer one.
    std::size_t before = liveBytes.load();
    peakBytes.store(before);
    work();
    return static_cast<double>(peakBytes.load() - before) / (1024.0 * 1024.0);
}

int main(int argc, char** argv) {
    const std::string& text = document();
    const double megabytes = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    bool decoded = true;
    double retained = 0;
    // Runs twice below. `decoded` stays false once either run fails, while `retained` is
    // overwritten and so ends with the second run's figure.
    auto decodeOnce = [&] {
        std::size_t before = liveBytes.load();
        auto catalogue = json::decode<ApplicationInformation>(text);
        decoded = decoded && catalogue.ok();
        // Read while `catalogue` is still in scope, so the difference covers the records. On the
        // second run, buffers kept from the first are already in `before` and do not inflate it.
        retained = static_cast<double>(liveBytes.load() - before) / (1024.0 * 1024.0);
    };
    // The first decode also sizes the parser's buffers, which the JSON layer keeps for the next one.
    const double firstPeak = peakMegabytes(decodeOnce);
    // The same work again, now with the parser's buffers in place; the difference from firstPeak
    // is the cost of starting cold.
    const double laterPeak = peakMegabytes(decodeOnce);
    if (!decoded) {
        std::fprintf(stderr, "the synthetic catalogue does not decode\n");
        return 1;
    }
    // The parser and the padded copy are created inside the measured work, so their allocations
    // count towards the peak, unlike in BareParse, where they stay out of the timing.
    const double parsePeak = peakMegabytes([&] {
        simdjson::dom::parser parser;
        simdjson::padded_string padded(text);
        auto root = parser.parse(padded);
        benchmark::DoNotOptimize(root.error());
    });
    std::printf("document: %.2f MB\n", megabytes);
    std::printf("first typed decode peak memory: %.2f MB (%.2f x the document)\n", firstPeak, firstPeak / megabytes);
    std::printf("later typed decode peak memory: %.2f MB (%.2f x the document); the decoded records take %.2f MB\n",
                laterPeak, laterPeak / megabytes, retained);
    std::printf("bare DOM parse peak memory:     %.2f MB (%.2f x the document)\n", parsePeak, parsePeak / megabytes);

    // The benchmarks come last: several of them decode, and running them earlier would size the
    // parser's buffers before the first-decode figure was taken.
    return bench::runBenchmarks(argc, argv);
}
