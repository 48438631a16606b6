#include "platform/json/JsonCoding.h"

#include <simdjson.h>

#include <bit>
#include <cmath>
#include <mutex>

namespace json {

namespace {

namespace dom = simdjson::dom;

static_assert(sizeof(dom::element) == 16 && std::is_trivially_copyable_v<dom::element>);
static_assert(sizeof(dom::array::iterator) == 16 && std::is_trivially_copyable_v<dom::array::iterator>);
static_assert(sizeof(dom::object::iterator) == 16 && std::is_trivially_copyable_v<dom::object::iterator>);

template <class Target, class Storage>
Target load(const Storage& storage)
{
    return std::bit_cast<Target>(storage);
}

template <class Storage, class Source>
void store(Storage& storage, const Source& source)
{
    std::memcpy(storage, &source, sizeof source);
}

// Parsers keep their buffers between documents; allocating them afresh for a large catalogue costs
// more than the parse. A couple are kept for whichever thread decodes next.
class ParserPool {
public:
    std::unique_ptr<dom::parser> take()
    {
        std::lock_guard lock(mutex_);
        if (idle_.empty())
            return std::make_unique<dom::parser>();
        auto parser = std::move(idle_.back());
        idle_.pop_back();
        return parser;
    }

    void give(std::unique_ptr<dom::parser> parser)
    {
        // A parser sized for a huge document is not worth its memory.
        if (parser->capacity() > 64u * 1024u * 1024u)
            return;
        std::lock_guard lock(mutex_);
        if (idle_.size() < 2)
            idle_.push_back(std::move(parser));
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<dom::parser>> idle_;
};

ParserPool& parserPool()
{
    static ParserPool* pool = new ParserPool; // never destroyed: documents may outlive static teardown
    return *pool;
}

}

// --- Value ---

namespace {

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

}

void Value::assign(const void* element)
{
    std::memcpy(raw_, element, sizeof raw_);
    type_ = typeOf(load<dom::element>(raw_));
}

std::optional<std::int64_t> Value::asInt64() const
{
    if (type_ != Type::number)
        return std::nullopt;
    const auto element = load<dom::element>(raw_);
    switch (element.type()) {
    case dom::element_type::INT64:
        return element.get_int64().value_unsafe();
    case dom::element_type::DOUBLE: {
        // A whole value written with a fraction part or exponent still counts as an integer.
        const double number = element.get_double().value_unsafe();
        if (std::trunc(number) != number || number < -9223372036854775808.0 || number >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> Value::asDouble() const
{
    if (type_ != Type::number)
        return std::nullopt;
    const auto element = load<dom::element>(raw_);
    switch (element.type()) {
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
        return element.get_double().value_unsafe();
    default:
        return std::nullopt;
    }
}

std::optional<bool> Value::asBool() const
{
    if (type_ != Type::boolean)
        return std::nullopt;
    const auto element = load<dom::element>(raw_);
    if (element.type() != dom::element_type::BOOL)
        return std::nullopt;
    return element.get_bool().value_unsafe();
}

std::optional<std::string_view> Value::asString() const
{
    if (type_ != Type::string)
        return std::nullopt;
    const auto element = load<dom::element>(raw_);
    if (element.type() != dom::element_type::STRING)
        return std::nullopt;
    return element.get_string().value_unsafe();
}

std::size_t Value::size() const
{
    if (type_ != Type::array && type_ != Type::object)
        return 0;
    const auto element = load<dom::element>(raw_);
    switch (element.type()) {
    case dom::element_type::ARRAY:
        return element.get_array().value_unsafe().size();
    case dom::element_type::OBJECT:
        return element.get_object().value_unsafe().size();
    default:
        return 0;
    }
}

std::optional<Value> Value::member(std::string_view key) const
{
    if (type_ != Type::object)
        return std::nullopt;
    const auto element = load<dom::element>(raw_);
    if (element.type() != dom::element_type::OBJECT)
        return std::nullopt;
    // at_key would also find the key, but the first occurrence must win as in decoding.
    const dom::object object = element.get_object().value_unsafe();
    for (const auto field : object) {
        if (field.key == key) {
            Value found;
            found.assign(&field.value);
            return found;
        }
    }
    return std::nullopt;
}

Value::Range<Value::ElementIterator> Value::elements() const
{
    Range<ElementIterator> range;
    if (type_ != Type::array)
        return range;
    const auto element = load<dom::element>(raw_);
    if (element.type() != dom::element_type::ARRAY)
        return range;
    const auto array = element.get_array().value_unsafe();
    for (ElementIterator* iterator : { &range.first, &range.last }) {
        store(iterator->raw_, array.begin());
        store(iterator->end_, array.end());
        iterator->live_ = true;
    }
    store(range.last.raw_, array.end());
    range.first.readCurrent();
    return range;
}

Value::Range<Value::MemberIterator> Value::members() const
{
    Range<MemberIterator> range;
    if (type_ != Type::object)
        return range;
    const auto element = load<dom::element>(raw_);
    if (element.type() != dom::element_type::OBJECT)
        return range;
    const auto object = element.get_object().value_unsafe();
    for (MemberIterator* iterator : { &range.first, &range.last }) {
        store(iterator->raw_, object.begin());
        store(iterator->end_, object.end());
        iterator->live_ = true;
    }
    store(range.last.raw_, object.end());
    range.first.readCurrent();
    return range;
}

void Value::ElementIterator::readCurrent()
{
    if (std::memcmp(raw_, end_, sizeof raw_) == 0)
        return;
    const dom::element element = *load<dom::array::iterator>(raw_);
    store(current_, element);
    currentType_ = typeOf(element);
}

Value::ElementIterator& Value::ElementIterator::operator++()
{
    auto iterator = load<dom::array::iterator>(raw_);
    ++iterator;
    store(raw_, iterator);
    readCurrent();
    return *this;
}

void Value::MemberIterator::readCurrent()
{
    if (std::memcmp(raw_, end_, sizeof raw_) == 0)
        return;
    const auto iterator = load<dom::object::iterator>(raw_);
    currentKey_ = iterator.key();
    const dom::element element = iterator.value();
    store(current_, element);
    currentType_ = typeOf(element);
}

Value::MemberIterator& Value::MemberIterator::operator++()
{
    auto iterator = load<dom::object::iterator>(raw_);
    ++iterator;
    store(raw_, iterator);
    readCurrent();
    return *this;
}

// --- Document ---

struct Document::State {
    std::unique_ptr<dom::parser> parser;
    dom::element root;

    ~State()
    {
        if (parser)
            parserPool().give(std::move(parser));
    }
};

Document::Document(std::unique_ptr<State> state) : state_(std::move(state)) {}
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
    state->parser = parserPool().take();
    // The parser copies the text into its own padded buffer, so any view will do.
    const auto error = state->parser->parse(text.data(), text.size(), true).get(state->root);
    if (error != simdjson::SUCCESS)
        return Error { "", std::string("malformed JSON: ") + simdjson::error_message(error) };
    return Document(std::move(state));
}

Result<Document> parseObject(std::string_view text)
{
    auto parsed = Document::parse(text);
    if (parsed && parsed->root().type() != Value::Type::object)
        return Error { "", "expected a JSON object" };
    return parsed;
}

}
