/*
 * Builds decoding errors from the inside out: the coder that fails sets a message with an empty
 * path, and each enclosing record, list or map puts its key or index in front as the failure
 * returns. Addresses and dates are coded here as strings, and a failed decode leaves its target
 * untouched.
 */
#include "platform/json/JsonCoding.h"

#include <cstdlib>
#include <iostream>

namespace json {

std::string Error::describe() const
{
    if (path.empty())
        return message;
    return path + ": " + message;
}

namespace detail {

// With "types" as key, "[3].name" becomes "types[3].name", while "name" becomes "types.name".
void prefixKey(Error& error, std::string_view key)
{
    if (error.path.empty())
        error.path = std::string(key);
    else if (error.path.front() == '[')
        error.path = std::string(key) + error.path;
    else
        error.path = std::string(key) + "." + error.path;
}

void prefixIndex(Error& error, std::size_t index)
{
    // A 64-bit index has at most 20 digits, so with brackets, dot and terminator it needs 24 bytes
    // and is never cut short.
    char prefix[32];
    const int length = std::snprintf(prefix, sizeof prefix, "[%zu]%s", index,
        error.path.empty() || error.path.front() == '[' ? "" : ".");
    error.path.insert(0, prefix, static_cast<std::size_t>(length));
}

bool fail(Error& error, std::string message)
{
    // Callers add their prefixes afterwards, so the path must start empty.
    error.path.clear();
    error.message = std::move(message);
    return false;
}

void tableTooLarge(std::size_t fields)
{
    std::clog << "json: a key table of " << fields << " fields exceeds the limit" << std::endl;
    std::abort();
}

}

const foundation::URL& placeholderURL()
{
    static const foundation::URL placeholder = *foundation::URL::parse("about:blank");
    return placeholder;
}

// --- Coders of the platform types ---

bool Coder<foundation::URL>::decode(const Value& value, foundation::URL& out, Error& error)
{
    std::string_view text;
    if (!value.read(text))
        return detail::fail(error, "expected a string");
    auto url = foundation::URL::parse(text);
    if (!url)
        return detail::fail(error, "expected an absolute URL");
    out = std::move(*url);
    return true;
}

bool Coder<Date>::decode(const Value& value, Date& out, Error& error)
{
    std::string_view text;
    if (!value.read(text))
        return detail::fail(error, "expected a string");
    const auto date = parseDate(text);
    if (!date)
        return detail::fail(error, "expected a date as dd-MM-yyyy HH:mm:ss");
    out = *date;
    return true;
}

void Coder<Date>::encode(Writer& writer, const Date& in)
{
    // A record has already written the key by now, so an impossible date fails the writer instead
    // of being skipped.
    if (const auto text = formatDate(in))
        writer.string(*text);
    else
        writer.markFailed();
}

}
