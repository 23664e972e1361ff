#pragma once
// The numbers cash assessments are saved under. An assessment is several lines of
// BILLING..tbCashAssessment under one number (RefNum); each number is issued to one assessment only,
// which the register of issued numbers holds by its unique index.
#include <QString>

#include "platform/db/connection.h"

namespace hospital_db {

// Issues `number` to the assessment being saved, inside the save's transaction (a save that fails
// gives it back). Throws DbError, and issues nothing, when the number is on an assessment already:
// on the lines of one saved before the register was kept, or in the register.
void IssueAssessmentNum(db::Connection& conn, const QString& number);

}  // namespace hospital_db
