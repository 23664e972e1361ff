/*
 * Supplies the look-ups and rule tables from which receivable lines are priced. UseLookups
 * attaches to a patient's facts the functions that answer the ER and outpatient questions; the
 * conditions in the tables then read those facts and the line's switches. A rule joins a layer
 * number and a description to a condition and a rate function, which takes its amount from the
 * ItemLine. The look-ups have to be attached before a line is priced, because the visit rules
 * depend on them.
 */
#include "receivables/receivable_pricing.h"

#include "core/rate_lookups.h"
#include "platform/components/code_search.h"

namespace receivables {

using pricing::Currency;
using pricing::Fact;
using pricing::ItemLine;

void UseLookups(pricing::PatientFacts& facts, const QString& idNum, const QString& room) {
  pricing::UseAdmissionLookups(facts, idNum, room);
  // The number is trimmed because a trailing blank would hide the final B, and the functions below
  // hold their own copy of it, so they do not depend on the caller's string still being there. The
  // test for B is case-sensitive: "4711B" is an outpatient visit, "4711b" is not.
  const QString patient = idNum.trimmed();
  facts.setLookup(Fact::Er, [patient] { return rates::Check_IfERRate(patient); });
  facts.setLookup(Fact::OutpatientVisit, [patient] { return patient.endsWith(QLatin1Char('B')); });
}

namespace {

// The rules treat every patient type other than "I", an empty one included, as a visit.
bool admission(ItemLine& l) { return l.facts.patientType == QLatin1String("I"); }
bool hmo(ItemLine& l) { return l.facts.is(Fact::Hmo); }
bool icu(ItemLine& l) { return l.facts.is(Fact::Icu); }
bool er(ItemLine& l) { return l.facts.is(Fact::Er); }
bool site(ItemLine& l, const char* code) { return l.switches.site == QLatin1String(code); }

std::optional<Currency> classRate(ItemLine& l) { return l.classRate(l.facts.roomClass); }
std::optional<Currency> classHmoRate(ItemLine& l) {
  // A room class that is not a rate class yields no rate, and hmoRate is not asked; classRate
  // passes the class on without this check.
  if (!clsItemRates::IsRateClass(l.facts.roomClass)) return std::nullopt;
  return l.hmoRate(l.facts.roomClass);
}
std::optional<Currency> rateA(ItemLine& l) { return l.rateA(); }
std::optional<Currency> rateH(ItemLine& l) { return l.rateH(); }
std::optional<Currency> icuRate(ItemLine& l) { return l.icuRate(); }

}  // namespace

// Rows sharing a layer number run from the narrow condition to the broad one, so their order
// matters. With hmoSocialized on, an HMO patient on an ER visit numbered 4711B meets all three
// socialized visit conditions of layer 1, and the HMORateI row stands ahead of HMORateH and RateA.
// Likewise the plain admission row has to stay below the RAB and LOMP rows, whose patients it
// matches too.
const pricing::RuleTable& ExamRules() {
  static const pricing::RuleTable rules = {
      {1, "admission, site RAB: the rate of the patient's classification", [](ItemLine& l) { return admission(l) && site(l, "RAB"); },
       [](ItemLine& l) -> std::optional<Currency> { return l.rate(l.facts.text(Fact::Classification)); }},
      {1, "admission, site LOMP, HMO by radiology: RateH",
       [](ItemLine& l) { return admission(l) && site(l, "LOMP") && l.facts.is(Fact::HmoByRadiology); }, rateH},
      {1, "admission, any other site: the rate of class",
       [](ItemLine& l) { return admission(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.rate(l.facts.roomClass); }},
      {1, "visit, HMO socialized, HMO on an ER visit: HMORateI",
       [](ItemLine& l) { return !admission(l) && l.switches.hmoSocialized && l.facts.is(Fact::OutpatientVisit) && hmo(l) && er(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.hmoRate(QStringLiteral("I")); }},
      {1, "visit, HMO socialized, HMO: HMORateH",
       [](ItemLine& l) { return !admission(l) && l.switches.hmoSocialized && l.facts.is(Fact::OutpatientVisit) && hmo(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.hmoRate(QStringLiteral("H")); }},
      {1, "visit, HMO socialized: RateA",
       [](ItemLine& l) { return !admission(l) && l.switches.hmoSocialized && l.facts.is(Fact::OutpatientVisit); }, rateA},
      {2, "visit, price to all, HMO: RateH", [](ItemLine& l) { return !admission(l) && l.switches.hmoPriceToAll && hmo(l); }, rateH},
      {2, "visit, price to all, ER visit: RateI", [](ItemLine& l) { return !admission(l) && l.switches.hmoPriceToAll && er(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.rateI(); }},
      {2, "visit, price to all: RateA", [](ItemLine& l) { return !admission(l) && l.switches.hmoPriceToAll; }, rateA},
      {3, "Corvida patient: RateF", [](ItemLine& l) { return l.switches.corvida && l.facts.is(Fact::Corvida); },
       [](ItemLine& l) -> std::optional<Currency> { return l.rateF(); }},
      {4, "ICU room: the ICU rate", [](ItemLine& l) { return l.switches.icuRate && icu(l); }, icuRate},
      {5, "HMO socialized, HMO in ICU: the HMO ICU rate", [](ItemLine& l) { return l.switches.hmoSocialized && hmo(l) && icu(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.hmoRate(QStringLiteral("HMOICURATE")); }},
      {5, "HMO socialized, HMO: the HMO rate of class", [](ItemLine& l) { return l.switches.hmoSocialized && hmo(l); }, classHmoRate},
      {5, "HMO socialized, ICU: the ICU rate", [](ItemLine& l) { return l.switches.hmoSocialized && icu(l); }, icuRate},
      {5, "HMO socialized: the rate of class", [](ItemLine& l) { return l.switches.hmoSocialized; }, classRate},
      {6, "price to all, HMO: RateH", [](ItemLine& l) { return l.switches.hmoPriceToAll && hmo(l); }, rateH},
      {6, "price to all, ICU: the ICU rate", [](ItemLine& l) { return l.switches.hmoPriceToAll && icu(l); }, icuRate},
      {6, "price to all: the rate of class", [](ItemLine& l) { return l.switches.hmoPriceToAll; }, classRate},
  };
  return rules;
}

// The first condition holds for every line, which makes RateA the base. The portable row works out
// the whole price again from RateA: with a RateA of 1200 it yields 1700.
const pricing::RuleTable& LegacyEntryRules() {
  static const pricing::RuleTable rules = {
      {1, "RateA", [](ItemLine&) { return true; }, rateA},
      {2, "portable unit: RateA and 500", [](ItemLine& l) { return l.facts.is(Fact::Portable); },
       [](ItemLine& l) -> std::optional<Currency> { return l.rateA() + Currency::fromDouble(500); }},
  };
  return rules;
}

// The match is exact and case-sensitive, and any other type carries 0 percent. On an amount of 800
// the 25 means 200 more.
double LegacyEntryPercent(const QString& type) { return type == QLatin1String("STAT/BEDSIDE") ? 25 : 0; }

}  // namespace receivables
