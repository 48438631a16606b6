/*
 * Binds the activation catalogue's structs to their JSON keys and derives from them what the
 * activation screens draw. The key tables nest: the root leads to definitions, these to
 * activations, and an activation to its attributes, items and images. The free functions below
 * then read one filled definition or activation and return a frame, a label or a colour. They
 * change nothing and share no state, so they can be called in any order.
 */
#include "models/ActivationsInformation.h"

#include <limits>

#include "common/TextInputFilters.h"
#include "platform/json/JsonCoding.h"

using Definition = ActivationsInformation::Definition;
using Activation = ActivationsInformation::Definition::ActivationInformation;

void json::Codable<ActivationsInformation>::describe(json::Table<ActivationsInformation>& t) {
    t.required("definiciones", &ActivationsInformation::definitionsList);
}

// `color` is the application's own: it has no key.
void json::Codable<Definition>::describe(json::Table<Definition>& t) {
    t.required("id", &Definition::id);
    t.required("brand_id", &Definition::brandId);
    t.required("brand_name", &Definition::brandName);
    t.required("name", &Definition::name);
    // When this key leaves the member empty, backgroundFillColor returns no colour.
    t.optional("background_color", &Definition::backgroundColor);
    t.optional("image_background", &Definition::imageBackground);
    t.required("image_logo", &Definition::imageLogo);
    // Size comes before origin here, while ActivationFrame wants x, y, width, height; buttonFrame
    // does the reordering. The rotation is not part of that frame.
    t.required("image_w", &Definition::imageWidth);
    t.required("image_h", &Definition::imageHeight);
    t.required("image_x", &Definition::imageX);
    t.required("image_y", &Definition::imageY);
    t.required("image_rotate", &Definition::imageRotate);
    t.required("activaciones", &Definition::activationsList);
}

// `backgroundColor` is the application's own: it has no key.
void json::Codable<Activation>::describe(json::Table<Activation>& t) {
    t.required("id", &Activation::id);
    t.required("position", &Activation::position);
    t.required("name", &Activation::name);
    t.required("description", &Activation::description);
    // Read by textColor; it is a different member from the local `backgroundColor`.
    t.optional("color", &Activation::color);
    t.required("image_on", &Activation::imageOn);
    t.required("image_off", &Activation::imageOff);
    t.optional("image_background", &Activation::imageBackground);
    t.required("image_w", &Activation::imageWidth);
    t.required("image_h", &Activation::imageHeight);
    t.required("image_x", &Activation::imageX);
    t.required("image_y", &Activation::imageY);
    t.required("image_rotate", &Activation::imageRotate);
    // Key and member names differ here: `archive` fills the `detailsPDF` URL.
    t.optional("archive", &Activation::detailsPDF);
    t.optional("date_from", &Activation::dateFrom);
    t.optional("date_to", &Activation::dateTo);
    t.required("agency_name", &Activation::agencyName);
    t.required("agency_description", &Activation::agencyDescription);
    t.required("previous_days", &Activation::antelationDays);
    // These two are offsets from imageX and imageY, not screen positions; quotaFrame adds them up.
    // The width and height that follow are used as they are.
    t.required("x_quota", &Activation::quotaX);
    t.required("y_quota", &Activation::quotaY);
    t.required("w_quota", &Activation::quotaW);
    t.required("h_quota", &Activation::quotaH);
    t.required("size_quota", &Activation::quotaSize);
    t.required("quota", &Activation::quota);
    t.required("number_made", &Activation::numberMade);
    t.required("allow_activation_relation", &Activation::canBeRelatedWithAnotherActivations);
    t.required("atributos", &Activation::attributesList);
    t.required("items", &Activation::itemsList);
    // The key is singular but holds a list. An item's pictures use `images` instead, so the two
    // keys are not interchangeable.
    t.required("image", &Activation::imagesList);
}

void json::Codable<Activation::Attribute>::describe(json::Table<Activation::Attribute>& t) {
    using A = Activation::Attribute;
    t.required("id", &A::id);
    t.required("type_id", &A::typeId);
    t.required("position", &A::position);
    t.required("name", &A::name);
    t.required("description", &A::description);
    t.required("required", &A::required);
    t.optional("regex", &A::fieldValidation);
}

void json::Codable<Activation::Item>::describe(json::Table<Activation::Item>& t) {
    using I = Activation::Item;
    t.required("id", &I::id);
    t.required("position", &I::position);
    t.required("name", &I::name);
    t.required("required", &I::required);
    t.optional("description", &I::description);
    t.required("images", &I::imagesList);
}

// Shared by an activation's own pictures and those of its items, so a changed key affects both.
void json::Codable<Activation::ImageInfo>::describe(json::Table<Activation::ImageInfo>& t) {
    t.required("image", &Activation::ImageInfo::image);
    t.required("position", &Activation::ImageInfo::position);
}

JSON_INSTANTIATE(ActivationsInformation)
JSON_INSTANTIATE(ActivationsInformation::Definition::ActivationInformation)

ActivationFrame buttonFrame(const Definition& definition) {
    // All four members have the same integer type, so a swapped pair would still compile; the
    // order must follow ActivationFrame's declaration.
    return {definition.imageX, definition.imageY, definition.imageWidth, definition.imageHeight};
}

ActivationFrame buttonFrame(const Activation& activation) {
    return {activation.imageX, activation.imageY, activation.imageWidth, activation.imageHeight};
}

namespace {

// Both come from the server: a sum past the integer range stays at its end instead of overflowing.
std::int64_t saturatedSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    // The builtin returns true when the exact sum does not fit, and then `sum` holds a wrapped
    // value that must not be used.
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // Two numbers overflow only when they share a sign, so the sign of `b` alone tells which end
    // was passed: the maximum plus 1 stays the maximum, the minimum plus -1 stays the minimum.
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}

// With imageX 100 and quotaX 20 the frame starts at x 120; a negative offset moves it left of or
// above the button's origin.
ActivationFrame quotaFrame(const Activation& activation) {
    return {saturatedSum(activation.imageX, activation.quotaX), saturatedSum(activation.imageY, activation.quotaY),
            activation.quotaW, activation.quotaH};
}

// The numbers are not capped: 7 made out of 5 reads "7/5".
std::string quotaText(const Activation& activation) {
    return std::to_string(activation.numberMade) + "/" + std::to_string(activation.quota);
}

std::optional<ui::Color> backgroundFillColor(const Definition& definition) {
    if (!definition.backgroundColor)
        return std::nullopt;
    // The dereference relies on the check above; whatever the parser answers is passed on
    // unchanged.
    return colorFromHexString(*definition.backgroundColor);
}

std::optional<ui::Color> textColor(const Activation& activation) {
    if (!activation.color)
        return std::nullopt;
    return colorFromHexString(*activation.color);
}
