/*
 * Supplies the cash assessment's share of the price calculation: it reads the kind of patient from
 * the number, registers the functions that answer questions about that patient, and holds the
 * table of rules that turns both into a rate. A caller builds the facts first, attaches the
 * look-ups, and then prices each exam against the table. The conditions read the facts and the
 * site switches, while the actions return a rate, or no value where the rule has none to give.
 */
#include "cash_assessment/assessment_pricing.h"

#include "core/modGlobals_lookups.h"
#include "core/rate_lookups.h"
#include "platform/db/conversions.h"

namespace pricing {

// The suffix is tested before the number, on the text as it stands: "1234B" gives "O", "1234"
// gives "I" and "CASH" gives "W".
QString AssessmentPatientType(const QString& idNum) {
  if (idNum.endsWith(QLatin1Char('B'))) return QStringLiteral("O");
  if (db::IsNumericText(idNum)) return QStringLiteral("I");
  return QStringLiteral("W");
}

void UseAssessmentLookups(PatientFacts& facts, const QString& idNum, const QString& stationID) {
  // The functions hold their own copies of the strings, so they do not depend on this local or on
  // the caller's variables when they run.
  const QString patient = idNum.trimmed();
  facts.setLookup(Fact::Er, [patient] { return rates::Check_IfERRate(patient); });
  facts.setLookup(Fact::HospitalPlan, [idNum] { return modGlobals::Check_OutPatientHosPlan(idNum); });
  facts.setLookup(Fact::Icu, [patient] { return rates::Check_IfICURate(patient); });
  facts.setLookup(Fact::Station, [stationID] { return stationID; });
}

void StartAssessmentLine(FactMemo& memo, const QString& idNum, const QString& roomClass, const QString& stationID, bool firstLine) {
  memo.startLine({idNum, roomClass, stationID}, firstLine);
}

namespace {

bool rab(ItemLine& l) { return l.switches.site == QLatin1String("RAB"); }
bool visit(ItemLine& l) { return l.facts.patientType == QLatin1String("O"); }
bool admission(ItemLine& l) { return l.facts.patientType == QLatin1String("I"); }

// The assessment's rate table has the classes A to G; any other letter leaves the price.
std::optional<Currency> classRate(ItemLine& l) {
  // The length test is needed beside contains(): "BC" is a part of "ABCDEFG", and so is an empty
  // text, and both would otherwise pass as a class.
  const QString& c = l.facts.roomClass;
  if (c.size() != 1 || !QStringLiteral("ABCDEFG").contains(c)) return std::nullopt;
  return l.classRate(c);
}
std::optional<Currency> rateA(ItemLine& l) { return l.rateA(); }
std::optional<Currency> erRate(ItemLine& l) { return l.erRate(); }

bool rabIntensiveStation(ItemLine& l) {
  // Does not test the site or the kind of patient. Its rule asks admission() first, so the station
  // is not looked up for visits and walk-ins.
  const QString station = l.facts.text(Fact::Station);
  return station == QLatin1String("ICU") || station == QLatin1String("NUR") || station == QLatin1String("PICU");
}

}  // namespace

const RuleTable& AssessmentExamRules() {
  // The leading number groups the rows. Conditions within a group overlap and run from narrow to
  // broad, so a row's place matters. The RAB rows of group 1 do not test the site themselves: they
  // stand behind the row that matches every line of another site, and a new row for those other
  // sites belongs above that one. Group 1 ends in a row that matches anything, while groups 2 and
  // 3 match nothing when their switches are off.
  static const RuleTable rules = {
      {1, "rate G for all", [](ItemLine& l) { return !rab(l) && l.switches.assessmentRateG; },
       [](ItemLine& l) -> std::optional<Currency> { return l.rate(QStringLiteral("G")); }},
      {1, "visit: RateA", [](ItemLine& l) { return !rab(l) && visit(l); }, rateA},
      {1, "admission or walk-in: the rate of class", [](ItemLine& l) { return !rab(l); }, classRate},
      {1, "site RAB, admission in station ICU, NUR or PICU: RateE",
       [](ItemLine& l) { return admission(l) && rabIntensiveStation(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.rate(QStringLiteral("E")); }},
      {1, "site RAB, admission: the rate of class", admission, classRate},
      {1, "site RAB, ER rate, ER visit: the catalogue's ER rate", [](ItemLine& l) { return l.switches.erRate && l.facts.is(Fact::Er); },
       erRate},
      {1, "site RAB, ER rate, hospital plan C or I: RateH",
       [](ItemLine& l) { return l.switches.erRate && l.facts.is(Fact::HospitalPlan); },
       [](ItemLine& l) -> std::optional<Currency> { return l.rateH(); }},
      {1, "site RAB, ER rate: RateA", [](ItemLine& l) { return l.switches.erRate; }, rateA},
      {1, "site RAB without the ER rate: nothing", [](ItemLine&) { return true; },
       [](ItemLine&) -> std::optional<Currency> { return Currency(); }},
      {2, "hospital-A socialized, visit: RateA", [](ItemLine& l) { return l.switches.hospitalASocialized && visit(l); }, rateA},
      {2, "hospital-A socialized: the rate of class", [](ItemLine& l) { return l.switches.hospitalASocialized; }, classRate},
      {3, "HMO socialized, ER visit: the catalogue's ER rate",
       [](ItemLine& l) { return l.switches.hmoSocialized && visit(l) && l.facts.is(Fact::Er); }, erRate},
      {3, "HMO socialized, visit: RateA", [](ItemLine& l) { return l.switches.hmoSocialized && visit(l); }, rateA},
      {3, "HMO socialized, intensive-care room: the ICU rate", [](ItemLine& l) { return l.switches.hmoSocialized && l.facts.is(Fact::Icu); },
       [](ItemLine& l) -> std::optional<Currency> { return l.icuRate(); }},
      {3, "HMO socialized: the rate of class", [](ItemLine& l) { return l.switches.hmoSocialized; }, classRate},
  };
  return rules;
}

}  // namespace pricing
