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
// sorted; one of more walks the department's requests instead (see below). The server's walk passes
// each entry through a hashed set and its rows are read in a second step, so it gathers for more.
constexpr int kFewPatientsServer = 3000;
constexpr int kFewPatientsFile = 100;

db::Recordset wardStatus(db::Connection& conn, const QString& kind, const QString& text) {
  const QString search = text.trimmed();
  const db::SqlText department = db::Sql(u"L.DepartmentID = 'PA' AND L.RevenueID = %1", kind);
  // Newest first, in the order of the department's index (a moment's patients by number), then a
  // patient's requests of one moment by number and a request's lines by item: the same rows in the
  // same order on both engines, whichever way they were found.
  auto list = [&](const db::SqlText& from, const db::SqlText& where) {
    return conn.Execute(db::Sql(u"SELECT TOP %1 M.LastName + ', ' + M.FirstName + ' ' + isnull(M.MiddleName, '') AS PatientName, "
                                u"L.RequestDate, L.ItemID, I.ItemName, L.Description AS ItemDesc, L.Quantity, L.Amount, L.Remarks, "
                                u"L.RequestNum AS Requestnum, L.ReferenceNum AS referencenum, L.RecordStatus, L.IdNum AS IDNum, L.HospNum "
                                u"%2 LEFT JOIN PATIENT_DATA..tbMaster M ON M.HospNum = L.HospNum "
                                u"LEFT JOIN INVENTORY..tbInvMaster I ON I.ItemID = L.ItemID "
                                u"WHERE %3 ORDER BY L.RequestDate DESC, L.HospNum DESC, L.RequestNum DESC, L.ItemID",
                                kListed, from, where));
  };
  const db::SqlText requests = u"FROM STATION..tbNurseLogBook L ";
  // The latest requests walk the department's index by date. An admission's requests are found by
  // the patient's own index, the department and kind then tested on each row (isnull keeps the
  // planner off the department's index).
  if (search.isEmpty()) return list(requests, department);
  if (search[0].isDigit())
    return list(requests, db::Sql(u"L.IdNum = %1 AND isnull(L.DepartmentID, '') = 'PA' AND isnull(L.RevenueID, '') = %2", search, kind));
  // A name of few patients has their own requests gathered by the patients' index and sorted: a
  // walk for a rare name would read the department's every request.
  const db::SqlValue name = db::StartsWith(search);
  const int few = conn.engine().dialect() == db::Dialect::Server ? kFewPatientsServer : kFewPatientsFile;
  const int patients = int(db::Number(conn.Execute(db::Sql(QStringLiteral("SELECT count(*) AS n FROM (SELECT TOP %1 HospNum FROM PATIENT_DATA..tbMaster "
                                                                          "WHERE LastName LIKE %2) P"),
                                                           few + 1, name))["n"]
                                          .Value()));
  if (patients <= few)
    return list(requests, department + db::Sql(u" AND L.HospNum IN (SELECT HospNum FROM PATIENT_DATA..tbMaster WHERE LastName LIKE %1)", name));
  // A name of many patients walks the department's index by date, newest first, and stops at the
  // list's length however many patients the name has: each entry's patient, held in that index, is
  // tested against the name's patients gathered once. COALESCE keeps the planner off the patient
  // index; under an OR the gathered patients stay one set tested on each entry, which the server
  // hashes, where it would otherwise search its patient index once an entry. They are matched byte
  // for byte: the server's hashing under its case-blind collation costs about as much as the walk.
  auto ofName = [&](const char* alias) {
    return db::Sql(u" AND (COALESCE(%1.HospNum, %1.HospNum) COLLATE Latin1_General_BIN IN (SELECT HospNum FROM PATIENT_DATA..tbMaster "
                   u"WHERE LastName LIKE %2) OR 1 = 0)",
                   db::SqlText::Trusted(QString::fromLatin1(alias)), name);
  };
  // The file tests each entry from the index and reads only the rows that pass. The server reads a
  // row before testing it unless the statement needs nothing but the index: there the walk finds the
  // moments and patients of the list from the index alone, and only their rows are read.
  if (conn.engine().dialect() != db::Dialect::Server) return list(requests, department + ofName("L"));
  return list(db::Sql(u"FROM (SELECT DISTINCT TOP %1 W.RequestDate, W.HospNum FROM STATION..tbNurseLogBook W "
                      u"WHERE W.DepartmentID = 'PA' AND W.RevenueID = %2%3 ORDER BY W.RequestDate DESC, W.HospNum DESC) K "
                      u"JOIN STATION..tbNurseLogBook L ON L.RequestDate = K.RequestDate AND L.HospNum = K.HospNum ",
                      kListed, kind, ofName("W")),
              department);
}

db::Recordset pharmacyStatus(db::Connection& conn, const db::Args& a) { return wardStatus(conn, QStringLiteral("PH"), a.text(0)); }
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_PHStatus", pharmacyStatus);

db::Recordset supplyStatus(db::Connection& conn, const db::Args& a) { return wardStatus(conn, QStringLiteral("CS"), a.text(0)); }
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_CSStatus", supplyStatus);

}  // namespace
