// The hospital's patient history: per admission (tbpatientHistory) and per out-patient visit
// (tbOutpatientHistory), keyed by the admission or visit number. The department reads and
// keeps the precautions staff must take with the patient.
#include "platform/db/connection.h"
#include "platform/db/registry.h"

KAVDELL_SCHEMA("CREATE TABLE PATIENT_DATA..tbpatientHistory (IDNum varchar(10) NOT NULL, Precautions varchar(4000))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixpatientHistory_IDNum ON PATIENT_DATA..tbpatientHistory (IDNum)");
KAVDELL_SCHEMA("CREATE TABLE PATIENT_DATA..tbOutpatientHistory (IDNum varchar(10) NOT NULL, Precautions varchar(4000))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixOutpatientHistory_IDNum ON PATIENT_DATA..tbOutpatientHistory (IDNum)");

namespace {

void seed(db::Connection& conn) {
  conn.Execute("INSERT INTO PATIENT_DATA..tbpatientHistory (IDNum, Precautions) VALUES "
               "('240101', ''), ('240102', NULL), "
               "('240103', 'AIRBORNE PRECAUTIONS: N95 MASK ON ENTRY. PATIENT ON MECHANICAL VENTILATOR.')");
  conn.Execute("INSERT INTO PATIENT_DATA..tbOutpatientHistory (IDNum, Precautions) VALUES "
               "('56001B', 'DROPLET PRECAUTIONS: SURGICAL MASK, KEEP 1 METER DISTANCE.'), ('56002B', NULL)");
}
KAVDELL_SEED(41, "patient history and precautions", seed);

}  // namespace
