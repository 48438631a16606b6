/*
 * Checks jsonpatch::apply, which takes a document and a patch as texts and gives back either the
 * patched text or an error that describes itself in Spanish. A table of small cases covers results
 * and refusals, a second test pins the exact layout of the written text, and the last one applies
 * the patches in the local server's data folder to its base catalogue. Where content is compared,
 * both sides are brought to one compact form, so spacing does not count but the order of members
 * does.
 */
#include "jsonpatch/JsonPatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "models/ApplicationInformation.h"
#include "platform/json/JsonCoding.h"
#include "support/TestSupport.h"

namespace {

// Parses and writes again without layout. A text that does not parse comes back inside a marker,
// so a comparison with well-formed JSON fails and shows it.
std::string compact(const std::string& document)
{
    const auto parsed = json::Document::parse(document);
    return parsed ? json::write(parsed->root(), json::Output::compact) : "<no es JSON: " + document + ">";
}

// Where two texts part, with a little of each around it; empty when they are equal.
std::string firstDifference(const std::string& made, const std::string& expected)
{
    if (made == expected)
        return {};
    std::size_t at = 0;
    // When one text is the beginning of the other, this stops at the end of the shorter one.
    while (at < made.size() && at < expected.size() && made[at] == expected[at])
        ++at;
    // The test keeps the unsigned subtraction from wrapping: a difference at 10 starts the excerpt
    // at 0, one at 100 starts it at 40. The start is never past the end of either text, which
    // substr requires.
    const std::size_t from = at > 60 ? at - 60 : 0;
    return "at character " + std::to_string(at) + ": «" + made.substr(from, 120) + "» where «" + expected.substr(from, 120) + "»";
}

// The first character of the expected text decides the check, so it must not be empty: { or [
// means success, anything else a refusal.
struct Case {
    const char* document;
    const char* patch;
    const char* expected; // the result written compactly, or a part of the reason it fails
};

// Operations work on what the previous one left: removing /1 twice from [1,2,3,4] gives [1,3,4],
// then [1,4]. A failure in a later operation fails the whole patch, and reasons count operations
// from 1.
TEST(JsonPatch, AppliesEachOperationInOrder)
{
    // In a list of one element, add accepts /foo/1 and /foo/- as the end but refuses /foo/2. A
    // move takes the value out first, so /foo/3 is the end of the three elements that remain. The
    // test operation holds 2 equal to 2.0 and ignores member order, yet tells 1 from true.
    const Case cases[] = {
        {R"({"foo":"bar"})", R"([{"op":"add","path":"/baz","value":"qux"}])", R"({"foo":"bar","baz":"qux"})"},
        {R"({"a":1,"b":2})", R"([{"op":"add","path":"/a","value":[3]}])", R"({"a":[3],"b":2})"},
        {R"({"foo":["bar","baz"]})", R"([{"op":"add","path":"/foo/1","value":"qux"}])", R"({"foo":["bar","qux","baz"]})"},
        {R"({"foo":["bar"]})", R"([{"op":"add","path":"/foo/-","value":{"x":null}}])", R"({"foo":["bar",{"x":null}]})"},
        {R"({"foo":["bar"]})", R"([{"op":"add","path":"/foo/1","value":2}])", R"({"foo":["bar",2]})"},
        {R"({"foo":1})", R"([{"op":"add","path":"","value":[true]}])", R"([true])"},
        {R"({"foo":1,"bar":2})", R"([{"op":"remove","path":"/foo"}])", R"({"bar":2})"},
        {R"([1,2,3,4])", R"([{"op":"remove","path":"/1"},{"op":"remove","path":"/1"}])", R"([1,4])"},
        {R"({"foo":{"n":1},"x":0})", R"([{"op":"replace","path":"/foo/n","value":2.5}])", R"({"foo":{"n":2.5},"x":0})"},
        {R"({"foo":{"bar":"baz","waldo":"fred"},"qux":{"corge":"grault"}})",
            R"([{"op":"move","from":"/foo/waldo","path":"/qux/thud"}])",
            R"({"foo":{"bar":"baz"},"qux":{"corge":"grault","thud":"fred"}})"},
        {R"({"foo":["all","grass","cows","eat"]})", R"([{"op":"move","from":"/foo/1","path":"/foo/3"}])",
            R"({"foo":["all","cows","eat","grass"]})"},
        {R"({"a":{"b":[1]}})", R"([{"op":"copy","from":"/a/b","path":"/c"},{"op":"add","path":"/c/-","value":2}])",
            R"({"a":{"b":[1]},"c":[1,2]})"},
        {R"({"baz":"qux","foo":["a",2,{"x":1,"y":[]}]})",
            R"([{"op":"test","path":"/baz","value":"qux"},{"op":"test","path":"/foo/1","value":2.0},
                {"op":"test","path":"/foo/2","value":{"y":[],"x":1}}])",
            R"({"baz":"qux","foo":["a",2,{"x":1,"y":[]}]})"},
        {R"({"a/b":{"m~n":1}})", R"([{"op":"replace","path":"/a~1b/m~0n","value":"é"}])", R"({"a/b":{"m~n":"é"}})"},

        {"{", "[]", "el documento no es JSON"},
        {"{}", R"({"op":"add","path":"/a","value":1})", "el parche no es una lista de operaciones"},
        {"{}", "[1]", "operación 1: no es un objeto"},
        {R"({"foo":"bar"})", R"([{"op":"add","path":"/baz/bat","value":"qux"}])",
            "operación 1 (add /baz/bat): no hay dónde ponerlo"},
        {R"({"foo":[1]})", R"([{"op":"add","path":"/foo/2","value":2}])",
            "operación 1 (add /foo/2): «2» no es un sitio de una lista de 1 elementos"},
        {R"({"foo":[1,2]})", R"([{"op":"remove","path":"/foo/01"}])", "operación 1 (remove /foo/01): no hay nada ahí"},
        {R"({"foo":[1,2]})", R"([{"op":"replace","path":"/foo/-","value":0}])", "operación 1 (replace /foo/-): no hay nada ahí"},
        {R"({"a":1})", R"([{"op":"remove","path":""}])", "no se quita el documento entero"},
        {R"({"baz":"qux"})", R"([{"op":"test","path":"/baz","value":"bar"}])",
            "operación 1 (test /baz): no se cumple: ahí hay \"qux\""},
        {R"({"a":[1,2]})", R"([{"op":"remove","path":"/a/0"},{"op":"test","path":"/a","value":[1,2]}])",
            "operación 2 (test /a): no se cumple: ahí hay [2]"},
        {R"({"a":1})", R"([{"op":"test","path":"/a","value":true}])", "no se cumple"},
        {R"({"a":{"b":1}})", R"([{"op":"move","from":"/a","path":"/a/b/c"}])", "no se mueve un valor dentro de sí mismo"},
        {R"({"a":1})", R"([{"op":"copy","from":"/b","path":"/c"}])", "operación 1 (copy /c): no hay nada en «from»"},
        {R"({"a":1})", R"([{"op":"add","path":"/b"}])", "operación 1 (add /b): falta «value»"},
        {R"({"a":1})", R"([{"op":"add","path":"a","value":1}])", "operación 1 (add a): falta «path», o no es un puntero JSON"},
        {R"({"a":1})", R"([{"op":"replace","path":"/~2","value":1}])", "no es un puntero JSON"},
        {R"({"a":1})", R"([{"path":"/a","value":1}])", "operación 1: falta «op»"},
        {R"({"a":1})", R"([{"op":"merge","path":"/a","value":1}])", "operación 1 (merge /a): «merge» no es una operación"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.document) + " + " + each.patch);
        const auto patched = jsonpatch::apply(each.document, each.patch);
        if (each.expected[0] == '{' || each.expected[0] == '[') {
            // Stops the whole test on failure, because the next line dereferences the result.
            ASSERT_TRUE(patched) << patched.error().describe();
            EXPECT_EQ(compact(*patched), each.expected);
        } else {
            ASSERT_FALSE(patched) << *patched;
            // Only a part has to match, so a case may leave out the operation's prefix.
            EXPECT_NE(patched.error().describe().find(each.expected), std::string::npos) << patched.error().describe();
        }
    }
}

// The input's own spacing is dropped, b stays before a, and empty lists stay on one line.
TEST(JsonPatch, WritesTheDocumentInItsOwnOrderForPeopleToRead)
{
    const auto patched = jsonpatch::apply(R"({"b":[1,"x"],"a":{}, "c":[]})", R"([{"op":"add","path":"/a/z","value":0.5}])");
    ASSERT_TRUE(patched) << patched.error().describe();
    EXPECT_EQ(*patched, "{\n  \"b\" : [\n    1,\n    \"x\"\n  ],\n  \"a\" : {\n    \"z\" : 0.5\n  },\n  \"c\" : []\n}\n");
}

// Each derived catalogue of the local server is catalogue.json with its patch applied, as the
// server, the console scripts and the tests read it from the data folder.
TEST(JsonPatch, TheLocalServersDerivedCataloguesAreTheirPatchesOfTheBase)
{
    const char* source = std::getenv("VELKO_SOURCE_DIR");
    const std::filesystem::path data = std::filesystem::path(source ? source : ".") / "tools" / "devserver" / "data";
    const std::string base = testsupport::readFile(data / "catalogue.json");
    std::vector<std::filesystem::path> patches;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        // Both ends are needed: the derived catalogues share the prefix and lie in the same
        // folder.
        if (name.starts_with("catalogue-") && name.ends_with(".patch.json"))
            patches.push_back(entry.path());
    }
    // Without this, a folder with no patches would pass with nothing compared.
    ASSERT_FALSE(patches.empty()) << "no patches in " << data;
    for (const std::filesystem::path& patch : patches) {
        const std::string name = patch.filename().string();
        // For example, catalogue-x.patch.json loses its last 11 characters and becomes
        // catalogue-x.json.
        const std::string derived = name.substr(0, name.size() - std::string(".patch.json").size()) + ".json";
        SCOPED_TRACE(derived);
        const auto patched = jsonpatch::apply(base, testsupport::readFile(patch));
        ASSERT_TRUE(patched) << patched.error().describe();
        // Reports only the surroundings of the first difference instead of two whole catalogues.
        EXPECT_EQ(firstDifference(compact(*patched), compact(testsupport::readFile(data / derived))), "");
        std::string served = *patched;
        // The search can resume at the same place because the address put in does not contain the
        // mark, whose length is the 8 below.
        for (std::size_t at = served.find("{{BASE}}"); at != std::string::npos; at = served.find("{{BASE}}", at))
            served.replace(at, 8, "http://127.0.0.1:1");
        // Matching its derived file is not enough: the catalogue must also decode into the
        // application's own model.
        const auto catalogue = json::decode<ApplicationInformation>(served);
        EXPECT_TRUE(catalogue) << catalogue.error().describe();
    }
}

}
