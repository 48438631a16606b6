// Throughput of the JSON layer on a synthetic catalogue-shaped document of more than 5 MB:
// bare simdjson parse, typed decode, compact write and pretty sorted write.
#include "models/HashedResource.h"
#include "platform/json/JsonCoding.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include "BenchMain.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The enumerators' values are the numbers that appear under "father" in the document, and fromRaw
// lists the same three.
enum class Family { beer = 1, wine = 8, textile = 4 };

struct Format {
    std::int64_t id = 0;
    std::string name;
    double volume = 0;
    std::int64_t units = 0;
    std::string ean;
    HashedResource image;
    // The two optional members may be absent from the document; the generated text gives them to
    // the first format of each product only.
    std::optional<bool> promotional;
    std::optional<double> suggestedPrice;
};

struct Product {
    std::int64_t id = 0;
    std::string name;
    std::string nameSanitised;
    std::int64_t brandId = 0;
    Family family = Family::beer;
    double graduation = 0;
    bool active = false;
    std::optional<std::string> note;
    HashedResource image;
    std::vector<Format> formats;
    std::vector<std::string> pairings;
    std::optional<std::int64_t> priority;
};

struct Catalogue {
    std::int64_t version = 0;
    std::vector<Product> products;
    std::vector<HashedResource> images;
};

}

template <>
struct json::EnumTraits<Family> {
    // Lists the accepted numbers because a static_cast would turn any integer into a Family
    // without complaint. For example, 4 becomes textile, while 2 gives nullopt. A new enumerator
    // has to be added here too.
    static std::optional<Family> fromRaw(std::int64_t raw)
    {
        if (raw == 1 || raw == 4 || raw == 8)
            return static_cast<Family>(raw);
        return std::nullopt;
    }
    static std::int64_t toRaw(Family family) { return static_cast<std::int64_t>(family); }
};

template <>
struct json::Codable<Format> {
    // The keys must match those catalogueDocument writes. The text also carries
    // "extra_server_field", which has no entry here, so decoding includes passing over a key the
    // record does not know.
    static void describe(json::Table<Format>& t)
    {
        t.required("id", &Format::id);
        t.required("name", &Format::name);
        t.required("volume", &Format::volume);
        t.required("units", &Format::units);
        t.required("ean", &Format::ean);
        t.required("image", &Format::image);
        t.optional("promotional", &Format::promotional);
        t.optional("suggested_price", &Format::suggestedPrice);
    }
};

template <>
struct json::Codable<Product> {
    static void describe(json::Table<Product>& t)
    {
        t.required("id", &Product::id);
        t.required("name", &Product::name);
        // The key keeps the document's spelling, which differs from the member's name.
        t.required("name_sanitice", &Product::nameSanitised);
        t.required("brand_id", &Product::brandId);
        // Stored as a number and converted through EnumTraits<Family>.
        t.required("father", &Product::family);
        t.required("graduation", &Product::graduation);
        t.required("active", &Product::active);
        // The document gives a note either as text or as null, and leaves "priority" out of some
        // products, so both ways of lacking a value are decoded.
        t.optional("note", &Product::note);
        t.required("image", &Product::image);
        t.required("formats", &Product::formats);
        t.required("maridaje", &Product::pairings);
        t.optional("priority", &Product::priority);
    }
};

template <>
struct json::Codable<Catalogue> {
    static void describe(json::Table<Catalogue>& t)
    {
        t.required("version", &Catalogue::version);
        t.required("products", &Catalogue::products);
        t.required("images", &Catalogue::images);
    }
};

namespace {

// Writes one picture as a JSON object, its hash and path both derived from the index, so equal
// indexes give equal pictures.
std::string resourceJSON(std::size_t index, int kind)
{
    char buffer[160];
    // The 08 is a minimum width, not a limit. Index 1 gives 9e3779b100000001, sixteen digits; with
    // a 64-bit size_t, index 2 gives 13c6ef362 and then 00000002, seventeen. The buffer leaves
    // room for such growth, and snprintf would cut longer text rather than overrun.
    std::snprintf(buffer, sizeof buffer,
        R"({"hash":"%08zx%08zx","path":"https://cdn.example.com/catalogue/images/%zu.png","download_type":%d})",
        index * 2654435761u, index, index, kind);
    return buffer;
}

// Built once: thousands of products with a few formats each, as the server sends them.
const std::string& catalogueDocument()
{
    static const std::string document = [] {
        std::string out = R"({"version":42,"unknown_top":{"a":[1,2,3]},"products":[)";
        std::size_t product = 0;
        std::size_t resource = 0;
        // A threshold for the products, not the final length: 5,500,000 bytes, or 55,000 in a
        // quick run. It is tested between products, so the last one is always whole, and the
        // images are added after it.
        const auto size = static_cast<std::size_t>(bench::sized(5'500'000));
        while (out.size() < size) {
            if (product)
                out += ',';
            out += R"({"id":)" + std::to_string(product);
            out += R"(,"name":"Cerveza Especial Nº )" + std::to_string(product) + R"( – edición limitada")";
            out += R"(,"name_sanitice":"cerveza especial n )" + std::to_string(product) + R"( edicion limitada")";
            out += R"(,"brand_id":)" + std::to_string(product % 97);
            // Remainders 0, 1 and 2 give 1, 8 and 4, the three numbers fromRaw accepts.
            out += R"(,"father":)" + std::string(product % 3 == 0 ? "1" : product % 3 == 1 ? "8" : "4");
            // Runs from 4.0 to 8.9 and repeats every 50 products; to_string writes six decimals,
            // so product 57 gets 4.700000.
            out += R"(,"graduation":)" + std::to_string(4 + static_cast<double>(product % 50) / 10.0);
            out += R"(,"active":)" + std::string(product % 5 ? "true" : "false");
            // Every fourth note contains escaped quotes and a non-ASCII letter, so the decoder has
            // to unescape and not just copy.
            if (product % 4 == 0)
                out += R"(,"note":"Servir muy frío, con \"espuma\" de dos dedos")";
            else
                out += R"(,"note":null)";
            out += R"(,"image":)" + resourceJSON(resource++, 1);
            out += R"(,"formats":[)";
            // Product 12 gets formats 120 to 123, named 20, 33, 46 and 59 cl, with volumes from
            // 0.2 to 0.59.
            for (int format = 0; format < 4; ++format) {
                if (format)
                    out += ',';
                out += R"({"id":)" + std::to_string(product * 10 + static_cast<std::size_t>(format));
                out += R"(,"name":"Botella )" + std::to_string(20 + format * 13) + R"( cl")";
                out += R"(,"volume":)" + std::to_string(0.2 + format * 0.13);
                out += R"(,"units":)" + std::to_string(6 * (format + 1));
                // Four codes are reserved per product, so no two formats share one: product 3,
                // format 2 gives 841000000014.
                out += R"(,"ean":"84)" + std::to_string(1000000000 + product * 4 + static_cast<std::size_t>(format)) + '"';
                // The counter runs on across products, each taking five numbers: product 2 has
                // picture 10 and its formats 11 to 14.
                out += R"(,"image":)" + resourceJSON(resource++, format % 2 ? 2 : 3);
                if (format == 0)
                    out += R"(,"promotional":true,"suggested_price":2.35)";
                out += R"(,"extra_server_field":[0,1])";
                out += '}';
            }
            out += R"(],"maridaje":["tapas","pescado","carnes rojas"])";
            if (product % 7 == 0)
                out += R"(,"priority":)" + std::to_string(product % 10);
            out += '}';
            ++product;
        }
        out += R"(],"images":[)";
        // A fixed 500, even in a quick run. The indexes start again at 0, so these entries repeat
        // hashes and paths used among the products.
        for (std::size_t index = 0; index < 500; ++index) {
            if (index)
                out += ',';
            out += resourceJSON(index, 1);
        }
        out += "]}";
        return out;
    }();
    return document;
}

// The catalogue that the write benchmarks encode, decoded on first use and then shared. If
// decoding fails there is nothing to write, so the program reports why and aborts.
const Catalogue& decodedCatalogue()
{
    static const Catalogue catalogue = [] {
        auto decoded = json::decode<Catalogue>(catalogueDocument());
        if (!decoded) {
            std::fprintf(stderr, "synthetic catalogue does not decode: %s\n", decoded.error().describe().c_str());
            std::abort();
        }
        // Moves the catalogue out of the local result, which avoids copying thousands of products.
        return std::move(decoded.value());
    }();
    return catalogue;
}

void bareParse(benchmark::State& state)
{
    // The padded copy is made once, outside the timing, because simdjson may read beyond the end
    // of the text.
    const simdjson::padded_string padded(catalogueDocument());
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        // The element points into memory the parser owns, and the next parse invalidates it, so it
        // is used only within its own pass.
        if (parser.parse(padded).get(root) != simdjson::SUCCESS)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * catalogueDocument().size()));
}

void typedDecode(benchmark::State& state)
{
    const std::string& document = catalogueDocument();
    for (auto _ : state) {
        auto decoded = json::decode<Catalogue>(document);
        if (!decoded)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(decoded);
        // Freeing the catalogue is not part of reading it.
        state.PauseTiming();
        { auto discarded = std::move(decoded); }
        // The decoded contents were moved into the block above and destroyed at its closing brace,
        // while the clock was stopped.
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}

// The same, with the freeing of each decoded catalogue inside the timing.
void typedDecodeAndFree(benchmark::State& state)
{
    const std::string& document = catalogueDocument();
    for (auto _ : state) {
        auto decoded = json::decode<Catalogue>(document);
        if (!decoded)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}

// Times one output format on the shared catalogue, which is obtained before the loop so that its
// decoding is not measured.
void writeCatalogue(benchmark::State& state, json::Output output)
{
    const Catalogue& catalogue = decodedCatalogue();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = json::encode(catalogue, output);
        if (!text)
            state.SkipWithError("encode failed");
        // Adds up the text really produced, since the two formats differ in length; a failed
        // encode adds nothing. Each rate is therefore per byte written, and comparing the formats
        // on equal work means looking at the times.
        bytes += text ? text->size() : 0;
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void compactWrite(benchmark::State& state) { writeCatalogue(state, json::Output::compact); }
void prettySortedWrite(benchmark::State& state) { writeCatalogue(state, json::Output::prettySorted); }

}

BENCHMARK(bareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(typedDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(typedDecodeAndFree)->Unit(benchmark::kMillisecond);
BENCHMARK(compactWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(prettySortedWrite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
