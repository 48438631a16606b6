#pragma once
// The server's answer to a login and to the user-information request; stored whole on the device.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/Enumerations.h"
#include "platform/json/Json.h"

struct UserNotification {
    std::string title;
    std::optional<std::string> description;
    std::optional<std::string> image;   // an address, used only when it parses
};

struct LoginResult {
    std::string msg;
    std::optional<std::int64_t> userIdentifier;
    std::optional<std::string> token;
    std::optional<std::string> userToken;
    // Module flags stay three-valued: an absent flag is not false on the wire.
    std::optional<bool> showBeerBrochures;
    std::optional<bool> showBeveragesBrochures;
    std::optional<bool> showFoodBrochures;
    std::optional<bool> showSellingSheet;
    std::optional<bool> showFlyer;
    std::optional<bool> showChalkboard;
    std::optional<bool> showPromotion;
    std::optional<bool> showCartleria;
    std::optional<bool> showActivations;
    std::optional<bool> showTextile;
    std::optional<bool> showRRSS;
    std::optional<bool> showVideoBrochure;
    std::optional<bool> showMantelBrochure;
    std::optional<bool> sendOrderInformation;
    std::optional<bool> customerCodeRequired;
    std::optional<bool> withShowMenuOnline;
    std::optional<bool> appShowWineDiptychSmall;
    std::optional<bool> appShowWineDiptychBig;
    std::optional<bool> appShowWineTriptychSmall;
    std::optional<bool> appShowWineTriptychBig;
    std::optional<bool> appShowWineA4;
    std::optional<bool> appShowWineTextil;
    std::optional<std::vector<UserNotification>> notifications;
};

// The module flags that the home screen files under an application type; a flag without a value
// gives no entry.
std::map<ApplicationType, bool> moduleFlags(const LoginResult& result);

// The home screen's buttons, in its fixed order: one per listed type whose flag is true.
std::vector<ApplicationType> homeScreenButtons(const LoginResult& result);

template <> struct json::Codable<UserNotification> { static void describe(json::Table<UserNotification>& table); };
template <> struct json::Codable<LoginResult> { static void describe(json::Table<LoginResult>& table); };
