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

}  // namespace hospital_db
