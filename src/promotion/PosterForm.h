#pragma once
// The poster order form's inputs as plain values: how they are checked, how they become the order
// document, and the rules of its attributes (kinds by type, the price input, the row heights).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "models/Attribute.h"
#include "platform/ui/Image.h"
#include "platform/text/KeyAnswer.h"
#include "promotion/PromotionOrder.h"

// Attribute kinds by type: these hold for the poster form, whatever other forms make of the types.
namespace posterAttributeType {
inline constexpr std::int64_t image = 2;
inline constexpr std::int64_t price = 3;
inline constexpr std::int64_t logo = 8;
inline constexpr std::int64_t list = 9;
}

struct PosterForm {
    std::int64_t promotionIdentifier = 0;
    bool customerCodeRequired = false;
    std::string customerCode;
    std::string establishmentName;
    std::optional<std::int64_t> customerId;
    // Switch state by the format's support type.
    std::map<std::int64_t, bool> switchValues;
    // Values by attribute identifier.
    std::map<std::int64_t, std::string> attributesToSend;
    // The attributes with rows: the poster's attributes but its logo.
    std::vector<Attribute> attributes;
    // The language chosen for every format; none when the poster has no language.
    std::optional<std::int64_t> languageId;
    std::vector<std::string> emails;
    std::string dateFrom;   // "dd-MM-yyyy" as shown
    std::string dateTo;
    bool showMenu = false;
    std::array<bool, 7> showPromotionDays{};
    std::string comment;
    // The bar's logo, when one is shown.
    std::optional<ui::Image> logo;
};

// The form's problems, in the order the form reports them; none when it may be sent.
std::vector<std::string> posterValidationErrors(const PosterForm& form);

// The order of the form as it stands: to print when `save`, else a preview (which carries no images).
PromotionOrder makePromotionOrder(const PosterForm& form, bool save);

// "dd-MM-yyyy" as "yyyy-MM-dd"; an empty text, or one that is no such date, stays as it is.
std::string posterDateForServer(const std::string& shownDate);

// Why a price field may not show the candidate text: a character no amount has, a second decimal
// comma, or more than `maxLength` characters; nothing when it may.
std::optional<text::KeyRefusal> priceTextRefusal(const std::string& candidate, std::int64_t maxLength);

// The poster's attributes without its logo ones, and whether it had one.
struct PosterAttributes {
    std::vector<Attribute> rows;
    bool hasLogo = false;
};
PosterAttributes removeLogoAttributes(const std::vector<Attribute>& attributes);

// The height that shows every attribute row at once: 114 a list, 68 a text or price, and the logo
// block's height plus 68 an image.
double attributeTableHeight(const std::vector<Attribute>& rows, double logoBlockHeight);
