// The workstation role on a department server set up by `kavdell --init-server`: it does what the
// program does and is refused the rest (the schema, the functions, the records the program only
// adds to); every change to a user's rights or password, by the program or by hand, leaves a row
// in the server's record that the workstation role cannot touch.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTextStream>
#include <memory>

#include "hospital_db/init_server.h"
#include "hospital_db/server_access.h"
#include "components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "support/pg_support.h"

namespace {

using pgtest::PgConnection;
using pgtest::ScratchDatabase;

// Checks what the workstation role may and may not do on a freshly set-up server by sending plain
// SQL through two sessions on one scratch database. The workstation session makes the attempts,
// while the owner's session reads the state before and after, because the workstation role may not
// read some of the tables involved. Most tests walk a table of cases in order against the same
// database, so a later case can depend on rows an earlier one left. A few go through the program's
// own connection or sign-in instead, to show that its statements meet the same rules and leave the
// same records.
class WorkstationRole : public ::testing::Test {
 protected:
  // Builds a database and both sessions anew for each test, since googletest makes a new fixture
  // object per test. Rows, counters and session settings changed in one test are therefore not
  // seen by the next.
  void SetUp() override {
    // GTEST_SKIP returns from here before anything is created, and googletest then leaves the test
    // body out, so the null session pointers are not used.
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    // Static, so it counts on over the tests of one process while the fixture is rebuilt: the
    // first test gets the prefix kavdell_role1_, the second kavdell_role2_.
    static int next = 0;
    scratch_ = std::make_unique<ScratchDatabase>(QStringLiteral("kavdell_role%1_").arg(++next), ScratchDatabase::Contents::Empty);
    ASSERT_TRUE(scratch_->error.isEmpty()) << scratch_->error.toStdString();
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    // The database starts empty so that this call does the whole set-up the tests examine. They
    // also rely on rows being there afterwards, such as request 30001, the rights of employee 1003
    // and the user CLERK.
    ASSERT_TRUE(hospital_db::InitServer(scratch_->uri, true, outStream, errStream)) << err.toStdString();
    owner_ = std::make_unique<PgConnection>(scratch_->uri);
    workstation_ = std::make_unique<PgConnection>(pgtest::WorkstationUri(scratch_->uri));
    ASSERT_TRUE(workstation_->ok()) << workstation_->error().toStdString();
    // session_user is the role that logged in, which SET ROLE does not alter. If this session were
    // the owner's by mistake, the refusals tested below would say nothing about a workstation.
    ASSERT_EQ(workstation_->run(QStringLiteral("SELECT session_user")).text, QLatin1String(hospital_db::kWorkstationRole));
  }
  // Hands back the answer as text, whatever its SQL type: a count arrives as a string such as "1"
  // and a boolean as "t". Callers compare the strings directly or convert them with toInt.
  QString ownerValue(const QString& sql) const { return owner_->run(sql).text; }
  // The newest row of the server's record of access changes: who, from where, for which program
  // user, on which table, for which employee, and what changed.
  QString lastAccessChange() const {
    // concat_ws leaves NULL values out together with their separator, so a missing program user is
    // turned into "-" to keep the fields in their places. A change made by hand then reads: role |
    // local | - | table | 1003 | what changed.
    return ownerValue(QStringLiteral("SELECT concat_ws(' | ', sessionrole, clientaddress, coalesce(programuser, '-'), tablename, "
                                     "employeeid, change) FROM clinical_area.tbkvd_accesschanges ORDER BY changedon DESC LIMIT 1"));
  }
  QString accessChangeCount() const { return ownerValue(QStringLiteral("SELECT count(*) FROM clinical_area.tbkvd_accesschanges")); }

  // Declared before the sessions because members are destroyed in reverse order: both connections
  // are closed by the time the scratch database goes.
  std::unique_ptr<ScratchDatabase> scratch_;
  std::unique_ptr<PgConnection> owner_, workstation_;
};

// What a workstation may not do, with the table or object whose rows or definition must be as
// they were afterwards.
struct Refusal {
  const char* what;
  // Sent without a BEGIN, so a statement that wrongly got through would be committed at once and
  // show in the owner's second reading.
  const char* statement;
  const char* unchanged;  // a query whose answer the attempt must leave as it was
};

// Each case takes the owner's reading, makes the attempt, checks that the error is about rights,
// and takes the same reading again. Both halves matter: the error shows that the attempt was
// refused, and the equal readings show that nothing was done before the refusal.
TEST_F(WorkstationRole, IsRefusedEverythingTheProgramNeverDoes) {
  // rows in the logs, added as the program adds them
  for (const char* sql : {"INSERT INTO clinical_area.tbuserlogs (deptid, employeecode, remarks, transdate) VALUES ('PA', '1001', 'kept', getdate())",
                          "INSERT INTO build_file.tbbuild_userupdatelog (userid, deptcode, action, transdate) VALUES ('1001', 'PA', 'KEPT', getdate())",
                          "INSERT INTO clinical_area.tbkvd_userlogin (logsequence, employeeid, remarks) VALUES (990001, '1001', 'LogIn:')"}) {
    const pgtest::Outcome added = workstation_->run(QString::fromLatin1(sql));
    // The log cases below need a row to work on: on an empty table a count would be 0 before and
    // after even if the removal had been carried out.
    ASSERT_FALSE(added.error) << sql << ": " << added.text.toStdString();
  }
  // The reading has to suit the attempt. A count shows rows added or removed but not rewritten
  // ones, so the UPDATE cases mostly hash the column concerned, and the ALTER and CREATE cases
  // look in the catalogs. Each string_agg has its own ORDER BY, as PostgreSQL promises no row
  // order without one and the hash would change with it.
  const Refusal cases[] = {
      {"DROP a table", "DROP TABLE clinical_area.tbuserlogs", "SELECT count(*) FROM clinical_area.tbuserlogs"},
      {"DROP a function", "DROP FUNCTION tsql_fold(text)", "SELECT count(*) FROM pg_proc WHERE proname = 'tsql_fold'"},
      {"ALTER a table", "ALTER TABLE clinical_area.tbpulmomaster ADD COLUMN kv_probe int",
       "SELECT count(*) FROM information_schema.columns WHERE table_name = 'tbpulmomaster'"},
      {"ALTER away the record's trigger", "ALTER TABLE clinical_area.tbpulmouserrights DISABLE TRIGGER kvd_access_changes",
       "SELECT tgenabled FROM pg_trigger WHERE tgname = 'kvd_access_changes' AND tgrelid = 'clinical_area.tbpulmouserrights'::regclass"},
      {"ALTER a function", "ALTER FUNCTION getdate() RENAME TO kv_probe", "SELECT count(*) FROM pg_proc WHERE proname = 'getdate'"},
      {"TRUNCATE the audit trail", "TRUNCATE clinical_area.tbuserlogs", "SELECT count(*) FROM clinical_area.tbuserlogs"},
      {"TRUNCATE a table the program deletes from", "TRUNCATE clinical_area.tbpulmoresult",
       "SELECT count(*) FROM clinical_area.tbpulmoresult"},
      {"CREATE FUNCTION", "CREATE FUNCTION public.kv_probe() RETURNS int LANGUAGE sql AS 'SELECT 1'",
       "SELECT count(*) FROM pg_proc WHERE proname = 'kv_probe'"},
      {"CREATE OR REPLACE a server function", "CREATE OR REPLACE FUNCTION getdate() RETURNS timestamp LANGUAGE sql AS 'SELECT now()::timestamp'",
       "SELECT md5(prosrc) FROM pg_proc WHERE proname = 'getdate'"},
      {"CREATE a temporary FUNCTION", "CREATE FUNCTION pg_temp.kv_probe() RETURNS int LANGUAGE sql AS 'SELECT 1'",
       "SELECT count(*) FROM pg_proc WHERE proname = 'kv_probe'"},
      {"CREATE TABLE", "CREATE TABLE clinical_area.kv_probe (x int)", "SELECT count(*) FROM pg_class WHERE relname = 'kv_probe'"},
      {"CREATE SCHEMA", "CREATE SCHEMA kv_probe", "SELECT count(*) FROM pg_namespace WHERE nspname = 'kv_probe'"},
      {"UPDATE the audit trail", "UPDATE clinical_area.tbuserlogs SET remarks = 'nothing happened'",
       "SELECT md5(string_agg(remarks, '' ORDER BY logid)) FROM clinical_area.tbuserlogs"},
      {"DELETE the audit trail", "DELETE FROM clinical_area.tbuserlogs", "SELECT count(*) FROM clinical_area.tbuserlogs"},
      {"UPDATE the user-update log", "UPDATE build_file.tbbuild_userupdatelog SET userid = 'NOBODY'",
       "SELECT md5(string_agg(userid, '' ORDER BY kv_row)) FROM build_file.tbbuild_userupdatelog"},
      {"DELETE the user-update log", "DELETE FROM build_file.tbbuild_userupdatelog",
       "SELECT count(*) FROM build_file.tbbuild_userupdatelog"},
      {"UPDATE who signed in", "UPDATE clinical_area.tbkvd_userlogin SET employeeid = 'NOBODY'",
       "SELECT md5(string_agg(employeeid, '' ORDER BY logsequence)) FROM clinical_area.tbkvd_userlogin"},
      {"DELETE the sign-in log", "DELETE FROM clinical_area.tbkvd_userlogin", "SELECT count(*) FROM clinical_area.tbkvd_userlogin"},
      {"INSERT into the record of access changes",
       "INSERT INTO clinical_area.tbkvd_accesschanges (sessionrole, clientaddress, tablename, change) VALUES ('x', 'x', 'x', 'x')",
       "SELECT count(*) FROM clinical_area.tbkvd_accesschanges"},
      {"UPDATE the record of access changes", "UPDATE clinical_area.tbkvd_accesschanges SET change = 'nothing'",
       "SELECT md5(string_agg(change, '' ORDER BY changedon)) FROM clinical_area.tbkvd_accesschanges"},
      {"DELETE the record of access changes", "DELETE FROM clinical_area.tbkvd_accesschanges",
       "SELECT count(*) FROM clinical_area.tbkvd_accesschanges"},
      {"read the record of access changes", "SELECT * FROM clinical_area.tbkvd_accesschanges",
       "SELECT count(*) FROM clinical_area.tbkvd_accesschanges"},
      {"add a user", "INSERT INTO password.tbpasswordmaster (employeeid, userid, passwordhash) VALUES ('1005', 'NURSE', 'x')",
       "SELECT count(*) FROM password.tbpasswordmaster"},
      {"change a password", "UPDATE password.tbpasswordmaster SET passwordhash = 'x' WHERE userid = 'CLERK'",
       "SELECT md5(string_agg(passwordhash, '' ORDER BY userid)) FROM password.tbpasswordmaster"},
      {"open a department to a user", "INSERT INTO station.tbuserdepartmentaccess (employeeid, departmentid) VALUES ('1003', '31')",
       "SELECT count(*) FROM station.tbuserdepartmentaccess"},
      {"rewrite the amounts of the requests", "UPDATE clinical_area.tbpulmomaster SET amount = 0.01",
       "SELECT md5(string_agg(amount::text, ',' ORDER BY requestnum)) FROM clinical_area.tbpulmomaster"},
      {"move requests to another slip", "UPDATE clinical_area.tbpulmomaster SET refnum = 'C0001PA'",
       "SELECT md5(string_agg(refnum, ',' ORDER BY requestnum)) FROM clinical_area.tbpulmomaster"},
      {"rewrite who made the requests and when", "UPDATE clinical_area.tbpulmomaster SET userid = 'CLERK', transdate = '2020-01-01'",
       "SELECT md5(string_agg(userid || transdate::text, ',' ORDER BY requestnum)) FROM clinical_area.tbpulmomaster"},
      {"zero the log book's amounts", "UPDATE station.tbnurselogbook SET amount = 0, quantity = 0",
       "SELECT md5(string_agg(amount::text || quantity::text, ',' ORDER BY kv_row)) FROM station.tbnurselogbook"},
      {"move a result to another request", "UPDATE clinical_area.tbpulmoresult SET requestnum = requestnum || 'X'",
       "SELECT md5(string_agg(requestnum, ',' ORDER BY requestnum)) FROM clinical_area.tbpulmoresult"},
      {"renumber a walk-in patient", "UPDATE patient_data.tbcashpatient SET hospnum = 'W0001'",
       "SELECT md5(string_agg(hospnum, ',' ORDER BY hospnum)) FROM patient_data.tbcashpatient"},
      {"add a holiday", "INSERT INTO build_file.tbcoholiday (holidaydate, holidayname) VALUES ('2026-02-02', 'kv_probe')",
       "SELECT count(*) FROM build_file.tbcoholiday"},
      {"add a doctor", "INSERT INTO build_file.tbcodoctor (doctorid, lastname) VALUES ('D9999', 'KV_PROBE')",
       "SELECT count(*) FROM build_file.tbcodoctor"},
      {"add a second hospital row (site code, passwords)", "INSERT INTO patient_data.tbhospitalinfo (clientname) VALUES ('KOV')",
       "SELECT count(*) FROM patient_data.tbhospitalinfo"},
      {"add a second department settings row", "INSERT INTO clinical_area.tbhospitalinfo (ismarkup) VALUES (0)",
       "SELECT count(*) FROM clinical_area.tbhospitalinfo"},
      {"read the record of changed rows", "SELECT * FROM clinical_area.tbkvd_rowchanges", "SELECT count(*) FROM clinical_area.tbkvd_rowchanges"},
      {"add to the record of changed rows",
       "INSERT INTO clinical_area.tbkvd_rowchanges (sessionrole, clientaddress, tablename, operation) VALUES ('x', 'x', 'x', 'x')",
       "SELECT count(*) FROM clinical_area.tbkvd_rowchanges"},
      {"clear the record of changed rows", "DELETE FROM clinical_area.tbkvd_rowchanges", "SELECT count(*) FROM clinical_area.tbkvd_rowchanges"},
      {"ALTER away the record of changed rows", "ALTER TABLE clinical_area.tbpulmoresult DISABLE TRIGGER kvd_row_changes",
       "SELECT tgenabled FROM pg_trigger WHERE tgname = 'kvd_row_changes' AND tgrelid = 'clinical_area.tbpulmoresult'::regclass"},
      {"change the schema version", "UPDATE clinical_area.tbkvd_schemaversion SET schemaversion = 0",
       "SELECT max(schemaversion) FROM clinical_area.tbkvd_schemaversion"},
      {"give itself more", "ALTER ROLE kavdell_workstation CREATEDB", "SELECT rolcreatedb FROM pg_roles WHERE rolname = 'kavdell_workstation'"},
      {"DELETE from a work table itself", "DELETE FROM clinical_area.tbpulmochargeslip", "SELECT count(*) FROM clinical_area.tbpulmochargeslip"},
      {"DELETE a result itself", "DELETE FROM clinical_area.tbpulmoresult", "SELECT count(*) FROM clinical_area.tbpulmoresult"},
      {"remove the audit trail through the owner's removal",
       "SELECT clinical_area.kvd_delete_rows('clinical_area.tbuserlogs', ARRAY(SELECT kv_row FROM clinical_area.tbuserlogs))",
       "SELECT count(*) FROM clinical_area.tbuserlogs"},
      {"remove the requests through the owner's removal",
       "SELECT clinical_area.kvd_delete_rows('clinical_area.tbpulmomaster', ARRAY(SELECT kv_row FROM clinical_area.tbpulmomaster))",
       "SELECT count(*) FROM clinical_area.tbpulmomaster"},
      {"push the sign-in numbers to their end", "SELECT setval('clinical_area.tbkvd_userlogin_numbers', 2147483647)",
       "SELECT last_value FROM clinical_area.tbkvd_userlogin_numbers"},
      {"draw sign-in numbers", "SELECT nextval('clinical_area.tbkvd_userlogin_numbers')",
       "SELECT last_value FROM clinical_area.tbkvd_userlogin_numbers"},
      {"hold the sign-in counter's row", "SELECT * FROM clinical_area.tbkvd_userloginnum FOR UPDATE",
       "SELECT count(*) FROM clinical_area.tbkvd_userloginnum"},
      {"change the sign-in counter", "UPDATE clinical_area.tbkvd_userloginnum SET lastsequence = 2147483647",
       "SELECT max(lastsequence) FROM clinical_area.tbkvd_userloginnum"},
      {"hold the rights work table's rows", "SELECT * FROM clinical_area.tbpulmodumpuserrights FOR SHARE",
       "SELECT count(*) FROM clinical_area.tbpulmodumpuserrights"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const QString before = ownerValue(QString::fromLatin1(c.unchanged));
    const pgtest::Outcome tried = workstation_->run(QString::fromLatin1(c.statement));
    EXPECT_TRUE(tried.error) << c.statement;
    // PostgreSQL words a missing privilege as "permission denied" and an attempt on another role's
    // object as "must be owner". Checking the wording keeps a mistyped table or column in a case
    // from passing as a refusal.
    EXPECT_TRUE(tried.text.startsWith(QStringLiteral("permission denied")) || tried.text.startsWith(QStringLiteral("must be owner")))
        << tried.text.toStdString();
    EXPECT_EQ(ownerValue(QString::fromLatin1(c.unchanged)), before);
  }
  // Each of the two logs ends with the single row added at the top of the test. This also shows
  // that the set-up itself leaves both logs empty, which the numbering test further down builds
  // on.
  EXPECT_EQ(ownerValue(QStringLiteral("SELECT count(*) FROM clinical_area.tbuserlogs")), QStringLiteral("1"));
  EXPECT_EQ(ownerValue(QStringLiteral("SELECT count(*) FROM clinical_area.tbkvd_userlogin")), QStringLiteral("1"));
}

// The tables the program changes only in part: the columns it writes are the workstation role's
// to change, and each other column is refused.
struct ColumnGrant {
  const char* table;
  const char* writable;  // comma-separated; "*" every column but the key
  // Refused to the workstation role even where writable is "*".
  const char* key;
};

// Goes over the columns the table really has, not a list kept here, so a column added to one of
// these tables is tested without a change to this test. It then counts as refused until it is
// named in writable, except in the table marked "*".
TEST_F(WorkstationRole, ChangesOnlyTheColumnsTheProgramWrites) {
  const ColumnGrant cases[] = {
      {"clinical_area.tbpulmomaster", "requeststatus,reasoncancellation,printed", "requestnum"},
      {"station.tbnursecommunicationfile", "recordstatus,referencenum,printed", "requestnum"},
      {"station.tbnurselogbook",
       "recordstatus,referencenum,processby,processdate,resultby,resultdate,requestprintedby,requestprintdate", "requestnum"},
      {"patient_data.tbcashpatient", "lastname,firstname,middlename,address1,address2,address3,zipcode,sex,birthdate,civilstatusid,age",
       "hospnum"},
      {"clinical_area.tbpulmoresult", "*", "requestnum"},
      {"clinical_area.tbkvd_userlogin", "remarks,logoutdate", "logsequence"},
  };
  for (const ColumnGrant& c : cases) {
    const QString table = QString::fromLatin1(c.table);
    const QStringList writable = QString::fromLatin1(c.writable).split(QLatin1Char(','));
    // Attribute numbers below 1 are PostgreSQL's system columns, and a dropped column stays in
    // pg_attribute marked attisdropped; neither can be updated by name. kv_row is left out as
    // well, so this test makes no statement about it.
    const QStringList columns =
        ownerValue(QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute WHERE attrelid = '%1'::regclass "
                                  "AND attnum > 0 AND NOT attisdropped AND attname <> 'kv_row'").arg(table))
            .split(QLatin1Char(','));
    // A misspelt key would match no column, and under "*" the real key would then be expected to
    // be writable. Stopping here names the table at fault instead.
    ASSERT_TRUE(columns.contains(QLatin1String(c.key))) << c.table;
    for (const QString& column : columns) {
      SCOPED_TRACE((table + QLatin1Char('.') + column).toStdString());
      // The key is ruled out before "*" is looked at, or the wildcard would let it in. For
      // clinical_area.tbpulmoresult, requestnum gives false and interpretation gives true; for
      // clinical_area.tbpulmomaster, requeststatus gives true and amount, which is not listed,
      // gives false.
      const bool allowed = column != QLatin1String(c.key) && (writable == QStringList{QStringLiteral("*")} || writable.contains(column));
      // refused when the statement is planned, so that no row needs to match
      const pgtest::Outcome tried = workstation_->run(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE false").arg(table, column));
      // Holds in both directions: a column the program writes must be accepted, and another one
      // must be refused. As the statement sets the column to itself, PostgreSQL asks for the right
      // to read it as well as to change it.
      EXPECT_EQ(tried.error, !allowed) << tried.text.toStdString();
      if (tried.error) {
        EXPECT_TRUE(tried.text.startsWith(QStringLiteral("permission denied"))) << tried.text.toStdString();
      }
    }
    // The loop above sees only names the table has, so a misspelt name in writable would go
    // unnoticed there. This looks the other way, from the list to the table.
    for (const QString& column : writable) {
      if (column != QLatin1String("*")) {
        EXPECT_TRUE(columns.contains(column)) << c.table << " has no column " << column.toStdString();
      }
    }
  }
}

// A change or removal of a request, a result or a nurses' record, by hand or by the program: the
// server's record keeps the row as it was, the columns changed, and who.
struct RowChange {
  const char* what;
  const char* statement;  // run as the workstation role
  int recorded;           // rows it adds to the record
  // In place of a request number, L stands for the lowest one in the log book, C for the lowest
  // one in the communication file and * for whichever row comes out newest. "-" as the last part
  // means that no changed columns are recorded, as for a removal.
  const char* newest;     // the newest of them: table | operation | the row's request | what changed
};

TEST_F(WorkstationRole, EveryChangeOrRemovalOfRequestsResultsAndNursesRecordsIsRecorded) {
  const QString role = QString::fromLatin1(hospital_db::kWorkstationRole);
  const QString results = ownerValue(QStringLiteral("SELECT count(*) FROM clinical_area.tbpulmoresult"));
  // The last case removes every result and expects that many new records. With no results it would
  // expect 0 and its check of the newest record would be passed over.
  ASSERT_GT(results.toInt(), 0);
  // The removal of the results stands last because it empties the table. Its expected count comes
  // from the reading taken before the first case, so no case placed before it may add or remove a
  // result.
  const RowChange cases[] = {
      {"a request's status by hand", "UPDATE clinical_area.tbpulmomaster SET requeststatus = 'R' WHERE requestnum = '30001'", 1,
       "clinical_area.tbpulmomaster | UPDATE | 30001 | {\"requeststatus\": \"R\"}"},
      {"nothing changed is no change", "UPDATE clinical_area.tbpulmomaster SET requeststatus = requeststatus WHERE requestnum = '30001'", 0, ""},
      {"the log book's status", "UPDATE station.tbnurselogbook SET recordstatus = 'Z' WHERE requestnum = (SELECT min(requestnum) FROM station.tbnurselogbook)", 1,
       "station.tbnurselogbook | UPDATE | L | {\"recordstatus\": \"Z\"}"},
      {"the communication file's status",
       "UPDATE station.tbnursecommunicationfile SET printed = 'Z' WHERE requestnum = (SELECT min(requestnum) FROM station.tbnursecommunicationfile)", 1,
       "station.tbnursecommunicationfile | UPDATE | C | {\"printed\": \"Z\"}"},
      {"every result removed, as the program removes one",
       "SELECT clinical_area.kvd_delete_rows('clinical_area.tbpulmoresult', ARRAY(SELECT kv_row FROM clinical_area.tbpulmoresult))",
       results.toInt(), "clinical_area.tbpulmoresult | DELETE | * | -"},
  };
  for (const RowChange& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = ownerValue(QStringLiteral("SELECT count(*) FROM clinical_area.tbkvd_rowchanges")).toInt();
    const pgtest::Outcome done = workstation_->run(QString::fromLatin1(c.statement));
    ASSERT_FALSE(done.error) << done.text.toStdString();
    // An exact count, so that a change recorded twice fails as well as one not recorded. A
    // statement touching several rows adds one record for each row, not one for the statement.
    EXPECT_EQ(ownerValue(QStringLiteral("SELECT count(*) FROM clinical_area.tbkvd_rowchanges")).toInt(), before + c.recorded);
    // With nothing added, the newest record is still that of an earlier case and has nothing to do
    // with this one.
    if (c.recorded == 0) continue;
    // The bars around the marker make the replacement exact: only a lone L or C between two bars
    // is filled in, while the same letters inside a table name or an operation stay as they are.
    const QString request = QStringLiteral("| %1 |");
    const QString expected = role + QStringLiteral(" | local | ") +
                             QString::fromLatin1(c.newest)
                                 .replace(request.arg(QLatin1Char('L')), request.arg(ownerValue(QStringLiteral("SELECT min(requestnum) FROM station.tbnurselogbook"))))
                                 .replace(request.arg(QLatin1Char('C')),
                                          request.arg(ownerValue(QStringLiteral("SELECT min(requestnum) FROM station.tbnursecommunicationfile"))));
    // One statement removed several rows, and which of their records sorts newest is not fixed.
    // The query then selects a literal * in place of the request number, and the other fields are
    // still compared.
    const bool many = expected.contains(request.arg(QLatin1Char('*')));
    const QString newest = ownerValue(
        QStringLiteral("SELECT concat_ws(' | ', sessionrole, clientaddress, tablename, operation, %1, coalesce(changed::text, '-')) "
                       "FROM (SELECT * FROM clinical_area.tbkvd_rowchanges ORDER BY changedon DESC LIMIT 1) r")
            .arg(QLatin1String(many ? "'*'" : "before ->> 'requestnum'")));
    EXPECT_EQ(newest.toStdString(), expected.toStdString());
  }
  // what was removed can be read back whole from the record
  EXPECT_EQ(ownerValue(QStringLiteral("SELECT count(DISTINCT before ->> 'requestnum') FROM clinical_area.tbkvd_rowchanges WHERE operation = 'DELETE' "
                                      "AND before ? 'interpretation'")),
            results);
}

// The sign-in log holds what the program writes, the way it writes it: a closed session stays as
// it was closed.
TEST_F(WorkstationRole, ChangesOnlyAnOpenSessionsSignInRow) {
  // Uses EXPECT, not ASSERT, because googletest's fatal assertions return without a value and
  // cannot stand in a function that returns one. After a failure the test goes on with the text it
  // got.
  const auto value = [this](const char* sql) {
    const pgtest::Outcome done = workstation_->run(QString::fromLatin1(sql));
    EXPECT_FALSE(done.error) << sql << ": " << done.text.toStdString();
    return done.text;
  };
  // The server gives the row a number of its own in place of 990002, so the statements below find
  // it by its employee and its empty sign-out time, not by number.
  value("INSERT INTO clinical_area.tbkvd_userlogin (logsequence, employeeid, logaction, remarks) VALUES (990002, '1001', 'LOGIN', 'LogIn:')");
  // the open session's remarks and sign-out as the program writes them; then the session is closed
  EXPECT_EQ(value("WITH u AS (UPDATE clinical_area.tbkvd_userlogin SET remarks = 'LogIn: Open Form;' WHERE employeeid = '1001' AND logoutdate IS NULL "
                  "RETURNING 1) SELECT count(*) FROM u"),
            QStringLiteral("1"));
  // RETURNING inside WITH turns the number of rows changed into a value that can be compared. The
  // 1 is the row opened above; from here on it has a sign-out time, so the same WHERE would no
  // longer find it.
  EXPECT_EQ(value("WITH u AS (UPDATE clinical_area.tbkvd_userlogin SET logoutdate = getdate() WHERE employeeid = '1001' AND logoutdate IS NULL "
                  "RETURNING 1) SELECT count(*) FROM u"),
            QStringLiteral("1"));
  const QString closed = QStringLiteral("SELECT md5(string_agg(concat_ws('/', remarks, logoutdate), ',' ORDER BY logsequence)) "
                                        "FROM clinical_area.tbkvd_userlogin");
  // Read after the row was closed, since the closing itself changes the hash. It covers the
  // remarks and the sign-out time, the two columns the workstation role has the right to change.
  const QString before = ownerValue(closed);
  // The role holds the right to both columns, so this attempt raises no error: it succeeds and
  // changes 0 rows. A test that waited for a refusal here would fail, which is why the count and
  // the hash are checked.
  EXPECT_EQ(value("WITH u AS (UPDATE clinical_area.tbkvd_userlogin SET remarks = 'nothing happened', logoutdate = '2020-01-01' "
                  "WHERE logoutdate IS NOT NULL RETURNING 1) SELECT count(*) FROM u"),
            QStringLiteral("0"));
  EXPECT_EQ(ownerValue(closed), before);
}

// A change to the sign-in log, by the workstation role or the owner, on one of two open rows (%1
// the row of employee 1001, %2 of 1002).
struct SignInChange {
  const char* what;
  bool asOwner;
  const char* statement;
  // Means that the statement ends in an error. One that is accepted but leaves the row as it was,
  // like the second closing, counts as not refused.
  bool refused;
  bool recorded;  // adds a row to the server's record of changed rows
};

// The workstation role changes a sign-in row only as the program does: its remarks added to, up to
// a million characters, and an open row closed once. Whoever closes a row, changes one in any other
// way or removes one is recorded.
TEST_F(WorkstationRole, ChangesTheSignInLogOnlyAsTheProgramDoes) {
  // The 0 sent as the number is replaced by the server, and RETURNING brings back the number the
  // row really got. The remarks begin as an empty string, not NULL, because text appended to NULL
  // with || would give NULL.
  const auto open = [this](const char* employee) {
    return workstation_
        ->run(QStringLiteral("INSERT INTO clinical_area.tbkvd_userlogin (logsequence, employeeid, logaction, remarks) "
                             "VALUES (0, '%1', 'LogIn:', '') RETURNING logsequence").arg(QLatin1String(employee)))
        .text;
  };
  const QString first = open("1001"), second = open("1002");
  // The cases are steps in the life of two rows and depend on their order. Row %2 is filled from 0
  // to 1,000,000 characters, so the next single character is refused; then it is closed, closed
  // again, reopened by the owner, given to another employee and removed. Row %1 stays open and
  // takes the activity lines and the attempts to rewrite them.
  const SignInChange cases[] = {
      {"the program's activity line", false, "UPDATE clinical_area.tbkvd_userlogin SET remarks = remarks || 'Open Form; ' WHERE logsequence = %1",
       false, false},
      {"up to the most a row keeps", false,
       "UPDATE clinical_area.tbkvd_userlogin SET remarks = remarks || repeat('x', 1000000 - length(remarks)) WHERE logsequence = %2", false,
       false},
      {"one character more", false, "UPDATE clinical_area.tbkvd_userlogin SET remarks = remarks || 'x' WHERE logsequence = %2", true, false},
      {"50 MB of remarks", false,
       "UPDATE clinical_area.tbkvd_userlogin SET remarks = remarks || repeat('x', 50000000) WHERE logsequence = %1", true, false},
      {"a row begun with them", false,
       "INSERT INTO clinical_area.tbkvd_userlogin (logsequence, employeeid, logaction, remarks) VALUES (0, '1003', 'LogIn:', "
       "repeat('x', 1000001))",
       true, false},
      {"the remarks rewritten", false, "UPDATE clinical_area.tbkvd_userlogin SET remarks = 'Exit program;' WHERE logsequence = %1", true,
       false},
      {"the remarks cut short", false, "UPDATE clinical_area.tbkvd_userlogin SET remarks = 'Open' WHERE logsequence = %1", true, false},
      {"their case changed", false, "UPDATE clinical_area.tbkvd_userlogin SET remarks = upper(remarks) WHERE logsequence = %1", true, false},
      {"another employee's row closed", false, "UPDATE clinical_area.tbkvd_userlogin SET logoutdate = getdate() WHERE logsequence = %2",
       false, true},
      {"closed again", false,
       "UPDATE clinical_area.tbkvd_userlogin SET logoutdate = getdate(), remarks = remarks || 'y' WHERE logsequence = %2", false, false},
      {"the owner's activity line", true, "UPDATE clinical_area.tbkvd_userlogin SET remarks = remarks || 'Click Save; ' WHERE logsequence = %1",
       false, false},
      {"the owner's rewrite", true, "UPDATE clinical_area.tbkvd_userlogin SET remarks = 'nothing happened' WHERE logsequence = %1", false,
       true},
      {"the owner's reopening", true, "UPDATE clinical_area.tbkvd_userlogin SET logoutdate = NULL WHERE logsequence = %2", false, true},
      {"the owner's change of employee", true, "UPDATE clinical_area.tbkvd_userlogin SET employeeid = '1003' WHERE logsequence = %2", false,
       true},
      {"the owner's removal", true, "DELETE FROM clinical_area.tbkvd_userlogin WHERE logsequence = %2", false, true},
  };
  const QString rows = QStringLiteral("SELECT md5(string_agg(concat_ws('/', logsequence, employeeid, remarks, logoutdate), ',' ORDER BY "
                                      "logsequence)) FROM clinical_area.tbkvd_userlogin");
  const QString records =
      QStringLiteral("SELECT count(*) FROM clinical_area.tbkvd_rowchanges WHERE tablename = 'clinical_area.tbkvd_userlogin'");
  for (const SignInChange& c : cases) {
    SCOPED_TRACE(c.what);
    const QString before = ownerValue(rows), recordedBefore = ownerValue(records);
    // Done with replace because a statement holds only one of the two markers. QString::arg fills
    // the lowest marker it finds, so arg(first) on a statement with only %2 would put the wrong
    // row's number there.
    const QString sql = QString::fromLatin1(c.statement).replace(QStringLiteral("%1"), first).replace(QStringLiteral("%2"), second);
    const pgtest::Outcome done = (c.asOwner ? owner_ : workstation_)->run(sql);
    EXPECT_EQ(done.error, c.refused) << done.text.left(300).toStdString();
    if (c.refused) {
      // The hash covers number, employee, remarks and sign-out time of the whole log, so a refused
      // statement must have left the other rows alone too.
      EXPECT_EQ(ownerValue(rows).toStdString(), before.toStdString());
    }
    // Five cases add a record: the closing of the other employee's row and the owner's rewrite,
    // reopening, change of employee and removal. The query below reads them back in that order. A
    // removal has no changed columns, so concat_ws leaves a bare DELETE.
    EXPECT_EQ(ownerValue(records).toInt() - recordedBefore.toInt(), c.recorded ? 1 : 0);
  }
  // who did what, and which columns changed
  EXPECT_EQ(ownerValue(QStringLiteral("SELECT string_agg(concat_ws(' ', sessionrole, operation, (SELECT string_agg(k, ',') FROM "
                                      "jsonb_object_keys(changed) k)), '; ' ORDER BY changedon) FROM clinical_area.tbkvd_rowchanges "
                                      "WHERE tablename = 'clinical_area.tbkvd_userlogin'"))
                .toStdString(),
            QStringLiteral("%1 UPDATE logoutdate; %2 UPDATE remarks; %2 UPDATE logoutdate; %2 UPDATE employeeid; %2 DELETE")
                .arg(QLatin1String(hospital_db::kWorkstationRole), ownerValue(QStringLiteral("SELECT session_user")))
                .toStdString());
}

// The audit trails and the sign-in log carry the server's time and an audit row the server's
// number, whatever a workstation session sends or sets for itself.
TEST_F(WorkstationRole, StampsAuditAndSignInRowsWithTheServersClock) {
  const auto run = [this](const QString& sql) {
    const pgtest::Outcome done = workstation_->run(sql);
    EXPECT_FALSE(done.error) << sql.toStdString() << ": " << done.text.toStdString();
  };
  // the session's own zone and the program's clock setting count for nothing
  run(QStringLiteral("SET TimeZone = 'Pacific/Kiritimati'; SELECT set_config('kavdell.now', '2020-01-01 00:00:00', false)"));
  // Sends no logid, so the column draws its number itself, while the next statement chooses 999999
  // by hand. The remarks differ so that the checks below can find both rows without knowing their
  // numbers.
  run(QStringLiteral("INSERT INTO clinical_area.tbuserlogs (deptid, employeecode, remarks, transdate) VALUES ('PA', '1001', 'drawn', '2020-01-01')"));
  run(QStringLiteral("INSERT INTO clinical_area.tbuserlogs (logid, deptid, employeecode, remarks, transdate) "
                     "VALUES (999999, 'PA', 'ADMIN', 'ADMIN deleted the record', '2020-01-01')"));
  run(QStringLiteral("INSERT INTO build_file.tbbuild_userupdatelog (userid, deptcode, action, transdate) VALUES ('1001', 'PA', 'BACKDATED', '2020-01-01')"));
  // (the server numbers the row: 990003 gives way to its number)
  const QString row = workstation_->run(QStringLiteral("INSERT INTO clinical_area.tbkvd_userlogin (logsequence, employeeid, logaction, "
                                                       "logindate, remarks, logoutdate) VALUES (990003, '1001', 'LOGIN', '2020-01-01', "
                                                       "'LogIn:', '2020-01-02') RETURNING logsequence"))
                          .text;
  // Read before the row is closed, as it shows what became of the sign-out time sent with the
  // INSERT: 2020-01-02 was dropped and the row began open. The UPDATE that follows sends the same
  // date again, to see that closing takes the server's time as well.
  const QString open = ownerValue(QStringLiteral("SELECT logoutdate IS NULL FROM clinical_area.tbkvd_userlogin WHERE logsequence = %1").arg(row));
  run(QStringLiteral("UPDATE clinical_area.tbkvd_userlogin SET logoutdate = '2020-01-02' WHERE logsequence = %1").arg(row));
  EXPECT_EQ(open, QStringLiteral("t")) << "a sign-in row begins open";
  // every time within a minute of the server's clock in its own zone
  const QString recent = QStringLiteral("abs(extract(epoch FROM %1 - (now() AT TIME ZONE current_setting('log_timezone')))) < 60");
  // bool_and gives "t" only if both rows hold a recent time, and NULL if no row was found, so a
  // lost row fails too. A kept 2020-01-01 would be years away from the server's clock. A time in
  // the session's zone, 14 hours ahead of UTC, would be hours away on a server set to UTC.
  EXPECT_EQ(ownerValue(QStringLiteral("SELECT bool_and(%1) FROM clinical_area.tbuserlogs WHERE remarks IN ('drawn', 'ADMIN deleted the record')")
                           .arg(recent.arg(QStringLiteral("transdate")))),
            QStringLiteral("t"));
  EXPECT_EQ(ownerValue(QStringLiteral("SELECT bool_and(%1) FROM build_file.tbbuild_userupdatelog WHERE action = 'BACKDATED'")
                           .arg(recent.arg(QStringLiteral("transdate")))),
            QStringLiteral("t"));
  // Both times were sent with dates in 2020, the sign-in time by the INSERT and the sign-out time
  // by the UPDATE. Either one kept as sent would make the answer "f".
  EXPECT_EQ(ownerValue(QStringLiteral("SELECT %1 AND %2 FROM clinical_area.tbkvd_userlogin WHERE logsequence = %3")
                           .arg(recent.arg(QStringLiteral("logindate")), recent.arg(QStringLiteral("logoutdate")), row)),
            QStringLiteral("t"));
  // the number chosen by hand gives way to the next one; the one the column drew stands
  EXPECT_EQ(ownerValue(QStringLiteral("SELECT string_agg(remarks, ',' ORDER BY logid) FROM clinical_area.tbuserlogs "
                                      "WHERE remarks IN ('drawn', 'ADMIN deleted the record') AND logid < 999999")),
            QStringLiteral("drawn,ADMIN deleted the record"));
  // The check above compares only numbers below 999999, in the order they were given; this one
  // shows that the number chosen by hand was not kept beside them.
  EXPECT_EQ(ownerValue(QStringLiteral("SELECT count(*) FROM clinical_area.tbuserlogs WHERE logid = 999999")), QStringLiteral("0"));
}

// What the program does, the workstation role may: open and close a sign-in row, draw a number,
// clear its work rows, call the server functions.
TEST_F(WorkstationRole, DoesWhatTheProgramDoes) {
  // Run in order, as the second statement closes the sign-in row the first one opens. The removal
  // names a workstation of its own, so it tests the right to call the function without depending
  // on work rows being there.
  const char* allowed[] = {
      "INSERT INTO clinical_area.tbkvd_userlogin (logsequence, employeeid, remarks) VALUES (990001, '1001', 'LogIn:')",
      "UPDATE clinical_area.tbkvd_userlogin SET remarks = 'LogIn: LogOut:', logoutdate = getdate() WHERE employeeid = '1001' AND logoutdate IS NULL",
      "UPDATE clinical_area.tbpulmorequestnum SET requestnum = requestnum + 1",
      "SELECT clinical_area.kvd_delete_rows('clinical_area.tbpulmochargeslip', "
      "ARRAY(SELECT kv_row FROM clinical_area.tbpulmochargeslip WHERE workstation = 'kv_probe'))",
      "SELECT tsql_fold('Ñandú'), getdate(), count(*) FROM patient_data.tbmaster",
  };
  for (const char* sql : allowed) {
    const pgtest::Outcome done = workstation_->run(QString::fromLatin1(sql));
    EXPECT_FALSE(done.error) << sql << ": " << done.text.toStdString();
  }
}

// A change made with plain SQL, by the workstation role or the owner, and one made by the program
// signed in as a user: what the record shows for each.
struct AccessChange {
  const char* what;
  bool asOwner;
  const char* statement;
  // The leading W or O stands for the workstation role or the owner, and "R" in quotes for the
  // rights employee 1003 had after the set-up. The real values are put in before the comparison.
  const char* recorded;  // the record's newest row after the statement; "" when the statement adds none
};

TEST_F(WorkstationRole, EveryChangeToAUsersRightsOrPasswordIsRecorded) {
  const QString role = QString::fromLatin1(hospital_db::kWorkstationRole);
  const QString owner = ownerValue(QStringLiteral("SELECT session_user"));
  // Read before the first case, which overwrites these rights and must be recorded with the old
  // value beside the new one.
  const QString rights = ownerValue(QStringLiteral("SELECT employeerights FROM clinical_area.tbpulmouserrights WHERE employeeid = '1003'"));
  // Several cases lean on earlier ones: the department closed is the one opened just before, and
  // the owner removes the "|20" that the workstation role gave to employee 1004. Employee 1003's
  // rights are left at "|1|2|3", which the program's own change at the end starts from.
  const AccessChange cases[] = {
      {"rights by hand", false, "UPDATE clinical_area.tbpulmouserrights SET employeerights = '|1|2|3' WHERE employeeid = '1003'",
       "W | local | - | clinical_area.tbpulmouserrights | 1003 | rights changed from \"R\" to \"|1|2|3\""},
      {"rights given to a new employee", false,
       "INSERT INTO clinical_area.tbpulmouserrights (employeeid, employeerights) VALUES ('1004', '|20')",
       "W | local | - | clinical_area.tbpulmouserrights | 1004 | rights set to \"|20\""},
      // the user master and the department access are the hospital's: only the owner changes them
      {"a department opened", true, "INSERT INTO station.tbuserdepartmentaccess (employeeid, departmentid) VALUES ('1003', '31')",
       "O | local | - | station.tbuserdepartmentaccess | 1003 | access to department 31 granted"},
      {"a department closed", true, "DELETE FROM station.tbuserdepartmentaccess WHERE employeeid = '1003' AND departmentid = '31'",
       "O | local | - | station.tbuserdepartmentaccess | 1003 | access to department 31 removed"},
      {"a password", true, "UPDATE password.tbpasswordmaster SET passwordhash = 'x' WHERE userid = 'CLERK'",
       "O | local | - | password.tbpasswordmaster | 1003 | password of user CLERK changed"},
      {"a name is no right", true, "UPDATE password.tbpasswordmaster SET lastname = 'CRUZ' WHERE userid = 'CLERK'", ""},
      {"a user added", true, "INSERT INTO password.tbpasswordmaster (employeeid, userid, passwordhash) VALUES ('1005', 'NURSE', 'x')",
       "O | local | - | password.tbpasswordmaster | 1005 | user NURSE added with a password"},
      {"the owner's change too", true, "DELETE FROM clinical_area.tbpulmouserrights WHERE employeeid = '1004'",
       "O | local | - | clinical_area.tbpulmouserrights | 1004 | rights \"|20\" removed"},
  };
  for (const AccessChange& c : cases) {
    SCOPED_TRACE(c.what);
    const QString count = accessChangeCount();
    const pgtest::Outcome done = (c.asOwner ? *owner_ : *workstation_).run(QString::fromLatin1(c.statement));
    ASSERT_FALSE(done.error) << done.text.toStdString();
    // An empty expectation means that no record may be added. The newest record would then be an
    // earlier case's, so only the count is compared.
    if (*c.recorded == 0) {
      EXPECT_EQ(accessChangeCount(), count);
      continue;
    }
    EXPECT_EQ(accessChangeCount().toInt(), count.toInt() + 1);
    QString expected = QString::fromLatin1(c.recorded);
    expected.replace(QStringLiteral("\"R\""), QLatin1Char('"') + rights + QLatin1Char('"'));
    // Only the first character is exchanged, because the same letter can occur again later in the
    // expected text.
    if (expected.startsWith(QLatin1Char('W'))) expected.replace(0, 1, role);
    else expected.replace(0, 1, owner);
    EXPECT_EQ(lastAccessChange(), expected);
  }

  // the program names its signed-in user beside the workstation role
  clsCurrentUser user;
  user.PasswordDeptcode = QStringLiteral("PA");
  // SignIn returns the reason for a refusal, so an empty string means that the user is signed in.
  ASSERT_EQ(user.SignIn(pgtest::WorkstationUri(scratch_->uri), QStringLiteral("ADMIN"), QStringLiteral("admin")), QString());
  // Sent in the program's own procedure form through the signed-in connection. The record then
  // shows ADMIN as program user, where the plain SQL sessions above left "-", while the session's
  // role is still the workstation's.
  user.sqlconnection()->Execute(QStringLiteral("CLINICAL_AREA..spPulmo_SaveUserRights '1003', '|10', 'ADMIN'"));
  EXPECT_EQ(lastAccessChange(), role + QStringLiteral(" | local | ADMIN | clinical_area.tbpulmouserrights | 1003 | rights changed from "
                                                      "\"|1|2|3\" to \"|10\""));
}

// No right on a whole table but to read and add rows: a workstation can take no table lock that
// stops another (LOCK TABLE beyond ROW EXCLUSIVE needs UPDATE, DELETE or TRUNCATE of the whole
// table), and can hold rows only of the tables whose columns it may change; it takes no advisory
// lock of its own (the server's test cluster is set up as a department's is).
struct LockTry {
  const char* what;
  const char* statement;  // inside a transaction of its own
  bool refused;
};

TEST_F(WorkstationRole, TakesNoLockThatStopsTheOtherWorkstations) {
  const QString role = QString::fromLatin1(hospital_db::kWorkstationRole);
  // With several privileges listed, has_table_privilege is true if the role holds at least one, so
  // a single table with one of them appears in the list by name. Rights on single columns do not
  // count here. string_agg over no rows gives NULL, which coalesce turns into the empty string
  // expected.
  EXPECT_EQ(ownerValue(QStringLiteral("SELECT coalesce(string_agg(c.oid::regclass::text, ', '), '') FROM pg_class c "
                                      "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'p') "
                                      "AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
                                      "AND has_table_privilege('%1', c.oid, 'UPDATE, DELETE, TRUNCATE')")
                           .arg(role))
                .toStdString(),
            "");
  // The right to add rows is enough for ROW EXCLUSIVE, and ROW EXCLUSIVE does not conflict with
  // itself, so workstations can add rows side by side. Locking a row with FOR UPDATE or FOR SHARE
  // needs the right to change at least one column of its table, which the role has for the last
  // two cases.
  const LockTry cases[] = {
      {"the rights work table whole", "LOCK TABLE clinical_area.tbpulmodumpuserrights IN ACCESS EXCLUSIVE MODE", true},
      {"a work table against writes", "LOCK TABLE clinical_area.tbpulmochargeslip IN SHARE MODE", true},
      {"the results whole", "LOCK TABLE clinical_area.tbpulmoresult IN EXCLUSIVE MODE", true},
      {"a counter against writes", "LOCK TABLE clinical_area.tbpulmoslip IN SHARE ROW EXCLUSIVE MODE", true},
      {"the sign-in log whole", "LOCK TABLE clinical_area.tbkvd_userlogin IN ACCESS EXCLUSIVE MODE", true},
      {"a work table as its own rows are added", "LOCK TABLE clinical_area.tbpulmochargeslip IN ROW EXCLUSIVE MODE", false},
      // the rows it may change it may hold: a workstation waiting for one names who holds it
      {"the slip counter's row", "SELECT * FROM clinical_area.tbpulmoslip FOR UPDATE", false},
      {"a request's row", "SELECT * FROM clinical_area.tbpulmomaster WHERE requestnum = '30001' FOR SHARE", false},
  };
  for (const LockTry& c : cases) {
    SCOPED_TRACE(c.what);
    // LOCK TABLE is an error outside a transaction block, so without the BEGIN each table case
    // would fail for that reason and not for want of a right.
    const pgtest::Outcome tried = workstation_->run(QStringLiteral("BEGIN; %1").arg(QString::fromLatin1(c.statement)));
    // Ends the transaction whether the lock was given or not. After a refusal PostgreSQL rejects
    // further commands until the rollback, and a lock that was given would be held into the next
    // case.
    workstation_->run(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(tried.error, c.refused) << tried.text.toStdString();
    if (c.refused) {
      EXPECT_TRUE(tried.text.startsWith(QStringLiteral("permission denied"))) << tried.text.toStdString();
    }
  }
  // no advisory lock of its own choosing, the save lock's key among them: the owner's functions
  // take the program's for it
  const QStringList advisory =
      QString::fromLatin1(hospital_db::kAdvisoryLockFunctions).split(QRegularExpression(QStringLiteral(", (?=pg_)")));
  // Guards the split as much as the list: a signature cut in two or a changed constant alters the
  // number and stops the test before its calls are built from wrong pieces. Adding a function to
  // the constant means changing this number too.
  ASSERT_EQ(advisory.size(), 16);
  for (const QString& function : advisory) {
    SCOPED_TRACE(function.toStdString());
    // Builds a call from the signature: the name before the bracket, then two numbers if the
    // signature mentions integer, otherwise one. The variant taking two integers is a function of
    // its own with its own rights, so it must be called in that form to be tested.
    const QString call = function.section(QLatin1Char('('), 0, 0) + (function.contains(QLatin1String("integer")) ? QStringLiteral("(7266, 1)")
                                                                                                                  : QStringLiteral("(1)"));
    const pgtest::Outcome tried = workstation_->run(QStringLiteral("BEGIN; SELECT %1").arg(call));
    workstation_->run(QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(tried.error);
    // Compared in full, function name included, so that an error about an unknown function or
    // wrong arguments does not pass as a refusal.
    EXPECT_EQ(tried.text, QStringLiteral("permission denied for function %1").arg(function.section(QLatin1Char('('), 0, 0)));
  }
}

// The rows the program removes it removes through the owner: only those its statement selects,
// from the tables the program removes rows from, counted as removed.
TEST_F(WorkstationRole, RemovesRowsOnlyAsTheProgramDoes) {
  // Opened through the program's own database layer, because the test is about how its DELETE
  // statements are carried out for a role that may not delete from the table directly.
  db::ConnectionPtr conn = db::Connection::Open(pgtest::WorkstationUri(scratch_->uri));
  // Two rows for WS1 and one for WS2, so the expected counts differ and a removal that ignored the
  // WHERE would report 3.
  for (const char* workstation : {"WS1", "WS1", "WS2"})
    conn->Execute(db::Sql(u"INSERT INTO CLINICAL_AREA..tbPulmoChargeSlip (Workstation, Code) VALUES (%1, 'X')", workstation));
  conn->Execute(QStringLiteral("DELETE CLINICAL_AREA..tbPulmoChargeSlip WHERE Workstation = 'WS1'"));
  // The program reads the number of removed rows from here, so it must be the rows removed and not
  // the result of the function that removes them.
  EXPECT_EQ(conn->RecordsAffected(), 2);
  conn->BeginTrans();
  conn->Execute(QStringLiteral("DELETE FROM CLINICAL_AREA..tbPulmoChargeSlip WHERE Workstation = 'WS2'"));
  EXPECT_EQ(conn->RecordsAffected(), 1);
  // The removal belongs to the transaction it was made in, so the rollback brings the WS2 row
  // back. The WS1 rows were removed before BeginTrans and stay gone, which leaves exactly "WS2"
  // for the check below.
  conn->RollbackTrans();
  EXPECT_EQ(ownerValue(QStringLiteral("SELECT string_agg(workstation, ',') FROM clinical_area.tbpulmochargeslip")), QStringLiteral("WS2"));
  // a table the program never removes rows from stays refused, in the server's words
  const QString logs = ownerValue(QStringLiteral("SELECT count(*) FROM clinical_area.tbuserlogs"));
  try {
    conn->Execute(QStringLiteral("DELETE FROM CLINICAL_AREA..tbUserLogs"));
    // Reached only if the statement raised no error, since Execute throws on a refusal.
    ADD_FAILURE() << "the audit trail was emptied";
  } catch (const db::DbError& e) {
    EXPECT_TRUE(e.message.contains(QStringLiteral("permission denied for table tbuserlogs"))) << e.message.toStdString();
  }
  EXPECT_EQ(ownerValue(QStringLiteral("SELECT count(*) FROM clinical_area.tbuserlogs")), logs);
}

// The sign-in rows' numbers are the server's: the number a workstation sends gives way, a row
// added by hand at the largest number (as before this was so) stops no later sign-in, and the
// numbers start again from 1, past those taken, at their end.
struct SignInNumbering {
  const char* what;
  const char* before;  // run as the owner first; "" nothing
  // The other value used, "first free", is the lowest number from 1 up that no row has.
  const char* expected;  // the new row's number: "next" one more than the highest below the largest
};

// The log starts empty and the cases share it. The first row gets 1 and the program's sign-in
// after it 2. With a row at the largest number added, the next two get 3 and 4. With the numbers
// set to their end, counting starts again at 1, passes the four taken and gives 5, then 6.
TEST_F(WorkstationRole, NumbersTheSignInRowsItself) {
  const SignInNumbering cases[] = {
      {"a workstation sending the largest number", "", "next"},
      {"a row added by hand at the largest number", "INSERT INTO clinical_area.tbkvd_userlogin (logsequence, employeeid, logaction) "
                                                    "VALUES (2147483647, '9999', 'x')",
       "next"},
      {"the numbers at their end", "SELECT setval('clinical_area.tbkvd_userlogin_numbers', 2147483647)", "first free"},
  };
  for (const SignInNumbering& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.before) {
      ASSERT_FALSE(owner_->run(QString::fromLatin1(c.before)).error);
    }
    // The row at the largest number is left out, or one more than the highest would not fit the
    // column. On an empty log the answer has no number, toLongLong gives 0, and the first row is
    // expected to get 1.
    const QString below = ownerValue(QStringLiteral("SELECT max(logsequence) FROM clinical_area.tbkvd_userlogin WHERE logsequence < 2147483647"));
    // Must be read before the new row is added, as that row takes the number. The search stops at
    // 100, which is ample for the few rows of this test.
    const QString firstFree =
        ownerValue(QStringLiteral("SELECT min(n) FROM generate_series(1, 100) n WHERE n NOT IN (SELECT logsequence FROM clinical_area.tbkvd_userlogin)"));
    const pgtest::Outcome added = workstation_->run(
        QStringLiteral("INSERT INTO clinical_area.tbkvd_userlogin (logsequence, employeeid, logaction) VALUES (2147483647, '1003', 'x') "
                       "RETURNING logsequence"));
    ASSERT_FALSE(added.error) << added.text.toStdString();
    EXPECT_EQ(added.text, QLatin1String(c.expected) == QLatin1String("next") ? QString::number(below.toLongLong() + 1) : firstFree);
    // and the program's own sign-in goes on from there
    db::ConnectionPtr conn = db::Connection::Open(pgtest::WorkstationUri(scratch_->uri));
    // The program's sign-in call, in the form it sends through its own connection. It must take
    // the very next number after the row added by hand, which shows that both ways of adding a row
    // draw from the same numbers.
    conn->Execute(QStringLiteral("Clinical_Area..SP_KVD_UserLogin '','1002', 'LogIn:', '12/10/2026 7:20:15 AM', ''"));
    EXPECT_EQ(ownerValue(QStringLiteral("SELECT max(logsequence) FROM clinical_area.tbkvd_userlogin WHERE employeeid = '1002'")),
              QString::number(added.text.toLongLong() + 1));
  }
  EXPECT_EQ(ownerValue(QStringLiteral("SELECT count(*) = count(DISTINCT logsequence) FROM clinical_area.tbkvd_userlogin")), QStringLiteral("t"));
}

// A counter changed by anything but a draw is recorded with the other changes: who, when, what it
// held before and what it holds now.
struct CounterChange {
  const char* what;
  const char* statement;  // as the workstation role
  const char* column;     // the counter's column; "" when nothing is recorded
  // K stands for the kv_row number of an added row, which is not fixed.
  const char* newest;     // table | operation | the column before | what changed
};

// A draw moves a counter forward by a limited step and leaves no record; anything else does. Steps
// of 1 and 20 go unrecorded here, while a step of 1001, a step back, a jump to the largest number,
// a change of the series letter and a second counter row are each recorded.
TEST_F(WorkstationRole, RecordsEveryChangeToACounterButADraw) {
  const QString role = QString::fromLatin1(hospital_db::kWorkstationRole);
  // The expected numbers depend on the order and on the set-up's counters. The unrecorded draw of
  // 20 brings the slip counter to 5021, which the next case records as the value before 5020. The
  // assessment counter goes from 1052 by 1001 to 2053. The walk-in series is recorded from W1004,
  // the number drawn just before.
  const CounterChange cases[] = {
      {"pushed to the largest number", "UPDATE clinical_area.tbpulmorequestnum SET requestnum = 2147483647", "requestnum",
       "clinical_area.tbpulmorequestnum | UPDATE | 30044 | {\"requestnum\": 2147483647}"},
      {"a draw", "UPDATE clinical_area.tbpulmoslip SET chargeslip = chargeslip + 1", "", ""},
      {"a request's lines drawn at once", "UPDATE clinical_area.tbpulmophslip SET chargeslip = chargeslip + 20", "", ""},
      {"set back", "UPDATE clinical_area.tbpulmophslip SET chargeslip = chargeslip - 1", "chargeslip",
       "clinical_area.tbpulmophslip | UPDATE | 5021 | {\"chargeslip\": 5020}"},
      {"more than a draw takes", "UPDATE billing.tbassessmentnum SET assessmentnum = assessmentnum + 1001", "assessmentnum",
       "billing.tbassessmentnum | UPDATE | 1052 | {\"assessmentnum\": 2053}"},
      {"the walk-in series drawn", "UPDATE patient_data.tblastwalkinnum SET lastopd = 'W1004', transnum = '1004'", "", ""},
      {"the walk-in series under another letter", "UPDATE patient_data.tblastwalkinnum SET lastopd = 'X1005', transnum = '1005'", "lastopd",
       "patient_data.tblastwalkinnum | UPDATE | W1004 | {\"lastopd\": \"X1005\", \"transnum\": \"1005\"}"},
      {"a second counter row", "INSERT INTO station.tbnursewardrequestnum (requestnum) VALUES (7)", "requestnum",
       "station.tbnursewardrequestnum | INSERT | - | {\"kv_row\": K, \"requestnum\": 7}"},
      {"the department's slips set apart", "UPDATE clinical_area.tbchargeslipsetup SET ipdslip = 99 WHERE departmentcode = 'PA'", "ipdslip",
       "clinical_area.tbchargeslipsetup | UPDATE | 120 | {\"ipdslip\": 99}"},
  };
  for (const CounterChange& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = ownerValue(QStringLiteral("SELECT count(*) FROM clinical_area.tbkvd_rowchanges")).toInt();
    const pgtest::Outcome done = workstation_->run(QString::fromLatin1(c.statement));
    ASSERT_FALSE(done.error) << done.text.toStdString();
    const bool recorded = *c.column != 0;
    // Checked for the draws as well, where the count must stay the same; a record for each draw
    // would bury the changes worth looking at.
    EXPECT_EQ(ownerValue(QStringLiteral("SELECT count(*) FROM clinical_area.tbkvd_rowchanges")).toInt(), before + (recorded ? 1 : 0));
    if (!recorded) continue;
    // An added row has no earlier state, so the value before is NULL and becomes "-". The pattern
    // replaces the row's generated number by K to make the text comparable. jsonb prints shorter
    // keys first, so an expected text must have kv_row before requestnum and lastopd before
    // transnum.
    const QString newest = ownerValue(QStringLiteral("SELECT concat_ws(' | ', sessionrole, clientaddress, tablename, operation, "
                                                     "coalesce(before ->> '%1', '-'), regexp_replace(changed::text, '\"kv_row\": \\d+', "
                                                     "'\"kv_row\": K')) FROM (SELECT * FROM clinical_area.tbkvd_rowchanges "
                                                     "ORDER BY changedon DESC LIMIT 1) r")
                                          .arg(QLatin1String(c.column)));
    EXPECT_EQ(newest.toStdString(), (role + QStringLiteral(" | local | ") + QLatin1String(c.newest)).toStdString());
  }
}

}  // namespace
