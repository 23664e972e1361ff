/*
 * Works out the price of one charge line by running a rule table over the line's item, patient
 * facts and hospital switches. The Use...Lookups functions only register look-ups; these run when
 * a rule first reads the fact, through PatientFacts and, if set, a FactMemo shared between lines.
 * Price walks the table from top to bottom, and later layers replace the result of earlier ones.
 * Look-ups must therefore be registered before Price is called, and the facts and item record must
 * outlive the line.
 */
#include "core/charge_pricing.h"

#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "core/rate_lookups.h"

namespace pricing {

// Copies the globals, so a change to a setting while a line is being priced does not reach that
// line. The site is trimmed because the rules compare it exactly with codes such as "LOMP".
Switches Switches::FromGlobals() {
  Switches s;
  s.site = gClientName.trimmed();
  s.corvida = gIsCorvida;
  s.internationalRate = gIsInterNationalRate;
  s.icuRate = gIsAllowICURate;
  s.hmoSocialized = gAllowHMOSocializedPricing;
  s.hmoPriceToAll = gIsAllowHMOPriceToAllPatients;
  s.hospitalASocialized = gAllowHospitalASocializedPricing;
  s.hmoRate = gIsAllowHMORate;
  s.erRate = gIsAllowERRate;
  s.assessmentRateG = gIsAllowAssessmentRateG;
  return s;
}

// Setting a look-up again replaces the earlier one and drops its answer, so the next read asks the
// new one. The memo is not touched: for a kept fact, an answer already there still comes before
// the new look-up.
void PatientFacts::setLookup(Fact fact, Lookup lookup) {
  lookups_[index(fact)] = std::move(lookup);
  answers_[index(fact)].reset();
}

// Answers come from this object first, then from the memo, then from the look-up. If a look-up
// throws, nothing is stored and the next read asks again. A look-up may read another fact
// meanwhile, because the arrays never move their elements.
QVariant PatientFacts::value(Fact fact) {
  std::optional<QVariant>& answer = answers_[index(fact)];
  if (!answer) {
    const Lookup& lookup = lookups_[index(fact)];
    // The memo is used only when a look-up is set. Otherwise the default "no" of a fact without
    // one would be stored and would hide the real look-up of a later line.
    std::optional<QVariant>* kept = memo_ && lookup && FactMemo::kept(fact) ? &memo_->answers_[index(fact)] : nullptr;
    if (kept && *kept) {
      answer = **kept;
    } else {
      // Counts real runs only; answers taken from the memo do not add to it.
      if (lookup) ++asked_[index(fact)];
      answer = lookup ? lookup() : QVariant();
      if (kept) *kept = *answer;
    }
  }
  return *answer;
}

// The whole list must match: after a line for {"240101", "A"}, another with the same list keeps
// the answers, while {"240101", "B"} clears them. The first line of a request clears them even for
// the same patient, so answers of an earlier request are not reused.
void FactMemo::startLine(const QStringList& patient, bool firstLine) {
  if (!firstLine && patient == patient_) return;
  patient_ = patient;
  for (auto& a : answers_) a.reset();
}

// A new Fact falls under the default and is asked on each line until it is listed here. List only
// facts whose look-up has no side effect that later code relies on.
bool FactMemo::kept(Fact fact) {
  switch (fact) {
    case Fact::Hmo:
    case Fact::HmoByRadiology:
    case Fact::Icu:
    case Fact::Corvida:
    case Fact::International:
    case Fact::Classification:
    case Fact::Er:
    case Fact::HospitalPlan:
      return true;
    default:
      return false;
  }
}

namespace {

// The mark-up look-up leaves the account and mark-up in their globals, as every caller of it
// expects; the mark-up fact reads what the account's look-up left.
void useAccountLookups(PatientFacts& facts, const QString& number) {
  facts.setLookup(Fact::Account, [number] {
    modGlobals::Get_CompanyMarkup(number);
    return gAccountNum;
  });
  // Reading Account here is for its side effect: it makes sure the look-up that sets gMarkup has
  // run. If Account was answered before, it does not run again, so gMarkup must still hold this
  // patient's value. The lambda keeps a reference to the facts object, which therefore has to stay
  // in place.
  facts.setLookup(Fact::Markup, [&facts] {
    facts.value(Fact::Account);
    return gMarkup;
  });
}

}  // namespace

// The lambdas hold copies of the strings because they run later, when the caller's values may have
// changed. The radiology and classification look-ups get the number as it was passed; the others
// get it trimmed.
void UseAdmissionLookups(PatientFacts& facts, const QString& idNum, const QString& room) {
  const QString patient = idNum.trimmed();
  const QString patientType = facts.patientType;
  facts.setLookup(Fact::Hmo, [patient] { return modGlobals::Check_IfHMOAccount(patient); });
  facts.setLookup(Fact::HmoByRadiology, [idNum] { return rates::Check_IfHMO(idNum); });
  facts.setLookup(Fact::Icu, [patient] { return rates::Check_IfICURate(patient); });
  facts.setLookup(Fact::Corvida, [patient] { return rates::isCorvidaPatient(patient); });
  facts.setLookup(Fact::Classification,
                  [idNum, patientType, room] { return modGlobals::Get_PatientClassification(idNum, patientType, room); });
}

// The emergency-room, hospital-plan and visit facts get no look-up here, so they read as "no"
// unless the screen sets them.
void UseInpatientLookups(PatientFacts& facts, const QString& idNum, const QString& room) {
  UseAdmissionLookups(facts, idNum, room);
  const QString patient = idNum.trimmed();
  facts.setLookup(Fact::International, [patient] { return rates::Check_IfInterNationalRate(patient); });
  useAccountLookups(facts, patient);
}

// ICU and classification stay without a look-up and read as "no" and "". The number decides
// OutpatientVisit by its last letter: "5012B" is a visit, while a walk-in's hospital number "5012"
// is not, which keeps the HMO socialized layer of the out-patient table from applying.
void UseOutpatientLookups(PatientFacts& facts, const QString& visitNum, const QString& hmoFlag) {
  const QString visit = visitNum.trimmed();
  facts.setLookup(Fact::Hmo, [visit] { return modGlobals::Check_IfHMOAccount(visit); });
  facts.setLookup(Fact::Er, [visit] { return rates::Check_IfERRate(visit); });
  facts.setLookup(Fact::HospitalPlan, [visit] { return modGlobals::Check_OutPatientHosPlan(visit); });
  facts.setLookup(Fact::Corvida, [visit] { return rates::isCorvidaOutPatient(visit); });
  facts.setLookup(Fact::International, [visit] { return rates::Check_IfInterNationalRate(visit); });
  facts.setLookup(Fact::HmoFlag, [hmoFlag] { return hmoFlag == QLatin1String("Y"); });
  facts.setLookup(Fact::OutpatientVisit, [visit] { return visit.endsWith(QLatin1Char('B')); });
  useAccountLookups(facts, visit);
}

// The record and the facts are held by reference, not copied. Without a reader from the caller,
// the catalogue row comes from rates::CatalogueRow.
ItemLine::ItemLine(QString code_, const clsItemRates& record, PatientFacts& facts_, Switches switches_, CatalogueReader catalogue)
    : code(std::move(code_)), facts(facts_), switches(std::move(switches_)), record_(record), reader_(std::move(catalogue)) {
  if (!reader_) reader_ = [](const QString& c) { return rates::CatalogueRow(c); };
}

// Passes on "no such class" as nullopt instead of 0, so that a rule can leave the price alone.
std::optional<Currency> ItemLine::classRate(const QString& letter) const {
  const std::optional<double> r = record_.rateOfClass(letter);
  if (!r) return std::nullopt;
  return cents(*r);
}

// The row is fetched when the first catalogue rate is needed and then kept, even if it came back
// empty. The returned reference is valid as long as the line.
const db::Recordset& ItemLine::catalogue() {
  if (!catalogue_) catalogue_ = reader_(code);
  return *catalogue_;
}

Currency ItemLine::icuRate() { return rates::ICURateOf(catalogue()).round(2); }

Currency ItemLine::erRate() { return rates::ERRateOf(catalogue()).round(2); }

Currency ItemLine::hmoRate(const QString& rateClass) { return rates::InterNationalRateOf(catalogue(), rateClass).round(2); }

// Suppose layer 1 gives 500, layer 2 gives 400 and layer 4 gives 650: the result is 650, whatever
// the sizes of the others. Only the last decided layer is remembered, so the rows of a layer must
// stand together in the table, and layers must be listed in the order they are to override. If no
// row sets a price, the result is 0.
Currency Price(const RuleTable& rules, ItemLine& line) {
  Currency price;
  int decided = -1;  // the layer whose row already applied
  for (const PriceRule& rule : rules) {
    // Skipped before its condition is tested, so the remaining rows of a decided layer cause no
    // further look-ups.
    if (rule.layer == decided) continue;
    if (!rule.applies(line)) continue;
    // The layer counts as decided even when its price is nullopt; the price of an earlier layer
    // then stands, and the layer's later rows are not tried.
    decided = rule.layer;
    if (const std::optional<Currency> p = rule.price(line)) price = *p;
  }
  return price;
}

namespace {

bool inpatient(ItemLine& l) { return l.facts.patientType == QLatin1String("I"); }
bool hmo(ItemLine& l) { return l.facts.is(Fact::Hmo); }
bool icu(ItemLine& l) { return l.facts.is(Fact::Icu); }

// The rate of the room's class; a letter outside A to I changes nothing.
std::optional<Currency> classRate(ItemLine& l) { return l.classRate(l.facts.roomClass); }
// The letter is checked first, so an unknown class keeps the earlier price and does not read the
// catalogue.
std::optional<Currency> classHmoRate(ItemLine& l) {
  if (!clsItemRates::IsRateClass(l.facts.roomClass)) return std::nullopt;
  return l.hmoRate(l.facts.roomClass);
}

// Only the account "VA" is marked up. With RateH 200.00 and a mark-up of 15 percent the price is
// 200 + 200 * 0.15 = 230.00. Account is read before Markup, and other accounts never ask for the
// mark-up.
std::optional<Currency> vaMarkedUpRateH(ItemLine& l) {
  const Currency h = l.rateH();
  if (l.facts.text(Fact::Account) != QLatin1String("VA")) return h;
  return Currency::rounded(h.toDouble() + h.toDouble() * (l.facts.value(Fact::Markup).toDouble() / 100.0), 2);
}

std::optional<Currency> rateA(ItemLine& l) { return l.rateA(); }
std::optional<Currency> rateH(ItemLine& l) { return l.rateH(); }
bool er(ItemLine& l) { return l.facts.is(Fact::Er); }

}  // namespace

// Within a layer the narrower rows come first, since the first match wins. With HMO socialized
// pricing on, an HMO patient's visit "5012B" that did not come through the emergency room fails
// the HMORateI row and takes HMORateH. The last row of layer 1 always applies, so each line has a
// base price. Conditions test the switch before the fact, which spares the look-up when the
// setting is off.
const RuleTable& OutpatientExamRules() {
  // Built once, on the first call, and shared afterwards. The rows hold plain function pointers,
  // so their lambdas cannot capture anything; whatever they need must come through the line.
  static const RuleTable rules = {
      {1, "site LOMP: RateH when the visit's HMO flag is Y",
       [](ItemLine& l) { return l.switches.site == QLatin1String("LOMP") && l.facts.is(Fact::HmoFlag); }, rateH},
      {1, "site LOMP: RateA", [](ItemLine& l) { return l.switches.site == QLatin1String("LOMP"); }, rateA},
      {1, "HMO rate, HMO patient: RateH", [](ItemLine& l) { return l.switches.hmoRate && hmo(l); }, rateH},
      {1, "HMO rate: RateA", [](ItemLine& l) { return l.switches.hmoRate; }, rateA},
      {1, "ER rate, ER visit: the catalogue's RateI", [](ItemLine& l) { return l.switches.erRate && er(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.erRate(); }},
      {1, "hospital plan C or I: RateH", [](ItemLine& l) { return l.facts.is(Fact::HospitalPlan); }, rateH},
      {1, "otherwise: RateA", [](ItemLine&) { return true; }, rateA},
      {2, "Corvida patient: RateF", [](ItemLine& l) { return l.switches.corvida && l.facts.is(Fact::Corvida); },
       [](ItemLine& l) -> std::optional<Currency> { return l.rateF(); }},
      {3, "international company: HMORateA", [](ItemLine& l) { return l.switches.internationalRate && l.facts.is(Fact::International); },
       [](ItemLine& l) -> std::optional<Currency> { return l.hmoRate(QStringLiteral("A")); }},
      {4, "HMO socialized, HMO on an ER visit: HMORateI",
       [](ItemLine& l) { return l.switches.hmoSocialized && l.facts.is(Fact::OutpatientVisit) && hmo(l) && er(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.hmoRate(QStringLiteral("I")); }},
      {4, "HMO socialized, HMO: HMORateH",
       [](ItemLine& l) { return l.switches.hmoSocialized && l.facts.is(Fact::OutpatientVisit) && hmo(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.hmoRate(QStringLiteral("H")); }},
      {4, "HMO socialized, any other visit patient: RateA",
       [](ItemLine& l) { return l.switches.hmoSocialized && l.facts.is(Fact::OutpatientVisit); }, rateA},
      {5, "HMO price to all, HMO: RateH, marked up for the VA account", [](ItemLine& l) { return l.switches.hmoPriceToAll && hmo(l); },
       vaMarkedUpRateH},
      {5, "HMO price to all, ER visit: RateI", [](ItemLine& l) { return l.switches.hmoPriceToAll && er(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.rateI(); }},
      {5, "HMO price to all: RateA", [](ItemLine& l) { return l.switches.hmoPriceToAll; }, rateA},
      {6, "hospital-A socialized, HMO: HMORateA", [](ItemLine& l) { return l.switches.hospitalASocialized && hmo(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.hmoRate(QStringLiteral("A")); }},
      {6, "hospital-A socialized: RateH", [](ItemLine& l) { return l.switches.hospitalASocialized; }, rateH},
  };
  return rules;
}

// No switch guards the Corvida row, so its fact is needed for each line priced with this table.
const RuleTable& OutpatientOtherRevenueRules() {
  static const RuleTable rules = {
      {1, "RateA", [](ItemLine&) { return true; }, rateA},
      // Whatever the Corvida setting: it governs exam lines only.
      {2, "Corvida patient: RateF", [](ItemLine& l) { return l.facts.is(Fact::Corvida); },
       [](ItemLine& l) -> std::optional<Currency> { return l.rateF(); }},
  };
  return rules;
}

// Only layer 1 looks at the patient type, so the later layers can also replace the price of a
// patient who is not an in-patient. The last rows of layers 5 to 7 have no patient condition: when
// such a switch is on, the class rate replaces an ICU or Corvida price set earlier, unless a row
// above it in that layer applies or the class letter is unknown.
const RuleTable& InpatientExamRules() {
  static const RuleTable rules = {
      {1, "not an in-patient: the out-patient rate", [](ItemLine& l) { return !inpatient(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.outpatient(); }},
      {1, "site RAB: the rate of the patient's classification", [](ItemLine& l) { return l.switches.site == QLatin1String("RAB"); },
       [](ItemLine& l) -> std::optional<Currency> { return l.rate(l.facts.text(Fact::Classification)); }},
      {1, "sites LOMP and DRAK: RateH for HMO patients, else the rate of class",
       [](ItemLine& l) { return l.switches.site == QLatin1String("LOMP") || l.switches.site == QLatin1String("DRAK"); },
       [](ItemLine& l) -> std::optional<Currency> {
         return l.facts.is(Fact::HmoByRadiology) ? l.rateH() : l.rate(l.facts.roomClass);
       }},
      {1, "any other site: the rate of class", [](ItemLine&) { return true; },
       [](ItemLine& l) -> std::optional<Currency> { return l.rate(l.facts.roomClass); }},
      {2, "Corvida patient: RateF", [](ItemLine& l) { return l.switches.corvida && l.facts.is(Fact::Corvida); },
       [](ItemLine& l) -> std::optional<Currency> { return l.rateF(); }},
      {3, "international company, class A to E: the HMO rate of class",
       [](ItemLine& l) {
         static const QString kClasses = QStringLiteral("ABCDE");
         // The length test is needed because contains() looks for a substring: an empty class or
         // "BC" would also be found in "ABCDE". Class F fails the test and keeps its earlier
         // price, and the company look-up comes last so that it runs only for classes that can use
         // it.
         return l.switches.internationalRate && l.facts.roomClass.size() == 1 && kClasses.contains(l.facts.roomClass) &&
                l.facts.is(Fact::International);
       },
       [](ItemLine& l) -> std::optional<Currency> { return l.hmoRate(l.facts.roomClass); }},
      {4, "ICU room: the ICU rate", [](ItemLine& l) { return l.switches.icuRate && icu(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.icuRate(); }},
      {5, "HMO socialized, HMO in ICU: the HMO ICU rate", [](ItemLine& l) { return l.switches.hmoSocialized && hmo(l) && icu(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.hmoRate(QStringLiteral("HMOICURATE")); }},
      {5, "HMO socialized, HMO: the HMO rate of class", [](ItemLine& l) { return l.switches.hmoSocialized && hmo(l); }, classHmoRate},
      {5, "HMO socialized, ICU: the ICU rate", [](ItemLine& l) { return l.switches.hmoSocialized && icu(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.icuRate(); }},
      {5, "HMO socialized: the rate of class", [](ItemLine& l) { return l.switches.hmoSocialized; }, classRate},
      {6, "HMO price to all, HMO: RateH, marked up for the VA account", [](ItemLine& l) { return l.switches.hmoPriceToAll && hmo(l); },
       vaMarkedUpRateH},
      {6, "HMO price to all, ICU: the ICU rate", [](ItemLine& l) { return l.switches.hmoPriceToAll && icu(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.icuRate(); }},
      {6, "HMO price to all: the rate of class", [](ItemLine& l) { return l.switches.hmoPriceToAll; }, classRate},
      {7, "hospital-A socialized, HMO: the HMO rate of class", [](ItemLine& l) { return l.switches.hospitalASocialized && hmo(l); },
       classHmoRate},
      {7, "hospital-A socialized: the rate of class", [](ItemLine& l) { return l.switches.hospitalASocialized; }, classRate},
  };
  return rules;
}

// The Corvida layer follows both base prices, so RateF replaces the out-patient rate as well as
// the rate of class.
const RuleTable& InpatientOtherRevenueRules() {
  static const RuleTable rules = {
      {1, "not an in-patient: the out-patient rate", [](ItemLine& l) { return !inpatient(l); },
       [](ItemLine& l) -> std::optional<Currency> { return l.outpatient(); }},
      {1, "in-patient: the rate of class", [](ItemLine&) { return true; },
       [](ItemLine& l) -> std::optional<Currency> { return l.rate(l.facts.roomClass); }},
      // At every site: the Corvida setting governs exam lines only.
      {2, "Corvida patient: RateF", [](ItemLine& l) { return l.facts.is(Fact::Corvida); },
       [](ItemLine& l) -> std::optional<Currency> { return l.rateF(); }},
  };
  return rules;
}

}  // namespace pricing
