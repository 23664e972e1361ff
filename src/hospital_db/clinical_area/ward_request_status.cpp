// The department's ward requests with their processing status, for the pharmacy ('PH') and
// central-supply ('CS') status lists. The search text is an admission or visit number when it
// starts with a digit, otherwise the start of the patient's last name; an empty text lists the
// latest requests. Each list stops at a few hundred rows, newest first.
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"
#include "platform/db/values.h"

namespace {

constexpr int kListed = 500;
// A name of up to this many patients lists their own requests, gathered by the patients' index and
// sorted; one of more walks the department's requests instead. The walk costs the server more (see
// below), so it gathers for more patients.
constexpr int kFewPatientsServer = 3000;
constexpr int kFewPatientsFile = 100;

db::Recordset wardStatus(db::Connection& conn, const QString& kind, const QString& text) {
  const QString search = text.trimmed();
  // The latest requests walk the department's index by date. An admission's requests are found by
  // the patient's own index, the department and kind then tested on each row (isnull keeps the
  // planner off the department's index). A name's requests walk the department's index by date,
  // each request's patient (held in that index) looked up among the name's patients gathered once,
  // so that the walk stops at the list's length however many patients the name has (COALESCE keeps
  // the planner off the patient index; under an OR the gathered patients stay one set tested on
  // each request, which the server hashes, where it would otherwise search its patient index once a
  // request). The patients are matched byte for byte: the server's hashing under its case-blind
  // collation costs about as much as the walk itself. A name of few patients has their own
  // requests gathered by the patients' index and sorted instead, newest first and those of one
  // moment by number, as the walk meets them (a moment's requests are numbered as they are
  // written): a walk for a rare name would read the department's every request.
  db::SqlText where = db::Sql(u"L.DepartmentID = 'PA' AND L.RevenueID = %1", kind);
  db::SqlText order = u"L.RequestDate DESC";
  if (search.isEmpty()) {
    // the latest requests
  } else if (search[0].isDigit()) {
    where = db::Sql(u"L.IdNum = %1 AND isnull(L.DepartmentID, '') = 'PA' AND isnull(L.RevenueID, '') = %2", search, kind);
  } else {
    const db::SqlValue name = db::StartsWith(search);
    const int few = conn.engine().dialect() == db::Dialect::Server ? kFewPatientsServer : kFewPatientsFile;
    const int patients = int(db::Number(conn.Execute(db::Sql(QStringLiteral("SELECT count(*) AS n FROM (SELECT TOP %1 HospNum FROM PATIENT_DATA..tbMaster "
                                                                      "WHERE LastName LIKE %2) P"),
                                                       few + 1, name))["n"]
                                    .Value()));
    if (patients <= few) {
      where += db::Sql(u" AND L.HospNum IN (SELECT HospNum FROM PATIENT_DATA..tbMaster WHERE LastName LIKE %1)", name);
      order = u"L.RequestDate DESC, L.RequestNum DESC";
    } else {
      where += db::Sql(u" AND (COALESCE(L.HospNum, L.HospNum) COLLATE Latin1_General_BIN IN (SELECT HospNum FROM PATIENT_DATA..tbMaster "
                       u"WHERE LastName LIKE %1) OR 1 = 0)", name);
    }
  }
  return conn.Execute(
      db::Sql(QStringLiteral("SELECT TOP %1 M.LastName + ', ' + M.FirstName + ' ' + isnull(M.MiddleName, '') AS PatientName, "
                     "L.RequestDate, L.ItemID, I.ItemName, L.Description AS ItemDesc, L.Quantity, L.Amount, L.Remarks, "
                     "L.RequestNum AS Requestnum, L.ReferenceNum AS referencenum, L.RecordStatus, L.IdNum AS IDNum, L.HospNum "
                     "FROM STATION..tbNurseLogBook L LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = L.HospNum "
                     "LEFT JOIN INVENTORY..tbInvMaster I ON I.ItemID = L.ItemID WHERE %2 ORDER BY %3"),
        kListed, where, order));
}

db::Recordset pharmacyStatus(db::Connection& conn, const db::Args& a) { return wardStatus(conn, QStringLiteral("PH"), a.text(0)); }
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_PHStatus", pharmacyStatus);

db::Recordset supplyStatus(db::Connection& conn, const db::Args& a) { return wardStatus(conn, QStringLiteral("CS"), a.text(0)); }
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_CSStatus", supplyStatus);

}  // namespace
