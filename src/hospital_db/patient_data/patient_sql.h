#pragma once
// Pieces of statement text that the patient procedures and the patient components share, so
// that a patient's age, civil status and name read the same everywhere.
#include <QString>

#include "platform/db/statement.h"

namespace patientsql {

// Whole years from the birth date to the server's today ("one less before the birthday");
// Null without a birth date.
inline db::SqlText Age(const QString& birthDate) {
  return db::SqlText::Trusted(QStringLiteral("(datediff(year, %1, getdate()) - CASE WHEN dateadd(year, datediff(year, %1, getdate()), %1) > getdate() "
                        "THEN 1 ELSE 0 END)")
      .arg(birthDate));
}

// The civil-status code "0" child ... "5" divorced. The patient master may hold the older
// letters (C, S, M, W, P, D); both read as the code.
inline db::SqlText CivilStatusCode(const QString& column) {
  return db::SqlText::Trusted(QStringLiteral("CASE upper(isnull(%1, '')) WHEN 'C' THEN '0' WHEN 'S' THEN '1' WHEN 'M' THEN '2' WHEN 'W' THEN '3' "
                        "WHEN 'P' THEN '4' WHEN 'D' THEN '5' ELSE %1 END")
      .arg(column));
}

// "LAST, FIRST MIDDLE" from the three name columns of a table alias.
inline db::SqlText FullName(const QString& alias) {
  return db::SqlText::Trusted(QStringLiteral("isnull(%1.LastName, '') + ', ' + isnull(%1.FirstName, '') + ' ' + isnull(%1.MiddleName, '')").arg(alias));
}

// The company of an account: "PERSONAL" when the patient pays himself (account = hospital
// number), else the company's name (Null when the account has no company row).
inline db::SqlText Company(const QString& accountColumn, const QString& hospNumColumn, const QString& companyColumn) {
  return db::SqlText::Trusted(QStringLiteral("CASE WHEN %1 = %2 THEN 'PERSONAL' ELSE %3 END").arg(accountColumn, hospNumColumn, companyColumn));
}

}  // namespace patientsql
