#pragma once
// Which users may act for which department: the table the department gate and the sign-in read.
#include <QString>

#include "platform/db/connection.h"

namespace hospital_db {

bool HasDepartmentAccess(db::Connection& conn, const QString& employeeId, const QString& department);

}  // namespace hospital_db
