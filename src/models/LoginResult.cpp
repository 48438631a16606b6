/*
 * Maps the login answer between JSON and LoginResult, then turns its module flags into what the
 * home screen shows. The flags pass through two steps: moduleFlags files those that have a value
 * under their application type, and homeScreenButtons picks the true ones in screen order. A new
 * module with a button therefore needs a key in the table, a row in moduleFlags and a place in the
 * button order; without the last two it is read but never shown.
 */
#include "models/LoginResult.h"

#include "platform/json/JsonCoding.h"

// Only the title is required; a notice without text or picture is still complete.
void json::Codable<UserNotification>::describe(json::Table<UserNotification>& t) {
    t.required("title", &UserNotification::title);
    t.optional("description", &UserNotification::description);
    t.optional("image", &UserNotification::image);
}

void json::Codable<LoginResult>::describe(json::Table<LoginResult>& t) {
    // The only required key: an answer can carry a message without a token, a user number or any
    // flags.
    t.required("msg", &LoginResult::msg);
    t.optional("token", &LoginResult::token);
    t.optional("user_token", &LoginResult::userToken);
    t.optional("id", &LoginResult::userIdentifier);
    // The keys mix the prefixes "show_" and "app_show_" and do not follow the member names, so
    // look each one up here rather than deriving it from the member.
    t.optional("show_cdc", &LoginResult::showBeerBrochures);
    t.optional("app_show_carta_bebida", &LoginResult::showBeveragesBrochures);
    t.optional("app_show_carta_menu", &LoginResult::showFoodBrochures);
    t.optional("app_show_order_sheet", &LoginResult::showSellingSheet);
    t.optional("show_flyer", &LoginResult::showFlyer);
    t.optional("show_pizarra", &LoginResult::showChalkboard);
    t.optional("app_show_promotion", &LoginResult::showPromotion);
    t.optional("show_carteleria", &LoginResult::showCartleria);
    t.optional("app_show_activaciones", &LoginResult::showActivations);
    t.optional("app_show_textil", &LoginResult::showTextile);
    // Read and written like the others but given no row in moduleFlags; the same holds for the
    // order-information, customer-code and online-menu flags below.
    t.optional("app_show_rrss", &LoginResult::showRRSS);
    t.optional("app_show_video_carta", &LoginResult::showVideoBrochure);
    t.optional("app_show_manteleria", &LoginResult::showMantelBrochure);
    t.optional("test_send_order_info", &LoginResult::sendOrderInformation);
    t.optional("customer_code_required", &LoginResult::customerCodeRequired);
    t.optional("with_show_menu_online", &LoginResult::withShowMenuOnline);
    // An optional list: no key leaves it without a value, which is not the same as an empty list.
    t.optional("notificaciones", &LoginResult::notifications);
    t.optional("app_show_wine_diptych_small", &LoginResult::appShowWineDiptychSmall);
    t.optional("app_show_wine_diptych_big", &LoginResult::appShowWineDiptychBig);
    t.optional("app_show_wine_triptych_small", &LoginResult::appShowWineTriptychSmall);
    t.optional("app_show_wine_triptych_big", &LoginResult::appShowWineTriptychBig);
    t.optional("app_show_wine_a4", &LoginResult::appShowWineA4);
    t.optional("app_show_wine_textil", &LoginResult::appShowWineTextil);
}

JSON_INSTANTIATE(UserNotification)
JSON_INSTANTIATE(LoginResult)

std::map<ApplicationType, bool> moduleFlags(const LoginResult& result) {
    // The pair type is spelled out because the optional must survive into the loop; converting to
    // bool here would turn a missing flag into false.
    const std::pair<ApplicationType, std::optional<bool>> flags[] = {
        {ApplicationType::orderBeer, result.showBeerBrochures},
        {ApplicationType::orderDrink, result.showBeveragesBrochures},
        {ApplicationType::orderFood, result.showFoodBrochures},
        {ApplicationType::hojaVendedora, result.showSellingSheet},
        {ApplicationType::orderFlyer, result.showFlyer},
        {ApplicationType::orderChalkboard, result.showChalkboard},
        {ApplicationType::promotion, result.showPromotion},
        {ApplicationType::cartleria, result.showCartleria},
        {ApplicationType::activaciones, result.showActivations},
        {ApplicationType::textil, result.showTextile},
        {ApplicationType::orderVideo, result.showVideoBrochure},
        {ApplicationType::orderMantel, result.showMantelBrochure},
        {ApplicationType::orderWineDiptychSmall, result.appShowWineDiptychSmall},
        {ApplicationType::orderWineDiptychBig, result.appShowWineDiptychBig},
        {ApplicationType::orderWineTriptychSmall, result.appShowWineTriptychSmall},
        {ApplicationType::orderWineTriptychBig, result.appShowWineTriptychBig},
        {ApplicationType::orderWineA4, result.appShowWineA4},
        {ApplicationType::textilWine, result.appShowWineTextil},
    };
    std::map<ApplicationType, bool> map;
    for (const auto& [type, flag] : flags) {
        // Tests whether the flag has a value, not whether it is true. A flag sent as false is
        // entered as false; a missing one gets no entry, so callers can still tell the two apart.
        if (flag)
            map.emplace(type, *flag);
    }
    return map;
}

// The sequence comes from the array below and not from the map, which sorts by enumeration value.
// To move a button, move its line in the array.
std::vector<ApplicationType> homeScreenButtons(const LoginResult& result) {
    // Promotions and activations have flags but no button of their own here.
    static constexpr ApplicationType order[] = {
        ApplicationType::orderBeer,
        ApplicationType::orderFlyer,
        ApplicationType::orderDrink,
        ApplicationType::orderFood,
        ApplicationType::orderChalkboard,
        ApplicationType::orderMantel,
        ApplicationType::orderVideo,
        ApplicationType::orderWineA4,
        ApplicationType::orderWineDiptychSmall,
        ApplicationType::orderWineDiptychBig,
        ApplicationType::orderWineTriptychSmall,
        ApplicationType::orderWineTriptychBig,
        ApplicationType::cartleria,
        ApplicationType::hojaVendedora,
        ApplicationType::textil,
        ApplicationType::textilWine,
    };
    const auto flags = moduleFlags(result);
    std::vector<ApplicationType> buttons;
    for (auto type : order) {
        auto found = flags.find(type);
        // Looks up with find, since operator[] would insert and cannot be called on a const map.
        // Missing and false both give no button: with beer true, flyer false, drink missing and
        // food true, the result is orderBeer, orderFood.
        if (found != flags.end() && found->second)
            buttons.push_back(type);
    }
    // Empty when no listed flag is true, as for an answer that carries only "msg"; callers must
    // cope with a screen without buttons.
    return buttons;
}
