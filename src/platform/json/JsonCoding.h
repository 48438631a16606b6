#pragma once
// Strict JSON coding: parsed values, the writer, key tables and the coders of every field type.
// Included by the .cpp files that define key tables; record headers include only Json.h.
//
// Decoding rules: keys match exactly; keys a table does not name are ignored; a required key must be
// present and not null; an optional key that is absent or null leaves the field empty; a value of the
// wrong JSON type fails; nothing is converted. When an object repeats a key, the first occurrence wins.
// Any failure fails the whole document with an error naming the key path.
#include "platform/foundation/URL.h"
#include "platform/json/Json.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace json {

class Writer;

namespace detail {
std::optional<std::string> finishEncoding(Writer& writer, Output output);
struct Stream;
}

// A read-only view of one JSON value: of a parsed Document, valid while it lives, or of the text
// that json::decode reads. Decoding reads its text once, front to back, without building a tree, so
// a value given to a coder is read forward: each of its elements and members once, in document
// order (size() before elements() or members(); member() reads up to the member it finds).
class Value {
public:
    enum class Type { null, boolean, number, string, array, object };

    Value() {} // a value of no document, which reads as null

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::null; }
    // A whole number that fits 64 bits ("3.0" and "3e2" are whole; "3.5" and 2^63 are not).
    std::optional<std::int64_t> asInt64() const;
    std::optional<double> asDouble() const;          // any number, the nearest decimal to it
    std::optional<bool> asBool() const;              // true or false only
    std::optional<std::string_view> asString() const; // valid while the document or the decoding lasts

    std::size_t size() const;                         // elements or members; 0 for anything else
    std::optional<Value> member(std::string_view key) const; // first member with that key

    struct Member;

    // Each step reads the next entry once, so that dereferencing costs nothing.
    class ElementIterator;
    class MemberIterator;

    template <class Iterator>
    struct Range {
        Iterator first;
        Iterator last;
        Iterator begin() const { return first; }
        Iterator end() const { return last; }
    };

    Range<ElementIterator> elements() const; // empty unless an array
    Range<MemberIterator> members() const;   // empty unless an object, in document order

private:
    friend class Document;
    friend class Writer;
    friend struct detail::Stream;
    friend std::string write(const Value&, Output);
    friend std::optional<std::string> detail::finishEncoding(Writer&, Output);
    void assign(const void* element); // a simdjson element
    std::optional<std::int64_t> wholeNumber() const;
    std::optional<double> anyNumber() const;
    std::string_view treeString() const;

    // For the key tables' coders: a scalar read without an optional to pass along, which the
    // compiler keeps in memory and reads back (measurably, once per field of a large catalogue).
    template <class U>
    friend struct Coder;
    bool read(std::int64_t& out) const;
    bool read(double& out) const;
    bool read(bool& out) const;
    bool read(std::string_view& out) const;

    // How a number of a decoded text was written, which decides what it reads as.
    enum class NumberForm : unsigned char { integer, unsignedInteger, decimal, wholeBeyond64Bits };

    // A tree value: the simdjson element. A stream value: for a scalar, the scalar itself, read when
    // the value was reached; for a container, where its text starts.
    alignas(8) unsigned char raw_[16] {};
    detail::Stream* stream_ = nullptr;
    union {
        std::string_view text_ {}; // a stream's string
        std::int64_t integer_;
        std::uint64_t unsigned_;
        double decimal_;
        bool flag_;
        struct {
            const std::uint32_t* start; // the token that opens it
            std::int32_t depth;         // how many containers are open inside it
        } container_;                   // a stream's container
    };
    Type type_ = Type::null; // kept beside the element: asked for every value while decoding
    NumberForm form_ = NumberForm::integer;
};

struct Value::Member {
    std::string_view key;
    Value value;
};

class Value::ElementIterator {
public:
    Value operator*() const { return current_; }
    const Value& value() const { return current_; }
    ElementIterator& operator++();
    bool operator==(const ElementIterator& other) const { return sameAs(other); }

private:
    friend class Value;
    void readCurrent();
    void readTree();
    void stepTree();
    bool sameAs(const ElementIterator& other) const
    {
        if (!live_ || !other.live_)
            return live_ == other.live_;
        return std::memcmp(raw_, other.raw_, sizeof raw_) == 0; // same document, same position
    }
    alignas(8) unsigned char raw_[16] {};
    alignas(8) unsigned char end_[16] {};
    Value current_ {};
    bool live_ = false;
};

class Value::MemberIterator {
public:
    Member operator*() const;
    std::string_view key() const { return currentKey_; }
    const Value& value() const { return current_; }
    MemberIterator& operator++();
    bool operator==(const MemberIterator& other) const { return sameAs(other); }

private:
    friend class Value;
    void readCurrent();
    void readTree();
    void stepTree();
    bool sameAs(const MemberIterator& other) const
    {
        if (!live_ || !other.live_)
            return live_ == other.live_;
        return std::memcmp(raw_, other.raw_, sizeof raw_) == 0;
    }
    alignas(8) unsigned char raw_[16] {};
    alignas(8) unsigned char end_[16] {};
    std::string_view currentKey_;
    Value current_ {};
    bool live_ = false;
};

inline Value::Member Value::MemberIterator::operator*() const
{
    return Member { currentKey_, current_ };
}

// Scalars of a decoded text are read already: the common cases cost no call.
inline std::optional<std::int64_t> Value::asInt64() const
{
    if (type_ != Type::number)
        return std::nullopt;
    if (stream_ && form_ == NumberForm::integer)
        return integer_;
    return wholeNumber();
}

inline std::optional<double> Value::asDouble() const
{
    if (type_ != Type::number)
        return std::nullopt;
    if (stream_ && form_ == NumberForm::decimal)
        return decimal_;
    return anyNumber();
}

inline std::optional<std::string_view> Value::asString() const
{
    if (type_ != Type::string)
        return std::nullopt;
    if (stream_)
        return text_;
    return treeString();
}

inline bool Value::read(std::int64_t& out) const
{
    if (stream_ && type_ == Type::number && form_ == NumberForm::integer) {
        out = integer_;
        return true;
    }
    const auto number = asInt64();
    if (number)
        out = *number;
    return number.has_value();
}

inline bool Value::read(double& out) const
{
    if (stream_ && type_ == Type::number && form_ == NumberForm::decimal) {
        out = decimal_;
        return true;
    }
    if (stream_ && type_ == Type::number && form_ == NumberForm::integer) {
        out = static_cast<double>(integer_);
        return true;
    }
    const auto number = asDouble();
    if (number)
        out = *number;
    return number.has_value();
}

inline bool Value::read(bool& out) const
{
    const auto flag = asBool();
    if (flag)
        out = *flag;
    return flag.has_value();
}

inline bool Value::read(std::string_view& out) const
{
    if (type_ != Type::string)
        return false;
    out = stream_ ? text_ : treeString();
    return true;
}

// A parsed document that owns the memory its values point into.
class Document {
public:
    static Result<Document> parse(std::string_view text);

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    Value root() const;

private:
    struct State;
    explicit Document(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// A document whose root is a JSON object (raw files sent as request bodies must be one).
Result<Document> parseObject(std::string_view text);

// Writes JSON text; commas and colons are placed by the writer.
class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void null();
    void boolean(bool value);
    void integer(std::int64_t value);
    void number(double value); // a value that is not finite marks the writer failed
    void string(std::string_view text);
    void beginArray();
    void endArray();
    void beginObject();
    void endObject();
    void key(std::string_view name);
    void value(const Value& value); // a parsed value, copied as it stands
    void markFailed() { failed_ = true; } // for coders given a value that cannot be written

    bool failed() const { return failed_; }
    const std::string& text() const { return out_; }
    std::string take(); // the text written so far; the writer starts again empty

private:
    friend struct detail::Stream;
    void separate();

    std::string out_;
    bool needComma_ = false;
    bool afterKey_ = false;
    bool failed_ = false;
};

// A parsed value written out again, compactly or pretty-printed with sorted keys.
std::string write(const Value& value, Output output);

// The coder of one field type: `static bool decode(const Value&, U&, Error&)` (the value is never
// null when called for a field) and `static void encode(Writer&, const U&)`. The primary template
// codes records through their key tables; custom coders have the same shape.
template <class U>
struct Coder;

namespace detail {

void prefixKey(Error& error, std::string_view key);
void prefixIndex(Error& error, std::size_t index);
bool fail(Error& error, std::string message);
[[noreturn]] void tableTooLarge(std::size_t fields);

template <class T>
const Table<T>& tableFor();

template <class T>
bool decodeRecord(const Value& value, T& out, Error& error);
template <class T>
void encodeRecord(Writer& writer, const T& value);

// The value a slot holds before decoding fills it in.
template <class U>
U blank()
{
    if constexpr (std::is_same_v<U, foundation::URL>)
        return placeholderURL();
    else
        return U {};
}

}

// The key table of one record type, in key-table order: it drives decoding and encoding.
template <class T>
class Table {
public:
    // Present and not null; `member` of any supported field type.
    template <class M>
    void required(std::string_view key, M T::*member) { add<M, Coder<M>>(key, member, true); }
    template <class M, class Custom>
    void required(std::string_view key, M T::*member, Custom) { add<M, Custom>(key, member, true); }

    // Absent or null leaves the member empty; an empty member is left out when encoding.
    template <class M>
    void optional(std::string_view key, std::optional<M> T::*member) { add<std::optional<M>, OptionalCoding<M>>(key, member, false); }
    template <class M, class Custom>
    void optional(std::string_view key, std::optional<M> T::*member, Custom) { add<std::optional<M>, OptionalCoding<M, Custom>>(key, member, false); }

    static constexpr std::size_t maximumFields = 128;

private:
    template <class M, class Inner = Coder<M>>
    struct OptionalCoding { // an optional field: coded by Inner once it has a value
        static bool decode(const Value& value, std::optional<M>& out, Error& error)
        {
            out.emplace(detail::blank<M>());
            return Inner::decode(value, *out, error);
        }
        static void encode(Writer& writer, const M& in) { Inner::encode(writer, in); }
    };

    struct Field {
        std::string key;
        bool required = false;
        bool (*decode)(const Field&, const Value&, T&, Error&) = nullptr;
        void (*encode)(const Field&, Writer&, const T&) = nullptr;
        alignas(8) unsigned char member[16] {};
    };

    template <class M>
    static M T::*memberOf(const Field& field)
    {
        M T::*member;
        std::memcpy(&member, field.member, sizeof member);
        return member;
    }

    template <class M, class Coding>
    void add(std::string_view key, M T::*member, bool required)
    {
        static_assert(sizeof member <= sizeof(Field::member));
        if (fields_.size() == maximumFields)
            detail::tableTooLarge(fields_.size() + 1);
        Field field;
        field.key = std::string(key);
        field.required = required;
        std::memcpy(field.member, &member, sizeof member);
        field.decode = [](const Field& f, const Value& value, T& out, Error& error) {
            return Coding::decode(value, out.*memberOf<M>(f), error);
        };
        if constexpr (requires(const M& m) { m.has_value(); *m; }) {
            // Optional members: written only with a value, never as null.
            field.encode = [](const Field& f, Writer& writer, const T& in) {
                const auto& slot = in.*memberOf<M>(f);
                if (slot.has_value()) {
                    writer.key(f.key);
                    Coding::encode(writer, *slot);
                }
            };
        } else {
            field.encode = [](const Field& f, Writer& writer, const T& in) {
                writer.key(f.key);
                Coding::encode(writer, in.*memberOf<M>(f));
            };
        }
        fields_.push_back(std::move(field));
    }

    // Keys usually arrive in table order, so the field after the last match is tried first.
    int find(std::string_view key, std::size_t hint) const
    {
        if (hint < fields_.size() && sameKey(fields_[hint].key, key))
            return static_cast<int>(hint);
        for (std::size_t index = 0; index < fields_.size(); ++index) {
            if (sameKey(fields_[index].key, key))
                return static_cast<int>(index);
        }
        return -1;
    }

    // Keys are short: compared a word at a time inline rather than through a call to memcmp, the
    // last word overlapping the one before it.
    static bool sameKey(const std::string& known, std::string_view key)
    {
        const std::size_t size = key.size();
        if (known.size() != size)
            return false;
        const char* left = known.data();
        const char* right = key.data();
        if (size >= 8) {
            for (std::size_t at = 0; at + 8 < size; at += 8) {
                if (word<std::uint64_t>(left + at) != word<std::uint64_t>(right + at))
                    return false;
            }
            return word<std::uint64_t>(left + size - 8) == word<std::uint64_t>(right + size - 8);
        }
        if (size >= 4)
            return word<std::uint32_t>(left) == word<std::uint32_t>(right)
                && word<std::uint32_t>(left + size - 4) == word<std::uint32_t>(right + size - 4);
        for (std::size_t index = 0; index < size; ++index) {
            if (left[index] != right[index])
                return false;
        }
        return true;
    }

    template <class Word>
    static Word word(const char* bytes)
    {
        Word loaded;
        std::memcpy(&loaded, bytes, sizeof loaded);
        return loaded;
    }

    std::vector<Field> fields_;

    template <class R>
    friend bool detail::decodeRecord(const Value&, R&, Error&);
    template <class R>
    friend void detail::encodeRecord(Writer&, const R&);
};

namespace detail {

template <class T>
const Table<T>& tableFor()
{
    static const Table<T> table = [] {
        Table<T> built;
        Codable<T>::describe(built);
        return built;
    }();
    return table;
}

template <class T>
bool decodeRecord(const Value& value, T& out, Error& error)
{
    const Table<T>& table = tableFor<T>();
    if (value.type() != Value::Type::object)
        return fail(error, "expected an object");
    std::bitset<Table<T>::maximumFields> seen;
    std::size_t hint = 0;
    auto range = value.members();
    for (auto& member = range.first; member != range.last; ++member) {
        const int found = table.find(member.key(), hint);
        if (found < 0 || seen[static_cast<std::size_t>(found)])
            continue;
        const auto index = static_cast<std::size_t>(found);
        hint = index + 1;
        seen[index] = true;
        const auto& field = table.fields_[index];
        if (member.value().isNull()) {
            if (!field.required)
                continue;
            fail(error, "required value is null");
            prefixKey(error, field.key);
            return false;
        }
        if (!field.decode(field, member.value(), out, error)) {
            prefixKey(error, field.key);
            return false;
        }
    }
    for (std::size_t index = 0; index < table.fields_.size(); ++index) {
        if (table.fields_[index].required && !seen[index]) {
            fail(error, "required key is missing");
            prefixKey(error, table.fields_[index].key);
            return false;
        }
    }
    return true;
}

template <class T>
void encodeRecord(Writer& writer, const T& value)
{
    writer.beginObject();
    for (const auto& field : tableFor<T>().fields_)
        field.encode(field, writer, value);
    writer.endObject();
}

}

// Records: through the key table of their Codable specialisation.
template <class U>
struct Coder {
    static bool decode(const Value& value, U& out, Error& error) { return detail::decodeRecord(value, out, error); }
    static void encode(Writer& writer, const U& in) { detail::encodeRecord(writer, in); }
};

template <>
struct Coder<std::string> {
    static bool decode(const Value& value, std::string& out, Error& error)
    {
        std::string_view text;
        if (!value.read(text))
            return detail::fail(error, "expected a string");
        out.assign(text.data(), text.size());
        return true;
    }
    static void encode(Writer& writer, const std::string& in) { writer.string(in); }
};

template <>
struct Coder<bool> {
    static bool decode(const Value& value, bool& out, Error& error)
    {
        if (!value.read(out))
            return detail::fail(error, "expected true or false");
        return true;
    }
    static void encode(Writer& writer, bool in) { writer.boolean(in); }
};

template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && std::is_signed_v<I>)
struct Coder<I> {
    static bool decode(const Value& value, I& out, Error& error)
    {
        std::int64_t number = 0;
        if (!value.read(number))
            return detail::fail(error, "expected an integer");
        if (number < std::numeric_limits<I>::min() || number > std::numeric_limits<I>::max())
            return detail::fail(error, "integer out of range");
        out = static_cast<I>(number);
        return true;
    }
    static void encode(Writer& writer, I in) { writer.integer(in); }
};

template <>
struct Coder<double> {
    static bool decode(const Value& value, double& out, Error& error)
    {
        if (!value.read(out))
            return detail::fail(error, "expected a number");
        return true;
    }
    static void encode(Writer& writer, double in) { writer.number(in); }
};

template <>
struct Coder<foundation::URL> {
    static bool decode(const Value& value, foundation::URL& out, Error& error);
    static void encode(Writer& writer, const foundation::URL& in) { writer.string(in.absoluteString()); }
};

template <>
struct Coder<Date> {
    static bool decode(const Value& value, Date& out, Error& error);
    static void encode(Writer& writer, const Date& in);
};

// Enumerations: their bare integer raw value.
template <class E>
    requires std::is_enum_v<E>
struct Coder<E> {
    static bool decode(const Value& value, E& out, Error& error)
    {
        std::int64_t raw = 0;
        if (!value.read(raw))
            return detail::fail(error, "expected an integer");
        const std::optional<E> named = EnumTraits<E>::fromRaw(raw);
        if (!named)
            return detail::fail(error, "no case for raw value " + std::to_string(raw));
        out = *named;
        return true;
    }
    static void encode(Writer& writer, E in) { writer.integer(EnumTraits<E>::toRaw(in)); }
};

template <class U>
struct Coder<std::vector<U>> {
    static bool decode(const Value& value, std::vector<U>& out, Error& error)
    {
        if (value.type() != Value::Type::array)
            return detail::fail(error, "expected an array");
        out.clear();
        std::size_t index = 0;
        auto range = value.elements();
        for (auto& item = range.first; item != range.last; ++item) {
            const Value& element = item.value();
            if (element.isNull() && !isOptional) {
                detail::fail(error, "null element");
                detail::prefixIndex(error, index);
                return false;
            }
            bool decoded;
            if constexpr (std::is_same_v<U, bool>) {
                bool flag = false;
                decoded = Coder<bool>::decode(element, flag, error);
                out.push_back(flag);
            } else if constexpr (requires { U {}; }) {
                decoded = Coder<U>::decode(element, out.emplace_back(), error);
            } else {
                decoded = Coder<U>::decode(element, out.emplace_back(detail::blank<U>()), error);
            }
            if (!decoded) {
                detail::prefixIndex(error, index);
                return false;
            }
            ++index;
        }
        return true;
    }
    static void encode(Writer& writer, const std::vector<U>& in)
    {
        writer.beginArray();
        for (const U& element : in)
            Coder<U>::encode(writer, element);
        writer.endArray();
    }

private:
    static constexpr bool isOptional = requires(const U& u) { u.has_value(); };
};

// A JSON object with free keys; a repeated key keeps its first value.
template <class U>
struct Coder<std::map<std::string, U>> {
    static bool decode(const Value& value, std::map<std::string, U>& out, Error& error)
    {
        if (value.type() != Value::Type::object)
            return detail::fail(error, "expected an object");
        out.clear();
        for (const Value::Member& member : value.members()) {
            std::string key(member.key);
            if (out.contains(key))
                continue;
            if (member.value.isNull() && !isOptional) {
                detail::fail(error, "null value");
                detail::prefixKey(error, key);
                return false;
            }
            U item = detail::blank<U>();
            if (!Coder<U>::decode(member.value, item, error)) {
                detail::prefixKey(error, key);
                return false;
            }
            out.emplace(std::move(key), std::move(item));
        }
        return true;
    }
    static void encode(Writer& writer, const std::map<std::string, U>& in)
    {
        writer.beginObject();
        for (const auto& [key, item] : in) {
            writer.key(key);
            Coder<U>::encode(writer, item);
        }
        writer.endObject();
    }

private:
    static constexpr bool isOptional = requires(const U& u) { u.has_value(); };
};

// Inside lists and maps: null is an empty value, and an empty value is written as null.
template <class U>
struct Coder<std::optional<U>> {
    static bool decode(const Value& value, std::optional<U>& out, Error& error)
    {
        if (value.isNull()) {
            out.reset();
            return true;
        }
        out.emplace(detail::blank<U>());
        return Coder<U>::decode(value, *out, error);
    }
    static void encode(Writer& writer, const std::optional<U>& in)
    {
        if (in)
            Coder<U>::encode(writer, *in);
        else
            writer.null();
    }
};

namespace detail {
// Reads `text` front to back, handing its root to `decodeRoot`; any syntax error anywhere, also in a
// part no coder reads, fails the whole text.
using RootDecoder = bool (*)(const Value& root, void* out, Error& error);
std::optional<Error> decodeText(std::string_view text, RootDecoder decodeRoot, void* out);
}

template <class T>
Result<T> decode(std::string_view document)
{
    // Asked here rather than through the type trait, whose answer may have been fixed while an
    // enclosing record was still incomplete.
    static_assert(requires { T {}; } || std::is_same_v<T, foundation::URL>,
        "decoded records must be default-constructible; give required address members the default "
        "json::placeholderURL()");
    T value = detail::blank<T>();
    const detail::RootDecoder decodeRoot = [](const Value& root, void* out, Error& error) {
        return Coder<T>::decode(root, *static_cast<T*>(out), error);
    };
    if (auto error = detail::decodeText(document, decodeRoot, &value))
        return std::move(*error);
    return value;
}

template <class T>
std::optional<std::string> encode(const T& value, Output output)
{
    Writer writer;
    Coder<T>::encode(writer, value);
    return detail::finishEncoding(writer, output);
}

}

// Instantiates json::decode and json::encode for a type in the .cpp that holds its key table, so that
// other files can call them with only Json.h included. Use at global scope.
#define JSON_INSTANTIATE(...)                                                                            \
    template ::json::Result<__VA_ARGS__> json::decode<__VA_ARGS__>(std::string_view);                    \
    template std::optional<std::string> json::encode<__VA_ARGS__>(const __VA_ARGS__&, ::json::Output);
