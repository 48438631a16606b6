/*
 * Every accessor here serves two kinds of value: one held as the bytes of a simdjson tree element,
 * and one backed by a Stream that is read front to back. A set stream_ selects the second. Tree
 * values start at Document::parse, which borrows a pooled parser and keeps it beside the root
 * element, and the iterators then walk the parser's tape. Those values own nothing, so they hold
 * good only while their Document lives. Going through a stream container moves the shared cursor,
 * so it can be done once, whereas a tree container can be walked repeatedly.
 */
#include "platform/json/Stream.h"

#include <cmath>

namespace json {

namespace {

namespace dom = simdjson::dom;
using detail::load;
using detail::store;

// Elements and iterators are kept as raw bytes and moved by memcpy, which needs trivially copyable
// types. A simdjson whose layout differs stops the build here.
static_assert(sizeof(dom::element) == 16 && std::is_trivially_copyable_v<dom::element>);
static_assert(sizeof(dom::array::iterator) == 16 && std::is_trivially_copyable_v<dom::array::iterator>);
static_assert(sizeof(dom::object::iterator) == 16 && std::is_trivially_copyable_v<dom::object::iterator>);

using ParserPool = detail::ParserPool<dom::parser>;

Value::Type typeOf(const dom::element& element)
{
    switch (element.type()) {
    case dom::element_type::ARRAY:
        return Value::Type::array;
    case dom::element_type::OBJECT:
        return Value::Type::object;
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
        return Value::Type::number;
    case dom::element_type::STRING:
        return Value::Type::string;
    case dom::element_type::BOOL:
        return Value::Type::boolean;
    case dom::element_type::NULL_VALUE:
        break;
    }
    return Value::Type::null;
}

// A whole decimal within 64 bits reads as an integer.
std::optional<std::int64_t> wholeDecimal(double number)
{
    // NaN fails the first test because it equals nothing, and infinities fail the range. The upper
    // bound is exclusive: 2^63 is a double but not an int64, so casting it would be undefined.
    // Thus 1e3 gives 1000, while 2.5 gives nothing.
    if (std::trunc(number) != number || number < -9223372036854775808.0 || number >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

}

// --- Value ---

void Value::assign(const void* element)
{
    // The element's bytes are copied, so the caller's element may go away, but the tape it refers
    // to may not.
    std::memcpy(raw_, element, sizeof(dom::element));
    type_ = typeOf(load<dom::element>(raw_));
}

std::optional<std::int64_t> Value::wholeNumber() const
{
    if (stream_) {
        if (form_ == NumberForm::decimal)
            return wholeDecimal(decimal_);
        return std::nullopt; // written as an integer beyond 64 bits
    }
    const auto element = load<dom::element>(raw_);
    switch (element.type()) {
    case dom::element_type::INT64:
        return element.get_int64().value_unsafe();
    case dom::element_type::DOUBLE:
        // A whole value written with a fraction part or exponent still counts as an integer.
        return wholeDecimal(element.get_double().value_unsafe());
    // simdjson reports UINT64 only for integers above the int64 maximum, so 9223372036854775808
    // ends here.
    default:
        return std::nullopt;
    }
}

std::optional<double> Value::anyNumber() const
{
    if (stream_) {
        switch (form_) {
        case NumberForm::integer:
            return static_cast<double>(integer_);
        case NumberForm::unsignedInteger:
            return static_cast<double>(unsigned_);
        default:
            return decimal_;
        }
    }
    // get_double also converts integer elements, rounding beyond 2^53: 9007199254740993 becomes
    // 9007199254740992. The type is not checked, so the value must already be known to be a
    // number.
    return load<dom::element>(raw_).get_double().value_unsafe();
}

std::optional<bool> Value::asBool() const
{
    if (type_ != Type::boolean)
        return std::nullopt;
    if (stream_)
        return flag_;
    return load<dom::element>(raw_).get_bool().value_unsafe();
}

// Only for a tree value known to be a string. The view points into the parser's string buffer and
// dies with the document.
std::string_view Value::treeString() const
{
    return load<dom::element>(raw_).get_string().value_unsafe();
}

// Entries with duplicate keys are each counted. For tree containers simdjson's stored count
// saturates at 16777215, so a larger one reports that figure.
std::size_t Value::size() const
{
    if (type_ != Type::array && type_ != Type::object)
        return 0;
    if (stream_)
        return stream_->count(*this);
    const auto element = load<dom::element>(raw_);
    if (type_ == Type::array)
        return element.get_array().value_unsafe().size();
    return element.get_object().value_unsafe().size();
}

// A linear search: {"a":1,"a":2} gives 1 for "a". On a stream value the search itself opens the
// container and moves the cursor, so a second lookup in the same object cannot start over.
std::optional<Value> Value::member(std::string_view key) const
{
    if (type_ != Type::object)
        return std::nullopt;
    // at_key would also find the key, but the first occurrence must win as in decoding.
    for (const Member& found : members()) {
        if (found.key == key)
            return found.value;
    }
    return std::nullopt;
}

Value::Range<Value::ElementIterator> Value::elements() const
{
    Range<ElementIterator> range;
    if (type_ != Type::array)
        return range;
    if (stream_) {
        range.first.current_.stream_ = stream_;
        // False for a container that is empty, broken or already read. The range's last stays
        // default-constructed, since a stream has no end position to store.
        range.first.live_ = stream_->open(*this);
        range.first.readCurrent();
        return range;
    }
    const auto array = load<dom::element>(raw_).get_array().value_unsafe();
    for (ElementIterator* iterator : { &range.first, &range.last }) {
        store(iterator->raw_, array.begin());
        store(iterator->end_, array.end());
        iterator->live_ = true;
    }
    // The loop left both iterators at the beginning; this moves last to the end. In an empty array
    // the two then hold equal bytes.
    store(range.last.raw_, array.end());
    range.first.readCurrent();
    return range;
}

Value::Range<Value::MemberIterator> Value::members() const
{
    Range<MemberIterator> range;
    if (type_ != Type::object)
        return range;
    if (stream_) {
        range.first.current_.stream_ = stream_;
        range.first.live_ = stream_->open(*this);
        range.first.readCurrent();
        return range;
    }
    const auto object = load<dom::element>(raw_).get_object().value_unsafe();
    for (MemberIterator* iterator : { &range.first, &range.last }) {
        store(iterator->raw_, object.begin());
        store(iterator->end_, object.end());
        iterator->live_ = true;
    }
    store(range.last.raw_, object.end());
    range.first.readCurrent();
    return range;
}

void Value::ElementIterator::readTree()
{
    // Must come before the dereference, because past the last element the tape holds the closing
    // bracket, not a value. Comparing bytes works as the iterator is a pointer and an index with
    // no padding.
    if (std::memcmp(raw_, end_, sizeof end_) == 0)
        return;
    const dom::element element = *load<dom::array::iterator>(raw_);
    current_.assign(&element);
}

void Value::ElementIterator::stepTree()
{
    auto iterator = load<dom::array::iterator>(raw_);
    // Steps over a nested container whole, so only direct children are visited.
    ++iterator;
    store(raw_, iterator);
    readTree();
}

void Value::MemberIterator::readTree()
{
    if (std::memcmp(raw_, end_, sizeof end_) == 0)
        return;
    const auto iterator = load<dom::object::iterator>(raw_);
    currentKey_ = iterator.key();
    const dom::element element = iterator.value();
    current_.assign(&element);
}

// One step passes both the key and its value, however deeply the value nests.
void Value::MemberIterator::stepTree()
{
    auto iterator = load<dom::object::iterator>(raw_);
    ++iterator;
    store(raw_, iterator);
    readTree();
}

// --- Document ---

struct Document::State {
    // Owns the tape and strings that root refers to. Once the destructor hands it back, another
    // parse may overwrite them.
    std::unique_ptr<dom::parser> parser;
    dom::element root;

    ~State()
    {
        if (parser)
            ParserPool::shared().give(std::move(parser));
    }
};

Document::Document(std::unique_ptr<State> state) : state_(std::move(state)) {}
// A move passes on the State pointer alone, so values already taken from the document stay usable
// through its new owner. The source is left without a state, and root() must not be called on it.
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Value Document::root() const
{
    Value value;
    value.assign(&state_->root);
    return value;
}

Result<Document> Document::parse(std::string_view text)
{
    auto state = std::make_unique<State>();
    state->parser = ParserPool::shared().take();
    // The parser copies the text into its own padded buffer, so any view will do.
    const auto error = state->parser->parse(text.data(), text.size(), true).get(state->root);
    // Returning here destroys the state, which gives the parser back to the pool after a failed
    // parse too.
    if (error != simdjson::SUCCESS)
        return Error { "", std::string("malformed JSON: ") + simdjson::error_message(error) };
    return Document(std::move(state));
}

Result<Document> parseObject(std::string_view text)
{
    auto parsed = Document::parse(text);
    // A parse failure skips the type test and is passed on unchanged. Valid text with another
    // root, such as [1], becomes an error of its own.
    if (parsed && parsed->root().type() != Value::Type::object)
        return Error { "", "expected a JSON object" };
    return parsed;
}

}
