#pragma once
// Why an amount typed in the price or profit table was not taken, as the alert tells the user.
#include <string>

#include "common/AppFormatter.h"

inline constexpr const char* invalidAmountTitle = "Importe no válido";

// `maximumText` is the largest amount the field takes, as the user reads it ("9999,99 €").
std::string amountRefusalMessage(AmountRefusal refusal, const std::string& typed, const std::string& maximumText);
