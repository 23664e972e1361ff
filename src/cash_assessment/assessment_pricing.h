#pragma once
// Exam prices of the cash assessment: its rule table for the pricing engine (charge_pricing.h).
//
//   pricing::PatientFacts facts(pricing::AssessmentPatientType(idNum), roomClass);
//   pricing::UseAssessmentLookups(facts, idNum, stationID);
//   modGlobals::Load_HMOSocializedPricing();          // the switch counts from this exam on
//   pricing::ItemLine line(code, gCodeSearch->KVDExamRecord, facts, pricing::Switches::FromGlobals());
//   db::Currency price = pricing::Price(pricing::AssessmentExamRules(), line);
#include <QString>

#include "core/charge_pricing.h"

namespace pricing {

// The kind of patient the header's number tells: "O" a visit (it ends in an upper-case "B"),
// "I" an admission (numeric), "W" a walk-in (anything else, such as "CASH").
QString AssessmentPatientType(const QString& idNum);

// The look-ups the assessment's layers ask: ER visit, hospital plan, intensive-care room, and
// the station of the admission's room as the screen found it.
void UseAssessmentLookups(PatientFacts& facts, const QString& idNum, const QString& stationID);
// The look-ups of the assessment's lines kept from one line to the next (FactMemo): started for
// each line with the patient as the look-ups name it; `firstLine` starts them afresh.
void StartAssessmentLine(FactMemo& memo, const QString& idNum, const QString& roomClass, const QString& stationID, bool firstLine);

const RuleTable& AssessmentExamRules();

}  // namespace pricing
