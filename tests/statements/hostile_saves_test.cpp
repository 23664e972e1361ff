// Every save that stores a user's text, fed what careless and hostile users type: each value is
// stored and read back exactly as typed, or the save is refused with a message and leaves nothing
// behind. None of it is ever read as a placeholder or as statement text.
#include <gtest/gtest.h>

#include <functional>

#include "platform/db/statement.h"
#include "support/db_fixture.h"
#include "support/test_database.h"

using testsupport::DbTest;

namespace {

// The first six look like QString::arg placeholders, which a statement built by repeated arg()
// calls would fill with a later value. Then come LIKE wildcards, quotes, a backslash, a non-ASCII
// letter, text that would close a literal and add an argument, and control characters. That
// literal is split after \x01 because the d would otherwise be read as a further hex digit. The
// 400 letters test columns that are too short.
const QString kHostile[] = {
    QStringLiteral("%1"),
    QStringLiteral("%2%10"),
    QStringLiteral("ABG %11 X"),
    QStringLiteral("OR-%10"),
    QStringLiteral("SAT 98%10"),
    QStringLiteral("DEXTROSE 5%1L BOTTLE"),
    QStringLiteral("%"),
    QStringLiteral("_"),
    QStringLiteral("[A]"),
    QStringLiteral("'"),
    QStringLiteral("''"),
    QStringLiteral("\\"),
    QStringLiteral("Ñ"),
    QStringLiteral("x', 'y"),
    QStringLiteral("a\tb\nc\x01" "d\x02"),
    QString(400, QLatin1Char('L')),
};

// A valid date and time, so that a refusal cannot be put down to the date arguments.
const char kWhen[] = "12/10/2026 07:20:15 AM";

// One save: what it sends with the value in its text fields, and what it stored there.
struct Save {
  const char* name;
  // May make several calls, which then succeed or fail together in one transaction.
  std::function<void(db::Connection&, const QString&)> send;
  const char* readBack;   // the stored text fields, in the order sent
  // Where a save writes two tables this adds up both counts, so 0 means that neither kept a row.
  const char* rowCount;   // the rows the save writes
};

// The arguments go in as plain values and CallText makes the statement from them, so the quoting
// under test is the one it applies.
void call(db::Connection& conn, const char* procedure, const QStringList& args) {
  conn.Execute(db::CallText(QString::fromLatin1(procedure), args));
}

// A save added here needs its tables in the list of deletes in the test below. Its readBack may
// select only columns that received the value, since each selected column is compared with it.
const Save kSaves[] = {
    {"request line",
     [](db::Connection& c, const QString& v) {
       // The value goes in three times, as the 8th, 16th and 18th arguments, and comes back as
       // RefNum, Remarks and DoctorName.
       call(c, "CLINICAL_AREA..sp_pulmoaddrequest", {"100231", "240101", "30901", "1001", "1560", "D0103", "I", v, "1001", "", "1", "1",
                                                     "A", "PA", "", v, "0", v});
     },
     "SELECT RefNum, Remarks, DoctorName FROM CLINICAL_AREA..tbPulmoMaster WHERE RequestNum = '30901'",
     "SELECT count(*) FROM CLINICAL_AREA..tbPulmoMaster"},
    {"bill line",
     [](db::Connection& c, const QString& v) {
       call(c, "CLINICAL_AREA..sp_pulmoaddbill", {"I", "240101", kWhen, v, "1001", "1560", "PA", "1001", "1", v, "D", "", "0", "", v});
     },
     "SELECT RefNum, Remarks, DoctorName FROM BILLING..tbBillDailyBill WHERE IdNum = '240101'",
     "SELECT count(*) FROM BILLING..tbBillDailyBill"},
    {"nurse log book",
     [](db::Connection& c, const QString& v) {
       call(c, "CLINICAL_AREA..sp_pulmoaddnurselogbook",
            {"100231", "240101", "1001", v, "1560", "1001", "1001", v, "PA", "I", "30901", "1", v});
     },
     "SELECT Description, ReferenceNum, Remarks FROM STATION..tbNurseLogBook WHERE RequestNum = '30901'",
     "SELECT count(*) FROM STATION..tbNurseLogBook"},
    {"ward request",
     [](db::Connection& c, const QString& v) {
       // The read-back of this save has no WHERE, so it depends on the log book having been
       // emptied first.
       call(c, "STATION..Nurse_AppendNurseLogBook", {"100231", "240101", "I", "SUP-01", "12.50", "2", "", "", kWhen, "CS", "D0103", "",
                                                     "1001", v, v, "5W", "", "0", "", "", "", ""});
     },
     "SELECT Remarks, Description FROM STATION..tbNurseLogBook",
     "SELECT count(*) FROM STATION..tbNurseLogBook"},
    {"pharmacy request",
     [](db::Connection& c, const QString& v) {
       // Two calls write two tables. The read-back joins them without a condition, which gives a
       // single row only because each table holds one.
       call(c, "CLINICAL_AREA..sp_pulmophaddnursecommunication", {"100231", "240101", "I", "MED-01", "2", "", "D0103", "1001", "PH-1", v, "0"});
       call(c, "CLINICAL_AREA..sp_pulmophaddnurselogbook", {"100231", "240101", "I", "MED-01", "2", "", "1001", "PH-1", v, "0", v});
     },
     "SELECT C.Remarks, L.Remarks, L.Description FROM STATION..tbNurseCommunicationFile C, STATION..tbNurseLogBook L",
     "SELECT (SELECT count(*) FROM STATION..tbNurseCommunicationFile) + (SELECT count(*) FROM STATION..tbNurseLogBook)"},
    {"result",
     [](db::Connection& c, const QString& v) {
       call(c, "Clinical_Area..sp_pulmosaveresult", {"0", "100231", "240101", "30901", "1001", kWhen, kWhen, "I", "1001", "", v});
       // The interpretation is argument 2, counting from 0, and Result n is argument 3 + n:
       // Result0 is argument 3 and Result10 is argument 13.
       call(c, "Clinical_Area..sp_PulmoSaveEntry",
            {"0", "30901", v, v, "7.40", "40", "95", "24", "0", "98", "", "", "", v, "", "1001"});
     },
     "SELECT Interpretation, Result0, Result10 FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = '30901'",
     "SELECT (SELECT count(*) FROM CLINICAL_AREA..tbPulmoResult) + (SELECT count(*) FROM CLINICAL_AREA..tbPulmoLogBook)"},
    {"ledger",
     [](db::Connection& c, const QString& v) {
       call(c, "CLINICAL_AREA..sp_pulmoaddbill", {"I", "240101", kWhen, v, v, "1560", "PA", "1001", "1", "", "D", "", "0", "", ""});
       // This call does not carry the value. The ledger can only get it from the bill line written
       // just before, so the order matters and the text has to survive a second trip through the
       // server.
       call(c, "Clinical_Area..spPulmo_Ledger", {"I", "240101", "PA", "1001"});
     },
     "SELECT RefNum, ItemID FROM Clinical_Area..tbPulmoLedger WHERE UserID = '1001'",
     "SELECT (SELECT count(*) FROM Clinical_Area..tbPulmoLedger) + (SELECT count(*) FROM BILLING..tbBillDailyBill)"},
    {"nebulization",
     [](db::Connection& c, const QString& v) {
       call(c, "Clinical_Area..spPulmo_GetNebulization", {"240101", kWhen, kWhen, kWhen, v, "1001", "1", v});
     },
     "SELECT Medicine, Remarks FROM Clinical_Area..tbPulmoNebulization WHERE IdNum = '240101'",
     "SELECT count(*) FROM Clinical_Area..tbPulmoNebulization"},
    {"heart station request",
     [](db::Connection& c, const QString& v) {
       call(c, "CARDIO..sp_hrtaddrequest", {"100231", "240101", "H901", "ECG", "350", "D0103", "I", v, "1001", "", "1", "1", "A", v, "0",
                                            v, "", "", "", "HK", "N"});
       // The request and its bill line are saved together, and the five columns read back cover
       // both tables.
       call(c, "CARDIO..sp_addbill", {"I", "240101", kWhen, v, "ECG", "350", "HK", "1001", "1", "", "D", "", v});
     },
     "SELECT M.RefNum, M.Remarks, M.DoctorName, B.RefNum, B.DoctorName FROM CARDIO..tbHrtMaster M, BILLING..tbBillDailyBill B",
     "SELECT (SELECT count(*) FROM CARDIO..tbHrtMaster) + (SELECT count(*) FROM BILLING..tbBillDailyBill)"},
};

class HostileSaves : public DbTest {
 protected:
  // Runs the save in one transaction, as the screens do: true when it went through.
  bool save(const Save& s, const QString& value, QString* refusal) {
    // The transaction spans all calls of one save, so a second call that is refused also takes
    // back what the first one wrote.
    conn->BeginTrans();
    try {
      s.send(*conn, value);
      conn->CommitTrans();
      return true;
    } catch (const db::DbError& e) {
      // Rolling back comes before the test counts rows on this same connection, where uncommitted
      // rows would still be seen.
      conn->RollbackTrans();
      *refusal = e.message;
      return false;
    }
  }
};

TEST_F(HostileSaves, EveryTextIsStoredAsTypedOrRefusedWithNothingWritten) {
  // Nine saves by sixteen values make 144 passes, each independent of the one before.
  for (const Save& s : kSaves) {
    for (const QString& value : kHostile) {
      // The value is cut to 40 characters so that the 400-letter one does not flood the failure
      // message.
      SCOPED_TRACE(std::string(s.name) + ": " + value.left(40).toStdString());
      // each save starts from empty tables, cleared as the owner
      const db::ConnectionPtr owner = testsupport::OwnerConnection(*conn);
      // Row counts and some read-backs cover whole tables, so a row left from the previous pass
      // would be taken for this one's.
      for (const char* table : {"CLINICAL_AREA..tbPulmoMaster", "BILLING..tbBillDailyBill", "STATION..tbNurseLogBook",
                                "STATION..tbNurseCommunicationFile", "CLINICAL_AREA..tbPulmoResult", "CLINICAL_AREA..tbPulmoLogBook",
                                "Clinical_Area..tbPulmoLedger", "Clinical_Area..tbPulmoNebulization", "CARDIO..tbHrtMaster"})
        owner->Execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
      QString refusal;
      if (!save(s, value, &refusal)) {
        // Only a text longer than its column may be refused, and then with the server's reason.
        EXPECT_TRUE(refusal.contains(QStringLiteral("truncated"))) << refusal.toStdString();
        EXPECT_EQ(scalar(QString::fromLatin1(s.rowCount)).toInt(), 0) << "a refused save left rows behind";
        // Nothing was stored, so there is nothing to read back.
        continue;
      }
      db::Recordset rs = conn->Execute(QString::fromLatin1(s.readBack));
      // A save that reported success must have left a row; without this check an empty result
      // would pass unnoticed or break the reads below.
      ASSERT_FALSE(rs.Eof());
      // The comparison is exact, so a trimmed space, a doubled quote or a lost control character
      // fails.
      for (int i = 0; i < rs.FieldCount(); ++i) EXPECT_EQ(rs.Fields(i).Text(), value) << "field " << i;
    }
  }
}

TEST_F(HostileSaves, AQuantityThatIsNotANumberIsRefusedBeforeAnythingIsWritten) {
  // Common number parsers accept these words as floating-point values, so a check that merely
  // parses the text would let them through.
  for (const char* quantity : {"nan", "inf", "-inf"}) {
    SCOPED_TRACE(quantity);
    QString refusal;
    // A one-off save that puts the quantity in the 12th argument and ignores the value passed to
    // it. Its readBack stays empty because it is never used.
    const Save line{"request line",
                    [quantity](db::Connection& c, const QString&) {
                      call(c, "CLINICAL_AREA..sp_pulmoaddrequest", {"100231", "240101", "30902", "1001", "1560", "D0103", "I", "C1R",
                                                                    "1001", "", "1", quantity, "A", "PA", "", "", "0", ""});
                    },
                    "", "SELECT count(*) FROM CLINICAL_AREA..tbPulmoMaster"};
    EXPECT_FALSE(save(line, QString(), &refusal));
    // The reason must be the number itself, unlike the truncation accepted in the test above.
    EXPECT_TRUE(refusal.contains(QStringLiteral("is not a number and cannot be saved"))) << refusal.toStdString();
    EXPECT_EQ(scalar(QString::fromLatin1(line.rowCount)).toInt(), 0);
  }
}

}  // namespace
