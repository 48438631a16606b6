#pragma once
// The rules of the activation request form that need no screen: which party days are taken, when
// the two times are out of order, what a field lets the user type and how a value is kept, the
// format check of an attribute, the messages that stop an incomplete request, and what a reply and
// a related request change.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "activation/ActivationOrder.h"
#include "activation/ActivationsUserQuota.h"
#include "platform/text/KeyAnswer.h"

struct SaveBrochuresOrderActivationResponse;

using ActivationAttribute = ActivationInformation::Attribute;
// Attribute values by the attribute's id.
using AttributeValues = std::map<std::int64_t, std::string>;

// What a time button shows while no time is chosen.
inline constexpr const char* noTimeTitle = "-";

enum class PartyDateCheck { accepted, beforeNow, tooSoon };

// `day` is the tapped day as the calendar reports it (its start, 00:00); `now` the current moment.
// A day before now is refused; so is one before now plus `previousDays` calendar days.
PartyDateCheck checkPartyDate(std::chrono::system_clock::time_point day, std::chrono::system_clock::time_point now,
    std::int64_t previousDays);

// Both titles hold a time ("HH:mm") and the start is not earlier than the end.
bool timesOutOfOrder(const std::string& startTitle, const std::string& endTitle);

// What a field accepts as the user types, judged on the text it would hold.
enum class FieldInput { anything, integer, decimal };
// Attribute types: 4 a whole number, 3 a decimal number, any other free text.
FieldInput attributeInput(std::int64_t typeId);
// An empty text is always accepted.
bool acceptsInput(FieldInput input, std::string_view text);
// Why the text is not accepted: in a decimal number a second decimal separator, or a point, which
// the comma stands for there (the keys after it would make another number: 2.5 typed as 25); else a
// character. Nothing when it is accepted.
std::optional<text::KeyRefusal> inputRefusal(FieldInput input, std::string_view text);
// How an attribute value is kept for the request (a decimal comma travels as a point) and how a
// kept value is shown again in its field (back to the comma the typing rules read).
std::string storedAttributeValue(std::int64_t typeId, std::string text);
std::string shownAttributeValue(std::int64_t typeId, std::string value);

// The catalogue's format check of an attribute: the pattern (^ and $ at every line) matches
// somewhere in the text. A pattern that does not compile passes no value, so the user is shown the
// format as the catalogue gives it (the value stays, as for any failed check); it is logged once.
bool passesFieldValidation(const std::string& pattern, const std::string& text);

// The messages that stop the request, one per line; empty when it is complete. An attribute entry
// counts as filled whatever its value.
std::string activationValidationErrors(const ActivationOrder& order, const std::string& startTitle,
    const std::string& endTitle, const std::vector<ActivationAttribute>& attributes);

// The request of a form opened for the first time.
ActivationOrder emptyActivationOrder();

// The reply's figures: its quota when it has one, its count when it has one, else one more.
void applyReplyFigures(ActivationInformation& activation, const SaveBrochuresOrderActivationResponse& reply);

// A second request on the same date and elements that names the first one (its order number):
// the times, texts, customer and attribute values are emptied (the attributes keep their keys), and
// it is another order (a new key).
void prepareRelatedOrder(ActivationOrder& order, AttributeValues& attributes, std::int64_t relatedOrderNumber,
    std::int64_t activationId);
