/*
 * Pins down how JSON text becomes C++ values and back again through key tables. A Codable
 * specialisation pairs keys with members; decode checks the text against that table and reports a
 * broken rule with its path, and encode writes the members out from the same table. Many decoding
 * tests swap one fragment of a shared document and check the single field or error that changes.
 * Dates travel as wall-clock text and meet real instants through TZ, a process-wide setting that a
 * guard object restores. The specialisations live outside the anonymous namespace, which is
 * therefore closed and reopened around them.
 */
#include "platform/json/JsonCoding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include <sys/mman.h>
#include <unistd.h>

namespace {

enum class Kind { beer = 1, wine = 2, digital = 100 };

// Element type of the sample's items, and the carrier for single doubles in the number tests. The
// defaulted comparison covers the optional price too, so one check settles a whole element.
struct Inner {
    std::int64_t id = 0;
    bool flag = false;
    std::optional<double> price;
    friend bool operator==(const Inner&, const Inner&) = default;
};

// Colours travel as "#RRGGBB" text and live as a number.
struct HexColour {
    // A coder reports failure by setting a message and returning false. It knows nothing of where
    // the value sits: the expected text "colour: expected #RRGGBB" gets its path from the caller.
    static bool decode(const json::Value& value, std::uint32_t& out, json::Error& error)
    {
        const auto text = value.asString();
        // Seven characters are the hash and six digits. The word "orange" has six and fails, and
        // the number 7 fails earlier because it yields no string at all.
        if (!text || text->size() != 7 || text->front() != '#') {
            error.message = "expected #RRGGBB";
            return false;
        }
        // The copy supplies the terminating zero that strtoul needs. For "#FF8000" the digits
        // "FF8000" in base 16 give 0xFF8000, which is 16744448.
        out = static_cast<std::uint32_t>(std::strtoul(std::string(text->substr(1)).c_str(), nullptr, 16));
        return true;
    }
    static void encode(json::Writer& writer, std::uint32_t in)
    {
        // Eight bytes hold the hash, six digits and the terminating zero, enough for values up to
        // 0xFFFFFF. The zero padding turns 0xFF into "#0000FF", which decode needs because it
        // insists on seven characters.
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "#%06X", in);
        writer.string(buffer);
    }
};

// Gathers the value kinds the tables must carry: text, integers of two widths, decimals, a URL, a
// date, an enum, arrays, a map and optionals. A new kind of member needs a line in the table below
// and, if required, a key in the sample document.
struct Sample {
    std::string name;
    std::int64_t count = 0;
    int small = 0;
    double ratio = 0;
    bool enabled = false;
    foundation::URL link = json::placeholderURL();
    json::Date when;
    Kind kind = Kind::beer;
    std::vector<Inner> items;
    std::map<std::string, std::int64_t> totals;
    std::uint32_t colour = 0;
    std::optional<std::string> note;
    std::optional<Kind> maybeKind;
    std::optional<bool> tri;
    std::optional<std::vector<std::vector<std::int64_t>>> grid;
    std::optional<std::uint32_t> shade;
    std::string localOnly; // not in the table
    friend bool operator==(const Sample&, const Sample&) = default;
};

// The first two members stand in reverse alphabetical order on purpose of the output tests: table
// order and sorted order then give different text. It also serves as a target that malformed
// documents are decoded into.
struct Small {
    std::string zeta;
    std::vector<std::int64_t> alpha;
    std::vector<std::string> empty;
    std::optional<Inner> nested;
    std::optional<std::string> absent;
};

}

template <>
struct json::EnumTraits<Kind> {
    // The switch is what rejects unknown numbers. A plain cast of 3 would give a Kind that matches
    // no enumerator, whereas the empty result here surfaces as "no case for raw value 3".
    static std::optional<Kind> fromRaw(std::int64_t raw)
    {
        switch (raw) {
        case 1:
            return Kind::beer;
        case 2:
            return Kind::wine;
        case 100:
            return Kind::digital;
        default:
            return std::nullopt;
        }
    }
    // The enumerators carry the raw numbers themselves, so a cast is enough in this direction:
    // digital gives 100, which fromRaw maps back.
    static std::int64_t toRaw(Kind kind) { return static_cast<std::int64_t>(kind); }
};

template <>
struct json::Codable<Inner> {
    // A required key must be present and not null, while an optional one may be either and leaves
    // its member empty. The order of these calls is also the order of the keys in compact output.
    static void describe(json::Table<Inner>& table)
    {
        table.required("id", &Inner::id);
        table.required("flag", &Inner::flag);
        table.optional("price", &Inner::price);
    }
};

template <>
struct json::Codable<Sample> {
    // A third argument replaces the coder that the member's type would otherwise get, so both
    // colours travel as text instead of numbers. The same HexColour serves the plain and the
    // optional member, as it deals with the bare number in both cases. Keys are spelled out and
    // need not match the member, as with maybe_kind.
    static void describe(json::Table<Sample>& table)
    {
        table.required("name", &Sample::name);
        table.required("count", &Sample::count);
        table.required("small", &Sample::small);
        table.required("ratio", &Sample::ratio);
        table.required("enabled", &Sample::enabled);
        table.required("link", &Sample::link);
        table.required("when", &Sample::when);
        table.required("kind", &Sample::kind);
        table.required("items", &Sample::items);
        table.required("totals", &Sample::totals);
        table.required("colour", &Sample::colour, HexColour {});
        table.optional("note", &Sample::note);
        table.optional("maybe_kind", &Sample::maybeKind);
        table.optional("tri", &Sample::tri);
        table.optional("grid", &Sample::grid);
        table.optional("shade", &Sample::shade, HexColour {});
    }
};

template <>
struct json::Codable<Small> {
    static void describe(json::Table<Small>& table)
    {
        table.required("zeta", &Small::zeta);
        table.required("alpha", &Small::alpha);
        table.required("empty", &Small::empty);
        table.optional("nested", &Small::nested);
        table.optional("absent", &Small::absent);
    }
};

namespace {

// Sets TZ for one test and puts the old value back.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        // The old value is copied into a string because the setenv below may invalidate the
        // pointer that getenv returned.
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ; without it some conversions may go on using the
        // zone loaded earlier.
        tzset();
    }
    ~TimeZone()
    {
        // A variable that was absent before is removed again rather than left behind with some
        // value, so later tests see the environment as it was.
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

// In this POSIX notation the sign is reversed: CET-1 lies one hour ahead of UTC. Summer time runs
// from the last Sunday in March to the last Sunday in October, ending at 03:00. Spelling out the
// rules avoids a lookup in a zone database.
constexpr const char* madrid = "CET-1CEST,M3.5.0,M10.5.0/3";
// Five hours behind UTC, with summer time from the second Sunday in March to the first Sunday in
// November, both changes at the default hour of 02:00.
constexpr const char* newYork = "EST5EDT,M3.2.0,M11.1.0";

// The tests look for exact fragments of this text, so its spacing matters, and a fragment that
// occurs twice would be replaced at its first place. The extra and unknown keys show that names
// outside the table are passed over. The keys maybe_kind, tri and shade are left out so that their
// members stay empty.
const std::string sampleDocument = R"({
  "name": "Caña",
  "count": 12,
  "small": 7,
  "ratio": 1.25,
  "enabled": true,
  "link": "https://img.example.com/a/b.png?x=1",
  "when": "05-03-2020 14:07:09",
  "kind": 2,
  "items": [{"id": 1, "flag": true, "price": 2.5}, {"id": 2, "flag": false, "extra": [1, {"x": null}]}],
  "totals": {"a": 1, "b": 2},
  "colour": "#FF8000",
  "note": "hola",
  "grid": [[1, 2], [3]],
  "unknown": {"deep": [true]}
})";

// Swaps the first occurrence of a fragment. If the fragment is not there the test is marked as
// failed, since the unchanged text could otherwise make a case pass without testing its rule.
// EXPECT is used because ASSERT cannot stand in a function that returns a value.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(JsonDecode, ReadsEveryFieldType)
{
    TimeZone zone(madrid);
    const auto decoded = json::decode<Sample>(sampleDocument);
    // GoogleTest evaluates the streamed message just when the check fails, so error() is not asked
    // of a successful result.
    ASSERT_TRUE(decoded) << decoded.error().describe();
    const Sample& sample = decoded.value();
    EXPECT_EQ(sample.name, "Caña");
    EXPECT_EQ(sample.count, 12);
    EXPECT_EQ(sample.small, 7);
    EXPECT_EQ(sample.ratio, 1.25);
    EXPECT_TRUE(sample.enabled);
    EXPECT_EQ(sample.link.absoluteString(), "https://img.example.com/a/b.png?x=1");
    EXPECT_EQ(json::formatDate(sample.when), "05-03-2020 14:07:09");
    EXPECT_EQ(sample.kind, Kind::wine);
    ASSERT_EQ(sample.items.size(), 2u);
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // between its own arguments.
    EXPECT_EQ(sample.items[0], (Inner { 1, true, 2.5 }));
    EXPECT_EQ(sample.items[1], (Inner { 2, false, std::nullopt }));
    EXPECT_EQ(sample.totals, (std::map<std::string, std::int64_t> { { "a", 1 }, { "b", 2 } }));
    EXPECT_EQ(sample.colour, 0xFF8000u);
    EXPECT_EQ(sample.note, "hola");
    EXPECT_EQ(sample.maybeKind, std::nullopt);
    EXPECT_EQ(sample.tri, std::nullopt);
    EXPECT_EQ(sample.grid, (std::vector<std::vector<std::int64_t>> { { 1, 2 }, { 3 } }));
    EXPECT_EQ(sample.shade, std::nullopt);
}

TEST(JsonDecode, BrokenRulesFailTheWholeDocumentNamingThePath)
{
    struct Case {
        std::string from, to, error;
    };
    // Members are joined with dots and array positions put in brackets, counted from 0, so
    // grid[1][1] is the second number of the second row. The two integer errors differ: 3000000000
    // fits 64 bits but not the int behind "small", which ends at 2147483647, while
    // 9223372036854775808 is one more than a signed 64-bit integer holds. Cases that replace
    // "note" can drop it without harm because it is optional.
    const Case cases[] = {
        { R"("name": "Caña")", R"("name": 5)", "name: expected a string" },
        { R"("name": "Caña")", R"("name": null)", "name: required value is null" },
        { R"("name": "Caña",)", "", "name: required key is missing" },
        { R"("flag": false)", R"("flag": 0)", "items[1].flag: expected true or false" },
        { R"("enabled": true)", R"("enabled": 1)", "enabled: expected true or false" },
        { R"("count": 12)", R"("count": "12")", "count: expected an integer" },
        { R"("count": 12)", R"("count": 12.5)", "count: expected an integer" },
        { R"("count": 12)", R"("count": 9223372036854775808)", "count: expected an integer" },
        { R"("small": 7)", R"("small": 3000000000)", "small: integer out of range" },
        { R"("ratio": 1.25)", R"("ratio": "1.25")", "ratio: expected a number" },
        { R"("kind": 2)", R"("kind": 3)", "kind: no case for raw value 3" },
        { R"("note": "hola")", R"("maybe_kind": 0)", "maybe_kind: no case for raw value 0" },
        { R"("when": "05-03-2020 14:07:09")", R"("when": "2020-03-05 14:07:09")",
            "when: expected a date as dd-MM-yyyy HH:mm:ss" },
        { R"("link": "https://img.example.com/a/b.png?x=1")", R"("link": "")", "link: expected an absolute URL" },
        { R"("link": "https://img.example.com/a/b.png?x=1")", R"("link": "/a/b.png")",
            "link: expected an absolute URL" },
        { R"("items": [)", R"("items": {"x": 1}, "old": [)", "items: expected an array" },
        { R"({"id": 2,)", R"(null, {"id": 2,)", "items[1]: null element" },
        { R"("b": 2)", R"("b": "2")", "totals.b: expected an integer" },
        { R"("note": "hola")", R"("note": ["hola"])", "note: expected a string" },
        { R"("price": 2.5)", R"("price": true)", "items[0].price: expected a number" },
        { R"([[1, 2], [3]])", R"([[1, 2], [3, 4.5]])", "grid[1][1]: expected an integer" },
        { R"("colour": "#FF8000")", R"("colour": "orange")", "colour: expected #RRGGBB" },
        { R"("note": "hola")", R"("shade": 7)", "shade: expected #RRGGBB" },
        { R"("unknown": {"deep": [true]})", R"("unknown": {"deep": [true],})", "" },
    };
    for (const Case& testCase : cases) {
        const auto decoded = json::decode<Sample>(replaced(sampleDocument, testCase.from, testCase.to));
        ASSERT_FALSE(decoded) << testCase.to;
        // An empty expectation marks the case that breaks the syntax itself, by a trailing comma.
        // Just the start of that message is checked, leaving its details free to change.
        if (testCase.error.empty())
            EXPECT_TRUE(decoded.error().describe().starts_with("malformed JSON")) << decoded.error().describe();
        else
            EXPECT_EQ(decoded.error().describe(), testCase.error) << testCase.to;
    }
}

TEST(JsonDecode, AcceptedVariations)
{
    struct Case {
        std::string from, to;
        std::function<void(const Sample&)> check;
    };
    // A number counts as an integer by its value and not its spelling, so 1.2e1 is accepted as 12
    // where 12.5 is not. The case for an empty array moves the original elements under the
    // untabled key "old", which keeps the remaining text well formed.
    const Case cases[] = {
        { R"("note": "hola")", R"("note": null)", [](const Sample& s) { EXPECT_EQ(s.note, std::nullopt); } },
        { R"("note": "hola",)", "", [](const Sample& s) { EXPECT_EQ(s.note, std::nullopt); } },
        { R"("price": 2.5)", R"("price": null)", [](const Sample& s) { EXPECT_EQ(s.items[0].price, std::nullopt); } },
        { R"("ratio": 1.25)", R"("ratio": 2)", [](const Sample& s) { EXPECT_EQ(s.ratio, 2.0); } },
        { R"("count": 12)", R"("count": 1.2e1)", [](const Sample& s) { EXPECT_EQ(s.count, 12); } },
        { R"("count": 12)", R"("count": -9223372036854775808)",
            [](const Sample& s) { EXPECT_EQ(s.count, std::numeric_limits<std::int64_t>::min()); } },
        { R"("kind": 2)", R"("kind": 100)", [](const Sample& s) { EXPECT_EQ(s.kind, Kind::digital); } },
        { R"("note": "hola")", R"("tri": false)", [](const Sample& s) { EXPECT_EQ(s.tri, false); } },
        { R"("items": [)", R"("items": [], "old": [)", [](const Sample& s) { EXPECT_TRUE(s.items.empty()); } },
        // A repeated key keeps its first value.
        { R"("name": "Caña")", R"("name": "uno", "name": "dos")", [](const Sample& s) { EXPECT_EQ(s.name, "uno"); } },
        { R"("a": 1)", R"("a": 1, "a": 5)", [](const Sample& s) { EXPECT_EQ(s.totals.at("a"), 1); } },
    };
    TimeZone zone(madrid);
    for (const Case& testCase : cases) {
        const auto decoded = json::decode<Sample>(replaced(sampleDocument, testCase.from, testCase.to));
        ASSERT_TRUE(decoded) << testCase.to << ": " << decoded.error().describe();
        testCase.check(decoded.value());
    }
}

// Its keys are 2, 12 and 22 bytes long. Taken in words of eight bytes they need one, two and three
// words, so a comparison that works by words is tested at each of those lengths.
struct LongKeys {
    std::int64_t id = 0, shown = 0, position = 0;
};

}

template <>
struct json::Codable<LongKeys> {
    static void describe(json::Table<LongKeys>& table)
    {
        table.required("id", &LongKeys::id);
        table.required("show_on_menu", &LongKeys::shown);
        table.required("position_highlightable", &LongKeys::position);
    }
};

namespace {

TEST(JsonDecode, KeysMatchByteForByte)
{
    const std::string document = R"({"id": 1, "show_on_menu": 2, "position_highlightable": 3})";
    const auto exact = json::decode<LongKeys>(document);
    ASSERT_TRUE(exact) << exact.error().describe();
    EXPECT_EQ(exact->position, 3);
    // One byte off at the start, in a middle word or in the last one: the key is another key.
    const std::pair<std::string, std::string> nearMisses[] = {
        { R"("id")", R"("iD")" },
        { R"("id")", R"("Id")" },
        { R"("show_on_menu")", R"("Show_on_menu")" },
        { R"("show_on_menu")", R"("show_on_menU")" },
        { R"("show_on_menu")", R"("show_on_menu ")" },
        { R"("position_highlightable")", R"("position_Highlightable")" },
        { R"("position_highlightable")", R"("position_highlightablE")" },
        { R"("position_highlightable")", R"("posItion_highlightable")" },
    };
    // A key that is one byte off is skipped like any unknown key, and the failure then comes from
    // the required key it displaced. This shows that neither letter case nor a trailing space is
    // forgiven.
    for (const auto& [from, to] : nearMisses) {
        const auto decoded = json::decode<LongKeys>(replaced(document, from, to));
        ASSERT_FALSE(decoded) << to;
        // Dropping the first and last character removes the quotes: the four characters of "id"
        // with its quotes leave the two of the key itself.
        EXPECT_EQ(decoded.error().describe(), from.substr(1, from.size() - 2) + ": required key is missing");
    }
}

TEST(JsonDecode, DocumentsThatAreNotTheRightShape)
{
    // An error at the root has no path, so the message stands without a prefix or colon.
    EXPECT_EQ(json::decode<Sample>("[]").error().describe(), "expected an object");
    // The first 14 characters are exactly the words "malformed JSON"; what follows them is not
    // pinned down.
    EXPECT_EQ(json::decode<Sample>("").error().describe().substr(0, 14), "malformed JSON");
    // When the root is an array the path opens with the index, with no dot or name before it.
    EXPECT_EQ(json::decode<std::vector<Inner>>(R"([{"id": 1, "flag": true}, {"id": 2}])").error().describe(),
        "[1].flag: required key is missing");
    EXPECT_EQ((json::Error { "", "boom" }.describe()), "boom");
}

TEST(JsonDecode, MalformedTextAnywhereFailsTheWholeDocument)
{
    // Parts no key table names are read as strictly as the rest, and a syntax error outranks any
    // other error met before it.
    const std::string cases[] = {
        R"({"name": "Caña", "extra": [1, 2}, "count": 1})",
        R"({"name": "Caña", "extra": tru})",
        R"({"name": "Caña", "extra": nul})",
        R"({"name": "Caña", "extra": 01})",
        R"({"name": "Caña", "extra": 1.})",
        R"({"name": "Caña", "extra": -})",
        R"({"name": "Caña", "extra": 1e400})",
        R"({"name": "Caña", "extra": "\x"})",
        R"({"name": "Caña", "extra": "\ud800"})",
        R"({"name": "Caña", "extra": "a"b})",
        "{\"name\": \"Caña\", \"extra\": \"a\x01\"}",
        "{\"name\": \"Caña\", \"extra\": \"\xff\"}",
        R"({"name": "Caña", "extra": {"a" 1}})",
        R"({"name": "Caña", "extra": [1,,2]})",
        R"({"name": "Caña", "extra": [1,]})",
        R"({"name": "Caña", "extra": {,}})",
        R"({"name": "Caña", "name": [})",
        R"({"name": 5, "extra": [})",
        R"({"name": "Caña"}})",
        R"({"name": "Caña"} x)",
        R"({"name": "Caña")",
        R"({"name": "Caña", "extra": [1, 2)",
        R"({"name": "Caña", "extra": "unclosed})",
        "",
        " ",
    };
    for (const std::string& text : cases) {
        const auto decoded = json::decode<Small>(text);
        ASSERT_FALSE(decoded) << text;
        // None of these texts has the keys Small requires, so failing proves little by itself. The
        // prefix shows that the syntax error was reported in place of the missing key.
        EXPECT_TRUE(decoded.error().describe().starts_with("malformed JSON")) << text << ": " << decoded.error().describe();
    }
}

TEST(JsonDecode, NestingIsLimitedAsInTheParser)
{
    // The depths lie on both sides of 1024, simdjson's default limit, and the enclosing object
    // adds one level of its own. The result is compared with the parser's instead of a fixed
    // depth, so the two readers must agree even if the limit moves. The brackets sit under an
    // untabled key, which means that skipped values must be counted as well.
    for (const int depth : { 1000, 1023, 1024, 1025, 5000 }) {
        const std::string nested = std::string(depth, '[') + std::string(depth, ']');
        const std::string text = R"({"zeta": "z", "alpha": [], "empty": [], "deep": )" + nested + "}";
        EXPECT_EQ(json::decode<Small>(text).ok(), json::Document::parse(text).ok()) << depth;
    }
}

TEST(JsonDecode, WholeNumbersBeyond64BitsReadAsDecimals)
{
    TimeZone zone(madrid);
    // This number is 2 to the power 64, one more than the largest unsigned 64-bit integer, yet a
    // double holds it exactly.
    const auto big = json::decode<Sample>(replaced(sampleDocument, R"("ratio": 1.25)", R"("ratio": 18446744073709551616)"));
    ASSERT_TRUE(big) << big.error().describe();
    EXPECT_EQ(big->ratio, 18446744073709551616.0);
    const auto huge = json::decode<Sample>(replaced(sampleDocument, R"("ratio": 1.25)", R"("ratio": -123456789012345678901234567890)"));
    ASSERT_TRUE(huge) << huge.error().describe();
    EXPECT_EQ(huge->ratio, -123456789012345678901234567890.0);
    // One less than 2 to the power 64 has no exact double. The reader and the C++ literal must
    // both round it to the same neighbour.
    const auto unsignedRatio = json::decode<Sample>(replaced(sampleDocument, R"("ratio": 1.25)", R"("ratio": 18446744073709551615)"));
    ASSERT_TRUE(unsignedRatio);
    EXPECT_EQ(unsignedRatio->ratio, 18446744073709551615.0);
    // A decimal member may take such numbers, but an integer member must refuse them instead of
    // wrapping or rounding. The second is one below the smallest signed value, and 1e19 is whole
    // but greater than 9223372036854775807.
    for (const char* count : { "18446744073709551616", "-9223372036854775809", "18446744073709551615", "1e19" })
        EXPECT_EQ(json::decode<Sample>(replaced(sampleDocument, R"("count": 12)", std::string(R"("count": )") + count)).error().describe(),
            "count: expected an integer")
            << count;
}

// The text is read where it lies: here it ends where readable memory ends, so that any read past
// it, by the reader or by simdjson's routines, stops the test.
TEST(JsonDecode, NothingIsReadPastTheEndOfTheText)
{
    // Protection applies to whole pages, so the size is asked of the system instead of being
    // assumed.
    const long page = sysconf(_SC_PAGESIZE);
    void* pages = mmap(nullptr, static_cast<std::size_t>(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    // The second page loses all access, so touching even one byte after the first page stops the
    // process.
    ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, static_cast<std::size_t>(page), PROT_NONE), 0);
    // Places the text so that its last byte is the last readable one. With a page of 4096 bytes, a
    // text of 6 bytes starts at offset 4090. Each call writes over the same memory, so a returned
    // view is good just until the next call.
    const auto atTheEnd = [&](const std::string& text) {
        char* start = static_cast<char*>(pages) + page - static_cast<long>(text.size());
        std::memcpy(start, text.data(), text.size());
        return std::string_view(start, text.size());
    };
    // Forty letters carry the escapes past the first 32 bytes, so a routine that handles text in
    // blocks of that size still meets them near the end of memory.
    const std::string escaped = "\"" + std::string(40, 'a') + "\\n\\u00e9\"";
    const std::string texts[] = {
        "[" + escaped + "]", "[" + escaped + "," + escaped + "]", R"({"k\u0065y": "v\tw", "n": 1})", "[1.25]", "[12345678.123456789]",
        "[1e5,2]", "[123456789012345678901234567890]", "[true]", "[null,false]", "[\"plain\"]", escaped, "12345678.87654321",
        "-0.000001", "[1.2", "[\"a\\", "[tru", "{\"a\":", "[[[[1]]]]", "[1,2,3,4,5,6,7,8,9,0.5]",
    };
    for (const std::string& text : texts) {
        const auto decoded = json::decode<Small>(atTheEnd(text));
        EXPECT_FALSE(decoded) << text; // none is a Small; each is read to its end all the same
        // Reading the elements as numbers or null takes other paths than the failed Small above.
        // Whether it succeeds does not matter here, as the test is about staying within the
        // memory.
        const auto values = json::decode<std::vector<std::optional<double>>>(atTheEnd(text));
        (void)values;
    }
    EXPECT_EQ(json::decode<std::string>(atTheEnd(escaped)).value(), std::string(40, 'a') + "\né");
    EXPECT_EQ(json::decode<std::vector<double>>(atTheEnd("[12345678.123456789]")).value(), std::vector<double> { 12345678.123456789 });
    munmap(pages, static_cast<std::size_t>(page) * 2);
}

TEST(JsonDecode, NumbersReadAsTheParserReadsThem)
{
    // The first was found by fuzzing: an exponent of many digits on a zero.
    for (const std::string number : { "0e222222222222613033302", "1e-400", "-0", "-0.0", "1E+2", "0.1e-999999999999",
             "123456789012345678901234567890e-10", "1e308", "2.2250738585072014e-308", "4.9e-324", "18446744073709551615",
             "-9223372036854775808", "9007199254740993", "1e309", "-1e400", "1.5e", "0x10", "+1", ".5", "1.e5" }) {
        const auto parsed = json::Document::parse("[" + number + "]");
        // The bare form ends where the text ends, while the bracketed form has a character after
        // the number. Both must be accepted or refused just as the parser treats the bracketed
        // one.
        for (const std::string& text : { number, "[" + number + "]" }) {
            const auto decoded = text.front() == '[' ? json::decode<std::vector<double>>(text).ok()
                                                     : json::decode<double>(text).ok();
            ASSERT_EQ(decoded, parsed.ok()) << text;
        }
        // A refused number has no value to compare, so the check of the bits applies to accepted
        // ones.
        if (!parsed)
            continue;
        const auto tree = (*parsed->root().elements().begin()).asDouble();
        const auto read = json::decode<double>(number);
        // Comparing bits is stricter than comparing doubles: -0.0 equals 0.0 under ==, so a lost
        // sign would go unnoticed. It also demands the same rounding for numbers such as
        // 9007199254740993, which has no exact double.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(*tree)) << number;
    }
}

TEST(JsonDecode, EscapesAndTheEndOfTheText)
{
    const auto escaped = json::decode<Small>(R"({"z\u0065ta": "a\"b\\c\u00e9\ud83c\udf7a", "alpha": [1], "empty": []})");
    ASSERT_TRUE(escaped) << escaped.error().describe();
    EXPECT_EQ(escaped->zeta, "a\"b\\cé🍺");
    // Tokens at the very end of the text are read from a padded copy.
    EXPECT_EQ(json::decode<std::string>(R"("x\"y")").value(), "x\"y");
    EXPECT_EQ(json::decode<std::string>(R"(  "plain"  )").value(), "plain");
    EXPECT_EQ(json::decode<std::int64_t>("-12").value(), -12);
    EXPECT_EQ(json::decode<double>("1e3").value(), 1000.0);
    EXPECT_EQ(json::decode<bool>("false").value(), false);
    EXPECT_EQ(json::decode<std::vector<std::int64_t>>("[1,2]").value(), (std::vector<std::int64_t> { 1, 2 }));
    EXPECT_EQ(json::decode<std::optional<std::int64_t>>("null").value(), std::nullopt);
    // Several of these would also have the wrong type for an array of integers, such as the
    // unclosed string. The syntax error has to win there too.
    for (const char* bad : { "-", "12x", "tru", "nulll", "\"x", "\"x\"y", "[1,2", "1 2" })
        EXPECT_TRUE(json::decode<std::vector<std::int64_t>>(bad).error().describe().starts_with("malformed JSON")) << bad;
    const std::string longEscaped = "\"" + std::string(200, 'a') + "\\n\"";
    EXPECT_EQ(json::decode<std::string>(longEscaped).value(), std::string(200, 'a') + "\n");
}

// Coders that read their value in ways the key-table coders do not.
struct Peek {
    std::int64_t first = 0;     // the first element of an array, the rest left unread
    std::size_t counted = 0;    // elements of an array, counted and then read
    std::string copied;         // any value, written back as text
    std::optional<bool> flag;   // a member of an object, found by key
};

struct FirstElement {
    // Returns during the first pass of the loop and so leaves the remaining elements unread on
    // purpose. An empty array never enters the loop and ends in the failure below, while a first
    // element that is not an integer gives -1.
    static bool decode(const json::Value& value, std::int64_t& out, json::Error& error)
    {
        for (const json::Value element : value.elements()) {
            out = element.asInt64().value_or(-1);
            return true;
        }
        return json::detail::fail(error, "expected a non-empty array");
    }
    static void encode(json::Writer& writer, std::int64_t in) { writer.integer(in); }
};

struct Counted {
    // Asks for the size first and then walks the elements, which works just if counting does not
    // use the value up. For [1, [2, 3], {"a": 4}] both steps give 3, since nested elements are not
    // counted. A null element would make the two numbers differ and the coder fail.
    static bool decode(const json::Value& value, std::size_t& out, json::Error&)
    {
        out = value.size();
        std::size_t read = 0;
        for (const json::Value element : value.elements())
            read += element.isNull() ? 0 : 1;
        return read == out;
    }
    static void encode(json::Writer& writer, std::size_t in) { writer.integer(static_cast<std::int64_t>(in)); }
};

struct Copied {
    static bool decode(const json::Value& value, std::string& out, json::Error&)
    {
        out = json::write(value, json::Output::compact);
        return true;
    }
    static void encode(json::Writer& writer, const std::string& in) { writer.string(in); }
};

struct Found {
    static bool decode(const json::Value& value, bool& out, json::Error& error)
    {
        const auto member = value.member("on");
        // The second test asks whether the member is a boolean, not whether it is true: a value of
        // false passes and is stored. With a repeated key the first one counts, so "on": true
        // followed by "on": false gives true.
        if (!member || !member->asBool())
            return json::detail::fail(error, "expected \"on\"");
        out = *member->asBool();
        return true;
    }
    static void encode(json::Writer& writer, bool in) { writer.boolean(in); }
};

}

template <>
struct json::Codable<Peek> {
    static void describe(json::Table<Peek>& table)
    {
        table.required("first", &Peek::first, FirstElement {});
        table.required("counted", &Peek::counted, Counted {});
        table.required("copied", &Peek::copied, Copied {});
        // Found fills a plain bool although the member is an optional one; the table handles
        // absence, and the coder sees just a value that is present.
        table.optional("flag", &Peek::flag, Found {});
    }
};

namespace {

TEST(JsonDecode, CodersThatReadPartOfTheirValue)
{
    const std::string document
        = R"({"first": [7, {"x": [1]}, "y"], "counted": [1, [2, 3], {"a": 4}], "copied": {"b": [true, null, 18446744073709551615, -2.5, "\u00e9"]}, "flag": {"off": 1, "on": true, "on": false}})";
    const auto decoded = json::decode<Peek>(document);
    ASSERT_TRUE(decoded) << decoded.error().describe();
    EXPECT_EQ(decoded->first, 7);
    EXPECT_EQ(decoded->counted, 3u);
    EXPECT_EQ(decoded->copied, R"({"b":[true,null,18446744073709551615,-2.5,"é"]})");
    EXPECT_EQ(decoded->flag, true);

    // What a coder leaves unread is still read for its syntax.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>> {
             { R"({"x": [1]})", R"({"x": [1})" }, { R"("on": false)", R"("on": fals)" }, { R"("y"])", R"("y",])" } }) {
        // The damage lies behind what the coder needed: after the first element of "first" or in
        // the second "on". A reader that stopped along with the coder would accept these texts.
        const auto broken = json::decode<Peek>(replaced(document, from, to));
        ASSERT_FALSE(broken) << to;
        EXPECT_TRUE(broken.error().describe().starts_with("malformed JSON")) << to << ": " << broken.error().describe();
    }
}

TEST(JsonEncode, RoundTripKeepsTableFieldsAndDropsTheRest)
{
    TimeZone zone(madrid);
    auto decoded = json::decode<Sample>(sampleDocument);
    ASSERT_TRUE(decoded);
    // Given a value so that leaking it would show: the member has no line in the table and must
    // stay out of the text.
    decoded->localOnly = "never written";
    decoded->shade = 0x0000FFu;
    const auto compact = json::encode(decoded.value());
    ASSERT_TRUE(compact);
    EXPECT_EQ(compact->find("unknown"), std::string::npos);
    // An empty optional is left out entirely, key included, and not written as null. The search is
    // conclusive because the sample's one null sits under an unknown key, which is dropped on
    // decoding.
    EXPECT_EQ(compact->find("null"), std::string::npos);
    EXPECT_EQ(compact->find("maybe_kind"), std::string::npos);
    EXPECT_NE(compact->find(R"("shade":"#0000FF")"), std::string::npos);

    auto again = json::decode<Sample>(*compact);
    ASSERT_TRUE(again) << again.error().describe();
    // Decoding cannot bring back a member that was not written, so it is cleared before the two
    // values are compared as a whole.
    decoded->localOnly.clear();
    EXPECT_EQ(again.value(), decoded.value());
    // Encoding what was just decoded must give the same text again, so repeated saving does not
    // alter a document.
    EXPECT_EQ(json::encode(again.value()), compact);

    const auto pretty = json::encode(decoded.value(), json::Output::prettySorted);
    ASSERT_TRUE(pretty);
    const auto fromPretty = json::decode<Sample>(*pretty);
    ASSERT_TRUE(fromPretty);
    EXPECT_EQ(fromPretty.value(), decoded.value());
}

TEST(JsonEncode, CompactFollowsTableOrderAndPrettySortsKeys)
{
    Small small { "z\"\\\n\x01é", { 2, -1 }, {}, Inner { 7, true, 0.1 }, std::nullopt };
    EXPECT_EQ(json::encode(small),
        R"({"zeta":"z\"\\\n\u0001é","alpha":[2,-1],"empty":[],"nested":{"id":7,"flag":true,"price":0.1}})");
    // Sorting reaches into nested objects: "flag" comes before "id" here although the table lists
    // them the other way round. Array elements keep their order, and an empty array stays on one
    // line.
    EXPECT_EQ(json::encode(small, json::Output::prettySorted),
        "{\n"
        "  \"alpha\" : [\n"
        "    2,\n"
        "    -1\n"
        "  ],\n"
        "  \"empty\" : [],\n"
        "  \"nested\" : {\n"
        "    \"flag\" : true,\n"
        "    \"id\" : 7,\n"
        "    \"price\" : 0.1\n"
        "  },\n"
        "  \"zeta\" : \"z\\\"\\\\\\n\\u0001é\"\n"
        "}");
    // Same layout as the sorted form, but with the keys in table order, so indentation and sorting
    // can be told apart.
    EXPECT_EQ(json::encode(small, json::Output::pretty),
        "{\n  \"zeta\" : \"z\\\"\\\\\\n\\u0001é\",\n  \"alpha\" : [\n    2,\n    -1\n  ],\n  \"empty\" : [],\n"
        "  \"nested\" : {\n    \"id\" : 7,\n    \"flag\" : true,\n    \"price\" : 0.1\n  }\n}");
}

TEST(JsonEncode, NumbersAndNonFiniteValues)
{
    const std::pair<double, std::string> shortest[] = {
        { 3.0, "3" }, { 0.1, "0.1" }, { -2.5e-7, "-2.5e-07" }, { 1e21, "1e+21" }, { 12345.678, "12345.678" },
    };
    // Numbers are written with the few digits that suffice to read them back, and a whole one such
    // as 3.0 loses its decimal point.
    for (const auto& [number, text] : shortest) {
        Inner inner { 1, false, number };
        EXPECT_EQ(json::encode(inner), R"({"id":1,"flag":false,"price":)" + text + "}");
    }
    // Whole numbers beyond the 64-bit integers get an exponent: as plain digits no reader takes them.
    const std::pair<double, std::string> beyondIntegers[] = {
        { 18446744073709551616.0, "1.8446744073709552e+19" }, { -9223372036854777856.0, "-9.223372036854778e+18" },
        { 1e20, "1e+20" }, { 9223372036854775808.0, "9223372036854775808" }, { -9223372036854775808.0, "-9223372036854775808" },
        { -0.0, "-0.0" },
    };
    // The border is the range of the integer types and not a count of digits. 9223372036854775808
    // still fits an unsigned 64-bit integer and -9223372036854775808 a signed one, so both stay
    // plain digits; the next double below the latter, -9223372036854777856, gets an exponent.
    // Negative zero keeps ".0", as the integer -0 would have no sign.
    for (const auto& [number, text] : beyondIntegers) {
        Inner inner { 1, false, number };
        EXPECT_EQ(json::encode(inner), R"({"id":1,"flag":false,"price":)" + text + "}");
    }
    // JSON has no notation for these values. One of them anywhere makes the whole encoding return
    // nothing, in either layout, instead of partial text.
    for (const double bad : { std::nan(""), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity() }) {
        Inner inner { 1, false, bad };
        EXPECT_EQ(json::encode(inner), std::nullopt);
        EXPECT_EQ(json::encode(inner, json::Output::prettySorted), std::nullopt);
    }
}

TEST(JsonEncode, EveryDecimalReadsBackAsTheSameDouble)
{
    // Chosen from the edges: 2 to the powers 64 and 74, the first double below the signed 64-bit
    // range, the largest, lowest and smallest positive doubles, and negative zero.
    const double numbers[] = { 18446744073709551616.0, 1.8446744073709552e19 * 1024, -9223372036854777856.0, 4e18,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(), std::numeric_limits<double>::denorm_min(),
        -0.0, 0.1, 123456789012345680.0 };
    for (const double number : numbers) {
        const Inner inner { 1, false, number };
        for (const auto output : { json::Output::compact, json::Output::prettySorted }) {
            const auto text = json::encode(inner, output);
            ASSERT_TRUE(text) << number;
            const auto back = json::decode<Inner>(*text);
            ASSERT_TRUE(back) << *text << ": " << back.error().describe();
            // Bits are compared because an ordinary comparison would let negative zero come back
            // as zero.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(*back->price), std::bit_cast<std::uint64_t>(number)) << *text;
        }
    }
}

TEST(JsonEncode, TextThatIsNotUTF8IsRepaired)
{
    // The literal is split because "b" is a hexadecimal digit and would otherwise become part of
    // the escape before it. 0xFF can never occur in UTF-8, and 0xC3 opens a two-byte character
    // that the end of the string cuts off.
    Small small { std::string("a\xFF" "b\xC3", 4), {}, {}, std::nullopt, std::nullopt };
    const auto text = json::encode(small);
    ASSERT_TRUE(text);
    // Each bad byte becomes the three bytes of the replacement character U+FFFD, and the "a" and
    // "b" around them survive.
    EXPECT_EQ(*text, "{\"zeta\":\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\",\"alpha\":[],\"empty\":[]}");
    // The reader refuses text that is not UTF-8, so without the repair the encoder could produce a
    // document that cannot be loaded again.
    EXPECT_TRUE(json::decode<Small>(*text));
}

TEST(JsonDate, ReadsAndWritesTheWallClock)
{
    const json::Date date { 2020, 3, 5, 14, 7, 9 };
    EXPECT_EQ(json::formatDate(date), "05-03-2020 14:07:09");
    EXPECT_EQ(json::parseDate("05-03-2020 14:07:09"), date);
    EXPECT_TRUE(json::parseDate("29-02-2020 00:00:00"));
    EXPECT_TRUE(json::parseDate("31-12-1969 23:59:59"));
    // Dates compare in order of time and not as text: as text, "31-12-2019" would come after
    // "01-01-2020".
    EXPECT_LT(*json::parseDate("31-12-2019 23:59:59"), *json::parseDate("01-01-2020 00:00:00"));
    EXPECT_LT(*json::parseDate("05-03-2020 14:07:08"), date);

    // These fail for two reasons: the layout is off, as with a missing zero, a sign or a trailing
    // space, or the fields name no real moment, as with 29 February 2019 or second 60. The layout
    // is exact, so nothing is trimmed or corrected.
    for (const char* bad : { "2020-03-05 14:07:09", "5-03-2020 14:07:09", "05-03-2020 14:07", "05-03-2020T14:07:09",
             "05/03/2020 14:07:09", "05-03-2020 14:07:09 ", "29-02-2019 10:00:00", "31-04-2020 10:00:00",
             "00-01-2020 10:00:00", "01-13-2020 10:00:00", "01-01-2020 24:00:00", "01-01-2020 10:60:00",
             "01-01-2020 10:00:60", "+1-01-2020 10:00:00", "01-01-0000 10:00:00", "" })
        EXPECT_EQ(json::parseDate(bad), std::nullopt) << bad;
    // Formatting checks the fields as strictly as parsing does, which keeps it from writing text
    // that could not be read back. Year 10000, for example, does not fit the four digits of the
    // layout.
    for (const json::Date bad : { json::Date { 0, 1, 1 }, json::Date { 10000, 1, 1 }, json::Date { 2019, 2, 29 },
             json::Date { 2020, 1, 1, 24 }, json::Date { 2020, 1, 1, 0, -1 } })
        EXPECT_EQ(json::formatDate(bad), std::nullopt) << bad.year << "-" << bad.month << "-" << bad.day;
}

TEST(JsonDate, EveryYearOfTheFormatReadsBackExactly)
{
    // Years far outside a nanosecond clock's range, and times that a clock change skips or repeats.
    TimeZone zone(madrid);
    // On 29 March 2020 Madrid's clocks went from 02:00 to 03:00, so 02:30 did not exist, and on 25
    // October 02:30 came twice. Both must survive unchanged, which holds when the fields are kept
    // as written and not passed through an instant.
    for (const char* text : { "01-01-0001 00:00:00", "12-02-0224 10:15:00", "01-01-1000 00:00:00",
             "21-09-1677 00:12:43", "12-04-2262 00:00:00", "31-12-9999 23:59:59", "29-03-2020 02:30:00",
             "25-10-2020 02:30:00" }) {
        const auto date = json::parseDate(text);
        ASSERT_TRUE(date) << text;
        EXPECT_EQ(json::formatDate(*date), text);
        // Takes the date through a whole document as well, so that the table's coder is held to
        // the same exactness as the two date functions.
        Sample sample = json::decode<Sample>(sampleDocument).value();
        sample.when = *date;
        const auto stored = json::encode(sample);
        ASSERT_TRUE(stored) << text;
        EXPECT_EQ(json::decode<Sample>(*stored)->when, *date) << text;
    }
}

TEST(JsonDate, MeetsTheClockInTheDeviceZone)
{
    using namespace std::chrono;
    TimeZone zone(madrid);
    // 14:07:09 in Madrid on 5 March 2020 is 13:07:09 UTC.
    const system_clock::time_point instant = sys_days { year { 2020 } / March / 5 } + hours { 13 } + minutes { 7 } + seconds { 9 };
    const json::Date date { 2020, 3, 5, 14, 7, 9 };
    EXPECT_EQ(date.toTimePoint(), instant);
    // Fractions of a second are not part of a date.
    EXPECT_EQ(json::Date::fromTimePoint(instant + milliseconds { 999 }), date);
    // A time the spring change skips counts from the change.
    EXPECT_EQ((json::Date { 2020, 3, 29, 2, 30 }.toTimePoint()), (json::Date { 2020, 3, 29, 3, 30 }.toTimePoint()));
    // The clock cannot hold every date of the format.
    EXPECT_EQ((json::Date { 224, 2, 12, 10, 15 }.toTimePoint()), std::nullopt);
    EXPECT_EQ((json::Date { 9999, 12, 31, 23, 59, 59 }.toTimePoint()), std::nullopt);
    // An impossible day gives no instant, where mktime would roll it over to 1 March.
    EXPECT_EQ((json::Date { 2019, 2, 29 }.toTimePoint()), std::nullopt);
}

TEST(JsonDate, TextKeepsTheWallClockAcrossZones)
{
    std::optional<std::chrono::system_clock::time_point> inMadrid;
    {
        // The block ends the guard's life before the second zone is set, so each conversion runs
        // under its own zone and the earlier TZ is back in between.
        TimeZone zone(madrid);
        inMadrid = json::parseDate("05-07-2021 09:30:00")->toTimePoint();
    }
    ASSERT_TRUE(inMadrid);
    std::optional<std::chrono::system_clock::time_point> inNewYork;
    {
        TimeZone zone(newYork);
        const auto date = json::parseDate("05-07-2021 09:30:00");
        EXPECT_EQ(json::formatDate(*date), "05-07-2021 09:30:00");
        inNewYork = date->toTimePoint();
    }
    ASSERT_TRUE(inNewYork);
    // The same wall-clock text names two instants. In July 09:30 is 07:30 UTC in Madrid, two hours
    // ahead, and 13:30 UTC in New York, four hours behind, which leaves six hours between them.
    EXPECT_EQ(*inNewYork - *inMadrid, std::chrono::hours { 6 });
}

TEST(JsonValue, ParseObjectAndWriteBack)
{
    EXPECT_TRUE(json::parseObject(R"({"a": 1})"));
    EXPECT_EQ(json::parseObject("[1]").error().describe(), "expected a JSON object");
    EXPECT_EQ(json::parseObject("\"text\"").error().describe(), "expected a JSON object");
    EXPECT_FALSE(json::parseObject("{\"a\": }"));

    const std::string text = R"({"b":[1,18446744073709551615,-3,2.5,1e300],"a":{"x":null,"y":"\u00e9\"\\"},"c":true})";
    const auto parsed = json::parseObject(text);
    ASSERT_TRUE(parsed);
    // Values are views into the parsed document, so "parsed" must outlive root and whatever is
    // reached from it.
    const json::Value root = parsed->root();
    EXPECT_EQ(json::write(root, json::Output::compact),
        R"({"b":[1,18446744073709551615,-3,2.5,1e+300],"a":{"x":null,"y":"é\"\\"},"c":true})");
    EXPECT_EQ(json::write(root, json::Output::prettySorted),
        "{\n  \"a\" : {\n    \"x\" : null,\n    \"y\" : \"é\\\"\\\\\"\n  },\n  \"b\" : [\n    1,\n"
        "    18446744073709551615,\n    -3,\n    2.5,\n    1e+300\n  ],\n  \"c\" : true\n}");
    EXPECT_EQ(json::write(root, json::Output::pretty),
        "{\n  \"b\" : [\n    1,\n    18446744073709551615,\n    -3,\n    2.5,\n    1e+300\n  ],\n  \"a\" : {\n"
        "    \"x\" : null,\n    \"y\" : \"é\\\"\\\\\"\n  },\n  \"c\" : true\n}");

    // Driven by hand, the writer expects a key before each member's value and an end for each
    // begin; it places the commas itself. A parsed value can be put in whole at any such place.
    json::Writer writer;
    writer.beginObject();
    writer.key("raw");
    writer.value(root);
    writer.key("n");
    writer.null();
    writer.endObject();
    EXPECT_EQ(writer.text(),
        R"({"raw":{"b":[1,18446744073709551615,-3,2.5,1e+300],"a":{"x":null,"y":"é\"\\"},"c":true},"n":null})");

    EXPECT_EQ(root.size(), 3u);
    EXPECT_EQ(root.member("c")->asBool(), true);
    EXPECT_EQ(root.member("missing"), std::nullopt);
    const json::Value list = *root.member("b");
    EXPECT_EQ(list.type(), json::Value::Type::array);
    std::vector<std::optional<std::int64_t>> integers;
    for (const json::Value element : list.elements())
        integers.push_back(element.asInt64());
    // A value that does not fit a signed 64-bit integer reads as nothing instead of being cut:
    // here the large unsigned number, the fraction 2.5 and 1e300.
    EXPECT_EQ(integers, (std::vector<std::optional<std::int64_t>> { 1, std::nullopt, -3, std::nullopt, std::nullopt }));
    std::vector<std::string_view> keys;
    for (const auto& member : root.members())
        keys.push_back(member.key);
    // Members come in the order of the document and are not sorted, which is what lets the
    // unsorted layouts keep that order.
    EXPECT_EQ(keys, (std::vector<std::string_view> { "b", "a", "c" }));
    EXPECT_TRUE(root.member("a")->member("x")->isNull());
    EXPECT_EQ(root.member("a")->member("y")->asString(), "é\"\\");
    EXPECT_EQ(root.member("c")->asString(), std::nullopt);
    // Asking a boolean for its elements gives an empty range and no error, so a loop over a value
    // of the wrong kind simply does nothing.
    EXPECT_TRUE(root.member("c")->elements().begin() == root.member("c")->elements().end());

    const json::Value detached; // views no document: reads as null and never touches memory
    EXPECT_TRUE(detached.isNull());
    EXPECT_EQ(detached.asString(), std::nullopt);
    EXPECT_EQ(detached.size(), 0u);
    EXPECT_EQ(json::write(detached, json::Output::prettySorted), "null");
}

}
