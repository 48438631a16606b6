#pragma once
// Inside the JSON layer only: the text that json::decode reads front to back with simdjson's
// stage one and a reader of our own, straight into the records, and the parser pools.
#include "platform/json/JsonCoding.h"

#include <simdjson.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace json::detail {

// Containers nested deeper than this make the text malformed, as they do for the tree parser.
constexpr int maximumDepth = 1024;

template <class Target, class Storage>
Target load(const Storage& storage)
{
    Target target;
    static_assert(sizeof target <= sizeof storage && std::is_trivially_copyable_v<Target>);
    std::memcpy(&target, storage, sizeof target);
    return target;
}

template <class Storage, class Source>
void store(Storage& storage, const Source& source)
{
    static_assert(sizeof source <= sizeof storage && std::is_trivially_copyable_v<Source>);
    std::memcpy(storage, &source, sizeof source);
}

// Whether `length` bytes of text hold a backslash, read eight bytes at a time and the rest one by one,
// never past the end.
inline bool holdsBackslash(const char* text, std::size_t length)
{
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    std::size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + at, sizeof word);
        word ^= ones * '\\';
        if ((word - ones) & ~word & highs)
            return true;
    }
    for (; at < length; ++at) {
        if (text[at] == '\\')
            return true;
    }
    return false;
}

// Parsers keep their buffers between documents; allocating them afresh for a large catalogue costs
// more than the parse. A couple are kept for whichever thread decodes next.
template <class Parser>
class ParserPool {
public:
    std::unique_ptr<Parser> take()
    {
        std::lock_guard lock(mutex_);
        if (idle_.empty())
            return std::make_unique<Parser>();
        auto parser = std::move(idle_.back());
        idle_.pop_back();
        return parser;
    }

    void give(std::unique_ptr<Parser> parser)
    {
        // A parser sized for a huge document is not worth its memory.
        if (parser->capacity() > 64u * 1024u * 1024u)
            return;
        std::lock_guard lock(mutex_);
        if (idle_.size() < 2)
            idle_.push_back(std::move(parser));
    }

    static ParserPool& shared()
    {
        static ParserPool* pool = new ParserPool; // never destroyed: documents may outlive static teardown
        return *pool;
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Parser>> idle_;
};

// One reading of a text: a strict JSON reader over the index of the text's tokens that simdjson's
// stage one builds (which also checks that the text is UTF-8 with no raw control characters in its
// strings), reading numbers and escapes with simdjson's own routines. Values of the stream are read
// as coders reach them; a coder's failure or a syntax error ends the reading.
//
// The text is read where it lies. simdjson's routines read past a token by up to a block of bytes:
// the last token is read from a copy padded with spaces, and a number or an escaped string near the
// end from a padded copy of its own.
struct Stream {
    const std::uint8_t* text = nullptr;
    std::size_t length = 0;
    const std::uint32_t* next = nullptr; // the token at the cursor
    const std::uint32_t* last = nullptr; // past the last token
    std::uint32_t tailStart = 0;         // where the last token starts
    std::unique_ptr<std::uint8_t[]> tail; // the last token and the rest of the text, padded
    const simdjson::internal::dom_parser_implementation* strings = nullptr;
    std::vector<std::unique_ptr<std::uint8_t[]>> unescaped; // strings that held escapes, unescaped
    simdjson::error_code failure = simdjson::SUCCESS;        // the first syntax error met
    // A coder left a container partly read: what it skipped is checked by a second reading.
    bool uncheckedParts = false;
    int depth = 0; // containers open at the cursor

    bool failed() const { return failure != simdjson::SUCCESS; }
    bool fail(simdjson::error_code error)
    {
        if (failure == simdjson::SUCCESS)
            failure = error;
        return false;
    }

    // The reading's hot steps are inlined into the iterators that take them, once for every member
    // and element of a document.
#define VELKO_JSON_HOT [[gnu::always_inline]] inline
    // The value at the cursor: a scalar is read and passed, a container is left for a coder to open.
    VELKO_JSON_HOT void reach(Value& out);
    // Enters a container reached and not yet read; false when it is empty, already read or broken.
    bool open(const Value& container);
    // The member or element at the cursor.
    VELKO_JSON_HOT bool readMember(std::string_view& key, Value& value);
    VELKO_JSON_HOT bool readElement(Value& value);
    // The step past an entry: true before another one, false at the container's `closing` bracket.
    VELKO_JSON_HOT bool advance(std::uint8_t closing);
    // Called before the reading moves past `value`: what no coder read is checked here.
    VELKO_JSON_HOT void leave(const Value& value);
    // Reads a whole value, checking every part of it; writes it too when given a writer.
    bool check(Value& value, Writer* writer = nullptr);
    // A value of the stream written out; a container is read through to do it.
    void write(Writer& writer, const Value& value);
    // The entries of a container not yet read, counted without reading it.
    std::size_t count(const Value& container);
    // Nothing but white space may follow the root value.
    void checkEnd();

    bool atStart(const Value& container) const { return next == container.container_.start; }
    // Points the stream at an indexed text.
    void begin(const std::uint8_t* text, std::size_t length, const simdjson::internal::dom_parser_implementation& index);

private:
    bool atEnd() const { return next == last; }
    const std::uint8_t* at(const std::uint32_t* token) const
    {
        return *token >= tailStart ? tail.get() + (*token - tailStart) : text + *token;
    }
    // Whether simdjson, reading a token in blocks, would pass the end of the text (the last token
    // lies in the padded tail already).
    bool readsPastEnd(std::uint32_t offset, std::uint32_t span) const
    {
        return offset < tailStart && length - offset < span + simdjson::SIMDJSON_PADDING;
    }
    VELKO_JSON_HOT const std::uint8_t* take();
    VELKO_JSON_HOT bool readString(const std::uint8_t* token, std::uint32_t offset, std::uint32_t span, std::string_view& out);
    bool unescape(const std::uint8_t* token, std::uint32_t offset, std::uint32_t span, std::string_view& out);
    VELKO_JSON_HOT void readNumber(const std::uint8_t* token, std::uint32_t offset, std::uint32_t span, Value& out);
    VELKO_JSON_HOT static bool parseNumber(const std::uint8_t* token, Value& out);
    void readPaddedNumber(const std::uint8_t* token, std::uint32_t span, Value& out);
    void leaveUnfinished(const Value& value);
    void skipRest(int containerDepth);
#undef VELKO_JSON_HOT
};

}
