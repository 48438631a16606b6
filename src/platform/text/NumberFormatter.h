#pragma once
// Number formatting and parsing on ICU, configured once and cheap to call afterwards; safe to
// share between threads.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace text {

struct NumberFormatSettings {
    enum class Style { none, decimal, currency };

    // `none` writes plain digits without grouping and, unless told otherwise, no fraction.
    Style style = Style::none;
    // An ICU locale identifier such as "es_ES"; empty means the device's current locale.
    std::string locale;
    std::optional<std::string> decimalSeparator;
    std::optional<std::string> currencyDecimalSeparator;
    std::optional<std::string> negativePrefix;
    std::optional<int> maximumFractionDigits;
    std::optional<int> minimumIntegerDigits;
    // When false a text with a fraction does not parse.
    bool allowsFloats = true;
};

class NumberFormatter {
public:
    explicit NumberFormatter(NumberFormatSettings settings = {});
    ~NumberFormatter();
    NumberFormatter(NumberFormatter&&) noexcept;
    NumberFormatter& operator=(NumberFormatter&&) noexcept;

    const NumberFormatSettings& settings() const { return settings_; }

    std::string string(double number) const;
    std::string string(std::int64_t number) const;
    // The number the whole text reads as; nothing when any part of it is not understood.
    std::optional<double> number(std::string_view text) const;

private:
    struct Implementation;
    NumberFormatSettings settings_;
    std::unique_ptr<Implementation> implementation_;
};

}
