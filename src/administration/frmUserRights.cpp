/*
 * Edits which access rights a user has. A search opens a panel of users over the window; choosing
 * one fills m_chosenEmployee, marks that user's rights in lstRights and enables Save. Rights are
 * stored as one string of item IDs, each with a bar before it, which Load_UserRights takes apart
 * and cmdSave_Click builds again. WithdrawChoice undoes the choice when the ID is typed over, so a
 * save goes to a user picked from the panel. F12 leaves for the catalogue of rights.
 */
#include "administration/frmUserRights.h"

#include <QKeyEvent>

#include "administration/admin_forms.h"
#include "core/clsGlobal.h"
#include "core/globals.h"
#include "core/request_posting.h"
#include "core/user_update_log.h"
#include "components/current_user.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/hand_over.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmUserRights.h"
#include "platform/db/statement.h"

namespace {

// Parts the description from the item ID inside one list entry, and is long enough to push the ID
// far to the right of the description. EntryText and EntryID must use the same run of blanks.
const QString kBlanks = QString(120, QLatin1Char(' '));

// Falls back to the signed-in employee code when there is no current-user object.
QString savingUser() { return gCurrentUser ? gCurrentUser->employeecode() : gEmployeeCode; }

}  // namespace

frmUserRights::frmUserRights() : ui::Form(QStringLiteral("frmUserRights")), ui_(std::make_unique<Ui::frmUserRights>()) {
  ui_->setupUi(this);
  Label1 = ui_->Label1;
  Frame1 = ui_->Frame1;
  txtEmployeeID = ui_->txtEmployeeID;
  cmdSearch = ui_->cmdSearch;
  txtEmployee = ui_->txtEmployee;
  Frame2 = ui_->Frame2;
  chkSelectAll = ui_->chkSelectAll;
  lstRights = ui_->lstRights;
  fmeUsers = ui_->fmeUsers;
  grdUsers = ui_->grdUsers;
  cmdSave = ui_->cmdSave;
  cmdClose = ui_->cmdClose;
  // The user panel lies over other controls, so it must be on top and paint its own background, or
  // they would show through.
  fmeUsers->raise();
  fmeUsers->setAutoFillBackground(true);

  ui::connectHandler(cmdSearch, &QPushButton::clicked, this, &frmUserRights::cmdSearch_Click);
  ui::connectHandler(grdUsers, &ui::FlexGrid::rowChosen, this, &frmUserRights::grdUsers_Choose);
  ui::connectHandler(chkSelectAll, &QCheckBox::clicked, this, &frmUserRights::chkSelectAll_Click);
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmUserRights::cmdSave_Click);
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, &frmUserRights::cmdClose_Click);
  // textEdited reports typing only. The setText in grdUsers_Choose does not raise it; with
  // textChanged, filling in the chosen ID would withdraw the choice just made.
  ui::connectHandler(txtEmployeeID, &QLineEdit::textEdited, this, &frmUserRights::WithdrawChoice);
  txtEmployeeID->installEventFilter(this);
}

frmUserRights::~frmUserRights() = default;

QString frmUserRights::EntryText(const QString& description, const QString& itemId) { return description + kBlanks + itemId; }

// The ID is all that follows the blanks, whatever its length: a three-character ID stays whole.
QString frmUserRights::EntryID(const QString& entryText) {
  // The last run of blanks is taken, so blanks inside or at the end of a description do not
  // matter. An entry without the run has no ID and gives an empty string.
  const int blanks = entryText.lastIndexOf(kBlanks);
  return blanks < 0 ? QString() : entryText.mid(blanks + kBlanks.size()).trimmed();
}

void frmUserRights::Form_Load() {
  admin::Log(QStringLiteral("Open User Rights Form; "));
  fmeUsers->hide();
  OpeningState();
}

// The rights are read from the database again each time, so the list is fresh when the window
// opens and after each successful save.
void frmUserRights::OpeningState() {
  Load_Rights();
  txtEmployeeID->clear();
  WithdrawChoice();
}

// Clears the choice together with what depends on it: name, marks and the enabled Save. Without
// this, a changed ID in the box could stand beside the rights of the user chosen before.
void frmUserRights::WithdrawChoice() {
  m_chosenEmployee.clear();
  txtEmployee->clear();
  lstRights->clearSelection();
  chkSelectAll->setChecked(false);
  Frame2->setEnabled(false);
  cmdSave->setEnabled(false);
}

// Offers active items only. Sorting by the length of the ID first puts 9 before 10, which plain
// text order would reverse.
void frmUserRights::Load_Rights() {
  lstRights->clear();
  // in the order of their numbers, as the catalogue lists them, on every engine
  db::Recordset rs = CurrentUserConnection().Execute(
      QStringLiteral("Select * From  CLINICAL_AREA..tbPulmoUserSettings Where Status = 'A' Order By len(ItemID), ItemID"));
  for (; !rs.Eof(); rs.MoveNext()) lstRights->addItem(EntryText(rs["Description"].Text(), rs["ItemID"].Text().trimmed()));
  rs.Close();
}

void frmUserRights::cmdSearch_Click() { Search_Users(); }

void frmUserRights::Search_Users() {
  fmeUsers->show();
  fmeUsers->raise();
  db::Recordset rs = CurrentUserConnection().Execute(db::Sql(QStringLiteral("CLINICAL_AREA..spPulmo_SearchPulmoUsers 'PA',%1"), txtEmployeeID->text()));
  // A search without rows leaves whatever the panel listed before.
  if (!rs.Eof()) {
    Format_UserGrid();
    ui::BindRecordset(*grdUsers, rs);
    grdUsers->setTextMatrix(0, 0, QString());
    admin::SetColWidths(*grdUsers, {80, 1600, 3000, 2400});
    grdUsers->setEnabled(true);
  }
  rs.Close();
  fmeUsers->setEnabled(true);
  grdUsers->setEnabled(true);
  // Makes the first user current, so that with the focus set below the keyboard can be used
  // straight away.
  if (grdUsers->Rows() > grdUsers->FixedRows()) {
    grdUsers->setRow(grdUsers->FixedRows());
    grdUsers->setCol(1);
  }
  grdUsers->setFocus();
}

void frmUserRights::Format_UserGrid() {
  grdUsers->Clear();
  grdUsers->setCols(4);
  const QStringList headers = {QString(), QStringLiteral("Employee Code"), QStringLiteral("Employee Name"), QStringLiteral("Position")};
  for (int c = 0; c < headers.size(); ++c) grdUsers->setTextMatrix(0, c, headers[c]);
  admin::SetColWidths(*grdUsers, {80, 1600, 3000, 2400});
}

void frmUserRights::grdUsers_Choose() {
  const int row = grdUsers->Row();
  if (row < grdUsers->FixedRows() || grdUsers->TextMatrix(row, 1).trimmed().isEmpty()) return;
  // Must be set before Load_UserRights, which queries by it. It is also what the save uses, not
  // the text in the box.
  m_chosenEmployee = grdUsers->TextMatrix(row, 1).trimmed();
  txtEmployeeID->setText(grdUsers->TextMatrix(row, 1));
  txtEmployee->setText(grdUsers->TextMatrix(row, 2));
  Load_UserRights();
  fmeUsers->hide();
  Frame2->setEnabled(true);
  cmdSave->setEnabled(true);
}

void frmUserRights::Load_UserRights() {
  // The list shows exactly the chosen user's rights, never marks left from an earlier choice.
  lstRights->clearSelection();
  chkSelectAll->setChecked(false);
  db::Recordset rs = CurrentUserConnection().Execute(
      db::Sql(u"SELECT * FROM CLINICAL_AREA..tbPulmoUserRights WHERE EmployeeID = %1", m_chosenEmployee));
  const QString rights = rs.Eof() ? QString() : rs["EmployeeRights"].Text();
  rs.Close();
  // The shortest string with a right in it is a bar and one character; anything shorter leaves the
  // list unmarked.
  if (rights.size() < 2) return;
  const QStringList pieces = rights.split(QLatin1Char('|'));
  // The string starts with a bar, so the first piece is empty and is skipped: "|3|12" splits into
  // "", "3" and "12". An ID that matches no listed item marks nothing.
  for (int p = 1; p < pieces.size(); ++p) {
    for (int i = 0; i < lstRights->count(); ++i) {
      if (EntryID(lstRights->item(i)->text()) == pieces[p]) {
        lstRights->item(i)->setSelected(true);
        break;
      }
    }
  }
}

// Connected to clicked, which setChecked does not raise, so unticking the box in code leaves the
// marks alone.
void frmUserRights::chkSelectAll_Click() {
  const bool all = chkSelectAll->isChecked();
  for (int i = 0; i < lstRights->count(); ++i) lstRights->item(i)->setSelected(all);
}

void frmUserRights::cmdSave_Click() {
  const QString employee = m_chosenEmployee;
  if (employee.isEmpty() || !cmdSave->isEnabled()) return;
  // Built from the selected entries in list order: items 3 and 12 give "|3|12", and no selection
  // gives an empty string.
  QString rights;
  for (int i = 0; i < lstRights->count(); ++i)
    if (lstRights->item(i)->isSelected()) rights += QLatin1Char('|') + EntryID(lstRights->item(i)->text());
  const QString user = savingUser();
  // The audit trail writes on gConn, so the rights row and both logs share its transaction: a
  // save is recorded exactly when it is made.
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  db::Connection& conn = *gConn;
  conn.BeginTrans();
  try {
    conn.Execute(db::Sql(QStringLiteral("CLINICAL_AREA..spPulmo_SaveUserRights %1,%2,%3"), employee, rights, user));
    LogUserUpdate(conn, user, QStringLiteral("User Rights"), QStringLiteral("SAVE/EDIT USER RIGHTS; EmployeeCode:") + employee);
    gGlobal().SaveAuditTrail_UserLogFile(QStringLiteral("PA"), user,
                                         QStringLiteral("User Rights Updated : ") + employee + QStringLiteral(" ( ") + rights + QStringLiteral(" ); "));
    conn.CommitTrans();
  } catch (const std::exception& e) {
    // Undone before the message appears, so the transaction does not stay open while the user
    // reads it.
    conn.RollbackTrans();
    const auto* dbError = dynamic_cast<const db::DbError*>(&e);
    posting::TellSaveFailure(QStringLiteral("User rights were not saved. "), dbError ? dbError->message : QString::fromUtf8(e.what()), e,
                             QStringLiteral("the user rights of employee ") + employee, ui::vbCritical, QStringLiteral("Message"));
    admin::Log(QStringLiteral("Click Save; "));
    // The choice and the marks are kept after a failure, so the user can press Save again.
    return;
  }
  ui::MsgBox(QStringLiteral("User Rights Updated"), ui::vbInformation, QStringLiteral("Message"));
  admin::Log(QStringLiteral("Click Save; "));
  OpeningState();
}

void frmUserRights::cmdClose_Click() {
  admin::Log(QStringLiteral("Click Close; "));
  Unload();
}

// A later opening of the rights window runs Form_Load again and so picks up changes made in the
// catalogue.
void frmUserRights::OpenCatalogue() {
  Hide();
  ui::OpenForm(QStringLiteral("frmProgSettings"));
  Unload();
}

void frmUserRights::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F12) {
    ui::RunHandler([this] { OpenCatalogue(); });
    return;
  }
  ui::Form::keyPressEvent(event);
}

bool frmUserRights::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtEmployeeID && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ui::RunHandler([this] { Search_Users(); });
      return true;
    }
    // F12 is handled here while the cursor is in the ID box and by keyPressEvent otherwise.
    // Returning true ends the event, so one press opens the catalogue once.
    if (key == Qt::Key_F12) {
      ui::RunHandler([this] { OpenCatalogue(); });
      return true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

KAVDELL_REGISTER_FORM(frmUserRights)
