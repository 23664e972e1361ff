// The out-patient price layers of an exam line and of an equipment or oxygen line, as a table of
// settings and patient facts against the price they give.
#include <gtest/gtest.h>

#include <functional>

#include "core/charge_pricing.h"
#include "platform/db/recordset.h"

namespace {

using pricing::Fact;

// Exam rates: RateA 1200, RateF 960, RateH 1500, RateI 2280; catalogue RateI 2300, HMORateA 1440,
// HMORateH 1800, HMORateI 2736.
clsKVDExamRecord exam() {
  // Carries the rates listed above. Its RateI of 2280 differs from the catalogue's 2300 on
  // purpose: the price itself tells which of the two sources a layer read.
  clsKVDExamRecord r;
  r.ResultCode = QStringLiteral("1001");
  r.RateA = 1200;
  r.RateF = 960;
  r.RateH = 1500;
  r.RateI = 2280;
  return r;
}

// Stands in for the item query: the argument is ignored and the same single row comes back, so any
// item code finds these rates.
db::Recordset catalogue(const QString&) {
  return db::Recordset::FromRows({QStringLiteral("RateI"), QStringLiteral("HMORateA"), QStringLiteral("HMORateH"), QStringLiteral("HMORateI")},
                                 {{2300.0, 1440.0, 1800.0, 2736.0}});
}

// The defaults describe a patient no special layer picks out: a visit number ending in B, an
// account other than VA and every flag off. Each case then changes only the facts it is about.
struct Patient {
  bool hmo = false, er = false, plan = false, corvida = false, international = false, hmoFlag = false;
  QString visit = QStringLiteral("56001B");
  QString account = QStringLiteral("C0202");
  double markup = 0;
};

// One row of a price table. An empty settings function leaves all switches at their defaults;
// price is the exact amount expected.
struct Case {
  const char* name;
  std::function<void(pricing::Switches&)> settings;
  Patient patient;
  double price;
};

// Prices one case from start to end: each fact is bound to a lookup that reads the case's patient,
// the settings are applied to a fresh set of switches, and the rule table then prices the line.
// The rates come in as clsItemRates, so exam records and other-revenue records both go through
// here.
double examPrice(const Case& c, const pricing::RuleTable& rules, const clsItemRates& record) {
  pricing::PatientFacts facts(QStringLiteral("O"), QString());
  const Patient p = c.patient;
  facts.setLookup(Fact::Hmo, [p] { return p.hmo; });
  facts.setLookup(Fact::Er, [p] { return p.er; });
  facts.setLookup(Fact::HospitalPlan, [p] { return p.plan; });
  facts.setLookup(Fact::Corvida, [p] { return p.corvida; });
  facts.setLookup(Fact::International, [p] { return p.international; });
  facts.setLookup(Fact::HmoFlag, [p] { return p.hmoFlag; });
  // An out-patient visit is told by the last letter of its number: 56001B is one, the walk-in's
  // W1002 is not.
  facts.setLookup(Fact::OutpatientVisit, [p] { return p.visit.endsWith(QLatin1Char('B')); });
  facts.setLookup(Fact::Account, [p] { return p.account; });
  facts.setLookup(Fact::Markup, [p] { return p.markup; });
  pricing::Switches s;
  // Calling an empty std::function throws std::bad_function_call, so rows written with {} must
  // skip this step.
  if (c.settings) c.settings(s);
  pricing::ItemLine line(QStringLiteral("1001"), record, facts, s, catalogue);
  return pricing::Price(rules, line).toDouble();
}

// Sets the HMO fact but not the header's HMO flag. The LOMP rows rely on that difference: this
// patient pays 1200 there, the flagged one 1500.
Patient hmo() {
  Patient p;
  p.hmo = true;
  return p;
}
Patient er() {
  Patient p;
  p.er = true;
  return p;
}

TEST(OutpatientPricing, ExamLayers) {
  // Meets both the ER and the Corvida condition, so the order of the layers decides the price:
  // 2300 with the ER setting alone, 960 once Corvida is added, 1500 when hospital-A socialized
  // comes on top.
  Patient corvidaEr = er();
  corvidaEr.corvida = true;
  Patient hmoEr = hmo();
  hmoEr.er = true;
  Patient planned;
  planned.plan = true;
  Patient flagged;
  flagged.hmoFlag = true;
  Patient international;
  international.international = true;
  Patient walkIn;
  walkIn.visit = QStringLiteral("W1002");
  // Differs from planned only in the visit number. Under HMO socialized planned drops to RateA,
  // 1200, while this one keeps the plan's RateH, 1500.
  Patient walkInPlanned = walkIn;
  walkInPlanned.plan = true;
  Patient va = hmo();
  va.account = QStringLiteral("VA");
  va.markup = 20;
  // The same account and mark-up as va without the HMO fact, to show that the account alone does
  // not raise the price: 1200 here against 1800.
  Patient vaNotHmo;
  vaNotHmo.account = QStringLiteral("VA");
  vaNotHmo.markup = 20;

  const auto site = [](const char* code) { return [code](pricing::Switches& s) { s.site = QLatin1String(code); }; };
  const Case cases[] = {
      {"no setting, no plan: RateA", {}, Patient(), 1200},
      {"no setting, hospital plan: RateH", {}, planned, 1500},
      {"ER visit without the ER setting: the plan rule", {}, er(), 1200},
      {"ER setting, ER visit: the catalogue's RateI", [](pricing::Switches& s) { s.erRate = true; }, er(), 2300},
      {"ER setting, other visit on a plan: RateH", [](pricing::Switches& s) { s.erRate = true; }, planned, 1500},
      {"HMO rate setting, HMO: RateH", [](pricing::Switches& s) { s.hmoRate = true; }, hmo(), 1500},
      {"HMO rate setting before the ER setting: RateA for an ER visit",
       [](pricing::Switches& s) { s.hmoRate = s.erRate = true; }, er(), 1200},
      {"LOMP: the header's HMO flag, ignoring the HMO setting", [](pricing::Switches& s) { s.site = "LOMP"; s.hmoRate = true; }, hmo(), 1200},
      {"LOMP with the flag: RateH", site("LOMP"), flagged, 1500},
      {"Corvida setting on an ER visit replaces the ER rate",
       [](pricing::Switches& s) { s.erRate = s.corvida = true; }, corvidaEr, 960},
      {"Corvida patient without the setting", [](pricing::Switches& s) { s.erRate = true; }, corvidaEr, 2300},
      {"international company: HMORateA", [](pricing::Switches& s) { s.internationalRate = true; }, international, 1440},
      {"HMO socialized, HMO visit: HMORateH", [](pricing::Switches& s) { s.hmoSocialized = true; }, hmo(), 1800},
      {"HMO socialized, HMO on an ER visit: HMORateI", [](pricing::Switches& s) { s.hmoSocialized = true; }, hmoEr, 2736},
      {"HMO socialized gives RateA to a non-HMO visit on a plan", [](pricing::Switches& s) { s.hmoSocialized = true; }, planned, 1200},
      {"HMO socialized leaves a number without B", [](pricing::Switches& s) { s.hmoSocialized = true; }, walkInPlanned, 1500},
      {"HMO price to all, HMO of VA with mark-up 20", [](pricing::Switches& s) { s.hmoPriceToAll = true; }, va, 1800},
      {"HMO price to all, HMO of another account", [](pricing::Switches& s) { s.hmoPriceToAll = true; }, hmo(), 1500},
      {"HMO price to all, VA but not HMO: RateA", [](pricing::Switches& s) { s.hmoPriceToAll = true; }, vaNotHmo, 1200},
      {"HMO price to all, ER visit: RateI", [](pricing::Switches& s) { s.hmoPriceToAll = true; }, er(), 2280},
      {"hospital-A socialized overrides the earlier layers: RateH",
       [](pricing::Switches& s) { s.erRate = s.corvida = s.hospitalASocialized = true; }, corvidaEr, 1500},
      {"hospital-A socialized, HMO: HMORateA",
       [](pricing::Switches& s) { s.hmoSocialized = s.hospitalASocialized = true; }, hmo(), 1440},
  };
  // The prices are whole numbers, which a double holds exactly, so a plain equality will do.
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's name says
  // which one it was.
  for (const Case& c : cases) EXPECT_EQ(examPrice(c, pricing::OutpatientExamRules(), exam()), c.price) << c.name;
}

// Runs the other rule table through the same helper. The catalogue still offers its HMO rates, so
// a price of 300 for the HMO patient shows that the exam layers had no part in it.
TEST(OutpatientPricing, EquipmentAndOxygenLines) {
  clsOtherRevenueRecord item;
  item.RateA = 300;
  item.RateF = 240;
  Patient corvida;
  corvida.corvida = true;
  const Case cases[] = {
      {"RateA", {}, Patient(), 300},
      {"a Corvida patient gets RateF even with the Corvida setting off", {}, corvida, 240},
      {"the exam switches do not apply", [](pricing::Switches& s) { s.hospitalASocialized = s.hmoPriceToAll = true; }, hmo(), 300},
  };
  for (const Case& c : cases) EXPECT_EQ(examPrice(c, pricing::OutpatientOtherRevenueRules(), item), c.price) << c.name;
}

// Each fact is asked at most once per line, and never when no layer needs it.
TEST(OutpatientPricing, FactsAskedOnlyWhenALayerNeedsThem) {
  pricing::PatientFacts facts(QStringLiteral("O"), QString());
  int hmoAsked = 0, erAsked = 0;
  // The lookups count their calls through references, so the counters must outlive the facts
  // object that holds the lambdas.
  facts.setLookup(Fact::Hmo, [&] { ++hmoAsked; return true; });
  facts.setLookup(Fact::Er, [&] { ++erAsked; return false; });
  facts.setLookup(Fact::OutpatientVisit, [] { return true; });
  pricing::Switches s;
  s.hmoSocialized = true;
  s.hospitalASocialized = true;
  const clsKVDExamRecord record = exam();
  pricing::ItemLine line(QStringLiteral("1001"), record, facts, s, catalogue);
  EXPECT_EQ(pricing::Price(pricing::OutpatientExamRules(), line).toDouble(), 1440);
  // Both switches turned on above depend on the HMO fact, yet the count stays at one: the first
  // answer is kept and used again by the later layer.
  EXPECT_EQ(hmoAsked, 1);
  EXPECT_EQ(erAsked, 1);

  // A new facts object is needed because the first one already holds its HMO answer. The counter
  // is shared, so a single unwanted question would turn the expected 1 into 2.
  pricing::PatientFacts plain(QStringLiteral("O"), QString());
  plain.setLookup(Fact::Hmo, [&] { ++hmoAsked; return true; });
  pricing::ItemLine other(QStringLiteral("1001"), record, plain, pricing::Switches(), catalogue);
  pricing::Price(pricing::OutpatientExamRules(), other);
  EXPECT_EQ(hmoAsked, 1) << "no switch reads the HMO fact";
}

}  // namespace
