// What a workstation may change beyond the requests and results, as the workstation role on a
// department server set up by `kavdell --init-server` with the demo hospital: it adds no row where
// the program adds none, every change it makes in place is recorded with who, when and the row as it
// was, and what only a fault or someone with its password would do is refused. An assessment number
// is issued to one assessment only.
#include <gtest/gtest.h>

#include <QTextStream>
#include <memory>

#include "hospital_db/billing/assessment_numbers.h"
#include "hospital_db/init_server.h"
#include "hospital_db/server_access.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "support/pg_support.h"

namespace {

using pgtest::PgConnection;

class DeskChanges : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pgtest::TestUri()) GTEST_SKIP() << "KAVDELL_TEST_PG_URI is not set: no PostgreSQL test cluster (ctest starts one)";
    static int next = 0;
    scratch_ = std::make_unique<pgtest::ScratchDatabase>(QStringLiteral("kavdell_desk%1_").arg(++next), pgtest::ScratchDatabase::Contents::Empty);
    ASSERT_TRUE(scratch_->error.isEmpty()) << scratch_->error.toStdString();
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    ASSERT_TRUE(hospital_db::InitServer(scratch_->uri, true, outStream, errStream)) << err.toStdString();
    owner_ = std::make_unique<PgConnection>(scratch_->uri);
    desk_ = std::make_unique<PgConnection>(pgtest::WorkstationUri(scratch_->uri));
    ASSERT_TRUE(desk_->ok()) << desk_->error().toStdString();
  }
  QString ownerValue(const QString& sql) const {
    const pgtest::Outcome o = owner_->run(sql);
    EXPECT_FALSE(o.error) << sql.toStdString() << ": " << o.text.toStdString();
    return o.text;
  }
  int recorded() const { return ownerValue(QStringLiteral("SELECT count(*) FROM clinical_area.tbkvd_rowchanges")).toInt(); }

  std::unique_ptr<pgtest::ScratchDatabase> scratch_;
  std::unique_ptr<PgConnection> owner_, desk_;
};

// A statement the workstation role is refused, and what must be as it was afterwards.
struct Refused {
  const char* what;
  const char* statement;
  const char* message;    // the refusal's beginning
  const char* unchanged;  // a query whose answer the attempt leaves as it was
};

void expectRefused(const PgConnection& desk, const PgConnection& owner, const Refused& c) {
  SCOPED_TRACE(c.what);
  const QString before = owner.run(QString::fromLatin1(c.unchanged)).text;
  const pgtest::Outcome tried = desk.run(QString::fromLatin1(c.statement));
  EXPECT_TRUE(tried.error) << c.statement;
  EXPECT_TRUE(tried.text.startsWith(QString::fromLatin1(c.message))) << tried.text.toStdString();
  EXPECT_EQ(owner.run(QString::fromLatin1(c.unchanged)).text, before);
}

// The set-up, the hospital's other programs and the stations add these rows; the program only reads
// them (and changes some in place).
TEST_F(DeskChanges, AddsNoRowWhereTheProgramAddsNone) {
  const Refused cases[] = {
      {"a company price", "INSERT INTO inventory.tbinvcompanyprice (itemid, locationid, companyprice) VALUES ('10002', '20', 0.01)",
       "permission denied", "SELECT count(*) FROM inventory.tbinvcompanyprice"},
      {"an item of the stock master", "INSERT INTO inventory.tbinvmaster (itemid, itemname, sellingpricein) VALUES ('19999', 'X', 0.01)",
       "permission denied", "SELECT count(*) FROM inventory.tbinvmaster"},
      {"an exam of the catalogue", "INSERT INTO build_file.tbcokvdexam (kvdexamid, kvdexam, ratea) VALUES ('1999', 'X', 0.01)",
       "permission denied", "SELECT count(*) FROM build_file.tbcokvdexam"},
      {"a revenue code", "INSERT INTO build_file.tbcorevenuecode (revenueid, revenue) VALUES ('ZZ', 'X')", "permission denied",
       "SELECT count(*) FROM build_file.tbcorevenuecode"},
      {"a patient", "INSERT INTO patient_data.tbmaster (hospnum, lastname) VALUES ('999999', 'X')", "permission denied",
       "SELECT count(*) FROM patient_data.tbmaster"},
      {"an admission", "INSERT INTO patient_data.tbpatient (idnum, hospnum) VALUES ('299999', '999999')", "permission denied",
       "SELECT count(*) FROM patient_data.tbpatient"},
      {"a visit", "INSERT INTO patient_data.tboutpatient (idnum, hospnum) VALUES ('99999B', '999999')", "permission denied",
       "SELECT count(*) FROM patient_data.tboutpatient"},
      {"a patient's history", "INSERT INTO patient_data.tbpatienthistory (idnum, precautions) VALUES ('240104', 'X')",
       "permission denied", "SELECT count(*) FROM patient_data.tbpatienthistory"},
      {"a discharge notice, cleared", "INSERT INTO station.tbnursedischargenotice (idnum, pacleardate) VALUES ('240104', getdate())",
       "permission denied", "SELECT count(*) FROM station.tbnursedischargenotice"},
      {"a second slip counter", "INSERT INTO clinical_area.tbpulmoslip (chargeslip) VALUES (1)", "permission denied",
       "SELECT count(*) FROM clinical_area.tbpulmoslip"},
      {"a second assessment counter", "INSERT INTO billing.tbassessmentnum (assessmentnum) VALUES (1)", "permission denied",
       "SELECT count(*) FROM billing.tbassessmentnum"},
      {"a stock row with stock on hand", "INSERT INTO inventory.tbinvent (itemid, locationid, onhand) VALUES ('10002', '99', 99999)",
       "Item 10002 at location 99 has no stock row: a workstation starts one with nothing on hand, not 99999.",
       "SELECT count(*) FROM inventory.tbinvent"},
  };
  for (const Refused& c : cases) expectRefused(*desk_, *owner_, c);
  // what the program adds, it may: a stock row at nothing on hand, a line of an assessment
  for (const char* sql : {"INSERT INTO inventory.tbinvent (itemid, locationid, onhand, reorderlevel) VALUES ('10002', '99', 0, 0)",
                          "INSERT INTO billing.tbcashassessment (refnum, itemid, quantity, amount) VALUES ('PA9001', '1003', 1, 350)"}) {
    const pgtest::Outcome added = desk_->run(QString::fromLatin1(sql));
    EXPECT_FALSE(added.error) << sql << ": " << added.text.toStdString();
  }
}

// What the program changes in place, changed by hand: the record keeps who, the row as it was
// (identified by `key`) and what changed.
struct InPlace {
  const char* what;
  const char* statement;  // run as the workstation role
  int rows;               // rows it changes, each recorded
  const char* key;        // the column naming the row in the record's `before`
  const char* newest;     // the newest record: table | row | what changed
};

TEST_F(DeskChanges, EveryChangeInPlaceIsRecorded) {
  const QString stockRows = ownerValue(QStringLiteral("SELECT count(*) FROM inventory.tbinvent"));
  ASSERT_GT(stockRows.toInt(), 1);
  // rows of an admission's therapists and nebulizations, added as the program adds them
  for (const char* sql : {"INSERT INTO clinical_area.tbpulmotherapist (idnum, pulmotherapist1) VALUES ('240101', 'ANA')",
                          "INSERT INTO clinical_area.tbpulmonebulization (idnum, counter, medicine) VALUES ('240101', 1, 'SALBUTAMOL')"}) {
    const pgtest::Outcome added = desk_->run(QString::fromLatin1(sql));
    ASSERT_FALSE(added.error) << sql << ": " << added.text.toStdString();
  }
  const InPlace cases[] = {
      {"stock on hand, every row", "UPDATE inventory.tbinvent SET onhand = 99999", stockRows.toInt(), "itemid",
       "inventory.tbinvent | * | {\"onhand\": 99999}"},
      {"a discharge clearance's remarks", "UPDATE station.tbnursedischargenotice SET paclearremarks = 'SEEN' WHERE idnum = '240102'", 1,
       "idnum", "station.tbnursedischargenotice | 240102 | {\"paclearremarks\": \"SEEN\"}"},
      {"an assessment printed", "UPDATE billing.tbcashassessment SET printed = 'Y' WHERE refnum = 'A0002'", 1, "refnum",
       "billing.tbcashassessment | A0002 | {\"printed\": \"Y\"}"},
      {"an unpaid assessment revoked", "UPDATE billing.tbcashassessment SET revoked = 'Y' WHERE refnum = 'A0002'", 1, "refnum",
       "billing.tbcashassessment | A0002 | {\"revoked\": \"Y\"}"},
      {"a patient's precautions", "UPDATE patient_data.tbpatienthistory SET precautions = 'NONE' WHERE idnum = '240103'", 1, "idnum",
       "patient_data.tbpatienthistory | 240103 | {\"precautions\": \"NONE\"}"},
      {"a visit's precautions", "UPDATE patient_data.tboutpatienthistory SET precautions = 'NONE' WHERE idnum = '56001B'", 1, "idnum",
       "patient_data.tboutpatienthistory | 56001B | {\"precautions\": \"NONE\"}"},
      {"a walk-in patient's name", "UPDATE patient_data.tbcashpatient SET lastname = 'CRUZADO' WHERE hospnum = 'W1002'", 1, "hospnum",
       "patient_data.tbcashpatient | W1002 | {\"lastname\": \"CRUZADO\"}"},
      {"an admission's therapists", "UPDATE clinical_area.tbpulmotherapist SET pulmotherapist1 = 'BEN' WHERE idnum = '240101'", 1, "idnum",
       "clinical_area.tbpulmotherapist | 240101 | {\"pulmotherapist1\": \"BEN\"}"},
      {"a nebulization", "UPDATE clinical_area.tbpulmonebulization SET medicine = 'WATER' WHERE idnum = '240101'", 1, "idnum",
       "clinical_area.tbpulmonebulization | 240101 | {\"medicine\": \"WATER\"}"},
      {"a program access item", "UPDATE clinical_area.tbpulmousersettings SET status = 'I' WHERE itemid = '5'", 1, "itemid",
       "clinical_area.tbpulmousersettings | 5 | {\"status\": \"I\"}"},
      {"the same value again is no change", "UPDATE inventory.tbinvent SET onhand = 99999", 0, "itemid", ""},
  };
  const QString role = QString::fromLatin1(hospital_db::kWorkstationRole);
  for (const InPlace& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = recorded();
    const pgtest::Outcome done = desk_->run(QString::fromLatin1(c.statement));
    ASSERT_FALSE(done.error) << done.text.toStdString();
    EXPECT_EQ(recorded(), before + c.rows);
    if (c.rows == 0) continue;
    const bool many = c.rows > 1;
    const QString newest = ownerValue(
        QStringLiteral("SELECT concat_ws(' | ', sessionrole, clientaddress, tablename, operation, %1, changed::text) "
                       "FROM (SELECT * FROM clinical_area.tbkvd_rowchanges ORDER BY changedon DESC LIMIT 1) r")
            .arg(many ? QStringLiteral("'*'") : QStringLiteral("before ->> '%1'").arg(QLatin1String(c.key))));
    QString expected = QString::fromLatin1(c.newest);
    expected.replace(expected.indexOf(QLatin1String(" | ")), 3, QStringLiteral(" | UPDATE | "));
    EXPECT_EQ(newest.toStdString(), (role + QStringLiteral(" | local | ") + expected).toStdString());
  }
  // the stock as it was stands in the record, row by row
  EXPECT_EQ(ownerValue(QStringLiteral("SELECT count(*) FROM clinical_area.tbkvd_rowchanges WHERE tablename = 'inventory.tbinvent' "
                                      "AND (before ->> 'onhand')::float <> 99999")),
            stockRows);
}

// The program revokes only an assessment none of whose lines is paid, never takes a revocation
// back, clears a discharge notice once and leaves the clearance as it made it.
TEST_F(DeskChanges, RefusesWhatOnlyAFaultOrAnAttackerWouldDo) {
  // A0001 is paid (OR-50211), A0002 unpaid; 240111's notice is cleared, 240102's open (demo)
  for (const char* sql : {"INSERT INTO billing.tbcashassessment (refnum, itemid, quantity, amount, revoked) VALUES ('PA9002', '1003', 1, 350, 'Y')",
                          "INSERT INTO billing.tbcashassessment (refnum, itemid, quantity, amount, ornumber) VALUES ('PA9003', '1003', 1, 350, 'OR-9')",
                          "INSERT INTO billing.tbcashassessment (refnum, itemid, quantity, amount) VALUES ('PA9003', '1008', 1, 150)"}) {
    const pgtest::Outcome added = owner_->run(QString::fromLatin1(sql));
    ASSERT_FALSE(added.error) << sql << ": " << added.text.toStdString();
  }
  const char* assessments = "SELECT string_agg(refnum || ':' || coalesce(revoked, '-'), ',' ORDER BY refnum, itemid) FROM billing.tbcashassessment";
  const char* notices = "SELECT string_agg(concat_ws(':', idnum, pacleardate, paclearby, paclearremarks), ',' ORDER BY idnum) "
                        "FROM station.tbnursedischargenotice";
  const Refused cases[] = {
      {"a paid assessment revoked", "UPDATE billing.tbcashassessment SET revoked = 'Y' WHERE refnum = 'A0001'",
       "Assessment A0001 is paid (official receipt OR-50211): a workstation does not revoke it.", assessments},
      {"the unpaid line of a paid assessment revoked", "UPDATE billing.tbcashassessment SET revoked = 'Y' WHERE refnum = 'PA9003' AND ornumber IS NULL",
       "Assessment PA9003 is paid (official receipt OR-9): a workstation does not revoke it.", assessments},
      {"every assessment revoked at once", "UPDATE billing.tbcashassessment SET revoked = 'Y'", "Assessment ", assessments},
      {"a revocation taken back", "UPDATE billing.tbcashassessment SET revoked = NULL WHERE refnum = 'PA9002'",
       "Assessment PA9002 is revoked: a workstation does not take a revocation back.", assessments},
      {"a revocation taken back with N", "UPDATE billing.tbcashassessment SET revoked = 'N' WHERE refnum = 'PA9002'",
       "Assessment PA9002 is revoked: a workstation does not take a revocation back.", assessments},
      {"a clearance back-dated", "UPDATE station.tbnursedischargenotice SET pacleardate = '2020-01-01' WHERE idnum = '240111'",
       "The discharge notice of admission 240111 was cleared on ", notices},
      {"a clearance taken back", "UPDATE station.tbnursedischargenotice SET pacleardate = NULL, paclearby = NULL WHERE idnum = '240111'",
       "The discharge notice of admission 240111 was cleared on ", notices},
      {"a clearance given to another user", "UPDATE station.tbnursedischargenotice SET paclearby = '1003' WHERE idnum = '240111'",
       "The discharge notice of admission 240111 was cleared on ", notices},
  };
  for (const Refused& c : cases) expectRefused(*desk_, *owner_, c);
  // the program's own: the unpaid one revoked, the open notice cleared (dated by the server, not by
  // the workstation); then that clearance stands
  for (const char* sql : {"UPDATE billing.tbcashassessment SET revoked = 'Y' WHERE refnum = 'A0002' AND ornumber IS NULL",
                          "UPDATE station.tbnursedischargenotice SET pacleardate = '2020-01-01', paclearby = '1003', paclearremarks = 'OK' "
                          "WHERE idnum = '240102' AND pacleardate IS NULL"}) {
    const pgtest::Outcome done = desk_->run(QString::fromLatin1(sql));
    EXPECT_FALSE(done.error) << sql << ": " << done.text.toStdString();
  }
  EXPECT_EQ(ownerValue(QStringLiteral("SELECT abs(extract(epoch FROM pacleardate - (now() AT TIME ZONE current_setting('log_timezone')))) < 60 "
                                      "FROM station.tbnursedischargenotice WHERE idnum = '240102'")),
            QStringLiteral("t"));
  expectRefused(*desk_, *owner_,
                {"the remarks of a clearance just made", "UPDATE station.tbnursedischargenotice SET paclearremarks = 'NOT OK' WHERE idnum = '240102'",
                 "The discharge notice of admission 240102 was cleared on ", notices});
  // the database's owner (and the hospital's other programs) are not held to it
  const pgtest::Outcome owners = owner_->run(QStringLiteral("UPDATE billing.tbcashassessment SET revoked = NULL WHERE refnum = 'PA9002'"));
  EXPECT_FALSE(owners.error) << owners.text.toStdString();
}

// Each assessment number is issued once: a number on an assessment already, on its lines or in the
// register, is refused, and the register's unique index refuses it to any statement. A save issues
// its number and writes the assessment's lines under it in one transaction.
struct Issue {
  const char* what;
  const char* number;
  bool issued;
};

TEST_F(DeskChanges, AnAssessmentNumberIsIssuedToOneAssessmentOnly) {
  db::ConnectionPtr conn = db::Connection::Open(pgtest::WorkstationUri(scratch_->uri));
  const Issue cases[] = {
      {"a new number", "PA1052", true},
      {"the same number again", "PA1052", false},
      {"in other letters", "pa1052", false},
      {"a number on an assessment saved before the register was kept", "A0002", false},
      {"the next number", "PA1053", true},
  };
  for (const Issue& c : cases) {
    SCOPED_TRACE(c.what);
    const QString count = ownerValue(QStringLiteral("SELECT count(*) FROM billing.tbkvd_issuedassessment"));
    conn->BeginTrans();
    try {
      hospital_db::IssueAssessmentNum(*conn, QString::fromLatin1(c.number));
      conn->Execute(db::Sql(u"INSERT INTO BILLING..tbCashAssessment (RefNum, ItemID, Quantity, Amount) VALUES (%1, '1003', 1, 350)", c.number));
      conn->CommitTrans();
      EXPECT_TRUE(c.issued);
    } catch (const db::DbError& e) {
      conn->RollbackTrans();
      EXPECT_FALSE(c.issued) << e.message.toStdString();
      EXPECT_TRUE(e.message.startsWith(QStringLiteral("The assessment number %1 was issued before, to another assessment")
                                           .arg(QLatin1String(c.number))))
          << e.message.toStdString();
    }
    EXPECT_EQ(ownerValue(QStringLiteral("SELECT count(*) FROM billing.tbkvd_issuedassessment")).toInt(), count.toInt() + (c.issued ? 1 : 0));
  }
  expectRefused(*desk_, *owner_,
                {"a number issued twice by hand", "INSERT INTO billing.tbkvd_issuedassessment (refnum) VALUES ('PA1052')",
                 "duplicate key value violates unique constraint", "SELECT count(*) FROM billing.tbkvd_issuedassessment"});
  expectRefused(*desk_, *owner_,
                {"a number taken out of the register", "DELETE FROM billing.tbkvd_issuedassessment", "permission denied",
                 "SELECT count(*) FROM billing.tbkvd_issuedassessment"});
}

// The register takes a number only with the assessment saved under it: numbers planted ahead of the
// counter by hand are refused as their transaction ends, and nothing of them stays; a number saved
// with its lines stands, recorded with who added it. The owner is not held to it.
struct Registered {
  const char* what;
  const char* statements;  // run in one transaction
  bool owner;
  const char* refusal;     // the start of the refusal; "" when the numbers stand
  int added;               // register rows that stand
};

TEST_F(DeskChanges, TheRegisterTakesANumberOnlyWithTheAssessmentSavedUnderIt) {
  const Registered cases[] = {
      {"a number alone", "INSERT INTO billing.tbkvd_issuedassessment (refnum) VALUES ('PA9100')", false,
       "The assessment number PA9100 is registered without an assessment: a workstation registers a number only with the assessment it saves under it.",
       0},
      {"a thousand numbers planted ahead of the counter",
       "INSERT INTO billing.tbkvd_issuedassessment (refnum) SELECT 'PA' || (g + 1052) FROM generate_series(0, 999) g", false,
       "The assessment number PA1052 is registered without an assessment", 0},
      {"one of two without its lines",
       "INSERT INTO billing.tbkvd_issuedassessment (refnum) VALUES ('PA9101'), ('PA9102'); "
       "INSERT INTO billing.tbcashassessment (refnum, itemid, quantity, amount) VALUES ('PA9101', '1003', 1, 350)",
       false, "The assessment number PA9102 is registered without an assessment", 0},
      {"a number with its assessment, as a save issues it",
       "INSERT INTO billing.tbkvd_issuedassessment (refnum) VALUES ('PA9103'); "
       "INSERT INTO billing.tbcashassessment (refnum, itemid, quantity, amount) VALUES ('PA9103', '1003', 1, 350)",
       false, "", 1},
      {"the owner's", "INSERT INTO billing.tbkvd_issuedassessment (refnum) VALUES ('PA9104')", true, "", 1},
  };
  for (const Registered& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = ownerValue(QStringLiteral("SELECT count(*) FROM billing.tbkvd_issuedassessment")).toInt();
    const pgtest::Outcome done = (c.owner ? owner_ : desk_)->run(QStringLiteral("BEGIN; %1; COMMIT").arg(QLatin1String(c.statements)));
    if (*c.refusal != 0) {
      EXPECT_TRUE(done.error);
      EXPECT_TRUE(done.text.startsWith(QString::fromLatin1(c.refusal))) << done.text.toStdString();
    } else {
      EXPECT_FALSE(done.error) << done.text.toStdString();
    }
    EXPECT_EQ(ownerValue(QStringLiteral("SELECT count(*) FROM billing.tbkvd_issuedassessment")).toInt(), before + c.added);
  }
  EXPECT_EQ(ownerValue(QStringLiteral("SELECT string_agg(concat_ws(' ', sessionrole, changed ->> 'refnum'), ', ' ORDER BY changedon) "
                                      "FROM clinical_area.tbkvd_rowchanges WHERE tablename = 'billing.tbkvd_issuedassessment'"))
                .toStdString(),
            QStringLiteral("%1 PA9103").arg(QLatin1String(hospital_db::kWorkstationRole)).toStdString());
}

// Every row a workstation adds where money or charges are kept is recorded as it is added: the
// session's role, client address and program, the server's time and the row, whatever the client
// wrote in it. The workstation role can neither read nor change the record.
struct Added {
  const char* table;
  const char* insert;  // as the workstation role, its values
  const char* column;  // a column of the row as recorded
  const char* value;
};

TEST_F(DeskChanges, EveryRowAddedWhereMoneyOrChargesAreKeptIsRecorded) {
  const Added cases[] = {
      {"billing.tbbilldailybill", "(refnum, idnum, amount, userid, transdate) VALUES ('RM-0001', '240101', -7500, '1001', '2020-01-01')", "amount",
       "-7500.0000"},
      {"clinical_area.tbpulmomaster", "(requestnum, idnum, amount, refnum) VALUES ('99001', '240101', 350, 'C9001PA')", "refnum", "C9001PA"},
      {"cardio.tbhrtmaster", "(requestnum, idnum, amount) VALUES ('99002', '240101', 350)", "amount", "350.0000"},
      {"clinical_area.tbpulmoledger", "(userid, linenum, idnum, debit) VALUES ('1001', 1, '240101', 999)", "debit", "999.0000"},
      {"billing.tbcashassessment", "(refnum, itemid, quantity, amount) VALUES ('PA9200', '1003', 1, 1)", "refnum", "PA9200"},
      {"billing.tbreceivableotherinfo", "(idnum, otherinfo) VALUES ('240199', 5000)", "otherinfo", "5000.0000"},
      {"station.tbnurselogbook", "(requestnum, idnum, amount) VALUES ('PH9001', '240101', 12)", "requestnum", "PH9001"},
      {"station.tbnursecommunicationfile", "(requestnum, idnum, amount) VALUES ('PH9001', '240101', 12)", "amount", "12.0000"},
      {"clinical_area.tbpulmoresult", "(requestnum, hospnum) VALUES ('99003', '100231')", "requestnum", "99003"},
  };
  ASSERT_FALSE(desk_->run(QStringLiteral("SET application_name = 'hand-typed'")).error);
  const QString role = QString::fromLatin1(hospital_db::kWorkstationRole);
  for (const Added& c : cases) {
    SCOPED_TRACE(c.table);
    const int before = recorded();
    const pgtest::Outcome done = desk_->run(QStringLiteral("INSERT INTO %1 %2").arg(QLatin1String(c.table), QLatin1String(c.insert)));
    ASSERT_FALSE(done.error) << done.text.toStdString();
    EXPECT_EQ(recorded(), before + 1);
    EXPECT_EQ(ownerValue(QStringLiteral("SELECT concat_ws(' | ', sessionrole, clientaddress, program, tablename, operation, changed ->> '%1', "
                                        "abs(extract(epoch FROM now() - changedon)) < 60) "
                                        "FROM clinical_area.tbkvd_rowchanges ORDER BY changedon DESC LIMIT 1")
                             .arg(QLatin1String(c.column)))
                  .toStdString(),
              QStringLiteral("%1 | local | hand-typed | %2 | INSERT | %3 | t").arg(role, QLatin1String(c.table), QLatin1String(c.value)).toStdString());
  }
  // the rows the set-up and the hospital's other programs add are theirs
  const int before = recorded();
  ASSERT_FALSE(owner_->run(QStringLiteral("INSERT INTO billing.tbbilldailybill (refnum, amount) VALUES ('RM-0002', 10)")).error);
  EXPECT_EQ(recorded(), before);
  for (const char* sql : {"SELECT count(*) FROM clinical_area.tbkvd_rowchanges", "UPDATE clinical_area.tbkvd_rowchanges SET program = 'kavdell'",
                          "DELETE FROM clinical_area.tbkvd_rowchanges"})
    expectRefused(*desk_, *owner_, {sql, sql, "permission denied", "SELECT count(*) FROM clinical_area.tbkvd_rowchanges"});
}

}  // namespace
