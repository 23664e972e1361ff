#include "hospital_db/server_access.h"

#include <QStringList>
#include <vector>

#include "platform/db/counter.h"
#include "platform/db/engine.h"
#include "platform/db/statement.h"
#include "platform/db/translator.h"

namespace hospital_db {

namespace {

const QString kRole = QString::fromLatin1(kWorkstationRole);

struct Table {
  const char* database;
  const char* table;
};

// The tables whose rows the program changes only in these columns; the grant goes no further.
struct ColumnUpdate {
  const char* database;
  const char* table;
  std::vector<const char*> columns;
};
const ColumnUpdate kColumnUpdates[] = {
    // a request is revoked, resulted or cancelled, and its slip marked printed; never rewritten
    {"CLINICAL_AREA", "tbPulmoMaster", {"RequestStatus", "ReasonCancellation", "Printed"}},
    // the station's rows of a request: revoked, posted (under the slip), resulted, printed
    {"STATION", "tbNurseCommunicationFile", {"RecordStatus", "ReferenceNum", "Printed"}},
    {"STATION", "tbNurseLogBook",
     {"RecordStatus", "ReferenceNum", "ProcessBy", "ProcessDate", "ResultBy", "ResultDate", "RequestPrintedBy", "RequestPrintDate"}},
    // a walk-in patient's particulars, not his number nor when he was registered
    {"PATIENT_DATA", "tbCashPatient",
     {"LastName", "FirstName", "MiddleName", "Address1", "Address2", "Address3", "ZipCode", "Sex", "BirthDate", "CivilStatusID", "Age"}},
    // the sign-in log: a session's row is closed at sign-out, and its remarks kept up to date
    {"CLINICAL_AREA", "tbKVD_UserLogin", {"Remarks", "LogOutDate"}},
    // the number series (the sign-in rows are numbered by the server itself, see kSignInNumbersSql)
    {"CLINICAL_AREA", "tbPulmoSlip", {"ChargeSlip"}},
    {"CLINICAL_AREA", "tbPulmoRequestNum", {"RequestNum"}},
    {"CLINICAL_AREA", "tbPulmoPHSlip", {"ChargeSlip"}},
    {"CLINICAL_AREA", "tbChargeSlipSetUp", {"IPDSlip", "OPDSlip"}},
    {"STATION", "tbNurseWardRequestNum", {"RequestNum"}},
    {"BILLING", "tbAssessmentNum", {"AssessmentNum"}},
    {"PATIENT_DATA", "tbLastWalkInNum", {"transnum", "lastopd"}},
    // a slip is marked printed or revoked, never rewritten
    {"BILLING", "tbCashAssessment", {"Printed", "Revoked"}},
    {"INVENTORY", "tbInvent", {"OnHand"}},
    {"CLINICAL_AREA", "tbPulmoUserSettings", {"Description", "Status"}},
    {"CLINICAL_AREA", "tbPulmoUserRights", {"EmployeeRights", "UserID", "LastUpdate"}},
    {"CLINICAL_AREA", "tbPulmoNebulization", {"DateOrder", "DateGiven", "TimeGiven", "Medicine", "Remarks", "UpdatedBy", "UpdatedDate"}},
    {"CLINICAL_AREA", "tbPulmoTherapist", {"PulmoTherapist1", "PulmoTherapist2", "PulmoTherapist3"}},
    {"STATION", "tbNurseDischargeNotice", {"PAClearDate", "PAClearBy", "PAClearRemarks"}},
    {"PATIENT_DATA", "tbPatientHistory", {"Precautions"}},
    {"PATIENT_DATA", "tbOutpatientHistory", {"Precautions"}},
};

// The tables whose every column but these the program writes: a result, which each result form
// fills in its own shape (results.cpp), is never moved to another request.
const ColumnUpdate kUpdatedAllBut[] = {{"CLINICAL_AREA", "tbPulmoResult", {"RequestNum"}}};

// The tables the program removes rows from: work tables it refills, and the one result a
// cancellation takes back. The workstation role removes them through the owner's function
// kvd_delete_rows (kOwnerDeletesSql), never by a right on the table: a table-level DELETE would also
// let it LOCK the table against every other workstation.
const Table kDeleted[] = {
    {"CLINICAL_AREA", "tbPulmoChargeSlip"}, {"CLINICAL_AREA", "tbPulmoDumpUserRights"}, {"CLINICAL_AREA", "tbPulmoLedger"},
    {"CLINICAL_AREA", "tbPulmoResult"},     {"BILLING", "tbReceivableOtherInfo"},       {"PATIENT_DATA", "tbAdmCensus"},
};

// Tables a workstation only reads: the version it was built for, the hospital's user master and
// department access (kept by the hospital, not by this program), and what only the set-up writes:
// the holidays, the doctors and the hospital's and department's settings (site code, passwords).
const Table kReadOnly[] = {
    {"CLINICAL_AREA", "tbKVD_SchemaVersion"}, {"PASSWORD", "tbPasswordMaster"},    {"STATION", "tbUserDepartmentAccess"},
    {"BUILD_FILE", "tbCoHoliday"},            {"BUILD_FILE", "tbCoDoctor"},         {"PATIENT_DATA", "tbHospitalInfo"},
    {"CLINICAL_AREA", "tbHospitalInfo"}};

// Tables whose rows only the set-up (and the hospital's other programs) add: the catalogues, the
// stock master and the company prices, the patients, their admissions and histories, the discharge
// notices, and the counters' rows. The program reads them and changes some in place (the columns
// of kColumnUpdates); it adds no row to any of them.
const Table kNoRowsAdded[] = {
    {"BUILD_FILE", "tbCoKVDExam"},         {"BUILD_FILE", "tbCoRevenueCode"},    {"BUILD_FILE", "tbCoOtherRevenue"},
    {"BUILD_FILE", "tbCoPackage"},         {"BUILD_FILE", "tbCoMarkup"},         {"BUILD_FILE", "tbCoCompany"},
    {"BUILD_FILE", "tbCoRoom"},            {"BUILD_FILE", "tbCoTown"},           {"BUILD_FILE", "tbCoCivilStatus"},
    {"BUILD_FILE", "tbCoDosage"},          {"INVENTORY", "tbInvMaster"},         {"INVENTORY", "tbInvClassification"},
    {"INVENTORY", "tbInvCompanyPrice"},    {"INVENTORY", "tbInvSwitch"},         {"PATIENT_DATA", "tbMaster"},
    {"PATIENT_DATA", "tbPatient"},         {"PATIENT_DATA", "tbPatient2"},       {"PATIENT_DATA", "tbOutPatient"},
    {"PATIENT_DATA", "tbOutPatient2"},     {"PATIENT_DATA", "tbpatientHistory"}, {"PATIENT_DATA", "tbOutpatientHistory"},
    {"STATION", "tbNurseDischargeNotice"}, {"CLINICAL_AREA", "tbPulmoInterpretation"},
    {"BILLING", "tbTibraCDFTransaction"},  {"BILLING", "tbTibraCDFUtilization"},
    {"CLINICAL_AREA", "tbPulmoSlip"},      {"CLINICAL_AREA", "tbPulmoRequestNum"}, {"CLINICAL_AREA", "tbPulmoPHSlip"},
    {"CLINICAL_AREA", "tbChargeSlipSetUp"}, {"BILLING", "tbAssessmentNum"},      {"PATIENT_DATA", "tbLastWalkInNum"}};

// The record of changes to users' rights, department access and passwords. The trigger function
// runs as its owner (the set-up's role), so the workstation role needs no grant on the table: what
// it does to a user's rights is written for it, and it can neither add its own rows nor remove any.
// The columns every record of the server starts with: when, and who (kvd_change_origin).
const char kOriginColumns[] =
    "changedon timestamptz NOT NULL DEFAULT clock_timestamp(), sessionrole text NOT NULL, clientaddress text NOT NULL, "
    "programuser text, workstation text,";

const char kAccessChangesSql[] = R"SQL(
-- who made a change: the server session's role and address, and the program's user and workstation
-- when the program made it
CREATE OR REPLACE FUNCTION clinical_area.kvd_change_origin(OUT sessionrole text, OUT clientaddress text, OUT programuser text,
                                                           OUT workstation text)
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
  SELECT session_user::text, coalesce(host(inet_client_addr()), 'local'), nullif(current_setting('kavdell.user', true), ''),
         nullif(current_setting('kavdell.workstation', true), '')
$$;
REVOKE ALL ON FUNCTION clinical_area.kvd_change_origin() FROM PUBLIC;

CREATE TABLE IF NOT EXISTS clinical_area.tbkvd_accesschanges (
    @origin@
    tablename text NOT NULL,
    employeeid text,
    change text NOT NULL);
REVOKE ALL ON clinical_area.tbkvd_accesschanges FROM PUBLIC;

CREATE OR REPLACE FUNCTION clinical_area.kvd_record_access_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  employee text;
  what text;
  -- compared byte for byte: the tables' own collation ignores case, a changed password hash does not
  o text;
  n text;
BEGIN
  IF TG_LEVEL = 'STATEMENT' THEN
    what := 'every row removed';
  ELSIF TG_TABLE_NAME = 'tbpulmouserrights' THEN
    IF TG_OP = 'INSERT' THEN
      employee := NEW.employeeid;
      what := 'rights set to "' || coalesce(NEW.employeerights, '') || '"';
    ELSIF TG_OP = 'DELETE' THEN
      employee := OLD.employeeid;
      what := 'rights "' || coalesce(OLD.employeerights, '') || '" removed';
    ELSE
      employee := NEW.employeeid;
      o := OLD.employeeid::text || '/' || coalesce(OLD.employeerights::text, '');
      n := NEW.employeeid::text || '/' || coalesce(NEW.employeerights::text, '');
      IF o COLLATE "C" = n COLLATE "C" THEN RETURN NULL; END IF;
      what := 'rights changed from "' || coalesce(OLD.employeerights, '') || '" to "' || coalesce(NEW.employeerights, '') || '"';
      IF OLD.employeeid::text COLLATE "C" <> NEW.employeeid::text COLLATE "C" THEN
        what := what || ', employee ' || OLD.employeeid || ' to ' || NEW.employeeid;
      END IF;
    END IF;
  ELSIF TG_TABLE_NAME = 'tbuserdepartmentaccess' THEN
    IF TG_OP = 'INSERT' THEN
      employee := NEW.employeeid;
      what := 'access to department ' || NEW.departmentid || ' granted';
    ELSIF TG_OP = 'DELETE' THEN
      employee := OLD.employeeid;
      what := 'access to department ' || OLD.departmentid || ' removed';
    ELSE
      employee := NEW.employeeid;
      o := OLD.employeeid::text || '/' || OLD.departmentid::text;
      n := NEW.employeeid::text || '/' || NEW.departmentid::text;
      IF o COLLATE "C" = n COLLATE "C" THEN RETURN NULL; END IF;
      what := 'department access changed from ' || o || ' to ' || n;
    END IF;
  ELSE  -- tbpasswordmaster
    IF TG_OP = 'INSERT' THEN
      employee := NEW.employeeid;
      what := 'user ' || NEW.userid || CASE WHEN NEW.passwordhash IS NULL THEN ' added' ELSE ' added with a password' END;
    ELSIF TG_OP = 'DELETE' THEN
      employee := OLD.employeeid;
      what := 'user ' || OLD.userid || ' removed';
    ELSE
      employee := NEW.employeeid;
      IF OLD.userid::text COLLATE "C" <> NEW.userid::text COLLATE "C" THEN
        what := 'user ID changed from ' || OLD.userid || ' to ' || NEW.userid;
      END IF;
      IF OLD.employeeid::text COLLATE "C" <> NEW.employeeid::text COLLATE "C" THEN
        what := concat_ws('; ', what, 'employee changed from ' || OLD.employeeid || ' to ' || NEW.employeeid);
      END IF;
      IF OLD.passwordhash::text COLLATE "C" IS DISTINCT FROM NEW.passwordhash::text COLLATE "C" THEN
        what := concat_ws('; ', what, 'password of user ' || NEW.userid || ' changed');
      END IF;
      IF what IS NULL THEN RETURN NULL; END IF;
    END IF;
  END IF;
  INSERT INTO clinical_area.tbkvd_accesschanges
      (sessionrole, clientaddress, programuser, workstation, tablename, employeeid, change)
  SELECT o.sessionrole, o.clientaddress, o.programuser, o.workstation, TG_TABLE_SCHEMA || '.' || TG_TABLE_NAME, employee, what
  FROM clinical_area.kvd_change_origin() o;
  RETURN NULL;
END $$;
REVOKE ALL ON FUNCTION clinical_area.kvd_record_access_change() FROM PUBLIC;

-- The record of what was changed or removed in the requests, results and the nurses' records, and
-- of the counters' changes other than the program's drawing: the row as it was, and for a change the
-- columns it changed with their new values (for a row added, the row).
CREATE TABLE IF NOT EXISTS clinical_area.tbkvd_rowchanges (
    @origin@
    tablename text NOT NULL,
    operation text NOT NULL,
    before jsonb,
    changed jsonb);
REVOKE ALL ON clinical_area.tbkvd_rowchanges FROM PUBLIC;
-- the program the session said it was (application_name), beside who and from where
ALTER TABLE clinical_area.tbkvd_rowchanges ADD COLUMN IF NOT EXISTS program text;

-- Whether a counter's value moved from `was` to `now_` as the program draws numbers: forward, by at
-- most @largestdraw@ (a request's lines at once, or the numbers passed over because they are issued),
-- a text series keeping its letters ("W1003" to "W1004").
CREATE OR REPLACE FUNCTION clinical_area.kvd_is_draw(was text, now_ text) RETURNS boolean
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $$
  SELECT coalesce(substring(was FROM '^(\D*)\d+$') COLLATE "C" = substring(now_ FROM '^(\D*)\d+$') COLLATE "C"
                  AND substring(now_ FROM '(\d+)$')::numeric - substring(was FROM '(\d+)$')::numeric BETWEEN 1 AND @largestdraw@, false)
$$;
REVOKE ALL ON FUNCTION clinical_area.kvd_is_draw(text, text) FROM PUBLIC;

-- The trigger's argument 'counter': a table the program draws numbers from, whose draws are not
-- recorded; any other change to it is.
CREATE OR REPLACE FUNCTION clinical_area.kvd_record_row_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  was jsonb;
  now_ jsonb;
BEGIN
  IF TG_LEVEL = 'ROW' AND TG_OP <> 'INSERT' THEN
    was := to_jsonb(OLD);
  END IF;
  IF TG_OP = 'INSERT' THEN
    now_ := to_jsonb(NEW);
  ELSIF TG_OP = 'UPDATE' THEN
    -- compared as stored: the tables' own collation ignores case, a changed name's case is a change
    SELECT jsonb_object_agg(n.key, n.value) INTO now_ FROM jsonb_each(to_jsonb(NEW)) n WHERE n.value IS DISTINCT FROM was -> n.key;
    IF now_ IS NULL THEN RETURN NULL; END IF;
    IF TG_NARGS > 0 AND TG_ARGV[0] = 'counter'
       AND NOT EXISTS (SELECT FROM jsonb_each_text(now_) n WHERE NOT clinical_area.kvd_is_draw(was ->> n.key, n.value)) THEN
      RETURN NULL;
    END IF;
  END IF;
  INSERT INTO clinical_area.tbkvd_rowchanges (sessionrole, clientaddress, programuser, workstation, program, tablename, operation, before, changed)
  SELECT o.sessionrole, o.clientaddress, o.programuser, o.workstation, current_setting('application_name'), TG_TABLE_SCHEMA || '.' || TG_TABLE_NAME,
         TG_OP, was, now_
  FROM clinical_area.kvd_change_origin() o;
  RETURN NULL;
END $$;
REVOKE ALL ON FUNCTION clinical_area.kvd_record_row_change() FROM PUBLIC;
)SQL";

// The tables whose rows are a user's rights, department access or password.
const Table kAccessTables[] = {
    {"CLINICAL_AREA", "tbPulmoUserRights"}, {"STATION", "tbUserDepartmentAccess"}, {"PASSWORD", "tbPasswordMaster"}};

// The tables whose changed and removed rows are recorded in clinical_area.tbkvd_rowchanges.
const Table kRecordedTables[] = {
    // what the program changes in place beside the requests, results and nurses' records (below):
    // stock on hand, a discharge notice's clearance, an assessment printed or revoked, a patient's
    // precautions, a walk-in patient's particulars, an admission's therapists and nebulizations, the
    // program access items
    {"INVENTORY", "tbinvent"}, {"STATION", "tbNurseDischargeNotice"}, {"BILLING", "tbCashAssessment"},
    {"PATIENT_DATA", "tbpatientHistory"}, {"PATIENT_DATA", "tbOutpatientHistory"}, {"PATIENT_DATA", "tbCashPatient"},
    {"CLINICAL_AREA", "tbPulmoTherapist"}, {"CLINICAL_AREA", "tbPulmoNebulization"}, {"CLINICAL_AREA", "tbPulmoUserSettings"},
    {"CLINICAL_AREA", "tbPulmoMaster"}, {"CLINICAL_AREA", "tbPulmoResult"}, {"STATION", "tbNurseLogBook"},
    {"STATION", "tbNurseCommunicationFile"}};

// The counters the program draws numbers from: their changes other than draws are recorded in
// clinical_area.tbkvd_rowchanges too.
const Table kCounterTables[] = {
    {"CLINICAL_AREA", "tbPulmoSlip"},         {"CLINICAL_AREA", "tbPulmoRequestNum"}, {"CLINICAL_AREA", "tbPulmoPHSlip"},
    {"CLINICAL_AREA", "tbChargeSlipSetUp"},   {"STATION", "tbNurseWardRequestNum"},   {"BILLING", "tbAssessmentNum"},
    {"PATIENT_DATA", "tbLastWalkInNum"},      {"CLINICAL_AREA", "tbKVD_UserLoginNum"}};

// The tables that carry money or charges (bill lines, requests, the ledger, cash assessments,
// receivables, the nurses' log book and communication file, results) and the register of assessment
// numbers issued: every row a workstation adds to them is recorded in clinical_area.tbkvd_rowchanges
// as it is added (kAddedRowsSql), whoever wrote the client.
const Table kAddedRowsRecorded[] = {
    {"BILLING", "tbBillDailyBill"},          {"CLINICAL_AREA", "tbPulmoMaster"},      {"CARDIO", "tbHrtMaster"},
    {"Clinical_Area", "tbPulmoLedger"},      {"BILLING", "tbCashAssessment"},         {"BILLING", "tbReceivableOtherInfo"},
    {"STATION", "tbNurseLogBook"},           {"STATION", "tbNurseCommunicationFile"}, {"CLINICAL_AREA", "tbPulmoResult"},
    {"BILLING", "tbKVD_IssuedAssessment"}};

// A row the workstation role (%1) adds to table %2 is recorded by the owner's trigger: the session's
// role, client address and program, the program's user and workstation, the server's time and the row
// as it was added. The rows other roles add (the set-up, the hospital's other programs) are not.
const char kAddedRowsSql[] =
    "CREATE OR REPLACE TRIGGER kvd_added AFTER INSERT ON %2 FOR EACH ROW WHEN (session_user = '%1') "
    "EXECUTE FUNCTION clinical_area.kvd_record_row_change()";

// An assessment number enters the register as the program's save issues it: with the lines of its
// assessment, in the same transaction (IssueAssessmentNum, then the lines). A number the workstation
// role (%1) registers otherwise, planted ahead of the counter, say, is refused when the transaction
// ends, and nothing of it stays. The owner and the hospital's other programs are not held to it.
const char kRegisterWithItsAssessmentSql[] = R"SQL(
CREATE OR REPLACE FUNCTION billing.kvd_refuse_number_without_assessment() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF NOT EXISTS (SELECT FROM billing.tbcashassessment a WHERE a.refnum = NEW.refnum) THEN
    RAISE EXCEPTION 'The assessment number % is registered without an assessment: a workstation registers a number only with the assessment it saves under it.',
      NEW.refnum USING ERRCODE = 'insufficient_privilege';
  END IF;
  RETURN NULL;
END $$;
REVOKE ALL ON FUNCTION billing.kvd_refuse_number_without_assessment() FROM PUBLIC;
DO $$ BEGIN
  IF NOT EXISTS (SELECT FROM pg_trigger WHERE tgname = 'kvd_with_assessment' AND tgrelid = 'billing.tbkvd_issuedassessment'::regclass) THEN
    CREATE CONSTRAINT TRIGGER kvd_with_assessment AFTER INSERT ON billing.tbkvd_issuedassessment DEFERRABLE INITIALLY DEFERRED
      FOR EACH ROW WHEN (session_user = '%1') EXECUTE FUNCTION billing.kvd_refuse_number_without_assessment();
  END IF;
END $$
)SQL";

// The server's records, written only by the owner's triggers and functions: the workstation role gets
// nothing on them.
const char* const kServerRecords[] = {"clinical_area.tbkvd_accesschanges", "clinical_area.tbkvd_rowchanges",
                                      "clinical_area.tbkvd_savemarks"};

// The triggers on `table` that hand each row `events` touches, and its emptying, to `function`.
// `argument`: the trigger's argument ('counter'), or none.
QStringList recordingTriggers(const QString& table, const char* name, const char* events, const char* function,
                              const char* argument = "") {
  const QString call = QLatin1String(function) + QLatin1Char('(') + QLatin1String(argument) + QLatin1Char(')');
  return {QStringLiteral("CREATE OR REPLACE TRIGGER %1_changes AFTER %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %4")
              .arg(QLatin1String(name), QLatin1String(events), table, call),
          QStringLiteral("CREATE OR REPLACE TRIGGER %1_truncated AFTER TRUNCATE ON %2 FOR EACH STATEMENT EXECUTE FUNCTION %3")
              .arg(QLatin1String(name), table, call)};
}

// The sign-in log: a workstation reads every session's row and adds its own, and changes a row
// only while it is open; a closed session's remarks and sign-out time stay as they were.
const char kOpenSessionsOnlySql[] = R"SQL(
ALTER TABLE clinical_area.tbkvd_userlogin ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS kvd_read ON clinical_area.tbkvd_userlogin;
DROP POLICY IF EXISTS kvd_add ON clinical_area.tbkvd_userlogin;
DROP POLICY IF EXISTS kvd_open_session ON clinical_area.tbkvd_userlogin;
CREATE POLICY kvd_read ON clinical_area.tbkvd_userlogin FOR SELECT TO %1 USING (true);
CREATE POLICY kvd_add ON clinical_area.tbkvd_userlogin FOR INSERT TO %1 WITH CHECK (true);
CREATE POLICY kvd_open_session ON clinical_area.tbkvd_userlogin FOR UPDATE TO %1 USING (logoutdate IS NULL) WITH CHECK (true);
-- Large objects are none of the program's: a superuser's set-up takes their making away (an owner
-- that is no superuser cannot: the set-up then says so).
DO $$ BEGIN
  IF (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) THEN
    REVOKE EXECUTE ON FUNCTION %2 FROM PUBLIC;
  END IF;
END $$
)SQL";

// Advisory locks are none of the workstation role's own (kAdvisoryLockFunctions, %1): a superuser's
// set-up takes them away from every role but the owner of the functions that take the program's
// (save_marks.sql); an owner that is no superuser cannot: the set-up then says so.
const char kOwnersAdvisoryLocksSql[] = R"SQL(
DO $$ BEGIN
  IF (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) THEN
    REVOKE EXECUTE ON FUNCTION %1 FROM PUBLIC;
    EXECUTE format('GRANT EXECUTE ON FUNCTION %1 TO %I',
                   (SELECT pg_get_userbyid(proowner) FROM pg_proc WHERE oid = 'public.kvd_mark_save(uuid)'::regprocedure));
  END IF;
END $$
)SQL";

// What only a fault, or someone signing in with the workstation password outside the program, would
// do, refused to the workstation role (%1): the program revokes only an assessment none of whose
// lines is paid (an official receipt, ORNumber, on a line is its payment) and never takes a
// revocation back; it clears a discharge notice once, now, and leaves a clearance as it was made; a
// stock row it adds starts with nothing on hand. The hospital's other programs and the owner are
// not held to it.
const char kDeskRefusalsSql[] = R"SQL(
CREATE OR REPLACE FUNCTION clinical_area.kvd_refuse_desk_change() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  receipt text;
BEGIN
  IF session_user::text <> '%1' THEN RETURN NEW; END IF;
  IF TG_TABLE_NAME = 'tbcashassessment' THEN
    IF OLD.revoked = 'Y' THEN
      RAISE EXCEPTION 'Assessment % is revoked: a workstation does not take a revocation back.', OLD.refnum
        USING ERRCODE = 'insufficient_privilege';
    END IF;
    IF NEW.revoked = 'Y' THEN
      SELECT min(a.ornumber) INTO receipt FROM billing.tbcashassessment a WHERE a.refnum = OLD.refnum AND a.ornumber IS NOT NULL;
      IF receipt IS NOT NULL THEN
        RAISE EXCEPTION 'Assessment % is paid (official receipt %): a workstation does not revoke it.', OLD.refnum, receipt
          USING ERRCODE = 'insufficient_privilege';
      END IF;
    END IF;
  ELSIF TG_TABLE_NAME = 'tbnursedischargenotice' THEN
    IF OLD.pacleardate IS NOT NULL THEN
      RAISE EXCEPTION 'The discharge notice of admission % was cleared on % by %: a workstation does not change a clearance.',
        OLD.idnum, OLD.pacleardate, coalesce(OLD.paclearby, '?') USING ERRCODE = 'insufficient_privilege';
    END IF;
  ELSIF coalesce(NEW.onhand, 0) <> 0 THEN  -- tbinvent
    RAISE EXCEPTION 'Item % at location % has no stock row: a workstation starts one with nothing on hand, not %.', NEW.itemid,
      NEW.locationid, NEW.onhand USING ERRCODE = 'insufficient_privilege';
  END IF;
  RETURN NEW;
END $$;
REVOKE ALL ON FUNCTION clinical_area.kvd_refuse_desk_change() FROM PUBLIC;
CREATE OR REPLACE TRIGGER kvd_refuse BEFORE UPDATE OF revoked ON billing.tbcashassessment FOR EACH ROW
  WHEN (NEW.revoked IS DISTINCT FROM OLD.revoked) EXECUTE FUNCTION clinical_area.kvd_refuse_desk_change();
CREATE OR REPLACE TRIGGER kvd_refuse BEFORE UPDATE OF pacleardate, paclearby, paclearremarks ON station.tbnursedischargenotice FOR EACH ROW
  WHEN (NEW.pacleardate IS DISTINCT FROM OLD.pacleardate OR NEW.paclearby IS DISTINCT FROM OLD.paclearby
        OR NEW.paclearremarks IS DISTINCT FROM OLD.paclearremarks)
  EXECUTE FUNCTION clinical_area.kvd_refuse_desk_change();
CREATE OR REPLACE TRIGGER kvd_refuse BEFORE INSERT ON inventory.tbinvent FOR EACH ROW EXECUTE FUNCTION clinical_area.kvd_refuse_desk_change()
)SQL";

// The audit trails' and the sign-in log's times, a discharge notice's clearance time, and an audit
// row's number, are the server's: a workstation session (role %1) can neither back-date a row nor
// choose its number. The time is
// the server's wall clock in the database's zone (or the server's own), whatever the session set;
// the program's test clock is honoured only where the database's owner made
// clinical_area.tbkvd_testclock (the tests' databases).
const char kServerStampsSql[] = R"SQL(
CREATE OR REPLACE FUNCTION clinical_area.kvd_stamp() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  zone text;
  now_ timestamp(3);
  numbers text;
BEGIN
  IF session_user::text <> '%1' OR to_regclass('clinical_area.tbkvd_testclock') IS NOT NULL THEN RETURN NEW; END IF;
  SELECT substr(c, strpos(c, '=') + 1) INTO zone FROM pg_db_role_setting d, unnest(d.setconfig) c
   WHERE d.setrole = 0 AND d.setdatabase IN (0, (SELECT oid FROM pg_database WHERE datname = current_database()))
     AND lower(split_part(c, '=', 1)) = 'timezone' ORDER BY d.setdatabase DESC LIMIT 1;
  now_ := (statement_timestamp() AT TIME ZONE coalesce(zone, current_setting('log_timezone')))::timestamp(3);
  IF TG_TABLE_NAME = 'tbkvd_userlogin' THEN
    IF TG_OP = 'INSERT' THEN
      NEW.logindate := now_;
      NEW.logoutdate := NULL;
    ELSIF NEW.logoutdate IS DISTINCT FROM OLD.logoutdate AND NEW.logoutdate IS NOT NULL THEN
      NEW.logoutdate := now_;
    END IF;
    RETURN NEW;
  END IF;
  IF TG_TABLE_NAME = 'tbnursedischargenotice' THEN
    -- the department's clearance of a notice is dated when it is made
    IF OLD.pacleardate IS NULL AND NEW.pacleardate IS NOT NULL THEN NEW.pacleardate := now_; END IF;
    RETURN NEW;
  END IF;
  NEW.transdate := now_;
  -- the number the column's own default drew stands; any other is replaced by the next one
  numbers := pg_get_serial_sequence(quote_ident(TG_TABLE_SCHEMA) || '.' || quote_ident(TG_TABLE_NAME), 'logid');
  BEGIN
    IF NEW.logid IS DISTINCT FROM currval(numbers) THEN NEW.logid := nextval(numbers); END IF;
  EXCEPTION WHEN object_not_in_prerequisite_state THEN
    NEW.logid := nextval(numbers);
  END;
  RETURN NEW;
END $$;
REVOKE ALL ON FUNCTION clinical_area.kvd_stamp() FROM PUBLIC;
CREATE OR REPLACE TRIGGER kvd_stamp BEFORE INSERT ON clinical_area.tbuserlogs FOR EACH ROW EXECUTE FUNCTION clinical_area.kvd_stamp();
CREATE OR REPLACE TRIGGER kvd_stamp BEFORE INSERT ON build_file.tbbuild_userupdatelog FOR EACH ROW EXECUTE FUNCTION clinical_area.kvd_stamp();
CREATE OR REPLACE TRIGGER kvd_stamp BEFORE INSERT OR UPDATE OF logoutdate ON clinical_area.tbkvd_userlogin FOR EACH ROW
  EXECUTE FUNCTION clinical_area.kvd_stamp();
CREATE OR REPLACE TRIGGER kvd_stamp BEFORE UPDATE OF pacleardate ON station.tbnursedischargenotice FOR EACH ROW
  EXECUTE FUNCTION clinical_area.kvd_stamp()
)SQL";

// The rows the program removes, removed for the workstation role (%1) by the owner: by their row
// keys, from the tables in %2 only. The connection sends a workstation's DELETE on such a table this
// way (PgEngine::prepare); the role holds no DELETE right of its own.
const char kOwnerDeletesSql[] = R"SQL(
CREATE OR REPLACE FUNCTION clinical_area.kvd_delete_rows(target regclass, keys bigint[]) RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  removed bigint;
BEGIN
  IF target IS NULL OR target <> ALL (ARRAY[%2]::regclass[]) THEN
    RAISE EXCEPTION 'permission denied for table %', (SELECT relname FROM pg_class WHERE oid = target)
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  EXECUTE format('DELETE FROM %s WHERE @rowkey@ = ANY ($1)', target) USING keys;
  GET DIAGNOSTICS removed = ROW_COUNT;
  RETURN removed;
END $$;
REVOKE ALL ON FUNCTION clinical_area.kvd_delete_rows(regclass, bigint[]) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION clinical_area.kvd_delete_rows(regclass, bigint[]) TO %1
)SQL";

// A workstation's sign-in row (role %1) is numbered by the server: the next number of the owner's
// sequence that no row carries, whatever number the workstation sent (another role's row keeps the
// number it gives, unless it gives none: 0). The sequence starts at
// the highest number there is and, at its end, starts again from 1, passing over the numbers taken:
// neither a workstation nor a row added by hand can stop the sign-ins.
const char kSignInNumbersSql[] = R"SQL(
DO $$ BEGIN
  IF to_regclass('clinical_area.tbkvd_userlogin_numbers') IS NULL THEN
    CREATE SEQUENCE clinical_area.tbkvd_userlogin_numbers AS integer MINVALUE 1 MAXVALUE 2147483647 CYCLE;
    PERFORM setval('clinical_area.tbkvd_userlogin_numbers', greatest(max(logsequence), 1), max(logsequence) IS NOT NULL)
       FROM clinical_area.tbkvd_userlogin;
  END IF;
END $$;
REVOKE ALL ON SEQUENCE clinical_area.tbkvd_userlogin_numbers FROM PUBLIC;
CREATE OR REPLACE FUNCTION clinical_area.kvd_number_sign_in() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  drawn bigint;
  start bigint;
  free bigint;
BEGIN
  IF session_user::text <> '%1' AND NEW.logsequence > 0 THEN RETURN NEW; END IF;
  drawn := nextval('clinical_area.tbkvd_userlogin_numbers');
  start := drawn;
  FOR attempt IN 1..2 LOOP
    IF NOT EXISTS (SELECT FROM clinical_area.tbkvd_userlogin WHERE logsequence = start) THEN
      free := start;
      EXIT;
    END IF;
    -- the first free number after the run of taken numbers that holds `start`; past the largest, from 1
    SELECT min(l.logsequence::bigint) + 1 INTO free FROM clinical_area.tbkvd_userlogin l
     WHERE l.logsequence >= start
       AND NOT EXISTS (SELECT FROM clinical_area.tbkvd_userlogin m WHERE m.logsequence = l.logsequence::bigint + 1);
    EXIT WHEN free <= 2147483647;
    start := 1;
    free := NULL;
  END LOOP;
  IF free IS NULL THEN RAISE EXCEPTION 'Every sign-in number is taken.'; END IF;
  -- the sequence goes on after the number given
  IF free <> drawn THEN PERFORM setval('clinical_area.tbkvd_userlogin_numbers', free); END IF;
  NEW.logsequence := free;
  RETURN NEW;
END $$;
REVOKE ALL ON FUNCTION clinical_area.kvd_number_sign_in() FROM PUBLIC;
CREATE OR REPLACE TRIGGER kvd_number BEFORE INSERT ON clinical_area.tbkvd_userlogin FOR EACH ROW
  EXECUTE FUNCTION clinical_area.kvd_number_sign_in()
)SQL";

// The sign-in log changes as the program changes it: a row's remarks are added to (kept as they
// were, byte for byte, the new activity after them) up to @length@ characters, and an open row is
// closed; nothing else of a row changes. The workstation role (%1) is refused any other change, and
// a row it adds starts with no more remarks than that: another session's rows cannot be rewritten,
// or made so long that every activity line of their user (read and written whole, inside the user's
// saves) takes seconds. The server cannot tell which user a session of the shared role stands for:
// any open row may be added to and closed, as the program does for the same user on two
// workstations and at the lock screen's change of user; so every close is recorded in
// clinical_area.tbkvd_rowchanges, with who closed the row, as is any other change by any role and
// every removal. Only the added activity is not.
const char kSignInLogSql[] = R"SQL(
-- (of the remarks, compared as stored, and the sign-out time: the workstation role changes no other column)
CREATE OR REPLACE FUNCTION clinical_area.kvd_is_sign_in_step(was text, now_ text, wasclosed timestamp, nowclosed timestamp)
RETURNS boolean LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $$
  SELECT (now_ COLLATE "C" IS NOT DISTINCT FROM was COLLATE "C"
          OR (starts_with(now_ COLLATE "C", coalesce(was, '') COLLATE "C") AND length(now_) <= @length@))
     AND (nowclosed IS NOT DISTINCT FROM wasclosed OR wasclosed IS NULL)
$$;
REVOKE ALL ON FUNCTION clinical_area.kvd_is_sign_in_step(text, text, timestamp, timestamp) FROM PUBLIC;
-- (the recording trigger's condition calls it as the session's role)
GRANT EXECUTE ON FUNCTION clinical_area.kvd_is_sign_in_step(text, text, timestamp, timestamp) TO %1;
CREATE OR REPLACE FUNCTION clinical_area.kvd_guard_sign_in() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF session_user::text <> '%1' THEN RETURN NEW; END IF;
  IF length(NEW.remarks) > @length@ AND (TG_OP = 'INSERT' OR NEW.remarks IS DISTINCT FROM OLD.remarks) THEN
    RAISE EXCEPTION 'The remarks of sign-in row % (employee %) would hold % characters, more than the @length@ a sign-in row keeps: sign out and in again, which starts a new row.',
      NEW.logsequence, NEW.employeeid, length(NEW.remarks) USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF TG_OP = 'UPDATE' AND NOT clinical_area.kvd_is_sign_in_step(OLD.remarks, NEW.remarks, OLD.logoutdate, NEW.logoutdate) THEN
    RAISE EXCEPTION 'Sign-in row % (employee %): a workstation adds to its remarks and closes it once, and changes it no other way.',
      OLD.logsequence, OLD.employeeid USING ERRCODE = 'insufficient_privilege';
  END IF;
  RETURN NEW;
END $$;
REVOKE ALL ON FUNCTION clinical_area.kvd_guard_sign_in() FROM PUBLIC;
CREATE OR REPLACE TRIGGER kvd_sign_in_steps BEFORE INSERT OR UPDATE ON clinical_area.tbkvd_userlogin FOR EACH ROW
  EXECUTE FUNCTION clinical_area.kvd_guard_sign_in();
CREATE OR REPLACE TRIGGER kvd_row_changes AFTER UPDATE ON clinical_area.tbkvd_userlogin FOR EACH ROW
  WHEN (NOT clinical_area.kvd_is_sign_in_step(OLD.remarks, NEW.remarks, OLD.logoutdate, NEW.logoutdate)
        OR OLD.logoutdate IS DISTINCT FROM NEW.logoutdate OR OLD.logsequence IS DISTINCT FROM NEW.logsequence OR OLD.logindate IS DISTINCT FROM NEW.logindate
        OR OLD.employeeid::text COLLATE "C" IS DISTINCT FROM NEW.employeeid::text COLLATE "C"
        OR OLD.logaction::text COLLATE "C" IS DISTINCT FROM NEW.logaction::text COLLATE "C")
  EXECUTE FUNCTION clinical_area.kvd_record_row_change();
CREATE OR REPLACE TRIGGER kvd_row_removals AFTER DELETE ON clinical_area.tbkvd_userlogin FOR EACH ROW
  EXECUTE FUNCTION clinical_area.kvd_record_row_change();
CREATE OR REPLACE TRIGGER kvd_row_truncated AFTER TRUNCATE ON clinical_area.tbkvd_userlogin FOR EACH STATEMENT
  EXECUTE FUNCTION clinical_area.kvd_record_row_change()
)SQL";

// The most characters of remarks a sign-in row takes from a workstation (kSignInLogSql).
constexpr int kSignInRemarksLength = 1000000;

// UPDATE on every column of table %1 but those named in %3 (the key among them), to role %2: the
// program's own names, never a user's value.
const char kUpdateAllButSql[] =
    "DO $$ BEGIN EXECUTE (SELECT format('GRANT UPDATE (%s) ON %1 TO %2', string_agg(quote_ident(attname), ', ' ORDER BY attnum)) "
    "FROM pg_attribute WHERE attrelid = '%1'::regclass AND attnum > 0 AND NOT attisdropped AND attname <> ALL ('{%3}')); END $$";

QStringList columnList(const ColumnUpdate& t) {
  QStringList columns;
  for (const char* c : t.columns) columns << QString::fromLatin1(c).toLower();
  return columns;
}

QString serverTable(db::Connection& conn, const char* database, const char* table) {
  return conn.engine().tableText(db::EngineName(QLatin1String(database), QLatin1String(table)));
}

// `database`: an SQL expression giving the database's name.
QString databaseAccess(const QString& database) {
  return QStringLiteral("DO $$ BEGIN EXECUTE format('REVOKE ALL ON DATABASE %1$I FROM PUBLIC; GRANT CONNECT ON DATABASE %1$I TO ") + kRole +
         QStringLiteral("', ") + database + QStringLiteral("); END $$");
}

}  // namespace

QString DatabaseAccessSql(const QString& database) {
  return databaseAccess(QLatin1Char('\'') + QString(database).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''));
}

void GrantWorkstationAccess(db::Connection& conn) {
  const QString missing = QStringLiteral("The department server has no role %1 for the workstations to sign in with. Make it first "
                                         "(sudo -u postgres createuser --pwprompt %1), then run the set-up again.").arg(kRole);
  conn.ExecEngine(db::Sql(u"DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = %1) THEN RAISE EXCEPTION %2; END IF; END $$",
                          kRole, missing).text());
  conn.ExecEngine(QString::fromLatin1(kAccessChangesSql)
                      .replace(QStringLiteral("@origin@"), QLatin1String(kOriginColumns))
                      .replace(QStringLiteral("@largestdraw@"), QString::number(db::kLargestDraw)));
  QStringList sql;
  for (const Table& t : kAccessTables)
    sql << recordingTriggers(serverTable(conn, t.database, t.table), "kvd_access", "INSERT OR UPDATE OR DELETE",
                             "clinical_area.kvd_record_access_change");
  for (const Table& t : kRecordedTables)
    sql << recordingTriggers(serverTable(conn, t.database, t.table), "kvd_row", "UPDATE OR DELETE", "clinical_area.kvd_record_row_change");
  for (const Table& t : kCounterTables)
    sql << recordingTriggers(serverTable(conn, t.database, t.table), "kvd_counter", "INSERT OR UPDATE OR DELETE",
                             "clinical_area.kvd_record_row_change", "'counter'");
  sql << databaseAccess(QStringLiteral("current_database()")) << QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC");
  // Every grant is made anew, so that a run after an update leaves exactly this program's list.
  sql << QStringLiteral(
             "DO $$ DECLARE s name; BEGIN FOR s IN SELECT DISTINCT n.nspname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
             "WHERE c.relkind IN ('r', 'p') AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%' LOOP "
             "EXECUTE format('GRANT USAGE ON SCHEMA %1$I TO %2; REVOKE ALL ON ALL TABLES IN SCHEMA %1$I FROM %2; "
             "REVOKE ALL ON ALL SEQUENCES IN SCHEMA %1$I FROM %2; GRANT SELECT, INSERT ON ALL TABLES IN SCHEMA %1$I TO %2', s); "
             "END LOOP; END $$").replace(QLatin1String("%2"), kRole);
  for (const char* record : kServerRecords) sql << QStringLiteral("REVOKE ALL ON %1 FROM %2").arg(QLatin1String(record), kRole);
  for (const Table& t : kReadOnly) sql << QStringLiteral("REVOKE INSERT ON %1 FROM %2").arg(serverTable(conn, t.database, t.table), kRole);
  for (const Table& t : kNoRowsAdded) sql << QStringLiteral("REVOKE INSERT ON %1 FROM %2").arg(serverTable(conn, t.database, t.table), kRole);
  for (const ColumnUpdate& t : kColumnUpdates)
    sql << QStringLiteral("GRANT UPDATE (%1) ON %2 TO %3").arg(columnList(t).join(QStringLiteral(", ")), serverTable(conn, t.database, t.table), kRole);
  for (const ColumnUpdate& t : kUpdatedAllBut) {
    const QString table = serverTable(conn, t.database, t.table);
    sql << QString::fromLatin1(kUpdateAllButSql).arg(table, kRole, (columnList(t) << QLatin1String(db::kRowKeyColumn)).join(QLatin1Char(',')));
  }
  QStringList deleted;
  for (const Table& t : kDeleted) deleted << db::Sql(u"%1", serverTable(conn, t.database, t.table)).text();
  sql << QString::fromLatin1(kOwnerDeletesSql)
             .replace(QStringLiteral("@rowkey@"), QLatin1String(db::kRowKeyColumn))
             .arg(kRole, deleted.join(QStringLiteral(", ")));
  sql << QString::fromLatin1(kSignInNumbersSql).arg(kRole);
  sql << QString::fromLatin1(kSignInLogSql).arg(kRole).replace(QStringLiteral("@length@"), QString::number(kSignInRemarksLength));
  sql << QString::fromLatin1(kOpenSessionsOnlySql).arg(kRole, QLatin1String(kLargeObjectFunctions));
  sql << QString::fromLatin1(kOwnersAdvisoryLocksSql).arg(QLatin1String(kAdvisoryLockFunctions));
  sql << QString::fromLatin1(kServerStampsSql).arg(kRole);
  sql << QString::fromLatin1(kDeskRefusalsSql).arg(kRole);
  for (const Table& t : kAddedRowsRecorded) sql << QString::fromLatin1(kAddedRowsSql).arg(kRole, serverTable(conn, t.database, t.table));
  sql << QString::fromLatin1(kRegisterWithItsAssessmentSql).arg(kRole);
  conn.ExecEngine(sql.join(QStringLiteral(";\n")));
}

}  // namespace hospital_db
