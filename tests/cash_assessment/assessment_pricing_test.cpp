// The exam price layers of the cash assessment, as a table of site, settings and patient against
// the price they give.
#include <gtest/gtest.h>

#include <functional>

#include "cash_assessment/assessment_pricing.h"
#include "platform/db/recordset.h"

namespace {

using pricing::Fact;

// Rates A 1000, B 900, C 800, D 700, E 1500, F 600, G 500, H 1200, I 1800; the catalogue's ER rate
// (RateI) 1234.567 and ICU rate 2500.
clsKVDExamRecord exam() {
  // No two rates are equal, and none equals the catalogue's ER or ICU rate, so a price in the
  // table below shows which rate was taken.
  clsKVDExamRecord r;
  r.ResultCode = QStringLiteral("1001");
  r.RateA = 1000;
  r.RateB = 900;
  r.RateC = 800;
  r.RateD = 700;
  r.RateE = 1500;
  r.RateF = 600;
  r.RateG = 500;
  r.RateH = 1200;
  r.RateI = 1800;
  return r;
}

// Answers with the same single row whatever code is asked for. The third decimal in 1234.567 is
// deliberate: an ER price must come out rounded, as 1234.57.
db::Recordset catalogue(const QString&) {
  return db::Recordset::FromRows({QStringLiteral("RateI"), QStringLiteral("ICURate")}, {{1234.567, 2500.0}});
}

// What the rules can ask about a patient. The three flags start false, so a case sets just the
// fact it is about.
struct Patient {
  QString idNum;
  QString roomClass = QStringLiteral("B");
  QString station;
  bool er = false, plan = false, icu = false;
};

Patient visit() { return {QStringLiteral("56001B"), QStringLiteral("A"), QString()}; }
// A number of digits alone makes an in-patient. The default class B gives 900, which can be told
// apart from the 1000 that a flat RateA would give.
Patient admission(const char* station = "", const char* roomClass = "B") {
  return {QStringLiteral("12345"), QLatin1String(roomClass), QLatin1String(station)};
}
// "CASH" is neither all digits nor a number ending in B, so it is classed as a walk-in.
Patient walkIn() { return {QStringLiteral("CASH"), QStringLiteral("A"), QString()}; }

struct Case {
  const char* name;
  std::function<void(pricing::Switches&)> settings;
  Patient patient;
  double price;
};

// Prices one case from scratch: patient facts, switches and item line are all built anew, so no
// answer or setting carries over from the case before.
double price(const Case& c) {
  const Patient p = c.patient;
  pricing::PatientFacts facts(pricing::AssessmentPatientType(p.idNum), p.roomClass);
  // The facts are handed over as functions to be called when a rule needs them, not as values.
  // Each one holds its own copy of the patient.
  facts.setLookup(Fact::Er, [p] { return p.er; });
  facts.setLookup(Fact::HospitalPlan, [p] { return p.plan; });
  facts.setLookup(Fact::Icu, [p] { return p.icu; });
  facts.setLookup(Fact::Station, [p] { return p.station; });
  pricing::Switches s;
  // Calling an empty std::function throws, so a case without settings keeps the default switches.
  if (c.settings) c.settings(s);
  const clsKVDExamRecord record = exam();
  pricing::ItemLine line(QStringLiteral("1001"), record, facts, s, catalogue);
  return pricing::Price(pricing::AssessmentExamRules(), line).toDouble();
}

// Builds a case's settings: the site first, then whatever the second argument switches on. The
// site's pointer is kept until the case is priced, so it has to be a string literal or something
// else that lives as long.
template <class F>
std::function<void(pricing::Switches&)> at(const char* site, F more) {
  return [site, more](pricing::Switches& s) {
    s.site = QLatin1String(site);
    more(s);
  };
}
std::function<void(pricing::Switches&)> at(const char* site) {
  return at(site, [](pricing::Switches&) {});
}

TEST(AssessmentPricing, PatientKindFromTheNumber) {
  EXPECT_EQ(pricing::AssessmentPatientType("56001B"), "O");
  EXPECT_EQ(pricing::AssessmentPatientType("56001b"), "W") << "only an upper-case B is a visit";
  EXPECT_EQ(pricing::AssessmentPatientType("12345"), "I");
  EXPECT_EQ(pricing::AssessmentPatientType("CASH"), "W");
}

// Each case isolates one layer or one clash between layers. The site gives the base price,
// hospital-A may replace it, and HMO may replace that in turn. At RAB with the ER rate off a visit
// costs 0, and hospital-A raises it to 1000.
TEST(AssessmentPricing, ExamLayers) {
  Patient classH = admission("", "H");
  Patient erVisit = visit();
  erVisit.er = true;
  Patient plannedVisit = visit();
  plannedVisit.plan = true;
  // Class C would give 800 and the ICU rate is 2500, so with both socialized switches on, 2500
  // shows that the HMO layer has the last word.
  Patient icuAdmission = admission("SICU", "C");
  icuAdmission.icu = true;
  // A contradictory patient on purpose: the ER flag is set, but the number is a walk-in's. HMO
  // must price it by class, 1000, and not at the ER rate of 1234.57.
  Patient erWalkIn = walkIn();
  erWalkIn.er = true;
  const auto rateG = [](pricing::Switches& s) { s.assessmentRateG = true; };
  const auto erRate = [](pricing::Switches& s) { s.erRate = true; };
  const auto hospitalA = [](pricing::Switches& s) { s.hospitalASocialized = true; };
  const auto hmo = [](pricing::Switches& s) { s.hmoSocialized = true; };

  const Case cases[] = {
      {"other site, rate G: visit", at("ZANOK", rateG), visit(), 500},
      {"other site, rate G: admission of class B", at("ZANOK", rateG), admission(), 500},
      {"other site, rate G: walk-in", at("ZANOK", rateG), walkIn(), 500},
      {"other site: visit RateA", at("ZANOK"), visit(), 1000},
      {"other site: admission of class B", at("ZANOK"), admission(), 900},
      {"other site: walk-in of class A", at("ZANOK"), walkIn(), 1000},
      {"other site: class H is no rate of the assessment", at("ZANOK"), classH, 0},
      {"other site: class I neither", at("ZANOK"), admission("", "I"), 0},
      {"other site: the station does not count", at("ZANOK"), admission("NUR"), 900},
      {"RAB: the rate-G switch does not count", at("RAB", rateG), admission(), 900},
      {"RAB: admission in station NUR gets RateE", at("RAB"), admission("NUR"), 1500},
      {"RAB: admission in station ICU", at("RAB"), admission("ICU"), 1500},
      {"RAB: admission in station PICU", at("RAB"), admission("PICU"), 1500},
      {"RAB: station CCU is not on RAB's list", at("RAB"), admission("CCU"), 900},
      {"RAB: admission without a station", at("RAB"), admission(), 900},
      {"RAB, ER rate off: visit", at("RAB"), visit(), 0},
      {"RAB, ER rate off: walk-in", at("RAB"), walkIn(), 0},
      {"RAB, ER rate: ER visit, the catalogue's ER rate to cents", at("RAB", erRate), erVisit, 1234.57},
      {"RAB, ER rate: visit on hospital plan C or I", at("RAB", erRate), plannedVisit, 1200},
      {"RAB, ER rate: other visit", at("RAB", erRate), visit(), 1000},
      {"RAB, ER rate: walk-in", at("RAB", erRate), walkIn(), 1000},
      {"other site: the ER switch does not count", at("ZANOK", erRate), erVisit, 1000},
      {"hospital-A socialized: visit RateA over RAB's 0", at("RAB", hospitalA), visit(), 1000},
      {"hospital-A socialized: walk-in of class A", at("RAB", hospitalA), walkIn(), 1000},
      {"hospital-A socialized: admission class over RateE", at("RAB", hospitalA), admission("NUR"), 900},
      {"hospital-A socialized over rate G", at("ZANOK", [](pricing::Switches& s) { s.assessmentRateG = s.hospitalASocialized = true; }),
       admission(), 900},
      {"HMO socialized: ER visit, the ER rate", at("ZANOK", hmo), erVisit, 1234.57},
      {"HMO socialized: other visit RateA", at("ZANOK", hmo), plannedVisit, 1000},
      {"HMO socialized: admission in an ICU room", at("ZANOK", hmo), icuAdmission, 2500},
      {"HMO socialized: admission elsewhere, its class", at("RAB", hmo), admission("NUR"), 900},
      {"HMO socialized: an ER fact on a walk-in is no visit", at("RAB", hmo), erWalkIn, 1000},
      {"HMO socialized after hospital-A", at("ZANOK", [](pricing::Switches& s) { s.hospitalASocialized = s.hmoSocialized = true; }),
       icuAdmission, 2500},
      {"HMO socialized: class H keeps RAB's price", at("RAB", hmo), classH, 0},
  };
  // The comparison allows for floating-point error alone, so an unrounded 1234.567 would fail
  // against 1234.57. The case's name is printed on failure.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(price(c), c.price) << c.name;
}

TEST(AssessmentPricing, TheEmergencyQuestionsAreAskedOnlyWhereARowNeedsThem) {
  Patient p = admission();
  pricing::PatientFacts facts(pricing::AssessmentPatientType(p.idNum), p.roomClass);
  int asked = 0;
  // These three lookups share one counter, so a single call to any of them fails the test.
  facts.setLookup(Fact::Er, [&] { ++asked; return false; });
  facts.setLookup(Fact::HospitalPlan, [&] { ++asked; return false; });
  facts.setLookup(Fact::Icu, [&] { ++asked; return false; });
  // Not counted, because RAB's price for an admission depends on the station. The empty one here
  // leads to the class rate, 900.
  facts.setLookup(Fact::Station, [] { return QString(); });
  pricing::Switches s;
  s.site = QStringLiteral("RAB");
  // The ER rate is switched on so that the rows which ask about ER visits and plans are in play;
  // with it off, a count of zero would prove less.
  s.erRate = true;
  const clsKVDExamRecord record = exam();
  pricing::ItemLine line(QStringLiteral("1001"), record, facts, s, catalogue);
  EXPECT_DOUBLE_EQ(pricing::Price(pricing::AssessmentExamRules(), line).toDouble(), 900);
  EXPECT_EQ(asked, 0) << "an admission is never asked about ER visits or plans";
}

}  // namespace
