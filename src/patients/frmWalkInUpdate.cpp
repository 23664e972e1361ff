/*
 * Finds a walk-in patient and edits the stored record, on two tabs: search and entry. Search fills
 * the grid, cmdEdit_Click loads the chosen number into the entry tab, and cmdSave_Click writes it
 * back, then returns to a refreshed list. The enabled state of the buttons carries the sequence:
 * Edit needs a search with results, and Save needs a loaded record. The event filter adds keyboard
 * shortcuts and checks the age when the birth date is left.
 */
#include "patients/frmWalkInUpdate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "core/user_update_log.h"
#include "patients/clsCashPatientSearch.h"
#include "patients/walk_in_registration.h"
#include "platform/components/code_search.h"
#include "components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/date_box.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/handler.h"
#include "platform/ui/input.h"
#include "platform/ui/msgbox.h"
#include "ui_frmWalkInUpdate.h"
#include "platform/db/statement.h"

namespace {

// The number a text starts with, as VB's Val reads it; "" is 0.
int leadingNumber(const QString& text) {
  const QString t = text.trimmed();
  // Counts the leading digits: "34 YRS" gives n = 2 and so 34, while "ABC" or "-5" gives 0 because
  // the first character is no digit. A number too large for int also becomes 0.
  int n = 0;
  while (n < t.size() && t.at(n).isDigit()) ++n;
  return t.left(n).toInt();
}
}  // namespace

frmWalkInUpdate::frmWalkInUpdate() : ui::Form(QStringLiteral("frmWalkInUpdate")), ui_(std::make_unique<Ui::frmWalkInUpdate>()) {
  ui_->setupUi(this);
  lblTitle = ui_->lblTitle;
  ssWalkIn = ui_->ssWalkIn;
  txtSearch = ui_->txtSearch;
  cmbSearchBy = ui_->cmbSearchBy;
  grdTable = ui_->grdTable;
  cmdEdit = ui_->cmdEdit;
  txtHospNum = ui_->txtHospNum;
  txtLastName = ui_->txtLastName;
  txtFirstName = ui_->txtFirstName;
  txtMiddleName = ui_->txtMiddleName;
  dtpBirthDate = ui_->dtpBirthDate;
  txtAge = ui_->txtAge;
  cmbSex = ui_->cmbSex;
  cmbCivil = ui_->cmbCivil;
  txtAddress1 = ui_->txtAddress1;
  txtAddress2 = ui_->txtAddress2;
  txtZipCode = ui_->txtZipCode;
  cmdZipCode = ui_->cmdZipCode;
  txtAddress3 = ui_->txtAddress3;
  cmdSave = ui_->cmdSave;
  cmdClose = ui_->cmdClose;

  // The date box can also stand for "no date". Code here must therefore ask BirthDateEmpty before
  // using date(), and set the box through SetBirthDate.
  ui::MakeOptionalDateBox(dtpBirthDate, walkin::kEarliestBirth);
  for (QLineEdit* box : {txtSearch, txtLastName, txtFirstName, txtMiddleName, txtAddress1, txtAddress2}) ui::ForceUpperCase(box);
  // Each call places the second widget right after the first, so the pairs overlap to form one
  // chain from the last name to the zip code.
  setTabOrder(txtLastName, txtFirstName);
  setTabOrder(txtFirstName, txtMiddleName);
  setTabOrder(txtMiddleName, dtpBirthDate);
  setTabOrder(dtpBirthDate, cmbSex);
  setTabOrder(cmbSex, cmbCivil);
  setTabOrder(cmbCivil, txtAddress1);
  setTabOrder(txtAddress1, txtAddress2);
  setTabOrder(txtAddress2, txtZipCode);
  for (QWidget* w : {static_cast<QWidget*>(txtSearch), static_cast<QWidget*>(dtpBirthDate), static_cast<QWidget*>(txtZipCode)})
    w->installEventFilter(this);
  // Page 1 is the entry tab. The search tab is left out because Enter in its search box runs the
  // search.
  ui::EnterMovesFocus(ssWalkIn->widget(1));

  // Edit is enabled when the last search found something, so choosing a row does nothing on an
  // empty list.
  ui::connectHandler(grdTable, &ui::FlexGrid::rowChosen, this, [this] {
    if (cmdEdit->isEnabled()) cmdEdit_Click();
  });
  ui::connectHandler(cmdEdit, &QPushButton::clicked, this, &frmWalkInUpdate::cmdEdit_Click);
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmWalkInUpdate::cmdSave_Click);
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, &frmWalkInUpdate::cmdClose_Click);
  // The button searches with an empty text, while Enter in the zip box passes what was typed
  // there.
  ui::connectHandler(cmdZipCode, &QToolButton::clicked, this, [this] { ZipCode_LookUp(QString()); });
}

// Defined where Ui::frmWalkInUpdate is a complete type, which unique_ptr needs in order to delete
// it.
frmWalkInUpdate::~frmWalkInUpdate() = default;

void frmWalkInUpdate::log(const char* text) { gLogFile().Update_LogFile(gEmployeeCode, QString::fromLatin1(text)); }

bool frmWalkInUpdate::BirthDateEmpty() const { return ui::DateBoxEmpty(dtpBirthDate); }

void frmWalkInUpdate::SetBirthDate(const QDate& date) { ui::SetDateBox(dtpBirthDate, date); }

void frmWalkInUpdate::Form_Load() {
  cmbSearchBy->clear();
  // The index of the chosen item is sent to the search procedure, so the order of these two
  // matters.
  cmbSearchBy->addItems({QStringLiteral("Last Name"), QStringLiteral("Hospital #")});
  cmbSearchBy->setCurrentIndex(0);
  cmbSex->clear();
  // Load_WalkIn selects by position, 0 for MALE, and cmdSave_Click stores the first letter of the
  // caption. Both the order and the initials are relied on.
  cmbSex->addItems({QStringLiteral("MALE"), QStringLiteral("FEMALE")});
  cmbCivil->clear();
  // The position in this list is the stored civil-status code, for example 2 for MARRIED.
  // Reordering or inserting items would change what existing records mean.
  cmbCivil->addItems({QStringLiteral("CHILD"), QStringLiteral("SINGLE"), QStringLiteral("MARRIED"), QStringLiteral("WIDOW/ER"),
                      QStringLiteral("SEPARATED"), QStringLiteral("DIVORCED")});
  ui::RunHandler([this] { log("Open Update WalkIn File Form; "); });
  ssWalkIn->setCurrentIndex(0);
  cmdEdit->setEnabled(false);
  Clear_Entry();
}

void frmWalkInUpdate::Form_Activate() {
  // While the entry tab is in front the search box is hidden, and the focus is left where it is.
  if (txtSearch->isVisible()) txtSearch->setFocus();
}

void frmWalkInUpdate::Form_Unload(bool&) {
  ui::RunHandler([this] { log("Exit Update WalkIn File Form; "); });
}

// Runs on Enter and again after a save, when it repeats the same search so that the list shows the
// changed names.
void frmWalkInUpdate::Search() {
  // Lets go of the rows the previous list had still to read before the connection is used for a
  // new query.
  ui::ReleaseRecordset(*grdTable);
  db::Connection& conn = CurrentUserConnection();
  db::FetchLater later(conn, ui::kFirstRows);
  db::Recordset rs = conn.Execute(db::Sql(QStringLiteral("PATIENT_DATA..spGlobal_ListWalkIn %1,%2"), QString::number(qMax(0, cmbSearchBy->currentIndex())), txtSearch->text()));
  // Asked before the bind, while the recordset still stands at its first row.
  cmdEdit->setEnabled(!rs.Eof());
  ui::BindRecordset(*grdTable, rs);
  const int widths[] = {0, 1500, 2250, 2250, 2250};
  const char* headings[] = {"", "Hospital #", "Last Name", "First Name", "Middle Name"};
  // The headings are written after the bind so that they are what row 0 finally shows. Column 0
  // gets width 0 and is hidden.
  grdTable->setCols(5);
  for (int c = 0; c < 5; ++c) {
    grdTable->setColWidth(c, widths[c]);
    grdTable->setTextMatrix(0, c, QString::fromLatin1(headings[c]));
  }
  // Selects the first patient so that Edit has a row to work on at once; row 0 is the heading.
  if (grdTable->Rows() > 1) grdTable->setRow(1);
  txtSearch->setFocus();
}

void frmWalkInUpdate::cmdEdit_Click() {
  // Column 1 is the hospital number. The record is loaded before the tab changes, so a failing
  // query leaves the user on the list.
  Load_WalkIn(grdTable->TextMatrix(grdTable->Row(), 1));
  ssWalkIn->setCurrentIndex(1);
  log("Click Edit; ");
}

void frmWalkInUpdate::Load_WalkIn(const QString& HospNum) {
  db::Recordset rs = CurrentUserConnection().Execute(db::Sql(QStringLiteral("PATIENT_DATA..spGlobal_LoadWalkIn %1"), HospNum));
  // A number that finds no record leaves the fields as they are and does not enable Save.
  if (rs.Eof()) return;
  txtHospNum->setText(rs["HospNum"].Text());
  txtLastName->setText(rs["LastName"].Text());
  txtFirstName->setText(rs["FirstName"].Text());
  txtMiddleName->setText(rs["MiddleName"].Text());
  txtAddress1->setText(rs["Address1"].Text());
  txtAddress2->setText(rs["Address2"].Text());
  txtAddress3->setText(rs["Address3"].Text());
  txtZipCode->setText(rs["ZipCode"].Text());
  const QVariant born = rs["BirthDate"].Value();
  // A missing birth date becomes an invalid QDate, which is how SetBirthDate is told to show an
  // empty box.
  SetBirthDate(born.isNull() ? QDate() : born.toDateTime().date());
  txtAge->setText(rs["Age"].Text());
  cmbSex->setCurrentIndex(rs["Sex"].Text().trimmed() == QLatin1String("M") ? 0 : 1);
  const QString civil = rs["CivilStatusID"].Text().trimmed();
  bool numeric = false;
  const int code = civil.toInt(&numeric);
  // The code doubles as the list index, valid from 0 to 5. "2" selects MARRIED, while "9", an
  // empty text or a word falls back to 1, SINGLE.
  cmbCivil->setCurrentIndex(numeric && code >= 0 && code < cmbCivil->count() ? code : 1);
  // Comes last, so an exception while reading a column does not make a half-filled record saveable
  // through this call.
  cmdSave->setEnabled(true);
}

// Compares numbers, not texts: with a computed age of 34, an entry of "34 YRS" is kept as typed. A
// different number is replaced after telling the user.
void frmWalkInUpdate::dtpBirthDate_LostFocus() {
  if (BirthDateEmpty()) return;
  const int age = modMain::Get_Age(dtpBirthDate->date().toString(QStringLiteral("MM/dd/yyyy")));
  if (leadingNumber(txtAge->text()) == age) return;
  ui::MsgBox(QStringLiteral("The patient's age will be updated to %1.").arg(age), ui::vbOKOnly);
  txtAge->setText(QString::number(age));
}

// Zip code and town line come from the same search result and are replaced together, so they stay
// a matching pair. A search that returns false changes neither.
void frmWalkInUpdate::ZipCode_LookUp(const QString& text) {
  if (!gCodeSearch) return;
  gCodeSearch->SearchMode = true;
  if (!gCodeSearch->SearchListing(text, clsCodeSearch::kAddressListing)) return;
  txtZipCode->setText(gCodeSearch->AddressRecord.ResultCode);
  txtAddress3->setText(gCodeSearch->AddressRecord.Town + QStringLiteral(", ") + gCodeSearch->AddressRecord.Province);
  if (cmdSave->isVisible()) cmdSave->setFocus();
}

void frmWalkInUpdate::cmdSave_Click() {
  const QString hospNum = txtHospNum->text();
  // Only a record loaded from the file can be written back.
  if (!cmdSave->isEnabled() || hospNum.trimmed().isEmpty()) return;
  // The same month/day/year form that Get_Age is given above; an empty date box is sent as "".
  const QString birth = BirthDateEmpty() ? QString() : dtpBirthDate->date().toString(QStringLiteral("MM/dd/yyyy"));
  if (!walkin::BirthAndAgeAccepted(birth, dtpBirthDate, txtAge)) return;
  // Gives "M" or "F", or "" when nothing is selected.
  const QString sex = cmbSex->currentIndex() < 0 ? QString() : cmbSex->currentText().left(1);
  // The eleven values carry no names, so their order is what ties them to the procedure's
  // parameters. The town line txtAddress3 is not sent; the zip code stands for it.
  const QStringList values{hospNum,      txtLastName->text(), txtFirstName->text(), txtMiddleName->text(),
                           birth,        txtAge->text(),      sex,                  QString::number(qMax(0, cmbCivil->currentIndex())),
                           txtAddress1->text(), txtAddress2->text(), txtZipCode->text()};
  db::Connection& conn = CurrentUserConnection();
  // The update and its log entry share one transaction on one connection, so neither is stored
  // without the other. It starts outside the try block: if starting fails there is nothing to roll
  // back.
  conn.BeginTrans();
  try {
    conn.Execute(db::CallText(QStringLiteral("PATIENT_DATA..spGlobal_UpdateWalkIn"), values));
    LogUserUpdate(conn, gCurrentUser->employeecode(), gDeptCode, QStringLiteral("UPDATE WALK-IN FILE ") + hospNum.trimmed());
    conn.CommitTrans();
  } catch (const std::exception& e) {
    // Rolls back before the message appears, or the open transaction would hold its locks for as
    // long as the user leaves the message on the screen.
    conn.RollbackTrans();
    walkin::TellFailure(e, QStringLiteral("the update of walk-in patient ") + hospNum.trimmed(), ui::vbOKOnly | ui::vbCritical);
    return;
  }
  log("Click Save; ");
  ui::MsgBox(QStringLiteral("Patient's information has been updated."), ui::vbInformation);
  Clear_Entry();
  // The tab changes before Search runs because Search ends by focusing the search box, which
  // cannot take the focus while it is hidden.
  ssWalkIn->setCurrentIndex(0);
  Search();
}

// Besides emptying the fields it switches Save off, so a blank entry cannot be written until
// Load_WalkIn has filled it again.
void frmWalkInUpdate::Clear_Entry() {
  for (QLineEdit* box : {txtAddress1, txtAddress2, txtAddress3, txtAge, txtFirstName, txtHospNum, txtLastName, txtMiddleName, txtZipCode})
    box->clear();
  SetBirthDate(QDate());
  cmdSave->setEnabled(false);
}

void frmWalkInUpdate::cmdClose_Click() {
  log("Click Exit; ");
  Unload();
}

// Keys handled here return true and go no further. Leaving the birth date is merely observed: that
// event still reaches the base class, so the date box completes its own focus change.
bool frmWalkInUpdate::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && watched == dtpBirthDate) {
    ui::RunHandler([this] { dtpBirthDate_LostFocus(); });
  } else if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == txtSearch && enter) {
      ui::RunHandler([this] { Search(); });
      return true;
    }
    // Down moves from the search box into the list, provided the grid is on the visible tab.
    if (watched == txtSearch && key == Qt::Key_Down && grdTable->isVisible()) {
      grdTable->setFocus();
      return true;
    }
    if (watched == txtZipCode && enter) {
      ui::RunHandler([this] { ZipCode_LookUp(txtZipCode->text()); });
      return true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

KAVDELL_REGISTER_FORM(frmWalkInUpdate)
