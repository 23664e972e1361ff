// The receivable price layers of an exam line and of an equipment or oxygen line, as a table of
// patient type, site, settings and patient facts against the price they give.
#include <gtest/gtest.h>

#include <functional>

#include "platform/db/recordset.h"
#include "receivables/receivable_pricing.h"

namespace {

using pricing::Fact;

// Exam rates: RateA 1000, RateB 1100, RateC 1234.567, RateE 1400, RateF 800, RateH 1500,
// RateI 1900; catalogue ICURate 2500, HMORateC 1700, HMORateH 1800, HMORateI 2700, HMOICURate 3000.
clsKVDExamRecord exam() {
  // The fields set here are those the case tables can tell apart, since no two amounts are equal.
  // An expected price therefore also shows which field it was read from.
  clsKVDExamRecord r;
  r.ResultCode = QStringLiteral("1001");
  r.RateA = 1000;
  r.RateB = 1100;
  // The third decimal makes rounding visible: class C must come out as 1234.57, while a rate that
  // already had two decimals would pass whether it was rounded or not.
  r.RateC = 1234.567;
  r.RateE = 1400;
  r.RateF = 800;
  r.RateH = 1500;
  r.RateI = 1900;
  r.Outpatient = 650;
  return r;
}

// The text passed in is ignored and the same single row comes back for any request, so these tests
// check which column is used, not how the row is asked for. The amounts differ from the exam's
// own: an H price of 1800 comes from this row, 1500 from the record.
db::Recordset catalogue(const QString&) {
  return db::Recordset::FromRows({QStringLiteral("ICURate"), QStringLiteral("HMORateC"), QStringLiteral("HMORateH"), QStringLiteral("HMORateI"),
                                  QStringLiteral("HMOICURate")},
                                 {{2500.0, 1700.0, 1800.0, 2700.0, 3000.0}});
}

// The defaults describe an admission that is not HMO. Room class C and classification E differ on
// purpose: the same patient gives 1400 where the classification decides and 1234.57 where the room
// does.
struct Patient {
  QString type = QStringLiteral("I");
  QString idNum = QStringLiteral("240110");
  QString roomClass = QStringLiteral("C");
  QString classification = QStringLiteral("E");
  // The two HMO flags are independent facts. The LOMP and DRAK admission cases set only the
  // second, while the socialized and price-to-all cases set only the first.
  bool hmo = false, hmoByRadiology = false, icu = false, er = false, corvida = false;
};

struct Case {
  const char* name;
  QString site;
  // May be left empty, in which case every switch keeps its default.
  std::function<void(pricing::Switches&)> settings;
  Patient patient;
  double price;
};

// Builds everything anew for each case, so no fact, switch or record carries over from one row of
// the table to the next.
double priceOf(const pricing::RuleTable& rules, const Case& c) {
  const Patient p = c.patient;
  pricing::PatientFacts facts(p.type, p.roomClass);
  // Each look-up captures its own copy of the patient and so does not depend on how long the case
  // lives.
  facts.setLookup(Fact::Hmo, [p] { return p.hmo; });
  facts.setLookup(Fact::HmoByRadiology, [p] { return p.hmoByRadiology; });
  facts.setLookup(Fact::Icu, [p] { return p.icu; });
  facts.setLookup(Fact::Er, [p] { return p.er; });
  facts.setLookup(Fact::Corvida, [p] { return p.corvida; });
  facts.setLookup(Fact::Classification, [p] { return p.classification; });
  // Whether the line belongs to a visit is told by the closing B of the number, not by the type.
  // The walk-in W1002 has type O but no B, and so is priced at 0 even with the socialized switch
  // on.
  facts.setLookup(Fact::OutpatientVisit, [p] { return p.idNum.endsWith(QLatin1Char('B')); });
  pricing::Switches s;
  s.site = c.site;
  // Calling an empty std::function throws, so a case without settings has to skip this.
  if (c.settings) c.settings(s);
  const clsKVDExamRecord record = exam();
  pricing::ItemLine line(QStringLiteral("1001"), record, facts, s, catalogue);
  return pricing::Price(rules, line).toDouble();
}

// The change runs on top of the defaults, so a case names just what sets its patient apart from a
// plain admission.
Patient admitted(std::function<void(Patient&)> change = {}) {
  Patient p;
  if (change) change(p);
  return p;
}
// A visit has neither room class nor classification, so no class rate can supply its price. The
// change runs last and can replace even the number, as the walk-in case does.
Patient visit(std::function<void(Patient&)> change = {}) {
  Patient p;
  p.type = QStringLiteral("O");
  p.idNum = QStringLiteral("56008B");
  p.roomClass.clear();
  p.classification.clear();
  if (change) change(p);
  return p;
}

const auto socialized = [](pricing::Switches& s) { s.hmoSocialized = true; };
const auto toAll = [](pricing::Switches& s) { s.hmoPriceToAll = true; };
// Shows which switch wins: for an HMO visit the socialized switch alone gives 1800, price to all
// alone gives 1500, and the two together must give 1500.
const auto both = [](pricing::Switches& s) { s.hmoSocialized = s.hmoPriceToAll = true; };

// Later layers replace the price of earlier ones. For an HMO admission in an ICU room of class C,
// no switch leaves 1234.57, the socialized switch makes it 3000, and price to all on top of that
// brings it to 1500.
TEST(ReceivablePricing, ExamLayers) {
  const Case cases[] = {
      // The admission's base rate by site.
      {"RAB: the rate of the classification, not of the room", "RAB", {}, admitted(), 1400},
      {"RAB: a classification outside A to I gives nothing", "RAB", {}, admitted([](Patient& p) { p.classification = "J"; }), 0},
      {"LOMP, HMO by radiology: RateH", "LOMP", {}, admitted([](Patient& p) { p.hmoByRadiology = true; }), 1500},
      {"LOMP, not HMO: the class rate, rounded to cents", "LOMP", {}, admitted(), 1234.57},
      {"DRAK, HMO by radiology: still the class rate", "DRAK", {}, admitted([](Patient& p) { p.hmoByRadiology = true; }), 1234.57},
      {"another site: the class rate", "ZELT", {}, admitted([](Patient& p) { p.roomClass = "B"; }), 1100},
      {"another site, class J: nothing", "ZELT", {}, admitted([](Patient& p) { p.roomClass = "J"; }), 0},
      // The visit's base rate by the two switches.
      {"visit, no switch: nothing", "ZELT", {}, visit(), 0},
      {"visit, socialized, not HMO: RateA", "ZELT", socialized, visit(), 1000},
      {"visit, socialized, HMO: the HMO rate H", "ZELT", socialized, visit([](Patient& p) { p.hmo = true; }), 1800},
      {"visit, socialized, HMO at the ER: the HMO rate I", "ZELT", socialized,
       visit([](Patient& p) { p.hmo = p.er = true; }), 2700},
      {"walk-in number, socialized: not a visit, nothing", "ZELT", socialized, visit([](Patient& p) { p.idNum = "W1002"; }), 0},
      {"visit, price to all, HMO: RateH", "ZELT", toAll, visit([](Patient& p) { p.hmo = true; }), 1500},
      {"visit, price to all, ER: RateI", "ZELT", toAll, visit([](Patient& p) { p.er = true; }), 1900},
      {"visit, price to all: RateA", "ZELT", toAll, visit(), 1000},
      {"visit, both switches, HMO: price to all wins", "ZELT", both, visit([](Patient& p) { p.hmo = true; }), 1500},
      {"visit at LOMP, HMO: no RateH of its own", "LOMP", {}, visit([](Patient& p) { p.hmo = p.hmoByRadiology = true; }), 0},
      // The layers every line passes.
      {"Corvida with the setting: RateF", "ZELT", [](pricing::Switches& s) { s.corvida = true; },
       admitted([](Patient& p) { p.corvida = true; }), 800},
      {"Corvida without the setting: the class rate", "ZELT", {}, admitted([](Patient& p) { p.corvida = true; }), 1234.57},
      {"ICU room with the ICU setting: the ICU rate", "ZELT", [](pricing::Switches& s) { s.icuRate = true; },
       admitted([](Patient& p) { p.icu = true; }), 2500},
      {"ICU room without the setting: the class rate", "ZELT", {}, admitted([](Patient& p) { p.icu = true; }), 1234.57},
      {"socialized, HMO in ICU: the HMO ICU rate", "ZELT", socialized, admitted([](Patient& p) { p.hmo = p.icu = true; }), 3000},
      {"socialized, HMO: the HMO rate of class", "ZELT", socialized, admitted([](Patient& p) { p.hmo = true; }), 1700},
      {"socialized, not HMO, ICU: the ICU rate", "ZELT", socialized, admitted([](Patient& p) { p.icu = true; }), 2500},
      {"price to all, HMO: RateH without any mark-up", "ZELT", toAll, admitted([](Patient& p) { p.hmo = true; }), 1500},
      {"both switches, HMO in ICU: price to all is the last word", "ZELT", both,
       admitted([](Patient& p) { p.hmo = p.icu = true; }), 1500},
      {"no international or hospital-A layer", "ZELT",
       [](pricing::Switches& s) { s.internationalRate = s.hospitalASocialized = true; }, admitted([](Patient& p) { p.hmo = true; }),
       1234.57},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(priceOf(receivables::ExamRules(), c), c.price) << c.name;
}

// Differs from the exam table in two places: a visit is priced at 650 with no switch on, where an
// exam gives 0, and Corvida gives RateF without its setting, where an exam keeps 1234.57.
TEST(ReceivablePricing, EquipmentAndOxygenLayers) {
  const Case cases[] = {
      {"admission: the class rate", "ZELT", {}, admitted(), 1234.57},
      {"visit: the out-patient rate", "ZELT", {}, visit(), 650},
      {"Corvida admission without the Corvida setting: RateF", "ZELT", {}, admitted([](Patient& p) { p.corvida = true; }), 800},
      {"Corvida visit: RateF", "ZELT", {}, visit([](Patient& p) { p.corvida = true; }), 800},
  };
  // Only the rule table passed in differs from the exam test; record, catalogue and facts are
  // built the same way, so a different price comes from the rules.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(priceOf(pricing::InpatientOtherRevenueRules(), c), c.price) << c.name;
}

}  // namespace
