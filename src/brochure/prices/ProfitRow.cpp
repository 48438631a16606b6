/*
 * Computes the figures of a profit row and formats them for display. A row starts from a retail
 * price and a stored net price; after that, each typed amount overwrites its column and the
 * dependent ones are recomputed. Divisions by zero are left to floating point, and the text
 * functions turn their results into a dash.
 */
#include "brochure/prices/ProfitRow.h"

#include <cmath>

#include "common/AppFormatter.h"

ProfitRow makeProfitRow(const ProfitCandidate& candidate, double retailPrice, std::optional<double> netPrice)
{
    ProfitRow row{candidate.productIdentifier, candidate.brandIdentifier, candidate.productName, candidate.brandName,
        candidate.position, retailPrice, 0, 0, 0};
    // Retail 2.50 and net 2.00 give a margin of 0.50 and 20 percent.
    if (netPrice && *netPrice != 0.0) {
        row.netPrice = *netPrice;
        row.margin = row.retailPrice - row.netPrice;
        row.marginPercent = (row.margin / row.retailPrice) * 100;
    }
    return row;
}

void applyProfitEdit(ProfitRow& row, ProfitColumn column, double value)
{
    switch (column) {
    case ProfitColumn::retailPrice:
        row.retailPrice = value;
        row.margin = row.retailPrice - row.netPrice;
        row.marginPercent = row.margin * 100 / row.retailPrice;
        break;
    case ProfitColumn::netPrice:
        row.netPrice = value;
        row.margin = row.retailPrice - row.netPrice;
        row.marginPercent = row.margin * 100 / row.retailPrice;
        break;
    case ProfitColumn::margin:
        row.margin = value;
        row.retailPrice = row.netPrice + row.margin;
        row.marginPercent = row.margin * 100 / row.retailPrice;
        break;
    case ProfitColumn::marginPercent:
        row.marginPercent = value;
        // The net price is held and the retail price moves: net 2.00 at 20 percent gives 2.00 / 80
        // * 100 = 2.50. The margin reads that new retail price, so it must come second.
        row.retailPrice = row.netPrice / (100 - row.marginPercent) * 100;
        row.margin = row.marginPercent / 100 * row.retailPrice;
        break;
    }
}

std::string profitAmountText(double amount)
{
    return std::isfinite(amount) ? AppFormatter::shared().currencyFormatter.string(amount) : notComputableText;
}

std::string profitPercentText(double percent)
{
    return std::isfinite(percent) ? AppFormatter::shared().numberFormatter.string(percent) + "%" : notComputableText;
}
