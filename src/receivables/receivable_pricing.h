#pragma once
// Line pricing of the receivable request screen: its rule tables for the shared pricing engine
// (core/charge_pricing.h) and the patient facts its layers read.
//
//   pricing::PatientFacts facts(patientType, roomClass);
//   receivables::UseLookups(facts, idNum, room);
//   pricing::ItemLine line(code, gCodeSearch->KVDExamRecord, facts, pricing::Switches::FromGlobals());
//   db::Currency price = pricing::Price(receivables::ExamRules(), line);
#include <QString>

#include "core/charge_pricing.h"

namespace receivables {

// The look-ups of a billed admission or visit (its number as the header shows it).
void UseLookups(pricing::PatientFacts& facts, const QString& idNum, const QString& room);

// An exam line: the admission's or the visit's base rate, then the Corvida, ICU, HMO-socialized
// and price-to-all layers.
const pricing::RuleTable& ExamRules();
// Equipment and oxygen lines are priced by the request screen's table
// (pricing::InpatientOtherRevenueRules).

// The older entry form's exam and other-revenue lines: RateA, and 500 more when the line is done
// with the portable unit (Fact::Portable, as the screen's check box stood at the look-up).
const pricing::RuleTable& LegacyEntryRules();
// That form's one surcharge, by the line's type: a quarter for a "STAT/BEDSIDE" line (the charge
// rule, core/charge_rule.h, turns it into the amount).
double LegacyEntryPercent(const QString& type);

}  // namespace receivables
