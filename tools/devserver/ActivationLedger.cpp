/*
 * Keeps the quota and the requests made of each activation in a map under one mutex. The figures
 * come from the fixture at first use or from restore(), whichever is earlier; request() then
 * checks and counts in one step, and answer() writes the map out in the form that restore() reads.
 */
#include "ActivationLedger.h"

#include "FixtureList.h"
#include "platform/json/JsonCoding.h"

namespace {

// An entry {"id", "quota", "number_made"} as its activation and figures.
std::optional<std::pair<std::int64_t, ActivationLedger::Figures>> figuresOf(const json::Value& entry)
{
    auto id = entry.member("id");
    auto quota = entry.member("quota");
    auto made = entry.member("number_made");
    if (!id || !quota || !made || !id->asInt64() || !quota->asInt64() || !made->asInt64())
        return std::nullopt;
    return std::pair{*id->asInt64(), ActivationLedger::Figures{*quota->asInt64(), *made->asInt64()}};
}

}

ActivationLedger::ActivationLedger(std::function<std::optional<std::string>()> fixture)
    : fixture_(std::move(fixture))
{
}

// Works on the map without locking, so its callers hold mutex_. A fixture that cannot be read
// leaves loaded_ false, and the next call tries again.
bool ActivationLedger::load()
{
    if (loaded_)
        return true;
    loaded_ = forEachListed(fixture_(), "activations", [this](const json::Value& entry) {
        // An entry without its three integers is passed over here, while restore() refuses the
        // whole state for it.
        if (auto figures = figuresOf(entry))
            figures_[figures->first] = figures->second;
    });
    return loaded_;
}

bool ActivationLedger::restore(const json::Value& state)
{
    const auto entries = state.member("activations");
    if (!entries || entries->type() != json::Value::Type::array)
        return false;
    // Filled apart from figures_, so that a bad entry halfway leaves the present figures as they
    // were.
    std::map<std::int64_t, Figures> figures;
    for (const json::Value entry : entries->elements()) {
        const auto read = figuresOf(entry);
        if (!read)
            return false;
        figures[read->first] = read->second;
    }
    std::lock_guard lock(mutex_);
    figures_ = std::move(figures);
    loaded_ = true;
    return true;
}

std::optional<std::string> ActivationLedger::answer()
{
    std::lock_guard lock(mutex_);
    if (!load())
        return std::nullopt;
    json::Writer writer;
    writer.beginObject();
    writer.key("activations");
    writer.beginArray();
    for (const auto& [id, figures] : figures_) {
        writer.beginObject();
        writer.key("id");
        writer.integer(id);
        writer.key("quota");
        writer.integer(figures.quota);
        writer.key("number_made");
        writer.integer(figures.numberMade);
        writer.endObject();
    }
    writer.endArray();
    writer.endObject();
    return writer.take();
}

std::variant<ActivationLedger::Figures, ActivationLedger::Refusal> ActivationLedger::request(std::int64_t activation)
{
    std::lock_guard lock(mutex_);
    if (!load())
        return Refusal::noFixture;
    auto found = figures_.find(activation);
    if (found == figures_.end())
        return Refusal::unknownActivation;
    // With a quota of 3, the request that finds 2 made is counted and gives 3; the next is
    // refused. A quota of 0 refuses the first.
    if (found->second.numberMade >= found->second.quota)
        return Refusal::quotaSpent;
    ++found->second.numberMade;
    return found->second;
}

std::string ActivationLedger::withFigures(const std::string& reply, const Figures& figures)
{
    auto document = json::parseObject(reply);
    if (!document)
        return reply;
    json::Writer writer;
    writer.beginObject();
    for (const json::Value::Member& member : document->root().members()) {
        // Left out here and written at the end, so that each of the two appears once in the reply.
        if (member.key == "quota" || member.key == "number_made")
            continue;
        writer.key(member.key);
        writer.value(member.value);
    }
    writer.key("quota");
    writer.integer(figures.quota);
    writer.key("number_made");
    writer.integer(figures.numberMade);
    writer.endObject();
    return writer.take();
}
