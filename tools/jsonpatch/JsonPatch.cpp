/*
 * Turns both texts into JSON values, then copies the document into a tree of Nodes that can be
 * edited in place. Each operation has its pointers split into tokens, and the Patcher walks the
 * tree by those tokens to find, add or remove a Node. The tree carries the effect of one operation
 * into the next, so their order counts. The first failure ends the run with its reason and the
 * tree is dropped; text is made from it only after the last operation, so a half-changed document
 * never comes out.
 */
#include "jsonpatch/JsonPatch.h"

#include "platform/json/JsonCoding.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

namespace jsonpatch {

namespace {

using Type = json::Value::Type;

// A value the operations change: its containers are held here, its scalars stay values of the
// parsed texts, which outlive it.
struct Node {
    Type type = Type::null;
    // Meaningful only when type is neither array nor object; write() and equal() look at type
    // first and read it last.
    json::Value scalar;
    std::vector<Node> elements;
    // A vector and not a map, so that writing gives the members back in their order; the price is
    // a linear search for each key.
    std::vector<std::pair<std::string, Node>> members; // in document order
};

// Copies the containers recursively, keys included, so that a value taken from the patch becomes a
// tree of its own which later operations can change.
Node nodeOf(const json::Value& value)
{
    Node node;
    node.type = value.type();
    if (node.type == Type::array) {
        for (const json::Value element : value.elements())
            node.elements.push_back(nodeOf(element));
    } else if (node.type == Type::object) {
        for (const auto& member : value.members())
            node.members.emplace_back(std::string(member.key), nodeOf(member.value));
    } else
        node.scalar = value;
    return node;
}

void write(json::Writer& writer, const Node& node)
{
    if (node.type == Type::array) {
        writer.beginArray();
        for (const Node& element : node.elements)
            write(writer, element);
        writer.endArray();
    } else if (node.type == Type::object) {
        writer.beginObject();
        for (const auto& [key, value] : node.members) {
            writer.key(key);
            write(writer, value);
        }
        writer.endObject();
    } else
        writer.value(node.scalar);
}

std::string compactText(const Node& node)
{
    json::Writer writer;
    write(writer, node);
    return writer.take();
}

// A text cut to a length a message can carry, at the start of a character.
std::string shortened(std::string text)
{
    // Counted in bytes, not characters.
    constexpr std::size_t longest = 100;
    if (text.size() <= longest)
        return text;
    std::size_t end = longest;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to a byte that
    // starts one. With a two-byte character at bytes 99 and 100, text[100] is a continuation, end
    // drops to 99 and the whole character is left out.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "…";
}

// Objects are equal with the same members in any order; scalars when they are written alike, which
// makes 1 and 1.0 one number.
bool equal(const Node& a, const Node& b)
{
    if (a.type != b.type)
        return false;
    if (a.type == Type::array) {
        // The form with both ends makes lists of different length unequal instead of reading past
        // the shorter one.
        return std::equal(a.elements.begin(), a.elements.end(), b.elements.begin(), b.elements.end(), equal);
    }
    if (a.type == Type::object) {
        if (a.members.size() != b.members.size())
            return false;
        for (const auto& [key, value] : a.members) {
            const auto found = std::find_if(b.members.begin(), b.members.end(), [&](const auto& member) { return member.first == key; });
            if (found == b.members.end() || !equal(value, found->second))
                return false;
        }
        return true;
    }
    return json::write(a.scalar, json::Output::compact) == json::write(b.scalar, json::Output::compact);
}

// The reference tokens of a JSON Pointer ("/a~1b/0" is "a/b" then "0"); nothing when it is none.
std::optional<std::vector<std::string>> tokensOf(std::string_view pointer)
{
    std::vector<std::string> tokens;
    // The empty pointer is valid and means the whole document: no tokens, which differs from the
    // nothing returned for a malformed one.
    if (pointer.empty())
        return tokens;
    if (pointer.front() != '/')
        return std::nullopt;
    std::string token;
    // Runs one step past the last character so that the final token is stored too; "/" therefore
    // gives one empty token, which names a member whose key is empty.
    for (std::size_t at = 1; at <= pointer.size(); ++at) {
        if (at == pointer.size() || pointer[at] == '/') {
            tokens.push_back(std::move(token));
            token.clear();
        } else if (pointer[at] != '~')
            token += pointer[at];
        else if (at + 1 < pointer.size() && (pointer[at + 1] == '0' || pointer[at + 1] == '1'))
            token += pointer[++at] == '0' ? '~' : '/';
        else
            return std::nullopt;
    }
    return tokens;
}

// An array index: "0", or digits that do not start with 0.
std::optional<std::size_t> indexOf(const std::string& token)
{
    if (token.empty() || (token.size() > 1 && token.front() == '0'))
        return std::nullopt;
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), index);
    // Refuses trailing characters ("1a"), signs ("-1") and numbers too large for size_t; "-" is
    // refused as well, so only add() gives it a meaning.
    if (error != std::errc() || end != token.data() + token.size())
        return std::nullopt;
    return index;
}

// A failed operation's reason; nothing when it worked.
using Failure = std::optional<std::string>;

// Owns the tree being changed. A pointer from find() holds only until the next add or remove,
// since either may shift or reallocate the vectors it points into.
class Patcher {
public:
    explicit Patcher(Node document) : root_(std::move(document)) {}

    const Node& root() const { return root_; }

    // The value the tokens lead to, or nothing.
    Node* find(const std::vector<std::string>& tokens)
    {
        Node* node = &root_;
        for (const std::string& token : tokens) {
            node = child(*node, token);
            if (!node)
                return nullptr;
        }
        return node;
    }

    Failure add(const std::vector<std::string>& tokens, Node value)
    {
        if (tokens.empty()) {
            root_ = std::move(value);
            return std::nullopt;
        }
        Node* parent = parentOf(tokens);
        if (!parent)
            return "no hay dónde ponerlo: falta lo que lo contiene";
        const std::string& token = tokens.back();
        if (parent->type == Type::object) {
            // An existing member gets the new value and keeps its place; a new one goes last.
            if (auto found = member(*parent, token); found != parent->members.end())
                found->second = std::move(value);
            else
                parent->members.emplace_back(token, std::move(value));
            return std::nullopt;
        }
        if (parent->type != Type::array)
            return "lo que lo contiene no es una lista ni un objeto";
        // An index equal to the size is allowed and appends, as "-" does: in a list of 3, "3" and
        // "-" both add at the end and "4" is refused.
        const std::optional<std::size_t> index = token == "-" ? parent->elements.size() : indexOf(token);
        if (!index || *index > parent->elements.size())
            return "«" + token + "» no es un sitio de una lista de " + std::to_string(parent->elements.size()) + " elementos";
        parent->elements.insert(parent->elements.begin() + static_cast<std::ptrdiff_t>(*index), std::move(value));
        return std::nullopt;
    }

    Failure remove(const std::vector<std::string>& tokens)
    {
        if (tokens.empty())
            return "no se quita el documento entero";
        Node* parent = parentOf(tokens);
        // Once child() has found something, the member or index below is known to exist, so the
        // erase needs no check of its own.
        if (!parent || !child(*parent, tokens.back()))
            return "no hay nada ahí";
        if (parent->type == Type::object)
            parent->members.erase(member(*parent, tokens.back()));
        else
            parent->elements.erase(parent->elements.begin() + static_cast<std::ptrdiff_t>(*indexOf(tokens.back())));
        return std::nullopt;
    }

private:
    static std::vector<std::pair<std::string, Node>>::iterator member(Node& object, const std::string& key)
    {
        return std::find_if(object.members.begin(), object.members.end(), [&](const auto& found) { return found.first == key; });
    }

    static Node* child(Node& node, const std::string& token)
    {
        if (node.type == Type::object) {
            const auto found = member(node, token);
            return found == node.members.end() ? nullptr : &found->second;
        }
        if (node.type == Type::array) {
            const std::optional<std::size_t> index = indexOf(token);
            return index && *index < node.elements.size() ? &node.elements[*index] : nullptr;
        }
        return nullptr;
    }

    // The tokens must not be empty, or end() - 1 would be out of range; add() and remove() deal
    // with the whole document before calling it.
    Node* parentOf(const std::vector<std::string>& tokens)
    {
        return find(std::vector<std::string>(tokens.begin(), tokens.end() - 1));
    }

    Node root_;
};

// One operation applied; its reason when it cannot be.
Failure applyOperation(Patcher& patcher, const json::Value& operation)
{
    const auto pointerMember = [&](const char* name) -> std::optional<std::vector<std::string>> {
        const auto text = operation.member(name) ? operation.member(name)->asString() : std::nullopt;
        return text ? tokensOf(*text) : std::nullopt;
    };
    const auto name = operation.member("op") ? operation.member("op")->asString() : std::nullopt;
    if (!name)
        return std::string("falta «op»");
    const std::optional<std::vector<std::string>> path = pointerMember("path");
    if (!path)
        return std::string("falta «path», o no es un puntero JSON");
    const std::optional<json::Value> value = operation.member("value");
    if (*name == "add" || *name == "replace" || *name == "test") {
        if (!value)
            return std::string("falta «value»");
        if (*name == "add")
            return patcher.add(*path, nodeOf(*value));
        Node* target = patcher.find(*path);
        if (!target)
            return std::string("no hay nada ahí");
        // Assigned in place, so a replaced member or element keeps its position.
        if (*name == "replace")
            *target = nodeOf(*value);
        else if (!equal(*target, nodeOf(*value)))
            return "no se cumple: ahí hay " + shortened(compactText(*target));
        return std::nullopt;
    }
    if (*name == "remove")
        return patcher.remove(*path);
    if (*name == "move" || *name == "copy") {
        const std::optional<std::vector<std::string>> from = pointerMember("from");
        if (!from)
            return std::string("falta «from», o no es un puntero JSON");
        const Node* source = patcher.find(*from);
        if (!source)
            return std::string("no hay nada en «from»");
        // Copied before the tree changes, because the removal or the insertion below can
        // invalidate source.
        Node moved = *source;
        if (*name == "move") {
            // Must come before the removal: the value stays where it is, and a list or object
            // keeps its order.
            if (*from == *path)
                return std::nullopt;
            // A "from" that is a proper prefix of "path", such as /a to /a/b, would lose its own
            // destination when removed.
            if (from->size() < path->size() && std::equal(from->begin(), from->end(), path->begin()))
                return std::string("no se mueve un valor dentro de sí mismo");
            if (Failure failure = patcher.remove(*from))
                return failure;
        }
        // The path is resolved after the removal: in [x, y, z], moving /0 to /2 first leaves [y,
        // z], then inserts at 2 and gives [y, z, x].
        return patcher.add(*path, std::move(moved));
    }
    return "«" + std::string(*name) + "» no es una operación";
}

json::Error failure(std::string message)
{
    return json::Error {"", std::move(message)};
}

}

json::Result<std::string> apply(std::string_view document, std::string_view patch)
{
    const auto base = json::Document::parse(document);
    if (!base)
        return failure("el documento no es JSON: " + base.error().describe());
    const auto operations = json::Document::parse(patch);
    if (!operations)
        return failure("el parche no es JSON: " + operations.error().describe());
    if (operations->root().type() != Type::array)
        return failure("el parche no es una lista de operaciones");
    // The tree's scalars refer to base and operations, so both are declared before it and live
    // longer.
    Patcher patcher(nodeOf(base->root()));
    std::size_t number = 0;
    for (const json::Value operation : operations->root().elements()) {
        ++number;
        const std::string which = "operación " + std::to_string(number);
        if (operation.type() != Type::object)
            return failure(which + ": no es un objeto");
        if (Failure reason = applyOperation(patcher, operation)) {
            const auto text = [&](const char* key) {
                const auto member = operation.member(key);
                return member && member->asString() ? std::string(*member->asString()) : std::string();
            };
            // A missing or non-string "op" or "path" is left out of the message; with both it
            // reads like "operación 2 (remove /a/b): no hay nada ahí".
            const std::string name = text("op"), path = text("path");
            return failure(which + (name.empty() ? "" : " (" + name + (path.empty() ? "" : " " + path) + ")") + ": " + *reason);
        }
    }
    // json::write takes a json::Value and not a Node, so the tree goes through compact text and is
    // parsed again to be laid out.
    const auto written = json::Document::parse(compactText(patcher.root()));
    if (!written)
        return failure("el resultado no es JSON: " + written.error().describe());
    return json::write(written->root(), json::Output::pretty) + "\n";
}

}
