/*
 * Works out a line's percent, amount and Type from the line and the boxes, and checks the shown
 * cells against those same functions at save. Amount first asks TypedStands; when no typed amount
 * stands, it passes CountedQuantity and Percent to RuleAmount. Check calls Amount and Type again
 * and compares, and CheckLines runs it row by row until one fails. No results are kept between
 * calls, so a caller must pass the line and boxes as they are now.
 */
#include "core/charge_rule.h"

#include <QAbstractButton>

#include <cmath>

#include "core/globals.h"

#include "platform/ui/msgbox.h"

namespace charges {

namespace {

// The rule table: each screen's own way with the quantity.
const ScreenRule kRules[] = {
    {Screen::InPatientRequest, Counting::WholeUnits},
    {Screen::OutPatientRequest, Counting::WholeUnits},
    {Screen::ReceivableRequest, Counting::WholeUnits},
    {Screen::ReceivableEntry, Counting::AsTyped},
    {Screen::Assessment, Counting::AsTyped},
};

}  // namespace

const ScreenRule& RuleOf(Screen screen) {
  for (const ScreenRule& rule : kRules)
    if (rule.screen == screen) return rule;
  // A screen with no entry in the table falls back to the first row, which counts whole units.
  return kRules[0];
}

double SurchargePercent(bool stat, bool holiday) {
  if (stat && holiday) return 50;
  return stat || holiday ? 30 : 0;
}

Boxes BoxesOf(const QAbstractButton* stat, const QAbstractButton* holiday, const QAbstractButton* markup, double markupPercent) {
  Boxes b;
  // With gIsMarkup off, the && stops before the button is read, so a ticked Stat or Holiday counts
  // as unticked. The markup button is read either way and must not be null.
  b.stat = gIsMarkup && stat->isChecked();
  b.holiday = gIsMarkup && holiday->isChecked();
  b.markup = markup->isChecked();
  b.markupPercent = markupPercent;
  b.surcharges = gIsMarkup;
  return b;
}

double Percent(const Line& line, const Boxes& boxes) {
  if (line.ownPercent > 0) return line.ownPercent;
  if (line.takesSurcharge) {
    // A holiday rate raises a Stat line to 50. The next test asks for boxes.holiday, not this
    // local, so with no box ticked a line with holidayRate 20 gets 20, not 30. Both cases return
    // before the mark-up is considered.
    const bool holiday = boxes.holiday || line.holidayRate > 0;
    if (boxes.stat || boxes.holiday) return SurchargePercent(boxes.stat, holiday);
    if (line.holidayRate > 0) return line.holidayRate;
  }
  if (line.takesMarkup && boxes.markup) return boxes.markupPercent;
  return 0;
}

double CountedQuantity(double quantity, Screen screen) {
  if (RuleOf(screen).counting == Counting::AsTyped) return quantity;
  // None or fewer is one unit; what is left rounds to whole units, so a part below a half is none.
  return quantity <= 0 ? 1 : std::nearbyint(quantity);
}

double CountedQuantity(const QString& quantity, Screen screen) { return CountedQuantity(db::LeadingNumber(quantity), screen); }

QString ChargedQuantityText(const QString& quantity, Screen screen) {
  const double counted = CountedQuantity(quantity, screen);
  // Fifteen digits keep large counts plain; the default six would turn 1234567 into 1.23457e+06.
  return counted == 0 ? quantity : QString::number(counted, 'g', 15);
}

db::Currency RuleAmount(double quantity, const db::Currency& base, double percent) {
  if (!std::isfinite(quantity) || !std::isfinite(percent)) return db::Currency();
  const double b = base.toDouble();
  // Rounding comes once, after the multiplication: 2 x 0.25 at 50 percent is 0.75, while rounding
  // the unit price first would give 2 x 0.38 = 0.76.
  return db::Currency::rounded(quantity * (b + b * percent / 100.0), 2);
}

db::Currency Amount(const Line& line, const Boxes& boxes) {
  if (TypedStands(line, boxes)) return line.typed->round(2);
  return RuleAmount(CountedQuantity(line.quantity, line.screen), line.base, Percent(line, boxes));
}

bool GivesWay(const Line& line) { return line.takesSurcharge && line.base != db::Currency(); }

bool TypedStands(const Line& line, const Boxes& boxes) {
  if (!line.typed) return false;
  // The mark-up box plays no part here, so a typed amount stands while only that box is ticked.
  return !((boxes.stat || boxes.holiday) && GivesWay(line));
}

QString Type(const Line& line, const Boxes& boxes) {
  if (!boxes.surcharges) return line.type;
  return boxes.stat ? kStat : kRoutine;
}

namespace {

// What the posting saves as the Stat flag: "STAT" exactly; anything else, an empty Type too, is routine.
bool isStat(const QString& type) { return type == kStat; }

}  // namespace

bool AwaitsDoctorsFee(const QString& dept, const db::Currency& base) { return dept == QLatin1String("MD") && base == db::Currency(); }

std::optional<Fault> Check(const Line& line, const Boxes& boxes, const QString& shownAmount) {
  // The order decides which fault is told: a line that awaits its fee and is also unpriced reports
  // the fee.
  if (line.feeAwaited) return Fault::NoFee;
  if (!line.priced) return Fault::NotLookedUp;
  // This must come before the amount check, because a whole-unit screen counts zero as one unit
  // and the amount could then match.
  if (line.quantity.trimmed().isEmpty() || db::LeadingNumber(line.quantity) <= 0) return Fault::NoQuantity;
  if (db::Currency::rounded(db::LeadingNumber(shownAmount), 2) != Amount(line, boxes)) return Fault::WrongAmount;
  // Only the flag is compared, so an empty Type passes where the rule gives ROUTINE.
  if (isStat(line.type) != isStat(Type(line, boxes))) return Fault::WrongType;
  return std::nullopt;
}

QString LineText(int row, const QString& code) { return QStringLiteral("Line %1 (%2)").arg(QString::number(row), code.trimmed()); }

QString FaultText(Fault fault, int row, const QString& code, const db::Currency& ruleAmount, const QString& ruleType) {
  const QString head = LineText(row, code) + QStringLiteral(": ");
  switch (fault) {
    case Fault::NotLookedUp:
      return head + QStringLiteral("the code was not looked up. Please enter the code again.");
    case Fault::NoFee:
      return head + QStringLiteral("the doctor's fee is missing. Please enter the fee as the line's price.");
    case Fault::NoQuantity:
      return head + QStringLiteral("the quantity is missing. Please enter the quantity.");
    case Fault::WrongAmount:
      return head + QStringLiteral("the amount should be ") + ruleAmount.toString(2) + QStringLiteral(". Please check your entry.");
    case Fault::WrongType:
      return head + QStringLiteral("the type should be ") + ruleType + QStringLiteral(". Please check your entry.");
  }
  return head;
}

bool CheckLines(int from, int to, const std::function<bool(int row)>& counts, const std::function<Line(int row)>& lineOf,
                const Boxes& boxes, const std::function<QString(int row)>& shownAmount,
                const std::function<QString(int row)>& codeOf) {
  for (int r = from; r <= to; ++r) {
    if (!counts(r)) continue;
    // The line is read once, so the amount named in the message is the one the check compared.
    const Line line = lineOf(r);
    if (const std::optional<Fault> fault = Check(line, boxes, shownAmount(r))) {
      ui::MsgBox(FaultText(*fault, r, codeOf(r), Amount(line, boxes), Type(line, boxes)), ui::vbOKOnly | ui::vbInformation, QStringLiteral("Message"));
      return false;
    }
  }
  return true;
}

}  // namespace charges
