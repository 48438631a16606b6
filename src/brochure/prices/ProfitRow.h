#pragma once
// A row of the drink-menu profit view and its arithmetic: the retail price of a format, its net
// price, the margin and the margin as a percentage of the retail price. Typing one amount
// recomputes the others; a division by zero leaves a value that is not a number, which the view
// shows as a dash.
#include <cstdint>
#include <optional>
#include <string>

// A catalogue format of a brand, before it is known to carry a price.
struct ProfitCandidate {
    std::int64_t productIdentifier = 0;   // the format
    std::int64_t brandIdentifier = 0;     // the catalogue product
    std::string productName;
    std::string brandName;
    std::int64_t position = 0;
};

struct ProfitRow {
    std::int64_t productIdentifier = 0;
    std::int64_t brandIdentifier = 0;
    std::string productName;
    std::string brandName;
    std::int64_t position = 0;
    double retailPrice = 0;
    double netPrice = 0;
    double margin = 0;
    double marginPercent = 0;   // 25 means 25 %
};

// The four amount columns, numbered as the fields' tags count them.
enum class ProfitColumn { retailPrice = 0, netPrice = 1, margin = 2, marginPercent = 3 };

// The row as first shown: without a stored net price, or with one of 0, net, margin and percent
// are all 0.
ProfitRow makeProfitRow(const ProfitCandidate& candidate, double retailPrice, std::optional<double> netPrice);

// The row after `value` was typed in `column`: the other amounts follow from it.
void applyProfitEdit(ProfitRow& row, ProfitColumn column, double value);

// How the view shows an amount (euros) and a percent; infinite or not-a-number results show a dash.
std::string profitAmountText(double amount);
std::string profitPercentText(double percent);
inline constexpr const char* notComputableText = "—";
