/*
 * Computes line amounts from the price and quantity text in the grid's cells plus a percentage,
 * and rewrites them for the rows a caller picks.
 */
#include "inpatient_requests/line_amounts.h"

#include "inpatient_requests/request_lines.h"
#include "platform/db/conversions.h"
#include "platform/db/values.h"
#include "platform/ui/charge_grid.h"

namespace charges {

double SurchargePercent(bool stat, bool holiday) {
  // Both together give 50, not 30 + 30.
  if (stat && holiday) return 50;
  return stat || holiday ? 30 : 0;
}

// Reading stops at the first other character: "1,250.50 pc" gives 1250.5.
double LeadingNumber(const QString& text) {
  const QString t = text.trimmed();
  int end = 0;
  while (end < t.size() && (t[end].isDigit() || t[end] == QLatin1Char('.') || t[end] == QLatin1Char(',') ||
                            (end == 0 && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))))
    ++end;
  return db::Number(t.left(end).remove(QLatin1Char(',')));
}

QString LineAmount(const ui::ChargeGrid& grid, AmountColumns cols, int row, double percent) {
  const double price = LeadingNumber(grid.TextMatrix(row, cols.price));
  const double quantity = RequestLines::CountedQuantity(LeadingNumber(grid.TextMatrix(row, cols.quantity)));
  // Rounded once, on the total: 3 at 10.01 plus 30% is 39.039, so 39.04; rounding the unit price
  // first would give 39.03.
  return db::Currency::fromDouble(quantity * (price + price * percent / 100)).round(2).toString(2);
}

void RewriteAmounts(ui::ChargeGrid& grid, AmountColumns cols, double percent, const std::function<bool(int row)>& include) {
  // Overwrites whatever amount stands there, so include must leave out rows to be kept.
  for (int r = 1; r < grid.Rows(); ++r)
    if (include(r)) grid.setTextMatrix(r, cols.amount, LineAmount(grid, cols, r, percent));
}

}  // namespace charges
