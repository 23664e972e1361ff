// The user-rights editor: what it marks for a stored rights text, what it saves, and that the
// rights check then reads exactly that; the opening state after a save; a save that fails.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QListWidget>
#include <QTest>

#include "administration/frmProgSettings.h"
#include "administration/frmUserRights.h"
#include "admin_fixture.h"
#include "core/clsCheckAccess.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/hand_over.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/test_database.h"

namespace {

// Follows a user's rights from the stored text through the editor's list and back, and then asks
// clsCheckAccess whether it reads the same rights. The stored form is one text with a bar before
// each ID, such as "|3|6|7|9". A test must choose an employee from the search result before
// marking or saving, because the editor saves only for a chosen user. The demo data these tests
// rely on gives employee 1002 the rights 3, 6, 7 and 9, and employee 1003 the right 10.
class RightsEditor : public admintest::AdminTest {
 protected:
  frmUserRights& open() {
    ui::OpenForm(QStringLiteral("frmUserRights"), ui::Showing::Modeless);
    return ui::form<frmUserRights>();
  }
  // Types the search text, presses Enter, and chooses the found row of `employee` with Enter.
  void choose(frmUserRights& f, const QString& search, const QString& employee) {
    f.txtEmployeeID->setFocus();
    // After an earlier choice the box still holds that employee's code, and the new search text
    // would otherwise be added to it.
    f.txtEmployeeID->clear();
    QTest::keyClicks(f.txtEmployeeID, search);
    QTest::keyClick(f.txtEmployeeID, Qt::Key_Return);
    // isVisibleTo() asks whether the panel would show along with the form, so the answer does not
    // depend on the form itself being on screen. A failure here leaves only this helper; the
    // calling test runs on.
    ASSERT_TRUE(f.fmeUsers->isVisibleTo(&f));
    for (int r = 1; r < f.grdUsers->Rows(); ++r) {
      if (f.grdUsers->TextMatrix(r, 1) == employee) {
        f.grdUsers->setRow(r);
        QTest::keyClick(f.grdUsers, Qt::Key_Return);
        return;
      }
    }
    FAIL() << "the search for " << search.toStdString() << " did not list " << employee.toStdString();
  }
  // The IDs come in the order of the list, not in that of the stored text, and expected values
  // must be written accordingly.
  static QStringList marked(const frmUserRights& f) {
    QStringList ids;
    for (int i = 0; i < f.lstRights->count(); ++i)
      if (f.lstRights->item(i)->isSelected()) ids << frmUserRights::EntryID(f.lstRights->item(i)->text());
    return ids;
  }
  // An ID the list does not offer is passed over without a failure, so a mistyped one shows up
  // only in the later checks.
  static void mark(frmUserRights& f, const QString& id, bool on = true) {
    for (int i = 0; i < f.lstRights->count(); ++i)
      if (frmUserRights::EntryID(f.lstRights->item(i)->text()) == id) f.lstRights->item(i)->setSelected(on);
  }
  void store(const QString& employee, const QString& rights) {
    // This changes an existing row and creates none, so the employee must already have a rights
    // row.
    testsupport::OwnerConnection(*gConn)->Execute("UPDATE CLINICAL_AREA..tbPulmoUserRights SET EmployeeRights = " + db::Quote(rights) + " WHERE EmployeeID = " +
                   db::Quote(employee));
  }
  QString stored(const QString& employee) const {
    return scalar("SELECT EmployeeRights FROM CLINICAL_AREA..tbPulmoUserRights WHERE EmployeeID = " + db::Quote(employee)).toString();
  }
  void save(frmUserRights& f) {
    // To be used only after choose(): with no user chosen, Save shows no message and the expected
    // one would never come.
    ui::script().expectMsgBox("User Rights Updated", "Message", ui::vbOK, ui::vbInformation);
    f.cmdSave->click();
  }
};

TEST_F(RightsEditor, StoredTextsAreMarkedSavedAndReadByTheRightsCheck) {
  // A catalogue item with a three-character ID, and an inactive one.
  gConn->Execute("INSERT INTO CLINICAL_AREA..tbPulmoUserSettings (ItemID, Description, Status) VALUES ('100', 'Night Shift Reports', 'A')");
  testsupport::OwnerConnection(*gConn)->Execute("UPDATE CLINICAL_AREA..tbPulmoUserSettings SET Status = 'I' WHERE ItemID = '5'");
  // `stored` is the text before the editor opens, `marked` what it then selects, and `saved` what
  // a Save without any change writes back.
  struct Case {
    const char* stored;
    QStringList marked;
    const char* saved;
  };
  const Case cases[] = {
      {"", {}, ""},
      {"|", {}, ""},
      {"|7", {"7"}, "|7"},
      {"7|3", {"3"}, "|3"},               // the piece before the first bar is no ID
      {"|3|99", {"3"}, "|3"},             // an ID the catalogue does not have is dropped
      {"|3|5", {"3"}, "|3"},              // so is an inactive one
      {"|100", {"100"}, "|100"},          // three characters stay whole
      {"|20|1|100", {"1", "20", "100"}, "|1|20|100"},  // the list's order
  };
  // One object answers for all the cases, so an answer it kept from an earlier case would show up
  // as a failure.
  clsCheckAccess access;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    store("1003", QString::fromLatin1(c.stored));
    frmUserRights& f = open();
    choose(f, "VILLANUEVA", "1003");
    EXPECT_EQ(marked(f), c.marked);
    save(f);
    EXPECT_EQ(stored("1003"), QString::fromLatin1(c.saved));
    // The list holds IDs that are parts of others. With "|100" stored, "10", "00", "0" and "1"
    // must all be refused, so the check has to compare whole IDs.
    for (const char* right : {"1", "3", "7", "10", "20", "100", "00", "0"})
      EXPECT_EQ(access.WithRights("1003", right), c.marked.contains(QString::fromLatin1(right))) << "right " << right;
    // The next case changes the table directly, so the editor has to be opened afresh to read it.
    f.Unload();
  }
}

TEST_F(RightsEditor, ASecondChoiceShowsOnlyThatUsersRights) {
  frmUserRights& f = open();
  EXPECT_FALSE(f.Frame2->isEnabled());
  choose(f, "D'ANGELO", "1002");
  EXPECT_EQ(f.txtEmployee->text(), "D'ANGELO, JOSE CRUZ");
  EXPECT_EQ(marked(f), QStringList({"3", "6", "7", "9"}));
  // This mark is never saved; it must be gone once another employee is chosen.
  mark(f, "15");
  choose(f, "VILLANUEVA", "1003");
  EXPECT_EQ(marked(f), QStringList({"10"}));
  // The search text has been replaced by the code of the employee chosen.
  EXPECT_EQ(f.txtEmployeeID->text(), "1003");
}

TEST_F(RightsEditor, ASaveIsRecordedAndTheEditorReturnsToItsOpeningState) {
  frmUserRights& f = open();
  choose(f, "D'A", "1002");
  mark(f, "15");
  save(f);
  EXPECT_EQ(stored("1002"), "|3|6|7|9|15");
  // A save leaves traces in several places: the update log, the department's user log, the rights
  // row itself and the activity log. In the first two, 1001 is the user who saves and 1002 the one
  // whose rights change.
  EXPECT_EQ(scalar("SELECT UserID + '|' + Action FROM BUILD_FILE..tbBuild_UserUpdateLog WHERE DeptCode = 'User Rights'").toString(),
            "1001|SAVE/EDIT USER RIGHTS; EmployeeCode:1002");
  EXPECT_EQ(column("SELECT DeptID + '|' + EmployeeCode + '|' + Remarks FROM Clinical_Area..tbUserLogs WHERE Remarks LIKE 'User Rights%'"),
            QStringList({"PA|1001|User Rights Updated : 1002 ( |3|6|7|9|15 ); "}));
  // UserID names who saved the rights last, while EmployeeID names their holder.
  EXPECT_EQ(scalar("SELECT UserID FROM CLINICAL_AREA..tbPulmoUserRights WHERE EmployeeID = '1002'").toString(), "1001");
  EXPECT_TRUE(activityLog().endsWith("Open User Rights Form; Click Save; ")) << activityLog().toStdString();

  EXPECT_FALSE(f.Frame2->isEnabled());
  EXPECT_FALSE(f.cmdSave->isEnabled());
  EXPECT_TRUE(f.txtEmployeeID->text().isEmpty());
  EXPECT_TRUE(f.txtEmployee->text().isEmpty());
  EXPECT_TRUE(marked(f).isEmpty());
  // A second Save has no user to save for: nothing is written, nothing is said.
  const int updates = scalar("SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog").toInt();
  f.cmdSave->click();
  // The button is disabled by now, and neither click() nor the keyboard may get past that.
  QTest::keyClick(f.cmdSave, Qt::Key_Space);
  EXPECT_EQ(scalar("SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog").toInt(), updates);
  // A save without a chosen user would leave its mark as a row with an empty employee.
  EXPECT_EQ(scalar("SELECT count(*) FROM CLINICAL_AREA..tbPulmoUserRights WHERE isnull(EmployeeID, '') = ''").toInt(), 0);

  // The therapist now holds the statistical report's right.
  EXPECT_TRUE(clsCheckAccess().WithRights("1002", "15"));
}

TEST_F(RightsEditor, AFailingSaveWritesNothingAndSaysSo) {
  struct Case {
    const char* database;
    const char* procedure;
  };
  // The two logging procedures fail in turn. Either failure must also undo the rights and the
  // other log entry, so the writes of a save stand or fall together.
  const Case cases[] = {{"BUILD_FILE", "spBuild_LogUserUpdate"}, {"Clinical_Area", "spSaveUserLogs"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procedure);
    // Both counts are taken anew in each pass and before the save, so they hold whatever earlier
    // steps logged.
    const int updates = scalar("SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog").toInt();
    const int audits = scalar("SELECT count(*) FROM Clinical_Area..tbUserLogs").toInt();
    // The override lives for one pass of the loop, so just one of the two procedures fails at a
    // time.
    db::ProcedureOverride failing(QString::fromLatin1(c.database), QString::fromLatin1(c.procedure),
                                  [](db::Connection&, const db::Args&) -> db::Recordset { throw db::DbError("disk full"); });
    frmUserRights& f = open();
    choose(f, "VILLANUEVA", "1003");
    mark(f, "1");
    ui::script().expectMsgBox("User rights were not saved. disk full", "Message", ui::vbOK, ui::vbCritical);
    f.cmdSave->click();
    ui::script().finish();
    EXPECT_EQ(stored("1003"), "|10");
    EXPECT_EQ(scalar("SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog").toInt(), updates);
    EXPECT_EQ(scalar("SELECT count(*) FROM Clinical_Area..tbUserLogs").toInt(), audits);
    // The click stays in the activity log even though the save itself is undone.
    EXPECT_TRUE(activityLog().endsWith("Click Save; ")) << activityLog().toStdString();
    EXPECT_FALSE(clsCheckAccess().WithRights("1003", "1"));
    // The choice stays, so the user can try again.
    EXPECT_EQ(f.txtEmployeeID->text(), "1003");
    EXPECT_TRUE(f.cmdSave->isEnabled());
    f.Unload();
  }
}

TEST_F(RightsEditor, SearchesFindByQuotedTextAndAnEmptyResultChangesNothing) {
  admintest::CallRecorder searches("CLINICAL_AREA", "spPulmo_SearchPulmoUsers");
  frmUserRights& f = open();
  f.cmdSearch->click();  // an empty text lists everybody
  // The header and the three users make four rows.
  EXPECT_EQ(f.grdUsers->Rows(), 4);
  // Lower case and an apostrophe in one text: the search ignores case, and the quote must not
  // break the statement.
  f.txtEmployeeID->setText("d'angelo");
  f.cmdSearch->click();
  ASSERT_EQ(f.grdUsers->Rows(), 2);
  EXPECT_EQ(f.grdUsers->TextMatrix(1, 1), "1002");
  EXPECT_EQ(f.grdUsers->TextMatrix(0, 2), "Employee Name");
  f.txtEmployeeID->setText("NOBODY'S");
  f.cmdSearch->click();
  // The row of the previous search is still there, since an empty result does not replace the
  // list.
  ASSERT_EQ(f.grdUsers->Rows(), 2);
  EXPECT_EQ(f.grdUsers->TextMatrix(1, 1), "1002");
  ASSERT_EQ(searches.calls().size(), 3u);
  EXPECT_EQ(searches.calls()[0], QStringList({"PA", ""}));
  // The procedure receives the apostrophe once, just as typed; any doubling for the SQL text is
  // gone by then.
  EXPECT_EQ(searches.calls()[2], QStringList({"PA", "NOBODY'S"}));
}

TEST_F(RightsEditor, F12HandsOverToTheCatalogueAndTheEditorClosesWithIt) {
  frmUserRights& f = open();
  choose(f, "D'A", "1002");
  bool editorHidden = false;
  // The handler runs while the F12 key press is still being handled, so it must be registered
  // beforehand. It closes the catalogue itself, because the modal form would otherwise keep
  // keyClick() from returning. The captured locals outlive it, as the key press ends within this
  // test.
  ui::script().expectModal("frmProgSettings", [&](ui::Form& catalogue) {
    editorHidden = !f.isVisible();
    static_cast<frmProgSettings&>(catalogue).cmdClose->click();
  });
  f.txtEmployeeID->setFocus();
  QTest::keyClick(f.txtEmployeeID, Qt::Key_F12);
  ui::script().finish();
  EXPECT_TRUE(editorHidden);
  // The editor was only hidden while the catalogue was open; it is unloaded once the catalogue
  // closes.
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_EQ(stored("1002"), "|3|6|7|9");
  EXPECT_TRUE(activityLog().endsWith("Open Program Access Settings Form; Click Close; Exit Program Access Settings Form; "))
      << activityLog().toStdString();
}

// Rights go only to the user chosen from the list: whatever is typed into the ID box afterwards
// withdraws the choice, and no save reaches the user the box names, nor a row for a search text.
TEST_F(RightsEditor, EditingTheIdBoxWithdrawsTheChoice) {
  struct Case {
    const char* typed;
    bool selectAll;
  };
  // The texts are another user's real code, a sign-in ID and a single blank; even the blank
  // withdraws the choice.
  const Case cases[] = {{"1003", true}, {"1003", false}, {"THERAPIST", true}, {" ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    frmUserRights& f = open();
    choose(f, "THERAPIST", "1002");
    ASSERT_TRUE(f.cmdSave->isEnabled());
    // With everything marked, a save that slipped through would plainly change the stored text;
    // without it, the marks are those user 1002 already holds.
    if (c.selectAll) f.chkSelectAll->click();
    f.txtEmployeeID->setFocus();
    // Selecting the text first makes the typing replace the code, so "1002" becomes "1003" and not
    // "10021003".
    f.txtEmployeeID->selectAll();
    QTest::keyClicks(f.txtEmployeeID, QString::fromLatin1(c.typed));
    EXPECT_FALSE(f.cmdSave->isEnabled());
    EXPECT_FALSE(f.Frame2->isEnabled());
    EXPECT_TRUE(f.txtEmployee->text().isEmpty());
    EXPECT_TRUE(marked(f).isEmpty());
    QTest::mouseClick(f.cmdSave, Qt::LeftButton);
    f.cmdSave_Click();  // even called directly, there is nobody to save for
    ui::script().finish();
    EXPECT_EQ(stored("1002"), "|3|6|7|9");
    EXPECT_EQ(stored("1003"), "|10");
    // Still three rows, so no new one was made for "THERAPIST" or for the blank.
    EXPECT_EQ(scalar("SELECT count(*) FROM CLINICAL_AREA..tbPulmoUserRights").toInt(), 3);
    // Right 3 belongs to 1002 and not to 1003, so it would turn up here if the marks had been
    // saved under the code typed.
    EXPECT_FALSE(clsCheckAccess().WithRights("1003", "3"));
    f.Unload();
  }

  // Choosing again from the list is what makes a user the one saved for.
  frmUserRights& f = open();
  choose(f, "THERAPIST", "1002");
  choose(f, "1003", "1003");
  EXPECT_EQ(f.txtEmployee->text().left(10), "VILLANUEVA");
  mark(f, "7");
  save(f);
  // The new right 7 stands before 10 because the text is built in the order of the list, not in
  // the order of marking.
  EXPECT_EQ(stored("1003"), "|7|10");
  EXPECT_EQ(stored("1002"), "|3|6|7|9");
}

// The save procedure itself takes no employee code that is no user of the hospital.
TEST_F(RightsEditor, TheSaveProcedureRefusesAnUnknownEmployee) {
  // In turn: a sign-in ID in place of a code, a code nobody has, and a text that merely begins
  // with a real code. The whole text has to match an employee.
  for (const char* employee : {"THERAPIST", "9999", "1003 OR 1=1"}) {
    SCOPED_TRACE(employee);
    // The statement goes straight to the database, so the refusal comes from the procedure and not
    // from the editor.
    EXPECT_THROW(gConn->Execute("CLINICAL_AREA..spPulmo_SaveUserRights " + db::Quote(QString::fromLatin1(employee)) + ",'|1|2|3','1001'"),
                 db::DbError);
  }
  EXPECT_EQ(scalar("SELECT count(*) FROM CLINICAL_AREA..tbPulmoUserRights").toInt(), 3);
}

}  // namespace
