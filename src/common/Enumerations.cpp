/*
 * Turns raw integers and texts into enumeration cases, and cases into Spanish titles and asset
 * names. The integer lookups pass a table of cases to one shared linear search, so a raw value is
 * accepted only when its case stands in the table as well as in the enumeration. The sync-state
 * lookup compares against the texts of the forward conversion, which keeps both directions in
 * step. A new case therefore needs an entry in its table and in each switch over its type. The
 * texts are literals, so the returned views stay valid for the whole run.
 */
#include "common/Enumerations.h"

namespace {

// N is deduced from the array, so a table can grow without a separate count. The first match wins,
// and table order does not affect the result because raw values within an enumeration are
// distinct.
template <class E, std::size_t N>
std::optional<E> caseWithRawValue(const E (&cases)[N], std::int64_t raw)
{
    for (E value : cases) {
        // The case is widened rather than the input narrowed. Casting 4294967297 to a 32-bit int
        // would give 1 and match the case numbered 1; compared as 64-bit integers the two differ
        // and the value is refused.
        if (static_cast<std::int64_t>(value) == raw)
            return value;
    }
    // With brochureTypes, 13 is compared with 1 to 12 and 100, matches none and ends here, so a
    // gap in the numbering never yields a value without a name.
    return std::nullopt;
}

constexpr ApplicationType applicationTypes[] = {
    ApplicationType::orderBeer, ApplicationType::orderDrink, ApplicationType::orderFood,
    ApplicationType::orderFlyer, ApplicationType::orderChalkboard, ApplicationType::orderVideo,
    ApplicationType::orderMantel, ApplicationType::orderWineDiptychSmall, ApplicationType::orderWineDiptychBig,
    ApplicationType::orderWineTriptychSmall, ApplicationType::orderWineTriptychBig, ApplicationType::orderWineA4,
    ApplicationType::cartleria, ApplicationType::promotion, ApplicationType::cartleriaVino,
    ApplicationType::textil, ApplicationType::textilWine, ApplicationType::hojaVendedora,
    ApplicationType::activaciones, ApplicationType::rrss, ApplicationType::mercado,
};

constexpr ApplicationFather applicationFathers[] = {
    ApplicationFather::orderBeer, ApplicationFather::carteleria, ApplicationFather::hojaVendedora,
    ApplicationFather::textil, ApplicationFather::activaciones, ApplicationFather::rrss,
    ApplicationFather::mercado, ApplicationFather::orderWine, ApplicationFather::cartleriaVine,
    ApplicationFather::textilWine,
};

constexpr BrochureType brochureTypes[] = {
    BrochureType::beer, BrochureType::beverage, BrochureType::menu, BrochureType::flyer,
    BrochureType::chalkboard, BrochureType::video, BrochureType::mantel, BrochureType::wineDipticoSmall,
    BrochureType::wineDipticoBig, BrochureType::wineTripticoSmall, BrochureType::wineTripticoBig,
    BrochureType::wineA4, BrochureType::digital,
};

constexpr PromotionType promotionTypes[] = {
    PromotionType::carteleria, PromotionType::promotion, PromotionType::carteleriaVino,
};

constexpr OrderState orderStates[] = {
    OrderState::withoutConfirm, OrderState::confirmed, OrderState::inProcess, OrderState::sent,
    OrderState::incidence, OrderState::deleted, OrderState::canceled, OrderState::delivered,
    OrderState::confirmSupport, OrderState::tradeAuthorization, OrderState::cloud,
};

constexpr OrderSyncState orderSyncStates[] = {
    OrderSyncState::synced, OrderSyncState::savedLocally, OrderSyncState::cloud, OrderSyncState::pendingToSend,
};

// The five wine formats share one text, so it cannot be mapped back to a case. The wording also
// differs from homeTitle: a flyer is "Hoja única" here but "Carta de Cervezas (hoja única)" there.
std::string_view displayName(BrochureType type)
{
    switch (type) {
    case BrochureType::beer: return "Carta de Cervezas";
    case BrochureType::beverage: return "Carta de Bebidas";
    case BrochureType::menu: return "Carta de Menú";
    case BrochureType::flyer: return "Hoja única";
    case BrochureType::chalkboard: return "Pizarra";
    case BrochureType::video: return "Video Carta";
    case BrochureType::mantel: return "Mantelería";
    case BrochureType::wineDipticoSmall:
    case BrochureType::wineDipticoBig:
    case BrochureType::wineTripticoSmall:
    case BrochureType::wineTripticoBig:
    case BrochureType::wineA4: return "Carta de vinos";
    case BrochureType::digital: return "Digital";
    }
    // Reached only by a value cast from an integer that names no case. With no default label in
    // the switch, a compiler that checks enumeration switches can report a case left out.
    return {};
}

}

// orderSyncStateFromRawValue matches against these texts, so changing one also changes what that
// function accepts. They must stay distinct, or the state listed first in orderSyncStates would
// win.
std::string_view rawValue(OrderSyncState value)
{
    switch (value) {
    case OrderSyncState::synced: return "Sincronizado";
    case OrderSyncState::savedLocally: return "Guardado";
    case OrderSyncState::cloud: return "Nube";
    case OrderSyncState::pendingToSend: return "Pendiente de envío";
    }
    return {};
}

std::optional<ApplicationType> applicationTypeFromRawValue(std::int64_t raw)
{
    return caseWithRawValue(applicationTypes, raw);
}

// The same number differs in meaning between enumerations: 8 gives orderWine here but textil in
// applicationTypeFromRawValue, so the caller must choose the function by the field's type.
std::optional<ApplicationFather> applicationFatherFromRawValue(std::int64_t raw)
{
    return caseWithRawValue(applicationFathers, raw);
}

std::optional<BrochureType> brochureTypeFromRawValue(std::int64_t raw)
{
    return caseWithRawValue(brochureTypes, raw);
}

std::optional<PromotionType> promotionTypeFromRawValue(std::int64_t raw)
{
    return caseWithRawValue(promotionTypes, raw);
}

std::optional<OrderState> orderStateFromRawValue(std::int64_t raw)
{
    return caseWithRawValue(orderStates, raw);
}

std::optional<OrderSyncState> orderSyncStateFromRawValue(std::string_view raw)
{
    // "Nube" differs from the texts of synced and savedLocally and matches cloud on the third
    // pass. An empty text matches none, since each listed state has a non-empty one.
    for (OrderSyncState value : orderSyncStates) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

std::string_view homeTitle(ApplicationType type)
{
    switch (type) {
    case ApplicationType::orderBeer: return "Carta de Cervezas";
    case ApplicationType::orderDrink: return "Carta de Bebidas";
    case ApplicationType::orderFood: return "Carta de Menú";
    case ApplicationType::orderFlyer: return "Carta de Cervezas (hoja única)";
    case ApplicationType::orderChalkboard: return "Pizarra";
    case ApplicationType::orderVideo: return "Video carta";
    case ApplicationType::orderMantel: return "Mantelería";
    case ApplicationType::orderWineDiptychSmall: return "Carta Vino díptico bajo";
    case ApplicationType::orderWineDiptychBig: return "Carta Vino díptico alto";
    case ApplicationType::orderWineTriptychSmall: return "Carta Vino tríptico bajo";
    case ApplicationType::orderWineTriptychBig: return "Carta Vino tríptico alto";
    case ApplicationType::orderWineA4: return "Carta Vino A4";
    case ApplicationType::cartleria: return "Cartelería Promocional";
    case ApplicationType::promotion: return "Promociones";
    case ApplicationType::textil: return "Textil";
    case ApplicationType::textilWine: return "Textil Vino";
    case ApplicationType::hojaVendedora: return "Hoja vendedora";
    case ApplicationType::activaciones: return "Activaciones";
    case ApplicationType::cartleriaVino:
    case ApplicationType::rrss:
    case ApplicationType::mercado: return "";
    }
    return {};
}

std::string_view homeImageName(ApplicationType type)
{
    switch (type) {
    case ApplicationType::orderBeer: return "cartadecervezas";
    case ApplicationType::orderDrink: return "cartadebebidas";
    case ApplicationType::orderFood: return "cartadecomidas";
    case ApplicationType::orderFlyer: return "flyer";
    case ApplicationType::orderChalkboard: return "pizarra";
    case ApplicationType::orderVideo: return "videocarta";
    case ApplicationType::orderMantel: return "manteleria";
    case ApplicationType::orderWineDiptychSmall: return "order_vino_diptico_bajo";
    case ApplicationType::orderWineDiptychBig: return "order_vino_diptico_alto";
    case ApplicationType::orderWineTriptychSmall: return "order_vino_triptico_bajo";
    case ApplicationType::orderWineTriptychBig: return "order_vino_triptico_alto";
    case ApplicationType::orderWineA4: return "order_vino_a4";
    case ApplicationType::cartleria: return "carteleria";
    case ApplicationType::promotion: return "promociones";
    // Both textile types share one image, although homeTitle tells them apart.
    case ApplicationType::textil:
    case ApplicationType::textilWine: return "textil";
    case ApplicationType::hojaVendedora: return "hojavendedora";
    case ApplicationType::activaciones: return "activaciones";
    case ApplicationType::cartleriaVino:
    case ApplicationType::rrss:
    case ApplicationType::mercado: return "";
    }
    return {};
}

std::string withoutPricesTitle(BrochureType type)
{
    // The view is copied into a std::string so that the literal can be appended with +. For wineA4
    // the result is "Carta de vinos sin precios".
    return std::string(displayName(type)) + " sin precios";
}

std::string withoutPricesHint(BrochureType type)
{
    return "Marca esta opción para que la " + std::string(displayName(type)) + " no lleve precios";
}
