/*
 * Runs a request entry window from the choice of a patient to the saving of the item rows, for two
 * forms that differ by their WardEntrySettings. An Enter in the name box starts a look-up that
 * fills the boxes; acceptance copies them into accepted_ and unlocks the item list, while a
 * refusal puts accepted_ back on the screen. Saving takes the complete grid rows and writes them
 * for that patient in one transaction. The patient type is kept apart from the option buttons,
 * because the rows stay priced for the patient accepted last. While quiet_ is set, the grid's
 * current-cell changes are ignored.
 */
#include "ward_requests/WardRequestEntry.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "core/clsGlobal.h"
#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "core/request_posting.h"
#include "core/user_update_log.h"
#include "patients/clsCashPatientSearch.h"
#include "patients/clsOutpatientSearch.h"
#include "components/current_user.h"
#include "components/sivrane.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_WardRequestEntry.h"
#include "platform/db/statement.h"

namespace {

const QString kMessage = QStringLiteral("Message");
const QString kCodeHint = QStringLiteral("Type Item Code or first 4 letters of Item Name then Press <Enter>....");

const WardEntrySettings kPharmacy{
    "frmPHEntry", "Pharmacy Request Entry", "PH", "20", "List Of Medicines", "Can't Request the Same Medicine!", "Request Medicine : ",
    "Pharmacy Request Entry", "SAVE PHARMACY REQUEST ", "", true, false, {2, 0, 0}};
// The last list makes the editor pass over description, frequency and amount (2, 3, 5) after a
// code, where the pharmacy list names the description and otherwise column 0. The two empty texts
// before the saved message switch off the activity log and the user-update log for supplies.
const WardEntrySettings kSupply{
    "frmCSEntry", "CSS Request Entry", "CS", "21", "List Of Supplies", "Can't Request the Same Supply!", "Request Supply : ",
    "", "", "Data Successfully Saved.", false, true, {2, 3, 5}};

db::Connection& connection() { return CurrentUserConnection(); }

// The code of the signed-in user object wins; gEmployeeCode serves when there is no such object.
QString employeeCode() { return gCurrentUser ? gCurrentUser->employeecode() : gEmployeeCode; }

}  // namespace

// settings_ is a reference, not a copy, so the settings passed in must outlive the form. The two
// constants above do, as they last for the whole run.
WardRequestEntry::WardRequestEntry(const WardEntrySettings& settings)
    : ui::Form(QString::fromLatin1(settings.formName)), settings_(settings), ui_(std::make_unique<Ui::WardRequestEntry>()) {
  ui_->setupUi(this);
  setWindowTitle(QString::fromLatin1(settings.caption));
  Frame1 = ui_->Frame1;
  Frame2 = ui_->Frame2;
  txtPname = ui_->txtPname;
  txtHospNum = ui_->txtHospNum;
  txtIdNum = ui_->txtIdNum;
  txtRoomNo = ui_->txtRoomNo;
  txtAgeSex = ui_->txtAgeSex;
  // Place 0 stays null so that the index equals the number in the button's name; code that walks
  // this array has to start at 1.
  optType = {nullptr, ui_->optType_1, ui_->optType_2};
  fmeItemList = ui_->fmeItemList;
  mshflexEntry = ui_->mshflexEntry;
  txtEntry = ui_->txtEntry;
  cmdMedOption = {ui_->cmdMedOption_0, ui_->cmdMedOption_1, ui_->cmdMedOption_2};
  lblMessage = ui_->lblMessage;

  // The patient boxes show what the look-up found; only the name box takes a search.
  for (QLineEdit* box : {txtHospNum, txtIdNum, txtRoomNo, txtAgeSex}) {
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
  }
  // The pharmacy window keeps its size; the supply window may be resized.
  if (settings_.pharmacy) setFixedSize(sizeHint().expandedTo(QSize(820, 560)));

  // The editor floats over the grid's current cell.
  ui_->layItems->removeWidget(txtEntry);
  // As a child of the viewport the editor shares the cells' coordinates and is clipped to the cell
  // area, so it cannot cover the headers when the grid scrolls.
  txtEntry->setParent(mshflexEntry->viewport());
  txtEntry->setFrame(false);
  txtEntry->hide();
  mshflexEntry->setRowSelection(false);
  mshflexEntry->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab then leaves the grid for the next control instead of moving the current cell.
  mshflexEntry->setTabKeyNavigation(false);

  // These three controls show their events to eventFilter before handling them, which is how
  // Enter, the arrow keys and the typed characters are caught.
  txtPname->installEventFilter(this);
  txtEntry->installEventFilter(this);
  mshflexEntry->installEventFilter(this);

  for (int i = 0; i < 3; ++i)
    ui::connectHandler(cmdMedOption[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdMedOption_Click(i); });
  // The signal counts rows from 0 without the header, while the form's own methods count the
  // header as row 0: table row 0 is left as row 1. Previous values of -1 mean that no cell was
  // current, so there is nothing to leave.
  ui::connectHandler(mshflexEntry, &QTableWidget::currentCellChanged, this, [this](int, int, int previousRow, int previousCol) {
    if (quiet_) return;
    if (previousRow >= 0 && previousCol >= 0) leaveCell(previousRow + 1, previousCol);
    enterCell();
  });
  ui::connectHandler(txtEntry, &QLineEdit::textChanged, this, [this] { showHint(); });
  for (QRadioButton* option : {optType[1], optType[2]})
    ui::connectHandler(option, &QRadioButton::toggled, this, [this](bool on) {
      // One choice toggles two buttons, the old one off and the new one on; acting on the "on"
      // signal runs the handler once.
      if (on) optType_Click();
    });
  // The editor is no part of a cell, so it has to be placed again whenever scrolling or a new
  // column width moves the cell under it.
  auto follow = [this] {
    if (txtEntry->isVisible()) placeEditor();
  };
  connect(mshflexEntry->verticalScrollBar(), &QScrollBar::valueChanged, this, follow);
  connect(mshflexEntry->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
  connect(mshflexEntry->horizontalHeader(), &QHeaderView::sectionResized, this, follow);
}

WardRequestEntry::~WardRequestEntry() = default;

void WardRequestEntry::log(const QString& text) const {
  if (*settings_.formLog) gLogFile().Update_LogFile(gEmployeeCode, text);
}

// ---------------------------------------------------------------------------------------------
// Opening, closing and the buttons

void WardRequestEntry::Form_Load() {
  clearPatient();
  for (QRadioButton* option : {optType[1], optType[2]}) {
    // A checked button of an exclusive group cannot be unchecked, so the exclusivity is lifted for
    // a moment. The window thus opens with no patient type chosen, and txtPname_Enter asks for
    // one.
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
  }
  prepareGrid();
  lblMessage->setText(kCodeHint);
  PutTextBox(mshflexEntry->Col(), mshflexEntry->Row());
  optType[2]->setFocus();
  log(QStringLiteral("Open %1 Form; ").arg(QLatin1String(settings_.formLog)));
}

// The form is opened modeless (F3, F4) and modal (the dispatcher): a modal showing after a
// modeless one would otherwise stay behind the main window that it blocks.
void WardRequestEntry::Form_Activate() {
  raise();
  activateWindow();
}

void WardRequestEntry::Form_Unload(bool&) { log(QStringLiteral("Exit %1 Form; ").arg(QLatin1String(settings_.formLog))); }

void WardRequestEntry::cmdMedOption_Click(int Index) {
  switch (Index) {
    case 0:
      save();
      break;
    case 1:
      log(QStringLiteral("Click Close; "));
      Unload();
      break;
    case 2: {
      // Read once, before the question is shown, so that the row confirmed is the row removed.
      const int row = mshflexEntry->Row();
      if (!QualifiedRow(row)) {
        ui::MsgBox(QStringLiteral("Row cannot be deleted because there are no entries yet."), ui::vbInformation, QStringLiteral("MESSAGE"));
        return;
      }
      if (ui::MsgBox(QStringLiteral("Are you sure to delete the request?"), ui::vbQuestion | ui::vbYesNo, QStringLiteral("MESSAGE")) ==
          ui::vbYes) {
        // Rows counts the header too: 3 means two items, and one may be removed; 2 means a single
        // item, which is blanked instead so that a row to type in remains.
        if (mshflexEntry->Rows() > 2) {
          // Removing the row can change the current cell. Without quiet_, leaveCell and enterCell
          // would run while the rows are still shifting.
          quiet_ = true;
          mshflexEntry->RemoveItem(row);
          quiet_ = false;
          --lastItemNo_;
          // The cell events were held back, so the editor has to be put on the new current cell by
          // hand.
          PutTextBox(mshflexEntry->Col(), mshflexEntry->Row());
        } else {
          txtEntry->clear();
          // Blanking starts at the code, which leaves the row number in column 0.
          blankCells(row, kCode, mshflexEntry->Cols() - 1);
          log(QStringLiteral("Click Delete; "));
        }
      }
      // The button numbers the rows again; F3 does not.
      for (int r = 1; r < mshflexEntry->Rows(); ++r) setCell(r, kNo, QString::number(r));
      break;
    }
    default:
      break;
  }
}

// F3 deletes the grid's current row wherever the focus is in the window: the controls pass it on.
void WardRequestEntry::keyPressEvent(QKeyEvent* event) {
  // F3 together with Shift, Ctrl or Alt is not a delete and goes on to the base form.
  if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
    ui::RunHandler([this] { DeleteRow(mshflexEntry->Row()); });
    return;
  }
  ui::Form::keyPressEvent(event);
}

// Returning true ends the key here; returning false lets the control handle it as usual. An Enter
// in the name box starts the patient look-up. When the grid receives the focus, the move to the
// editor is queued, so that it happens after the present focus event and not in the middle of it.
bool WardRequestEntry::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtPname && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ui::RunHandler([this] { txtPname_Enter(); });
      return true;
    }
  } else if (watched == mshflexEntry && event->type() == QEvent::FocusIn) {
    // The grid hands the keyboard on to its editor, so that typing goes into the current cell.
    if (txtEntry->isVisible()) QMetaObject::invokeMethod(txtEntry, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
  } else if (watched == txtEntry && event->type() == QEvent::KeyPress) {
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    int key = keyEvent->key();
    // The keypad's Enter has its own key code; folding it into Return gives editorKey a single
    // case to deal with.
    if (key == Qt::Key_Enter) key = Qt::Key_Return;
    switch (key) {
      case Qt::Key_Return:
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_Left:
      case Qt::Key_Up:
      case Qt::Key_Right:
      case Qt::Key_Down:
        // With Ctrl, Alt or Meta held, these keys keep the meaning they have in an edit box. Shift
        // and the keypad mark are let through and make no difference to editorKey, which gets the
        // bare key.
        if (keyEvent->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) return false;
        ui::RunHandler([this, key] { editorKey(key); });
        return true;
      default:
        break;
    }
    const QString typed = keyEvent->text();
    if (keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    // Keys that type nothing printable, such as Backspace, are left to the edit box.
    if (typed.isEmpty() || !typed[0].isPrint()) return false;
    // The allowed range is character codes 46 to 57: "5" is 53 and goes in, while "," (44) and "-"
    // (45) are swallowed.
    if (editorColumnNumeric()) {
      for (QChar c : typed)
        if (c.unicode() < 46 || c.unicode() > 57) return true;  // only digits, "." and "/"
      return false;
    }
    // Small letters are put in as capitals at the cursor, replacing any selection, and the
    // original key is dropped so that it is not typed twice. Text without small letters takes the
    // usual way.
    if (typed != typed.toUpper()) {
      txtEntry->insert(typed.toUpper());
      return true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The patient

bool WardRequestEntry::outPatient() const { return patientType_ == QLatin1String("O"); }

void WardRequestEntry::clearPatient() {
  // Emptied before showAccepted, which copies from it: the boxes and doctor_ go blank together.
  // The age box is not part of accepted_ and is cleared apart.
  accepted_ = {};
  showAccepted();
  txtAgeSex->clear();
  fmeItemList->setEnabled(false);
  cmdMedOption[0]->setEnabled(false);
}

void WardRequestEntry::showAccepted() {
  txtPname->setText(accepted_.name);
  txtHospNum->setText(accepted_.hospNum);
  txtIdNum->setText(accepted_.idNum);
  txtRoomNo->setText(accepted_.roomNo);
  doctor_ = accepted_.doctor;
}

void WardRequestEntry::optType_Click() {
  const QString chosen = optType[1]->isChecked() ? QStringLiteral("O") : QStringLiteral("I");
  // Before the first acceptance there is nothing to give up, and choosing the type of the accepted
  // patient again keeps his rows. With "I" accepted, a click on the out-patient button clears the
  // screen.
  if (patientType_.isEmpty() || chosen == patientType_) return;
  // A confined patient's rows are not an out-patient's request, nor priced as one: the screen
  // starts again for a patient of the chosen type. A refused patient since does not change what
  // the rows were priced for.
  clearPatient();
  prepareGrid();
  PutTextBox(mshflexEntry->Col(), mshflexEntry->Row());
  txtPname->setFocus();
}

// The look-ups write straight into the boxes and answer whether the patient may be used. Only
// after a true answer do the boxes become accepted_, so a failed search never changes whom a save
// would charge.
void WardRequestEntry::txtPname_Enter() {
  bool accepted = false;
  if (optType[1]->isChecked()) {
    accepted = Check_OPDAccount(txtPname->text());
  } else if (optType[2]->isChecked()) {
    accepted = Load_ConfinedPatient(txtPname->text());
  } else {
    ui::MsgBox(QStringLiteral("Please select Patient Classification."), ui::vbInformation, kMessage);
    return;
  }
  if (!accepted) {
    // The patient accepted before stays, under his own name rather than the text searched for.
    // With nobody accepted, a list left without a choice keeps the search typed.
    if (!accepted_.idNum.isEmpty()) showAccepted();
    return;
  }
  // The order is that of the struct's members: name, hospital number, id number, room, doctor.
  // doctor_ was set by the look-up just made.
  accepted_ = {txtPname->text(), txtHospNum->text(), txtIdNum->text(), txtRoomNo->text(), doctor_};
  patientType_ = optType[1]->isChecked() ? QStringLiteral("O") : QStringLiteral("I");
  fmeItemList->setEnabled(true);
  cmdMedOption[0]->setEnabled(true);
  mshflexEntry->setEnabled(true);
  // The editor does not stand in an exempt column, so there the grid itself takes the keyboard.
  if (!ExcemptCol(mshflexEntry->Col())) {
    PutTextBox(mshflexEntry->Col(), mshflexEntry->Row());
    txtEntry->setEnabled(true);
    txtEntry->setFocus();
  } else {
    mshflexEntry->setFocus();
  }
}

bool WardRequestEntry::refusePatient(const QString& text, const QString& title, int style) {
  ui::MsgBox(text, style, title);
  return turnAway();
}

bool WardRequestEntry::turnAway() {
  // Nothing may be requested for a refused patient: the form goes back to the patient accepted
  // before, his rows and Save as they were, or to no patient at all.
  showAccepted();
  txtPname->setFocus();
  return false;
}

// Fills the boxes first and tests the account afterwards; a refusal undoes this through turnAway,
// which shows the accepted patient again. A listing left without a choice returns false with no
// message and no change to the boxes.
bool WardRequestEntry::Load_ConfinedPatient(const QString& SearchText) {
  if (!gExamSearch) throw db::DbError(QStringLiteral("The patient listing is not available"));
  if (!gExamSearch->PatientListing(SearchText, clsSivrane::kInpatients, true)) return false;
  const clsListedPatient& p = gExamSearch->Inpatient;
  txtHospNum->setText(p.HospitalNumber);
  txtIdNum->setText(p.IdNumber);
  txtPname->setText(p.LastName + QStringLiteral(", ") + p.FirstName + p.MiddleName);
  txtRoomNo->setText(p.RoomClassID);
  doctor_ = p.DoctorID.trimmed();

  db::Recordset rs = connection().Execute(
      db::Sql(QStringLiteral("SELECT * FROM PATIENT_DATA..tbPatient2 WHERE IdNum = %1"),
        p.IdNumber.trimmed()));
  // Without a tbPatient2 row there is no flag to fail, and the patient is accepted.
  if (rs.Eof()) return true;
  // A Null flag equals nothing, so it passes its test.
  auto flagIs = [&rs](const char* column, int value) {
    const QVariant v = rs[QLatin1String(column)].Value();
    return !v.isNull() && db::Number(v) == value;
  };
  const QString message = kMessage;
  if (flagIs("Askcashbasis", 1))
    return refusePatient(QStringLiteral("Patient's account has been placed under cash basis."), message, ui::vbInformation);
  if (settings_.pharmacy) {
    // For the pharmacy, 0 refuses the account as closed and 1 as under red tag; Null or another
    // value such as 2 passes. Supplies skip both tests and look at the cash basis alone.
    if (flagIs("okeykvd", 0)) return refusePatient(QStringLiteral("Patient's account has already been closed."), message, ui::vbInformation);
    if (flagIs("okeykvd", 1)) return refusePatient(QStringLiteral("This patient is under red tag."), message, ui::vbInformation);
  }
  return true;
}

// The tests run in order and the first failure ends the look-up: the visit itself, the billing
// date, the cash basis and, for supplies, the registration. A look-up that fails without a refusal
// returns plain false, so txtPname_Enter decides what the boxes show.
bool WardRequestEntry::Check_OPDAccount(const QString& SearchText) {
  clsOutpatientSearch search;
  // The look-up tells the user itself why it turned a chosen visit away.
  if (!search.ValidatePatient(SearchText)) return search.Refused() ? turnAway() : false;
  // A billing date marks a closed account. It is tested before the boxes are filled.
  if (!search.BillingDate().isEmpty())
    return refusePatient(QStringLiteral("Cannot post charges because the patient's account has already been closed. \r\n"
                                        "Please contact BILLING DEPARTMENT for further instructions."),
                         QStringLiteral("Closed Bill"), ui::vbExclamation);
  txtHospNum->setText(search.HospitalNumber());
  txtIdNum->setText(search.IdNumber());
  txtPname->setText(search.LastName() + QStringLiteral(" , ") + search.FirstName() + QLatin1Char(' ') + search.MiddleName());
  txtRoomNo->setText(QStringLiteral("OPD"));
  db::Connection& conn = connection();
  const db::SqlValue idNum(txtIdNum->text().trimmed());
  db::Recordset visit = conn.Execute(db::Sql(QStringLiteral("SELECT DoctorID1 FROM PATIENT_DATA..tbOutPatient WHERE IdNum = %1"),
        idNum));
  // A missing tbOutPatient row leaves the doctor empty and does not refuse the patient here.
  doctor_ = visit.Eof() ? QString() : visit["DoctorID1"].Text().trimmed();

  db::Recordset rs = conn.Execute(db::Sql(QStringLiteral("SELECT AskCashbasis FROM PATIENT_DATA..tbPatient2 WHERE IdNum = %1"),
        idNum));
  if (!rs.Eof()) {
    const QVariant cash = rs["AskCashbasis"].Value();
    // Null counts as cash basis here, as does a number other than 0. A confined patient with a
    // Null flag passes, so the two look-ups cannot share one test as they stand.
    if (cash.isNull() || db::Number(cash) != 0)
      return refusePatient(QStringLiteral("Cannot post charges because the patient's account has been made under cash basis. "), kMessage,
                           ui::vbInformation);
  }
  if (settings_.supplyPricing && !Check_OPDStatus(search.IdNumber()))
    return refusePatient(QStringLiteral("Patient's Registration is Revoked."), kMessage, ui::vbInformation);
  return true;
}

bool WardRequestEntry::Check_OPDStatus(const QString& IdNum) {
  db::Recordset rs = connection().Execute(
      db::Sql(QStringLiteral("SELECT OPDStatus FROM PATIENT_DATA..tbOutPatient WHERE IDNum = %1"),
        IdNum.trimmed()));
  // A missing row counts as not registered. A status other than "R", an empty one included,
  // passes.
  if (rs.Eof()) return false;
  return rs["OPDStatus"].Text().trimmed() != QLatin1String("R");
}

// ---------------------------------------------------------------------------------------------
// Saving

QString WardRequestEntry::rowStatement(int row, const QString& when, const QString& user) const {
  const bool pharmacy = settings_.pharmacy;
  // The procedure takes these 21 values by position, so a value added or moved shifts those after
  // it. The patient type comes from outPatient and not from the option buttons, which may have
  // been changed since the rows were priced.
  QStringList args = {txtHospNum->text().trimmed(),
                      txtIdNum->text().trimmed(),
                      outPatient() ? QStringLiteral("O") : QStringLiteral("I"),
                      cell(row, kCode),
                      cell(row, kAmount),
                      cell(row, kQuantity),
                      cell(row, kFreq),
                      pharmacy ? QStringLiteral(" ") : QStringLiteral("CS"),
                      when,
                      QString::fromLatin1(settings_.kind),
                      doctor_,
                      pharmacy ? QStringLiteral(" ") : QString(),
                      user,
                      cell(row, kRemarks),
                      cell(row, kDescription),
                      pharmacy ? QStringLiteral("PA") : gDeptCode,
                      pharmacy ? QStringLiteral("Y") : QStringLiteral("N"),
                      cell(row, kGeneric).trimmed(),
                      QStringLiteral("0"),
                      QStringLiteral("0"),
                      QStringLiteral("0")};
  // Supplies send the 21 values and one 0, 22 arguments in all. The pharmacy form adds three more,
  // 25, the last of them filled for one value of gClientName and empty otherwise.
  if (!pharmacy) return db::Sql(u"STATION..Nurse_AppendNurseLogBook %1,0", db::SqlList(args));
  return db::Sql(u"STATION..Nurse_AppendNurseLogBook %1,0,%2,%3,%4", db::SqlList(args), "", "",
                 gClientName == QLatin1String("KOV") ? QStringLiteral("196") : QString());
}

void WardRequestEntry::save() {
  // A search typed into the name box and never looked up is no patient: the rows go to the patient
  // accepted, under his name.
  if (!accepted_.idNum.isEmpty()) showAccepted();
  // Row 0 is the header, so with Rows at 4 the items are rows 1 to 3. Incomplete rows, such as the
  // empty one waiting at the end, are passed over without a message.
  const int lastRow = mshflexEntry->Rows() - 1;
  QList<int> rows;
  for (int r = 1; r <= lastRow; ++r)
    if (CompleteRow(r)) rows << r;
  if (rows.isEmpty()) {
    ui::MsgBox(QStringLiteral("There is no complete item to save. Enter the item's code, quantity and amount first."), ui::vbInformation,
               kMessage);
    return;
  }
  db::Connection& conn = connection();
  const QString user = employeeCode();
  conn.BeginTrans();
  try {
    // Called before gServerDateTime is read, and once for the whole save, so that the rows of one
    // request carry the same time.
    modMain::Get_ServerDate();
    const QString when = db::UsDateTimeText(gServerDateTime);
    for (int r : rows) {
      conn.Execute(rowStatement(r, when, user));
      gGlobal().SaveAuditTrail_UserLogFile(QStringLiteral("PA"), user,
                                           QLatin1String(settings_.auditText) + txtPname->text() + QStringLiteral("( ") + cell(r, kCode) +
                                               QStringLiteral(" ); "));
    }
    // Written on the same connection before the commit, so this entry belongs to the same
    // transaction as the rows.
    if (*settings_.userUpdate)
      LogUserUpdate(conn, user, gDeptCode, QLatin1String(settings_.userUpdate) + txtIdNum->text().trimmed());
    conn.CommitTrans();
  } catch (const std::exception& e) {
    // Rolled back before the message, so that no transaction stays open while the user reads it.
    // The codes, the patient and the server time go along to describe the entry. The form stays
    // open with its rows.
    conn.RollbackTrans();
    QStringList codes;
    for (int r : rows) codes << cell(r, kCode);
    posting::TellSaveFailure(QStringLiteral("Error While Saving Pharmacy Requests  "), QString::fromUtf8(e.what()), e,
                             posting::UnconfirmedEntry(QStringLiteral("the request entry"),
                                                       QStringLiteral("%1 (%2)").arg(txtPname->text().trimmed(), txtIdNum->text().trimmed()), codes,
                                                       QString(), gServerDateTime),
                             ui::vbOKOnly, QString());
    return;
  }
  log(QStringLiteral("Click Save; "));
  if (*settings_.savedText) ui::MsgBox(QString::fromLatin1(settings_.savedText), ui::vbOKOnly, kMessage);
  // Reached after a commit only; the failure and nothing-to-save paths return earlier and keep the
  // window.
  Unload();
}

frmPHEntry::frmPHEntry() : WardRequestEntry(kPharmacy) {}
frmCSEntry::frmCSEntry() : WardRequestEntry(kSupply) {}

KAVDELL_REGISTER_FORM(frmPHEntry)
KAVDELL_REGISTER_FORM(frmCSEntry)
