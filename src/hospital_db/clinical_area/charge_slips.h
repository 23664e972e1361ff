#pragma once
// The charge-slip work table belongs to the workstation that prints: each row carries the
// workstation's name, the charge-slip report reads only its own rows
// (WHERE Workstation = Clinical_Area.dbo.fn_WorkstationID()) and a clearing removes only them.
#include <QString>

#include "platform/db/connection.h"

namespace hospital_db {

// The name of the workstation a connection belongs to: the computer's name unless a test has
// named the connection otherwise.
QString WorkstationID(db::Connection& conn);
// Names the workstation of one connection (tests run two workstations in one process).
void SetWorkstationID(db::Connection& conn, const QString& name);

// One line of a charge slip to print, added to the work table as a row of conn's workstation.
// The filling procedures of the charge forms write their lines through this.
struct ChargeSlipLine {
  QString code;
  QString description;
  double quantity = 0;
  double routinePrice = 0;
  double amount = 0;
  QString processedBy;
  QString remarks;
};
void AddChargeSlipLine(db::Connection& conn, const ChargeSlipLine& line);

// Whether a slip numbered `number` of the department's own counter is issued: "C<n>R", "C<n>PA"
// or "C<n>W" on a request row, a bill or a heart-station request.
bool DepartmentSlipIssued(db::Connection& conn, qlonglong number);

// The number the department's counter gives the next slip, passing over the numbers of slips
// already issued (a counter set back below them meets them again); with `take` the counter also
// moves past it. Inside the caller's transaction (or one of its own): the counter's row is held
// until it ends, so no other workstation draws the same number.
qlonglong NextDepartmentSlip(db::Connection& conn, bool take);

}  // namespace hospital_db
