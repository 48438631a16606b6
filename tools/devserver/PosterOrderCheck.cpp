/*
 * Compares an uploaded poster order with the catalogue text and returns the first mismatch as a
 * field and a message, or nothing when it finds none. The order's promotion_id picks one promotion
 * under the catalogue's carteleria, and the formats and languages of that promotion then bound
 * what the entries of the order's supports may name. Both texts are parsed on each call and
 * nothing is kept between calls.
 */
#include "PosterOrderCheck.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/json/JsonCoding.h"

namespace {

// The integers under `key` of every element of the array.
std::vector<std::int64_t> identifiers(const json::Value& array, std::string_view key)
{
    std::vector<std::int64_t> found;
    for (const json::Value element : array.elements()) {
        const auto member = element.member(key);
        // An element without the key, or with a value that gives no integer, is passed over and
        // does not spoil the rest of the list.
        if (const auto number = member ? member->asInt64() : std::nullopt)
            found.push_back(*number);
    }
    return found;
}

bool contains(const std::vector<std::int64_t>& values, std::int64_t value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

std::optional<json::Value> posterOf(const json::Value& catalogueRoot, std::int64_t identifier)
{
    const auto posters = catalogueRoot.member("carteleria");
    const auto promotions = posters ? posters->member("promociones") : std::nullopt;
    if (!promotions)
        return std::nullopt;
    for (const json::Value promotion : promotions->elements()) {
        const auto id = promotion.member("id");
        if (id && id->asInt64() == identifier)
            return promotion;
    }
    return std::nullopt;
}

}

std::optional<PosterOrderRefusal> posterOrderRefusal(const std::string& catalogue, const std::string& order)
{
    auto catalogueDocument = json::Document::parse(catalogue);
    auto orderDocument = json::parseObject(order);
    // What is no JSON object, or a server without a catalogue, is for the upload to answer.
    if (!catalogueDocument || !orderDocument)
        return std::nullopt;
    const json::Value body = orderDocument->root();
    const auto promotionId = body.member("promotion_id");
    const auto identifier = promotionId ? promotionId->asInt64() : std::nullopt;
    // A missing or non-integer promotion_id ends up here as no poster, so it gets the same refusal
    // as an unknown number.
    const auto poster = identifier ? posterOf(catalogueDocument->root(), *identifier) : std::nullopt;
    if (!poster)
        return PosterOrderRefusal{"promotion_id", "El cartel no existe."};

    const auto supports = body.member("supports");
    if (!supports || supports->size() == 0)
        return PosterOrderRefusal{"supports", "Debe elegir al menos un formato."};
    const auto posterSupports = poster->member("supports");
    const auto posterLanguages = poster->member("languages");
    // A poster that lists no formats or no languages leaves an empty vector, and then no entry of
    // the order can pass the loop below.
    const std::vector<std::int64_t> formats = posterSupports ? identifiers(*posterSupports, "type_id") : std::vector<std::int64_t>{};
    const std::vector<std::int64_t> languages = posterLanguages ? identifiers(*posterLanguages, "id") : std::vector<std::int64_t>{};
    for (const json::Value support : supports->elements()) {
        const auto format = support.member("id");
        const auto language = support.member("language_id");
        const auto formatId = format ? format->asInt64() : std::nullopt;
        const auto languageId = language ? language->asInt64() : std::nullopt;
        // Format and language are checked apart, not as a pair: with formats 1 and 2 and languages
        // 5 and 6, an entry of format 2 in language 5 passes, while format 2 in language 7 refuses
        // the whole order.
        if (!formatId || !languageId || !contains(formats, *formatId) || !contains(languages, *languageId))
            return PosterOrderRefusal{"supports", "El formato o el idioma no corresponde al cartel."};
    }
    return std::nullopt;
}
