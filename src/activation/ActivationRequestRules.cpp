/*
 * Holds the rules the activation request is checked and prepared by: dates and times, the text
 * typed into attribute fields, the required entries, and the state of a new or related order. The
 * checks only return a verdict or messages, while applyReplyFigures and prepareRelatedOrder change
 * the objects passed to them. The functions keep no state of their own, apart from the compiled
 * patterns and the date format set on the shared formatter.
 */
#include "activation/ActivationRequestRules.h"

#include <algorithm>
#include <iostream>
#include <mutex>

#include "brochure/document/BrochureOrderResponses.h"
#include "common/AppFormatter.h"
#include "platform/text/RegularExpression.h"
#include "platform/ui/PickerView.h"

namespace {

// Further than any notice the catalogue may ask for, and well inside the clock's range (to 2262).
constexpr std::int64_t longestNoticeInDays = 36500;

std::optional<std::chrono::system_clock::time_point> timeOfDay(const std::string& title)
{
    text::DateFormatter& formatter = AppFormatter::shared().genericDateFormatter;
    // The formatter is shared, so the format is set at each call instead of relying on what the
    // last user left. It stays at "HH:mm" afterwards.
    formatter.setDateFormat("HH:mm");
    return formatter.date(title);
}

// Each pattern is compiled once; one that does not compile is told about once.
class FieldValidationPatterns {
public:
    static FieldValidationPatterns& shared()
    {
        static FieldValidationPatterns patterns;
        return patterns;
    }

    // Nothing when the pattern cannot be used.
    const text::RegularExpression* compiled(const std::string& pattern)
    {
        // The lock covers lookup, compilation and insertion together. The pointer returned stays
        // valid after the lock is released, because a std::map does not move its entries and none
        // is ever erased here.
        std::lock_guard lock(mutex_);
        auto found = patterns_.find(pattern);
        if (found == patterns_.end()) {
            text::RegularExpression::Options options;
            // With this option ^ and $ also match at line breaks, so one fitting line within a
            // longer text is enough.
            options.anchorsMatchLines = true;
            // A failed compilation is stored too, as an empty optional. The next lookup finds it
            // and neither compiles nor logs again.
            found = patterns_.emplace(pattern, text::RegularExpression::make(pattern, options)).first;
            if (!found->second)
                std::clog << "El formato de atributo «" << pattern << "» no es una expresión regular válida: sus valores no se comprueban"
                          << std::endl;
        }
        return found->second ? &*found->second : nullptr;
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::optional<text::RegularExpression>> patterns_;
};

}

// Compares full points in time, not just dates. With a notice of 3 days and now at 10 May 12:00,
// 12 May 12:00 is too soon and 13 May 12:00 is accepted.
PartyDateCheck checkPartyDate(std::chrono::system_clock::time_point day, std::chrono::system_clock::time_point now,
    std::int64_t previousDays)
{
    if (day < now)
        return PartyDateCheck::beforeNow;
    // Clamped before the cast, since a 64-bit value may not fit an int: 5000000000 becomes 36500.
    // A negative notice puts the limit before now, so it refuses nothing more.
    const auto notice = static_cast<int>(std::clamp(previousDays, -longestNoticeInDays, longestNoticeInDays));
    if (day < ui::calendar::addingDays(now, notice))
        return PartyDateCheck::tooSoon;
    return PartyDateCheck::accepted;
}

bool timesOutOfOrder(const std::string& startTitle, const std::string& endTitle)
{
    // A time not chosen yet is not an order error; activationValidationErrors reports it in its
    // own words.
    if (startTitle == noTimeTitle || endTitle == noTimeTitle)
        return false;
    const auto start = timeOfDay(startTitle);
    const auto end = timeOfDay(endTitle);
    if (!start || !end)
        return false;
    // Equal times count as out of order, and so does 22:00 to 01:00, because only the times of day
    // are compared.
    return !(*start < *end);
}

FieldInput attributeInput(std::int64_t typeId)
{
    switch (typeId) {
    case 4: return FieldInput::integer;
    case 3: return FieldInput::decimal;
    default: return FieldInput::anything;
    }
}

bool acceptsInput(FieldInput input, std::string_view text)
{
    // An empty text passes for every kind, so a field can always be cleared.
    if (text.empty())
        return true;
    switch (input) {
    case FieldInput::integer: return AppFormatter::wholeNumberValue(text).has_value();
    case FieldInput::decimal: return AppFormatter::shared().numberFormatter.number(text).has_value();
    case FieldInput::anything: return true;
    }
    return true;
}

std::optional<text::KeyRefusal> inputRefusal(FieldInput input, std::string_view text)
{
    if (acceptsInput(input, text))
        return std::nullopt;
    if (input == FieldInput::decimal) {
        // Tested before the final point, so "1,5." is refused for its second separator and "15."
        // for the point itself. Texts such as "12a" fall through to the general refusal.
        if (std::count(text.begin(), text.end(), ',') + std::count(text.begin(), text.end(), '.') > 1)
            return text::KeyRefusal::secondDecimalSeparator;
        // Typed a key at a time, the point is the last character.
        if (text.ends_with('.'))
            return text::KeyRefusal::decimalPoint;
    }
    return text::KeyRefusal::character;
}

// Decimals are typed with a comma and stored with a point: "1,5" becomes "1.5".
// shownAttributeValue does the reverse, so the two have to change together; other types pass
// through unaltered.
std::string storedAttributeValue(std::int64_t typeId, std::string text)
{
    if (attributeInput(typeId) == FieldInput::decimal)
        std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

std::string shownAttributeValue(std::int64_t typeId, std::string value)
{
    if (attributeInput(typeId) == FieldInput::decimal)
        std::replace(value.begin(), value.end(), '.', ',');
    return value;
}

bool passesFieldValidation(const std::string& pattern, const std::string& text)
{
    const text::RegularExpression* expression = FieldValidationPatterns::shared().compiled(pattern);
    // A match anywhere in the text is enough, so a pattern that must cover all of it needs its own
    // anchors.
    return expression && expression->firstMatch(text).has_value();
}

// Gathers all problems instead of stopping at the first, one per line; an empty result means
// nothing was found. The times are judged by the titles passed in, not by the order's own hours.
std::string activationValidationErrors(const ActivationOrder& order, const std::string& startTitle,
    const std::string& endTitle, const std::vector<ActivationAttribute>& attributes)
{
    std::vector<std::string> messages;
    if (order.activationInfo.dateEvent.empty())
        messages.push_back("No hay seleccionada ninguna fecha.");
    if (startTitle == noTimeTitle)
        messages.push_back("No hay seleccionada ninguna hora de inicio.");
    if (endTitle == noTimeTitle)
        messages.push_back("No hay seleccionada ninguna hora de finalización.");
    if (order.customer.name.empty())
        messages.push_back("No has introducido el nombre del establecimiento.");
    if (order.customer.fullAddress.empty())
        messages.push_back("No has introducido ninguna ubicación.");
    const auto& filled = order.activationInfo.attributesList;
    for (const ActivationAttribute& attribute : attributes) {
        if (!attribute.required)
            continue;
        // An absent list counts as having no entries, so each required attribute is then reported.
        const bool present = filled && std::any_of(filled->begin(), filled->end(),
            [&](const ActivationOrder::ActivationInfo::Attributes& entry) { return entry.id == attribute.id; });
        if (!present)
            messages.push_back("El campo " + attribute.name + " es obligatorio.");
    }
    std::string joined;
    for (const std::string& message : messages) {
        if (!joined.empty())
            joined += '\n';
        joined += message;
    }
    return joined;
}

// The texts set here are present but blank, and both lists are present but empty. Telephone,
// postal code and customer code stay absent.
ActivationOrder emptyActivationOrder()
{
    ActivationOrder order;
    order.customer.name = "";
    order.customer.email = "";
    order.customer.contact = "";
    order.customer.fullAddress = "";
    order.customer.city = "";
    order.activationInfo.activationId = 0;
    order.activationInfo.comment = "";
    order.activationInfo.favoriteSteward = "";
    order.activationInfo.localInformation = "";
    order.activationInfo.itemList.emplace();
    order.activationInfo.attributesList.emplace();
    return order;
}

void applyReplyFigures(ActivationInformation& activation, const SaveBrochuresOrderActivationResponse& reply)
{
    if (reply.quota)
        activation.quota = *reply.quota;
    // Without a figure in the reply, the request just made is counted locally: 4 becomes 5.
    activation.numberMade = reply.numberMade ? *reply.numberMade : activation.numberMade + 1;
}

// Turns an order into the start of a related one. The event's date and chosen elements stay; the
// customer, times, texts and attribute values are emptied.
void prepareRelatedOrder(ActivationOrder& order, AttributeValues& attributes, std::int64_t relatedOrderNumber,
    std::int64_t activationId)
{
    ActivationOrder::ActivationInfo& info = order.activationInfo;
    info.otherActivationRelationIdentifier = relatedOrderNumber;
    info.hourFrom.clear();
    info.hourTo.clear();
    info.favoriteSteward = "";
    info.localInformation = "";
    info.comment = "";
    // Only the values are emptied; the identifiers keep their entries.
    for (auto& [identifier, value] : attributes)
        value.clear();
    ActivationOrder::CustomerActivation& customer = order.customer;
    customer.city = "";
    customer.contact = "";
    customer.email = "";
    customer.fullAddress.clear();
    customer.name.clear();
    customer.postalCode = "";
    customer.telephone = "";
    customer.norvatoCode.reset();
    info.attributesList.emplace();
    info.activationId = activationId;
    // Another request, even for the same event.
    order.orderIdentity = OrderIdentity{};
}
