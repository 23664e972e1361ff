// The nurses' discharge notices: one row per admission the station has ordered home. Each
// department clears the patient in its own column; PAClearDate stays Null until this department
// has cleared the patient.
#include "platform/db/registry.h"

KAVDELL_SCHEMA(R"(CREATE TABLE STATION..tbNurseDischargeNotice (
    IdNum varchar(10) NOT NULL, HospNum varchar(10), NoticeDate datetime, OrderedDate datetime,
    DischargeNurse varchar(60), Remarks varchar(200), PAClearDate datetime, PAClearBy varchar(10),
    PAClearRemarks varchar(200)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixNurseDischargeNotice_IdNum ON STATION..tbNurseDischargeNotice (IdNum)");
// The notices not cleared yet: the main window counts them every 3 seconds.
KAVDELL_SCHEMA("CREATE INDEX ixNurseDischargeNotice_PAClear ON STATION..tbNurseDischargeNotice (PAClearDate)");
