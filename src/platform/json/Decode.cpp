#include "platform/json/Stream.h"

#include <algorithm>
#include <cstring>

namespace json {

namespace detail {

namespace {

using simdjson::error_code;
using simdjson::SUCCESS;
// simdjson's own number reading, the one its tree parser uses: JSON's grammar, exact doubles.
namespace numbers = simdjson::SIMDJSON_BUILTIN_IMPLEMENTATION::numberparsing;

bool isWhiteSpace(std::uint8_t character)
{
    return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

// What may follow a scalar: white space or punctuation. The text is padded with spaces.
bool endsScalar(std::uint8_t character)
{
    if (isWhiteSpace(character))
        return true;
    switch (character) {
    case ',':
    case ':':
    case '[':
    case ']':
    case '{':
    case '}':
        return true;
    default:
        return false;
    }
}

// `size` bytes followed by spaces, for simdjson's routines, which read in blocks: spaces end a number
// or a word that ends the text, and are no token of their own.
std::unique_ptr<std::uint8_t[]> paddedCopy(const std::uint8_t* source, std::size_t size)
{
    auto copy = std::make_unique<std::uint8_t[]>(size + simdjson::SIMDJSON_PADDING);
    std::memcpy(copy.get(), source, size);
    std::memset(copy.get() + size, ' ', simdjson::SIMDJSON_PADDING);
    return copy;
}

bool isContainer(const Value& value)
{
    return value.type() == Value::Type::object || value.type() == Value::Type::array;
}

// The span keeps the comparison inside the token; the character after it is the next token's first.
bool isAtom(const std::uint8_t* token, std::uint32_t span, std::string_view atom)
{
    return span >= atom.size() && std::memcmp(token, atom.data(), atom.size()) == 0 && endsScalar(token[atom.size()]);
}

}

void Stream::begin(const std::uint8_t* source, std::size_t size, const simdjson::internal::dom_parser_implementation& index)
{
    text = source;
    length = size;
    next = index.structural_indexes.get();
    last = next + index.n_structural_indexes;
    strings = &index;
    tailStart = last == next ? 0 : last[-1];
    tail = paddedCopy(text + tailStart, length - tailStart);
}

const std::uint8_t* Stream::take()
{
    if (atEnd()) {
        fail(simdjson::TAPE_ERROR); // the text ends inside a container
        return nullptr;
    }
    return at(next++);
}

bool Stream::readString(const std::uint8_t* token, std::uint32_t offset, std::uint32_t span, std::string_view& out)
{
    // Stage one found where the string closes: the last character before the next token but white
    // space. Anything else there is a stray character after the string.
    while (span > 1 && isWhiteSpace(token[span - 1])) [[unlikely]]
        --span;
    if (span < 2 || token[span - 1] != '"') [[unlikely]]
        return fail(simdjson::TAPE_ERROR);
    const char* content = reinterpret_cast<const char*>(token) + 1;
    const std::size_t contentLength = span - 2;
    if (holdsBackslash(content, contentLength)) [[unlikely]]
        return unescape(token, offset, span, out);
    out = std::string_view(content, contentLength); // most strings are read where they stand
    return true;
}

bool Stream::unescape(const std::uint8_t* token, std::uint32_t offset, std::uint32_t span, std::string_view& out)
{
    const std::size_t contentLength = span - 2;
    // Unescaping never lengthens a string. simdjson reads and writes in blocks: both buffers are
    // padded, the source by a copy unless the text goes on far enough after the string.
    auto buffer = std::make_unique<std::uint8_t[]>(contentLength + simdjson::SIMDJSON_PADDING);
    std::unique_ptr<std::uint8_t[]> padded;
    const std::uint8_t* source = token + 1;
    if (readsPastEnd(offset, span)) {
        padded = paddedCopy(source, span - 1);
        source = padded.get();
    }
    const std::uint8_t* end = strings->parse_string(source, buffer.get());
    if (!end)
        return fail(simdjson::STRING_ERROR);
    out = std::string_view(reinterpret_cast<const char*>(buffer.get()), static_cast<std::size_t>(end - buffer.get()));
    unescaped.push_back(std::move(buffer));
    return true;
}

// Read as the tree parser reads it; an integer too long for 64 bits, which it refuses, reads as the
// nearest double, so that it stays a valid number wherever a decimal is due.
bool Stream::parseNumber(const std::uint8_t* token, Value& out)
{
    struct Kept {
        Value& value;
        void append_s64(std::int64_t number)
        {
            value.form_ = Value::NumberForm::integer;
            value.integer_ = number;
        }
        void append_u64(std::uint64_t number)
        {
            value.form_ = Value::NumberForm::unsignedInteger;
            value.unsigned_ = number;
        }
        void append_double(double number)
        {
            value.form_ = Value::NumberForm::decimal;
            value.decimal_ = number;
        }
        void skip_double() {} // the long way writes through a copy, which refers to the same value
    } kept { out };
    out.type_ = Value::Type::number;
    if (numbers::parse_number(token, kept) == SUCCESS) [[likely]]
        return true;
    bool integer = false;
    if (numbers::is_integer(token).get(integer) != SUCCESS || !integer
        || numbers::parse_double(token).get(out.decimal_) != SUCCESS)
        return false;
    out.form_ = Value::NumberForm::wholeBeyond64Bits;
    return true;
}

void Stream::readNumber(const std::uint8_t* token, std::uint32_t offset, std::uint32_t span, Value& out)
{
    // simdjson reads digits eight bytes at a time: a number near the end is read from a padded copy.
    if (readsPastEnd(offset, span)) [[unlikely]]
        return readPaddedNumber(token, span, out);
    if (!parseNumber(token, out)) [[unlikely]]
        fail(simdjson::NUMBER_ERROR);
}

void Stream::readPaddedNumber(const std::uint8_t* token, std::uint32_t span, Value& out)
{
    if (!parseNumber(paddedCopy(token, span).get(), out))
        fail(simdjson::NUMBER_ERROR);
}

void Stream::reach(Value& out)
{
    out.stream_ = this;
    out.type_ = Value::Type::null;
    if (failed())
        return;
    if (atEnd()) {
        fail(simdjson::TAPE_ERROR);
        return;
    }
    const std::uint32_t offset = *next;
    const std::uint32_t span = next[1] - offset; // the index ends with the text's length
    const std::uint8_t* token = at(next);
    switch (*token) {
    case '{':
    case '[':
        if (depth >= maximumDepth) {
            fail(simdjson::DEPTH_ERROR);
            return;
        }
        out.type_ = *token == '{' ? Value::Type::object : Value::Type::array;
        out.container_.start = next;
        out.container_.depth = depth + 1;
        return;
    case '"':
        ++next;
        out.type_ = Value::Type::string;
        if (!readString(token, offset, span, out.text_))
            out.type_ = Value::Type::null;
        return;
    case 't':
    case 'f':
        ++next;
        out.type_ = Value::Type::boolean;
        out.flag_ = *token == 't';
        if (!(out.flag_ ? isAtom(token, span, "true") : isAtom(token, span, "false")))
            fail(simdjson::T_ATOM_ERROR);
        return;
    case 'n':
        ++next;
        if (!isAtom(token, span, "null"))
            fail(simdjson::N_ATOM_ERROR);
        return;
    default:
        ++next;
        readNumber(token, offset, span, out);
        if (failed())
            out.type_ = Value::Type::null;
        return;
    }
}

bool Stream::open(const Value& container)
{
    if (failed() || !atStart(container))
        return false;
    const std::uint8_t opening = *take();
    ++depth;
    if (atEnd())
        return fail(simdjson::TAPE_ERROR);
    if (*at(next) == (opening == '{' ? '}' : ']')) {
        ++next;
        --depth;
        return false;
    }
    return true;
}

bool Stream::readMember(std::string_view& key, Value& value)
{
    if (atEnd())
        return fail(simdjson::TAPE_ERROR);
    const std::uint32_t offset = *next;
    const std::uint32_t span = next[1] - offset;
    const std::uint8_t* token = take();
    if (*token != '"')
        return fail(simdjson::TAPE_ERROR);
    if (!readString(token, offset, span, key))
        return false;
    const std::uint8_t* colon = take();
    if (!colon)
        return false;
    if (*colon != ':')
        return fail(simdjson::TAPE_ERROR);
    reach(value);
    return !failed();
}

bool Stream::advance(std::uint8_t closing)
{
    if (failed())
        return false;
    const std::uint8_t* token = take();
    if (!token)
        return false;
    if (*token == ',')
        return true;
    if (*token != closing)
        return fail(simdjson::TAPE_ERROR);
    --depth;
    return false;
}

bool Stream::readElement(Value& value)
{
    reach(value);
    return !failed();
}

void Stream::skipRest(int containerDepth)
{
    while (!failed() && depth >= containerDepth) {
        const std::uint8_t* token = take();
        if (!token)
            return;
        if (*token == '{' || *token == '[')
            ++depth;
        else if (*token == '}' || *token == ']')
            --depth;
    }
}

void Stream::leave(const Value& value)
{
    if (failed() || !isContainer(value)) [[likely]]
        return;
    if (atStart(value) || depth >= value.container_.depth) [[unlikely]]
        leaveUnfinished(value);
}

void Stream::leaveUnfinished(const Value& value)
{
    if (atStart(value)) {
        Value unread;
        reach(unread);
        check(unread);
    } else if (depth >= value.container_.depth) {
        // Partly read: the rest is passed over here and checked by a second reading.
        uncheckedParts = true;
        skipRest(value.container_.depth);
    }
}

bool Stream::check(Value& value, Writer* writer)
{
    if (failed())
        return false;
    if (!isContainer(value)) {
        if (writer)
            write(*writer, value);
        return true;
    }
    const bool object = value.type() == Value::Type::object;
    if (writer)
        object ? writer->beginObject() : writer->beginArray();
    if (open(value)) {
        do {
            Value entry;
            if (object) {
                std::string_view key;
                if (!readMember(key, entry))
                    return false;
                if (writer)
                    writer->key(key);
            } else if (!readElement(entry)) {
                return false;
            }
            if (!check(entry, writer))
                return false;
        } while (advance(object ? '}' : ']'));
    }
    if (failed())
        return false;
    if (writer)
        object ? writer->endObject() : writer->endArray();
    return true;
}

void Stream::write(Writer& writer, const Value& value)
{
    switch (value.type_) {
    case Value::Type::object:
    case Value::Type::array:
        if (!failed() && atStart(value)) {
            Value unread;
            reach(unread);
            check(unread, &writer);
        }
        return;
    case Value::Type::string:
        writer.string(value.text_);
        return;
    case Value::Type::boolean:
        writer.boolean(value.flag_);
        return;
    case Value::Type::null:
        writer.null();
        return;
    case Value::Type::number:
        switch (value.form_) {
        case Value::NumberForm::integer:
            writer.integer(value.integer_);
            return;
        case Value::NumberForm::unsignedInteger:
            writer.separate();
            writer.out_ += std::to_string(value.unsigned_);
            return;
        default:
            writer.number(value.decimal_);
            return;
        }
    }
}

std::size_t Stream::count(const Value& container)
{
    if (failed() || !isContainer(container) || !atStart(container))
        return 0;
    // The commas at the container's own level; the cursor stays where it is.
    const std::uint32_t* cursor = next + 1;
    if (cursor == last || *at(cursor) == '}' || *at(cursor) == ']')
        return 0;
    std::size_t entries = 1;
    for (int nesting = 0; cursor != last; ++cursor) {
        const std::uint8_t token = *at(cursor);
        if (token == '{' || token == '[')
            ++nesting;
        else if ((token == '}' || token == ']') && nesting-- == 0)
            break;
        else if (token == ',' && nesting == 0)
            ++entries;
    }
    return entries;
}

void Stream::checkEnd()
{
    if (!failed() && !atEnd())
        fail(simdjson::TRAILING_CONTENT);
}

namespace {

using Indexer = simdjson::internal::dom_parser_implementation;

// The index of a text's tokens (four bytes for each byte of text), kept for the next text so that a
// large catalogue neither reallocates nor faults in its index every time.
struct TextIndex {
    std::unique_ptr<Indexer> indexer;

    std::size_t capacity() const { return indexer ? indexer->capacity() : 0; }

    // Indexes `text` and points `stream` at it.
    error_code read(std::string_view text, Stream& stream)
    {
        if (!indexer || indexer->capacity() < text.size()) {
            indexer.reset(); // the old index goes before the new one comes
            const auto made = simdjson::get_active_implementation()->create_dom_parser_implementation(
                text.size(), simdjson::DEFAULT_MAX_DEPTH, indexer);
            if (made != SUCCESS)
                return made;
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        // Stage one reads the text in blocks and copies the last, short one: nothing past the end.
        if (const auto error = indexer->stage1(bytes, text.size(), simdjson::stage1_mode::regular); error != SUCCESS)
            return error;
        stream.begin(bytes, text.size(), *indexer);
        return SUCCESS;
    }
};

// Reads a whole text, checking every part: for a reading that a coder ended early or left partly
// unread, so that a syntax error anywhere still decides the outcome.
error_code checkWholeText(TextIndex& index, std::string_view text)
{
    Stream stream;
    if (const auto error = index.read(text, stream); error != SUCCESS)
        return error;
    Value root;
    stream.reach(root);
    stream.check(root);
    stream.checkEnd();
    return stream.failure;
}

}

}

// The iterators of a decoded text live here, beside the reader they drive.

void Value::ElementIterator::readCurrent()
{
    if (detail::Stream* stream = current_.stream_)
        live_ = live_ && stream->readElement(current_);
    else
        readTree();
}

Value::ElementIterator& Value::ElementIterator::operator++()
{
    if (detail::Stream* stream = current_.stream_) {
        stream->leave(current_);
        live_ = stream->advance(']') && stream->readElement(current_);
    } else {
        stepTree();
    }
    return *this;
}

void Value::MemberIterator::readCurrent()
{
    if (detail::Stream* stream = current_.stream_)
        live_ = live_ && stream->readMember(currentKey_, current_);
    else
        readTree();
}

Value::MemberIterator& Value::MemberIterator::operator++()
{
    if (detail::Stream* stream = current_.stream_) {
        stream->leave(current_);
        live_ = stream->advance('}') && stream->readMember(currentKey_, current_);
    } else {
        stepTree();
    }
    return *this;
}

namespace detail {

std::optional<Error> decodeText(std::string_view text, RootDecoder decodeRoot, void* out)
{
    auto& pool = ParserPool<TextIndex>::shared();
    std::unique_ptr<TextIndex> index = pool.take();
    Error error;
    bool decoded = false;
    bool checked = false;
    error_code failure = SUCCESS;
    {
        Stream stream;
        if (const auto indexed = index->read(text, stream); indexed != SUCCESS) {
            stream.fail(indexed);
        } else {
            Value root;
            stream.reach(root);
            if (!stream.failed())
                decoded = decodeRoot(root, out, error);
            if (decoded) {
                stream.leave(root);
                stream.checkEnd();
            }
        }
        failure = stream.failure;
        checked = decoded && !stream.uncheckedParts;
    }
    if (failure == SUCCESS && !checked)
        failure = checkWholeText(*index, text);
    pool.give(std::move(index));
    if (failure != SUCCESS)
        return Error { "", std::string("malformed JSON: ") + simdjson::error_message(failure) };
    if (!decoded)
        return error;
    return std::nullopt;
}

}

}
