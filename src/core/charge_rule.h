#pragma once
// The charge rule: how every charge screen (in- and out-patient requests, the cash assessment,
// the receivable screens, the ward's central supply) arrives at the quantity and amount a line
// saves. The screens differ only in which boxes they have, which lines a box applies to and how
// they count a quantity (the rule table below); the arithmetic and the save check are here, once.
//
// 1. Base price: what the pricing engine (charge_pricing.h) gave for the code that stands in the
//    Code cell now, for this patient. A code typed but never looked up has no price.
// 2. Amount = counted quantity x base price x (1 + p / 100), p being the ONE percent the
//    screen's boxes give the line: 50 when Stat and Holiday are both ticked, 30 when one of them
//    is, otherwise the chosen mark-up percent on the lines the mark-up applies to while the
//    mark-up box is ticked, otherwise 0; on a screen without the boxes, the percent the line's own
//    type gives (the older receivable entry: a quarter on a STAT/BEDSIDE line). Never two
//    percents added or compounded, always onto the base price. A line a holiday rate already
//    priced counts as holiday: the holiday box does not charge the holiday a second time, and
//    without a box its percent is that holiday rate.
//    The amount depends only on the line and the boxes as they are now, never on the order of
//    the clicks: a refresh (the screens' timers) gives what the screen shows at once.
//    The quantity counts as the screen's entry of the rule table says: the request screens count
//    whole units (halves to the even number; none or fewer counts one, and above none but below
//    a half counts none, so such a line comes to 0.00 and its save is refused), the cash
//    assessment and the older receivable entry the number as typed.
// 3. A typed amount (a fixed-rate exam, a doctor's fee, a line the user prices by hand) stands
//    until the user changes the line's code, its quantity, or a surcharge or mark-up that applies
//    to it; then the rule recomputes it, and a ticked surcharge is never dropped. While Stat or
//    Holiday is ticked no typed amount stands on a line with a price of its own: the line is
//    charged quantity x price x the boxes' percent, whether the amount was typed before the box
//    was ticked or after. A line without a price of its own (a doctor's fee typed as its amount, a
//    department charged by the amount typed for it, a line paid on a receipt) keeps its amount: a
//    recompute would make it 0.00. With neither box ticked a typed amount stands.
// 4. One commit: however an edited cell is left (Enter, Tab, an arrow, a click, a button, Save
//    included) the same look-up and the same rule run. Save first commits the open editor.
//    Passing over a cell without typing changes nothing.
// 5. Save checks every line against the rule before anything is written: a code not looked up,
//    a doctor named without the fee typed, an empty or zero quantity, an amount other than the rule's (a standing typed amount aside),
//    or a Type whose Stat flag is not the one the rule gives, is refused with a message naming
//    the line, and nothing is written.
// 6. The Stat flag a line saves (its Type, "STAT" or "ROUTINE"). Where the screen's surcharge
//    boxes are in effect the Type follows the Stat box: STAT on every line while it is ticked,
//    a line that keeps its own amount included, ROUTINE on every line while it is not, and the
//    Type cell is not typed into. Without the boxes no surcharge hangs on the flag, and the Type
//    is the user's.
//
//   charges::Boxes boxes{stat, holiday, markupTicked, markupPercent};
//   charges::Line line;  line.screen = charges::Screen::Assessment; line.priced = ...; line.base = ...;
//   grid.setTextMatrix(row, kAmount, charges::Amount(line, boxes).toString(2));
//   if (!charges::CheckLines(rows, lineOf, boxes, amountOf, nameOf)) return;   // at Save
#include <QString>

#include <functional>
#include <optional>

#include "platform/db/values.h"

class QAbstractButton;

namespace charges {

// The surcharge and mark-up boxes of a screen as they stand.
struct Boxes {
  bool stat = false;
  bool holiday = false;
  bool markup = false;       // "Mark-up Fee" ticked
  double markupPercent = 0;  // the mark-up chosen in its panel
  bool surcharges = false;   // the Stat and Holiday boxes are in effect (shown): they decide the Type
};

// The Type cell's two priorities.
inline const QString kRoutine = QStringLiteral("ROUTINE");
inline const QString kStat = QStringLiteral("STAT");

// The charge screens, each with its entry in the rule table.
enum class Screen { InPatientRequest, OutPatientRequest, ReceivableRequest, ReceivableEntry, Assessment };

// How a screen counts the quantity typed.
enum class Counting {
  WholeUnits,  // whole units, halves to the even number; none or fewer counts one
  AsTyped,     // the number typed, fractions and all; none counts none
};

// What sets one screen's rule apart.
struct ScreenRule {
  Screen screen;
  Counting counting;
};
const ScreenRule& RuleOf(Screen screen);

// The boxes a screen shows (the surcharge boxes count only under the surcharge setting).
Boxes BoxesOf(const QAbstractButton* stat, const QAbstractButton* holiday, const QAbstractButton* markup, double markupPercent);

// What the rule reads of one line.
struct Line {
  Screen screen = Screen::InPatientRequest;
  bool priced = false;               // the Code cell holds the code the engine priced (or a line priced by hand)
  db::Currency base;                 // that price, before any surcharge
  QString quantity;                  // the Quantity cell as it stands
  bool takesSurcharge = true;        // the line has a price of its own the Stat and Holiday boxes apply to
  bool takesMarkup = false;          // the mark-up applies to the line
  double holidayRate = 0;            // a holiday rate of this percent already priced the line
  double ownPercent = 0;             // the surcharge of the line's own type, on a screen without boxes
  std::optional<db::Currency> typed; // the user's own amount, standing, as money keeps it (Currency::typed)
  QString type;                      // the Type cell as it stands
  bool feeAwaited = false;           // a doctor named on the line, his fee not typed yet (priced or not)
};

// What the ticked surcharge boxes add: both 50 %, one of them 30 %, none 0.
double SurchargePercent(bool stat, bool holiday);

// The one percent the boxes give the line.
double Percent(const Line& line, const Boxes& boxes);

// A quantity as the screen charges it.
double CountedQuantity(double quantity, Screen screen = Screen::InPatientRequest);
double CountedQuantity(const QString& quantity, Screen screen = Screen::InPatientRequest);

// What the Quantity cell holds once committed: the quantity charged; a quantity that counts
// none stays as typed, so the line shows why it comes to 0.00.
QString ChargedQuantityText(const QString& quantity, Screen screen);

// Quantity x base x (1 + percent / 100), to the cent.
db::Currency RuleAmount(double quantity, const db::Currency& base, double percent);

// The line's amount: its standing typed amount, else the rule's.
db::Currency Amount(const Line& line, const Boxes& boxes);

// Whether a surcharge box or a mark-up the user changes recomputes the line, its typed amount
// giving way: a line with a price of its own. One without keeps its amount.
bool GivesWay(const Line& line);

// Whether the line's typed amount stands under the boxes as they are: not while Stat or Holiday
// is ticked over a line that gives way. False for a line without a typed amount.
bool TypedStands(const Line& line, const Boxes& boxes);

// The Type the line saves: under the boxes the Stat box's, else its own.
QString Type(const Line& line, const Boxes& boxes);

// A doctor's line (department MD) whose price is not there yet: his fee is typed as the line's price,
// however the doctor was named.
bool AwaitsDoctorsFee(const QString& dept, const db::Currency& base);

// Why a line may not be saved; nullopt when it may.
enum class Fault { NotLookedUp, NoFee, NoQuantity, WrongAmount, WrongType };
std::optional<Fault> Check(const Line& line, const Boxes& boxes, const QString& shownAmount);

// The refusal of a line: "Line 2 (1001): ...". Posting's own refusals name the line the same way.
QString LineText(int row, const QString& code);
QString FaultText(Fault fault, int row, const QString& code, const db::Currency& ruleAmount, const QString& ruleType = {});

// Checks the lines from..to (those `counts` accepts) and tells the user of the first refused
// one; false when one was refused.
bool CheckLines(int from, int to, const std::function<bool(int row)>& counts, const std::function<Line(int row)>& lineOf,
                const Boxes& boxes, const std::function<QString(int row)>& shownAmount,
                const std::function<QString(int row)>& codeOf);

}  // namespace charges
