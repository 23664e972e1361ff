#pragma once
// Line amounts under the surcharge boxes and the mark-up panel, as every charge screen with them
// rewrites them: amount = counted quantity x price x (1 + percent / 100), always from the line's
// own price, so a surcharge or mark-up never lands on another one.
#include <QString>

#include <functional>

namespace ui {
class ChargeGrid;
}

namespace charges {

struct AmountColumns {
  int price;
  int quantity;
  int amount;
};

// What the ticked surcharge boxes add: both 50 %, one of them 30 %, none 0.
double SurchargePercent(bool stat, bool holiday);

// A cell's value as the amounts read it: the number its text starts with, 0 when none.
double LeadingNumber(const QString& text);

// The line's amount at the percentage.
QString LineAmount(const ui::ChargeGrid& grid, AmountColumns cols, int row, double percent);

// Rewrites the amount of every data row `include` accepts.
void RewriteAmounts(ui::ChargeGrid& grid, AmountColumns cols, double percent, const std::function<bool(int row)>& include);

}  // namespace charges
