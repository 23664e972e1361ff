// The rights catalogue: adding, changing and deactivating items, with the mode and ID each save
// sends, and what the rights editor then offers.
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
#include "platform/ui/flexgrid.h"
#include "platform/ui/hand_over.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/test_database.h"

namespace {

// Drives the catalogue form through its own widgets and checks the outcome in the grid, in the
// settings table and in the list the rights editor builds from it. A test opens the form, clicks a
// row or Add, presses Edit to unlock the fields of an existing item, and then saves. The demo
// database starts with 19 items, and the row counts expected below rest on that number. The form
// works on the same connection the checks read from, so a save can be verified at once.
class Catalogue : public admintest::AdminTest {
 protected:
  frmProgSettings& open() {
    ui::OpenForm(QStringLiteral("frmProgSettings"), ui::Showing::Modeless);
    return ui::form<frmProgSettings>();
  }
  // Clicks the grid row of the item.
  static void pick(frmProgSettings& f, const QString& id) {
    for (int r = 1; r < f.grdAccess->Rows(); ++r) {
      if (f.grdAccess->TextMatrix(r, 1) == id) {
        // Row 0 is the header, so the search starts at 1 and this row number is never 0.
        f.grdAccess->setRow(r);
        // TextMatrix() counts the header as row 0 while item() counts the data rows alone, so grid
        // row 2 is item row 1. Without the subtraction the click would land one row too low.
        const QRect cell = f.grdAccess->visualItemRect(f.grdAccess->item(r - 1, 2));
        QTest::mouseClick(f.grdAccess->viewport(), Qt::LeftButton, {}, cell.center());
        return;
      }
    }
    // This marks the test as failed but does not stop it: the caller goes on with whatever row was
    // chosen before.
    ADD_FAILURE() << "item " << id.toStdString() << " is not listed";
  }
  static void save(frmProgSettings& f) {
    // The box comes up while click() is still running, so its answer has to be queued first.
    ui::script().expectMsgBox("Record Successfully Added", ui::AppTitle(), ui::vbOK, ui::vbInformation);
    f.cmdSave->click();
    ui::script().finish();
  }
  static QStringList offered() {
    ui::OpenForm(QStringLiteral("frmUserRights"), ui::Showing::Modeless);
    frmUserRights& editor = ui::form<frmUserRights>();
    QStringList ids;
    for (int i = 0; i < editor.lstRights->count(); ++i) ids << frmUserRights::EntryID(editor.lstRights->item(i)->text());
    // Unloading makes the next call open the editor anew, which the before-and-after comparisons
    // depend on.
    editor.Unload();
    return ids;
  }
  QString item(const QString& id) const {
    // Description and status come back as one text, such as "Night Shift Reports|A", so a single
    // comparison covers both.
    return scalar("SELECT Description + '|' + Status FROM CLINICAL_AREA..tbPulmoUserSettings WHERE ItemID = '" + id + "'").toString();
  }
};

TEST_F(Catalogue, OpensWithEveryItemAndNothingToEdit) {
  frmProgSettings& f = open();
  EXPECT_EQ(f.windowTitle(), "RADIOLOGY: Access Settings");
  EXPECT_EQ(f.grdAccess->Rows(), 20);  // the header and the 19 rights
  EXPECT_EQ(f.grdAccess->TextMatrix(1, 1), "1");
  // Row 19 holds ID 20: the IDs have a gap, so a row number can't stand in for an ID.
  EXPECT_EQ(f.grdAccess->TextMatrix(19, 1), "20");
  EXPECT_FALSE(f.fmeProperties->isEnabled());
  EXPECT_FALSE(f.cmdSave->isEnabled());
  EXPECT_FALSE(f.cmdEdit->isEnabled());
  EXPECT_TRUE(f.cmdAdd->isEnabled());
  pick(f, "15");
  EXPECT_EQ(f.txtCode->text(), "15");
  EXPECT_EQ(f.txtDescription->text(), "Statistical Report");
  EXPECT_TRUE(f.chkStatus->isChecked());
  EXPECT_TRUE(f.cmdEdit->isEnabled());
  EXPECT_FALSE(f.fmeProperties->isEnabled());
}

TEST_F(Catalogue, AnAddedItemIsEditedUnderTheIDItWasGiven) {
  admintest::CallRecorder saves("CLINICAL_AREA", "spPulmo_SaveProgramSettings");
  frmProgSettings& f = open();
  f.cmdAdd->click();
  EXPECT_EQ(f.txtCode->text(), "(NEW)");
  EXPECT_FALSE(f.cmdEdit->isEnabled());
  QTest::keyClicks(f.txtDescription, "Night Shift Reports");
  save(f);
  EXPECT_EQ(f.txtCode->text(), "21");
  EXPECT_EQ(item("21"), "Night Shift Reports|A");
  EXPECT_EQ(f.grdAccess->TextMatrix(f.grdAccess->Rows() - 1, 1), "21");

  f.cmdEdit->click();
  f.txtDescription->setText("Night Shift Report's Copy");
  f.chkStatus->setChecked(false);
  // The second save must go out under ID 21, which the form took over from the first one. Had it
  // kept "(NEW)", a second item would appear and the count below would be 21 instead of 20.
  save(f);
  EXPECT_EQ(f.txtCode->text(), "21");
  EXPECT_EQ(item("21"), "Night Shift Report's Copy|I");
  EXPECT_EQ(scalar("SELECT count(*) FROM CLINICAL_AREA..tbPulmoUserSettings").toInt(), 20);

  ASSERT_EQ(saves.calls().size(), 2u);
  // The arguments are mode, ID, description and status. A new item goes out with mode A and ID 0,
  // a change with mode B and its own ID.
  EXPECT_EQ(saves.calls()[0], QStringList({"A", "0", "Night Shift Reports", "A"}));
  EXPECT_EQ(saves.calls()[1], QStringList({"B", "21", "Night Shift Report's Copy", "I"}));
  EXPECT_TRUE(activityLog().endsWith("Open Program Access Settings Form; Click Add; Click Save; Click Edit; Click Save; "))
      << activityLog().toStdString();
}

TEST_F(Catalogue, ADeactivatedItemLeavesTheEditorsListAndComesBack) {
  EXPECT_TRUE(offered().contains("9"));
  frmProgSettings& f = open();
  pick(f, "9");
  f.cmdEdit->click();
  EXPECT_TRUE(f.fmeProperties->isEnabled());
  f.chkStatus->setChecked(false);
  save(f);
  EXPECT_EQ(item("9"), "Charge Slip Reprinting|I");
  EXPECT_FALSE(offered().contains("9"));
  // The grid still lists the inactive item, although the rights editor does not; otherwise nobody
  // could activate it again.
  pick(f, "9");
  EXPECT_FALSE(f.chkStatus->isChecked());
  f.cmdEdit->click();
  f.chkStatus->setChecked(true);
  save(f);
  EXPECT_TRUE(offered().contains("9"));
  // no item was ever deleted or added
  EXPECT_EQ(scalar("SELECT count(*) FROM CLINICAL_AREA..tbPulmoUserSettings").toInt(), 19);
}

TEST_F(Catalogue, ASearchThatFindsNothingKeepsTheList) {
  frmProgSettings& f = open();
  // The blanks around the word must not count: two descriptions match, which makes three rows with
  // the header.
  f.txtSearchText->setText("  Result  ");
  f.cmdSearch->click();
  ASSERT_EQ(f.grdAccess->Rows(), 3);
  EXPECT_EQ(f.grdAccess->TextMatrix(1, 2), "Result Entry");
  EXPECT_EQ(f.grdAccess->TextMatrix(2, 2), "Result Inquiry");
  // The apostrophe also checks that the text reaches the query intact. With no match the three
  // rows stay, rather than shrinking to the header.
  f.txtSearchText->setText("O'Nothing");
  f.cmdSearch->click();
  EXPECT_EQ(f.grdAccess->Rows(), 3);
  EXPECT_EQ(f.grdAccess->TextMatrix(2, 2), "Result Inquiry");
}

TEST_F(Catalogue, ChangingAnItemThatIsGoneFailsWithoutTheSuccessMessage) {
  frmProgSettings& f = open();
  pick(f, "17");
  f.cmdEdit->click();
  // The row disappears while the form is already editing it, so Save sends a change for an ID the
  // table no longer has.
  testsupport::OwnerConnection(*gConn)->Execute("DELETE FROM CLINICAL_AREA..tbPulmoUserSettings WHERE ItemID = '17'");
  ui::script().expectMsgBoxPrefix("There is no access item 17", ui::AppTitle(), ui::vbOK);
  f.cmdSave->click();
  ui::script().finish();
  // A count of 0 shows that the failed change did not insert the item again.
  EXPECT_EQ(scalar("SELECT count(*) FROM CLINICAL_AREA..tbPulmoUserSettings WHERE ItemID = '17'").toInt(), 0);
}

}  // namespace
