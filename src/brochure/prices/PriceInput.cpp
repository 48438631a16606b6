/*
 * Builds the alert text for a refused amount: a Spanish reason picked by the kind of refusal,
 * quoting the typed text unless the field was empty, then a second line saying that the earlier
 * amount is kept.
 */
#include "brochure/prices/PriceInput.h"

std::string amountRefusalMessage(AmountRefusal refusal, const std::string& typed, const std::string& maximumText)
{
    std::string reason;
    switch (refusal) {
    case AmountRefusal::empty:
        reason = "No se ha escrito ningún importe.";
        break;
    case AmountRefusal::malformed:
        reason = "«" + typed + "» no es un importe. Escríbalo con coma decimal, por ejemplo 2,50.";
        break;
    case AmountRefusal::tooManyDecimals:
        reason = "«" + typed + "» tiene más de dos decimales.";
        break;
    case AmountRefusal::tooLarge:
        reason = "«" + typed + "» supera el máximo de " + maximumText + ".";
        break;
    }
    return reason + "\nSe mantiene el importe anterior.";
}
