/*
 * Turns JSON values into text by two routes that share the same string and number helpers. A Value
 * that views a parsed document is walked recursively, by writeCompact or writePretty; anything
 * encoded step by step goes through Writer, which appends compact text to out_ and works out the
 * commas from two flags. finishEncoding joins the routes: the pretty layout of a Writer's text is
 * made by parsing that text and walking the result. A Writer takes its buffer from a thread-local
 * spare and may hand it back when destroyed.
 */
#include "platform/json/Stream.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

namespace json {

namespace {

namespace dom = simdjson::dom;

// U+FFFD takes three bytes in UTF-8, so each byte replaced lengthens the text by two.
constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at the start of `text`, or 0 when it is not one.
std::size_t validSequenceLength(std::string_view text)
{
    // The text must not be empty, because the lead byte is read before any size check;
    // repairedUTF8 calls this only while text remains. Bytes are compared unsigned, since a plain
    // char of 0x80 or more may be negative.
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // The range allowed for the second byte. Some lead bytes narrow it below; later bytes keep the
    // full 0x80 to 0xBF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 9F BF would spell U+07FF, which fits in two bytes, so the second byte starts at 0xA0.
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // Below 0x90 the code point would be under U+10000 and fit in three bytes.
        if (lead == 0xF0)
            low = 0x90;
        // F4 8F BF BF is U+10FFFF, the last code point.
        if (lead == 0xF4)
            high = 0x8F;
    } else
        return 0;
    // The size is tested first, so a sequence cut off by the end of the text returns 0 before
    // byte(1) is read.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t index = 2; index < length; ++index) {
        if (byte(index) < 0x80 || byte(index) > 0xBF)
            return 0;
    }
    return length;
}

// Text that is not UTF-8 would make a document no reader accepts; bad bytes become U+FFFD.
std::string repairedUTF8(std::string_view text)
{
    std::string repaired;
    repaired.reserve(text.size() + 8);
    while (!text.empty()) {
        const std::size_t length = validSequenceLength(text);
        // Only one byte is dropped before decoding starts again, so valid text after a bad byte is
        // kept: E2 82 41 gives two replacement characters and then A.
        if (length == 0) {
            repaired += replacementCharacter;
            text.remove_prefix(1);
        } else {
            repaired.append(text.data(), length);
            text.remove_prefix(length);
        }
    }
    return repaired;
}

// Copies stretches that need no escape in one append and breaks them only at a quote, a backslash
// or a control character. For a"b the loop appends a, sets runStart to 2 and adds the escaped
// quote; the final append adds b. Bytes of 0x80 and above pass unchanged, so the text must already
// be valid UTF-8.
void appendEscaped(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::size_t runStart = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto character = static_cast<unsigned char>(text[index]);
        if (character >= 0x20 && character != '"' && character != '\\')
            continue;
        out.append(text.data() + runStart, index - runStart);
        runStart = index + 1;
        switch (character) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            out += "\\u00";
            out += hex[character >> 4];
            out += hex[character & 0xF];
        }
    }
    out.append(text.data() + runStart, text.size() - runStart);
}

// Validates first, so well-formed text is escaped straight from the caller's bytes and a repaired
// copy is built only when validation fails.
void appendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    if (simdjson::validate_utf8(text.data(), text.size()))
        appendEscaped(out, text);
    else
        appendEscaped(out, repairedUTF8(text));
    out += '"';
}

void appendNumber(std::string& out, std::int64_t number)
{
    // An int64 needs at most 20 characters, sign included, so to_chars cannot run out of room and
    // its error code is not looked at.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

void appendNumber(std::string& out, std::uint64_t number)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

// The shortest text that reads back as the same double. A whole number beyond the 64-bit integers
// would come out as plain digits, which JSON readers refuse as an integer too large: it gets an
// exponent instead. Negative zero keeps its sign, which "-0" read as an integer would lose.
void appendNumber(std::string& out, double number)
{
    // Both zeros compare equal to 0, so the sign bit has to tell them apart.
    if (number == 0 && std::signbit(number)) {
        out += "-0.0";
        return;
    }
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    // 2^64 is the first value above the unsigned range and is included; -2^63 still fits a signed
    // integer and is not. For 2^64 the shortest form is 18446744073709551616, with neither point
    // nor exponent, so it is rewritten as 1.8446744073709552e+19.
    if (number >= 18446744073709551616.0 || number < -9223372036854775808.0) {
        if (std::find_if(buffer, result.ptr, [](char c) { return c == '.' || c == 'e'; }) == result.ptr)
            result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
    }
    out.append(buffer, result.ptr);
}

// Numbers of a parsed document keep their kind: integers stay integers, decimals stay decimals.
bool appendParsedNumber(std::string& out, const dom::element& element)
{
    // Each getter runs only after its type has matched, as value_unsafe requires: it skips the
    // error check. Anything but a number appends nothing and returns false.
    switch (element.type()) {
    case dom::element_type::INT64:
        appendNumber(out, element.get_int64().value_unsafe());
        return true;
    case dom::element_type::UINT64:
        appendNumber(out, element.get_uint64().value_unsafe());
        return true;
    case dom::element_type::DOUBLE:
        appendNumber(out, element.get_double().value_unsafe());
        return true;
    default:
        return false;
    }
}

// Strings, booleans, null and numbers read the same in every layout.
void writeScalar(std::string& out, const dom::element& element)
{
    switch (element.type()) {
    case dom::element_type::STRING:
        appendQuoted(out, element.get_string().value_unsafe());
        return;
    case dom::element_type::BOOL:
        out += element.get_bool().value_unsafe() ? "true" : "false";
        return;
    case dom::element_type::NULL_VALUE:
        out += "null";
        return;
    default:
        // The result can be ignored: both callers handle arrays and objects before coming here, so
        // only numbers are left.
        appendParsedNumber(out, element);
    }
}

void newline(std::string& out, int depth)
{
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// The opening bracket goes where the text already stands; children and the closing bracket start
// new lines. For an array of 1 and 2 at depth 0, each number is indented by two spaces and the
// closing bracket by none.
void writePretty(std::string& out, const dom::element& element, int depth, bool sorted)
{
    switch (element.type()) {
    case dom::element_type::ARRAY: {
        const auto array = element.get_array().value_unsafe();
        // An empty array would otherwise get its closing bracket on a line of its own.
        if (array.begin() == array.end()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const dom::element item : array) {
            if (!first)
                out += ',';
            first = false;
            newline(out, depth + 1);
            writePretty(out, item, depth + 1, sorted);
        }
        newline(out, depth);
        out += ']';
        return;
    }
    case dom::element_type::OBJECT: {
        // Members are gathered first because the parsed object cannot be reordered in place. The
        // entries refer into the document, which must outlive this call.
        std::vector<dom::key_value_pair> members;
        const dom::object object = element.get_object().value_unsafe();
        for (const dom::key_value_pair member : object)
            members.push_back(member);
        if (members.empty()) {
            out += "{}";
            return;
        }
        if (sorted) {
            // Keys compare byte by byte, so Z comes before a. The stable sort keeps members with
            // equal keys in document order.
            std::stable_sort(members.begin(), members.end(),
                [](const dom::key_value_pair& a, const dom::key_value_pair& b) { return a.key < b.key; });
        }
        out += '{';
        bool first = true;
        for (const auto& member : members) {
            if (!first)
                out += ',';
            first = false;
            newline(out, depth + 1);
            appendQuoted(out, member.key);
            out += " : ";
            writePretty(out, member.value, depth + 1, sorted);
        }
        newline(out, depth);
        out += '}';
        return;
    }
    default:
        writeScalar(out, element);
    }
}

// Members keep their document order, and no white space is added between tokens.
void writeCompact(std::string& out, const dom::element& element)
{
    switch (element.type()) {
    case dom::element_type::ARRAY: {
        out += '[';
        bool first = true;
        const dom::array array = element.get_array().value_unsafe();
        for (const dom::element item : array) {
            if (!first)
                out += ',';
            first = false;
            writeCompact(out, item);
        }
        out += ']';
        return;
    }
    case dom::element_type::OBJECT: {
        out += '{';
        bool first = true;
        const dom::object object = element.get_object().value_unsafe();
        for (const dom::key_value_pair member : object) {
            if (!first)
                out += ',';
            first = false;
            appendQuoted(out, member.key);
            out += ':';
            writeCompact(out, member.value);
        }
        out += '}';
        return;
    }
    default:
        writeScalar(out, element);
    }
}

}

namespace {

// Growing a multi-megabyte text by doubling touches fresh pages at every step; each thread keeps
// the buffer of its last writer, and only the finished text is copied out at its exact size.
constexpr std::size_t largestKeptBuffer = 16u * 1024u * 1024u;
// One per thread, so no lock is needed. While a Writer holds the buffer, a second Writer on that
// thread starts with a fresh one.
thread_local std::string spareBuffer;

}

Writer::Writer()
{
    // The swap takes over the spare's capacity, so appends can reuse memory that an earlier writer
    // grew.
    out_.swap(spareBuffer);
    out_.clear();
}

Writer::~Writer()
{
    // The larger buffer wins, so a small writer does not displace a big one. A buffer above 16 MiB
    // is freed with its writer, which bounds what an idle thread holds.
    if (out_.capacity() > spareBuffer.capacity() && out_.capacity() <= largestKeptBuffer) {
        out_.clear();
        out_.swap(spareBuffer);
    }
}

std::string Writer::take()
{
    // Copied, not moved: a move would give the grown buffer away and leave the destructor nothing
    // worth keeping.
    std::string text(out_);
    out_.clear();
    needComma_ = afterKey_ = false;
    return text;
}

// Called before every value and key. In [1,2] the bracket clears needComma_, so 1 gets no comma
// but sets the flag, and 2 gets one. After a key, afterKey_ suppresses the comma once, since the
// colon already stands between name and value.
void Writer::separate()
{
    if (afterKey_)
        afterKey_ = false;
    else if (needComma_)
        out_ += ',';
    needComma_ = true;
}

void Writer::null()
{
    separate();
    out_ += "null";
}

void Writer::boolean(bool value)
{
    separate();
    out_ += value ? "true" : "false";
}

void Writer::integer(std::int64_t value)
{
    separate();
    appendNumber(out_, value);
}

void Writer::number(double value)
{
    separate();
    // JSON has no NaN or infinity. The null keeps the text well formed, while failed_ records that
    // the value was lost.
    if (!std::isfinite(value)) {
        failed_ = true;
        out_ += "null";
        return;
    }
    appendNumber(out_, value);
}

void Writer::string(std::string_view text)
{
    separate();
    appendQuoted(out_, text);
}

void Writer::beginArray()
{
    separate();
    out_ += '[';
    needComma_ = false;
}

void Writer::endArray()
{
    // The closed array is itself a value of its parent, so the next sibling needs a comma even
    // when the array was empty. Each end call must match its begin call.
    out_ += ']';
    needComma_ = true;
}

void Writer::beginObject()
{
    separate();
    out_ += '{';
    needComma_ = false;
}

void Writer::endObject()
{
    out_ += '}';
    needComma_ = true;
}

void Writer::key(std::string_view name)
{
    // Puts in the comma after a previous member; afterKey_ is set last because separate() would
    // clear it.
    separate();
    appendQuoted(out_, name);
    out_ += ':';
    afterKey_ = true;
}

void Writer::value(const Value& value)
{
    // This branch returns before separate(): what the stream writes through this Writer does its
    // own separating, and a call here as well would add a stray comma.
    if (value.stream_) { // a value being decoded: read through as it is written
        value.stream_->write(*this, value);
        return;
    }
    separate();
    if (value.isNull()) { // also a Value that views no document
        out_ += "null";
        return;
    }
    writeCompact(out_, detail::load<dom::element>(value.raw_));
}

std::string write(const Value& value, Output output)
{
    // A streamed value has no parsed element to walk, so it is encoded through a Writer first. If
    // the encoding fails, the result is the text null.
    if (value.stream_) {
        Writer writer;
        writer.value(value);
        return detail::finishEncoding(writer, output).value_or("null");
    }
    if (value.isNull())
        return "null";
    std::string out;
    const auto element = detail::load<dom::element>(value.raw_);
    if (output == Output::compact)
        writeCompact(out, element);
    else
        writePretty(out, element, 0, output == Output::prettySorted);
    return out;
}

namespace detail {

std::optional<std::string> finishEncoding(Writer& writer, Output output)
{
    // A non-finite number leaves well-formed text with null in its place, so parsing would not
    // reveal the failure; it has to be caught here.
    if (writer.failed())
        return std::nullopt;
    if (output == Output::compact)
        return writer.take();
    // Sorting and indenting need whole objects, so the compact text is read back and written out again.
    auto parsed = Document::parse(writer.text());
    if (!parsed)
        return std::nullopt;
    std::string out;
    out.reserve(writer.text().size() * 2); // indentation roughly doubles the text
    // The element refers into the parsed document, so parsed must stay alive until the text is
    // written.
    writePretty(out, detail::load<dom::element>(parsed->root().raw_), 0, output == Output::prettySorted);
    return out;
}

}

}
