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

}  // namespace receivables
