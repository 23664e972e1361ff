/*
 * Loads one charged request with its patient and passes it to posting::Revoke, in full or for a
 * reduced quantity. The caller sets the three Pat fields before the form loads; loadPatient and
 * loadRequest then fill the boxes and the charge members. Edits to the quantity are checked
 * against ChargedQuantity and reprice the request through UnitPrice. cmdRevoke_Click combines the
 * loaded members with the box texts, and the returned outcome decides whether the form closes or
 * stays open.
 */
#include "charge_records/frmCancel.h"

#include <QEvent>
#include <QFocusEvent>
#include <QTimer>

#include "core/globals.h"
#include "patients/clsCashPatientSearch.h"
#include "core/request_revocation.h"
#include "platform/clock.h"
#include "platform/components/code_search.h"
#include "components/patient_search.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmCancel.h"
#include "platform/db/statement.h"

// Defined elsewhere; this form sets it to true when the revoke returns Revoked or AccountClosed.
extern bool gIsCancelMode;

namespace {

const QString kMessage = QStringLiteral("Message");
const QString kExit = QStringLiteral("Exit Request Cancellation Form; ");

void logAction(const QString& text) { gLogFile().Update_LogFile(gEmployeeCode, text); }

// "###,###.00": grouped, two decimals, no leading zero.
QString amountText(double v) {
  // Examples: 1234.5 gives "1,234.50", 0.5 gives ".50" and -0.5 gives "-.50". The minus sign needs
  // its own case because the zero then stands at index 1.
  QString s = db::FixedText(v, 2, db::Digits::Grouped);
  if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
  else if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
  return s;
}

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", and 2.50 gives "2.5".
// There is no grouping, so the text can go back into the quantity box.
QString plainNumber(double v) { return QString::number(v, 'g', 15); }

}  // namespace

frmCancel::frmCancel() : ui::Form(QStringLiteral("frmCancel")), ui_(std::make_unique<Ui::frmCancel>()) {
  ui_->setupUi(this);
  setWindowTitle(QStringLiteral("Request Cancellation"));
  lblHeader = ui_->lblHeader;
  txtLname = ui_->txtLname, txtFname = ui_->txtFname, txtMname = ui_->txtMname;
  txtHospNum = ui_->txtHospNum, txtIdNum = ui_->txtIdNum, txtAdmDate = ui_->txtAdmDate, txtRoom = ui_->txtRoom;
  txtRequestNum = ui_->txtRequestNum, txtTransDate = ui_->txtTransDate;
  txtCslip = ui_->txtCslip, txtDesc = ui_->txtDesc, txtPrice = ui_->txtPrice, txtQuantity = ui_->txtQuantity;
  txtReason = ui_->txtReason;
  cmdCM = ui_->cmdCM, cmdRevoke = ui_->cmdRevoke, cmdCancel = ui_->cmdCancel;

  ui::connectHandler(cmdCM, &QPushButton::clicked, this, &frmCancel::cmdCM_Click);
  ui::connectHandler(cmdRevoke, &QPushButton::clicked, this, &frmCancel::cmdRevoke_Click);
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, &frmCancel::cmdCancel_Click);
  // textEdited, unlike textChanged, stays silent on setText, so restoreQuantity and loadRequest do
  // not trigger the check again.
  ui::connectHandler(txtQuantity, &QLineEdit::textEdited, this, &frmCancel::txtQuantity_Change);
  txtQuantity->installEventFilter(this);
}

frmCancel::~frmCancel() = default;

void frmCancel::Form_Load() {
  // Emptied before loading because both loaders can return early; otherwise values of an earlier
  // request would remain and could be sent to Revoke.
  ChargedIdNum.clear(), ItemID.clear(), NurseRequestNum.clear(), RevenueID.clear(), LocationID.clear(), StockCardRevenueID.clear();
  ChargeRevenueID.clear(), ItemType.clear();
  UnitPrice = ChargedQuantity = ChargedAmount = 0;
  for (QLineEdit* box : {txtLname, txtFname, txtMname, txtHospNum, txtIdNum, txtAdmDate, txtRoom, txtRequestNum, txtTransDate, txtCslip,
                         txtDesc, txtPrice, txtQuantity, txtReason})
    box->clear();
  txtQuantity->setStyleSheet(QString());
  loadPatient();
  loadRequest();
  // Long names show from their start.
  for (QLineEdit* box : {txtLname, txtFname, txtMname, txtDesc, txtTransDate}) box->setCursorPosition(0);
  logAction(QStringLiteral("Open Request Cancellation Form; "));
}

void frmCancel::Form_Activate() { txtReason->setFocus(); }

// Tries the sources in turn: the patient master with an admission, then the outpatient record of
// the visit, and the cash patient procedure if the master has no such patient. If no source
// matches, the patient boxes stay empty.
void frmCancel::loadPatient() {
  if (gPatientSearch && gPatientSearch->PatientMaster->LoadPatient(PatHospNum)) {
    const clsPatientMaster& m = *gPatientSearch->PatientMaster;
    txtLname->setText(m.LastName), txtMname->setText(m.MiddleName), txtFname->setText(m.FirstName);
    txtHospNum->setText(PatHospNum);
    txtIdNum->setText(PatIdNum);
    if (gPatientSearch->Admission->OpenAdmission(PatIdNum)) {
      txtAdmDate->setText(gPatientSearch->Admission->AdmissionDate);
      txtRoom->setText(gPatientSearch->Admission->Room.Text());
      return;
    }
    db::Recordset visit = gConn->Execute(db::Sql(QStringLiteral("select * from patient_data..tboutpatient where idnum = %1"), PatIdNum));
    if (visit.IsOpen() && !visit.Eof()) {
      txtAdmDate->setText(visit[QStringLiteral("AdmDate")].Text());
      txtRoom->setText(QStringLiteral("OPD"));
    }
    // The patient is known even without a visit record, so the cash lookup is skipped; date and
    // room just stay blank.
    return;
  }
  db::Recordset cash = gConn->Execute(db::Sql(QStringLiteral("CLINICAL_AREA..sp_pulmosearchcashpatient %1"), PatHospNum));
  if (!cash.IsOpen() || cash.Eof()) return;
  txtHospNum->setText(PatHospNum);
  txtLname->setText(cash[QStringLiteral("LastName")].Text());
  txtFname->setText(cash[QStringLiteral("FirstName")].Text());
  txtMname->setText(cash[QStringLiteral("MiddleName")].Text());
  txtIdNum->setText(PatIdNum);
  txtRoom->setText(QStringLiteral("OPD"));
  // For a cash patient the box shows today's date by the workstation clock, not a date from the
  // record.
  txtAdmDate->setText(db::UsDateText(clk::workstationNow().date()));
}

void frmCancel::loadRequest() {
  // The outer join keeps the request even when its revenue code has no entry; StockCardRevenueID
  // and LocationID are then null.
  db::Recordset rs = gConn->Execute(db::Sql(QStringLiteral("SELECT A.*, R.StockCardRevenueID, R.LocationID FROM Clinical_area..tbpulmoMaster A  LEFT OUTER JOIN BUILD_FILE..tbCoRevenueCode R  ON A.RevenueID =  R.RevenueID  WHERE requestnum = %1"), PatRequestNum.trimmed()));
  if (!rs.IsOpen() || rs.Eof()) return;
  txtRequestNum->setText(PatRequestNum);
  txtTransDate->setText(rs[QStringLiteral("transdate")].Text());
  txtCslip->setText(rs[QStringLiteral("RefNum")].Text());
  ChargedIdNum = rs[QStringLiteral("IdNum")].Text();
  ItemID = rs[QStringLiteral("ItemID")].Text();
  RevenueID = rs[QStringLiteral("RevenueID")].Text();
  LocationID = rs[QStringLiteral("LocationID")].Text();
  StockCardRevenueID = rs[QStringLiteral("StockCardRevenueID")].Text();
  NurseRequestNum = rs[QStringLiteral("NurseRequestNum")].Text();
  ChargedAmount = db::Number(rs[QStringLiteral("Amount")].Value());
  // Read exactly: a charged quantity may be a fraction or beyond a small whole number.
  ChargedQuantity = db::Number(rs[QStringLiteral("Quantity")].Value());
  // Kept as text so the box can show the quantity as the recordset gives it, after the recordset
  // has been closed.
  const QString quantityText = rs[QStringLiteral("Quantity")].Text();
  rs.Close();

  if (RevenueID == QLatin1String("PA")) {
    if (gCodeSearch) {
      // The exam by its code, not the pick list.
      gCodeSearch->SearchMode = true;
      gCodeSearch->OtherSectionID = gDeptCode;
      if (gCodeSearch->SearchListing(ItemID, 25)) txtDesc->setText(gCodeSearch->KVDExamRecord.KVDExam);
    }
    ChargeRevenueID = QStringLiteral("PA");
    ItemType = QStringLiteral("D");
  } else {
    // Without a stock card revenue code the charge counts as "MD", and the item code is then also
    // looked up as a doctor. ItemType stays empty in this branch.
    ChargeRevenueID = StockCardRevenueID.isEmpty() ? QStringLiteral("MD") : RevenueID;
    db::Connection& conn = CurrentUserConnection();
    db::Recordset item =
        conn.Execute(db::Sql(QStringLiteral("SELECT ItemName FROM INVENTORY..tbInvMaster WHERE ItemID = %1"), ItemID.trimmed()));
    if (item.IsOpen() && !item.Eof()) txtDesc->setText(item[QStringLiteral("ItemName")].Text());
    if (ChargeRevenueID == QLatin1String("MD")) {
      db::Recordset doctor =
          conn.Execute(db::Sql(QStringLiteral("SELECT LastName,FirstName FROM Build_file..tbcodoctor WHERE DoctorID = %1"), ItemID.trimmed()));
      // Runs after the inventory lookup, so a doctor's name replaces an item name found under the
      // same code.
      if (doctor.IsOpen() && !doctor.Eof())
        txtDesc->setText(doctor[QStringLiteral("LastName")].Text() + QStringLiteral(", ") + doctor[QStringLiteral("FirstName")].Text());
    }
  }
  txtPrice->setText(amountText(ChargedAmount));
  txtQuantity->setText(quantityText);
  // A request stored without a quantity has no unit price; it opens and is refused at Cancel.
  UnitPrice = ChargedQuantity != 0 ? ChargedAmount / ChargedQuantity : 0;
}

void frmCancel::restoreQuantity() {
  txtQuantity->setText(plainNumber(ChargedQuantity));
  // The focus goes back once the move that left the box has ended.
  QTimer::singleShot(0, txtQuantity, [box = txtQuantity] { box->setFocus(); });
}

// Example: an amount of 300 for 4 gives a unit price of 75, so typing 3 shows 225. Text that
// PlainNumber cannot read counts as 0 and shows 0.
void frmCancel::showPrice() { txtPrice->setText(plainNumber(db::PlainNumber(txtQuantity->text()).value_or(0) * UnitPrice)); }

void frmCancel::txtQuantity_Change() {
  if (db::PlainNumber(txtQuantity->text()).value_or(0) > ChargedQuantity) {
    ui::MsgBox(QStringLiteral("You cannot post a quantity higher than what is originally charged."), ui::vbInformation, kMessage);
    restoreQuantity();
  }
  // Also runs after a restore, so the price returns to the full charge along with the quantity.
  showPrice();
}

// Complements txtQuantity_Change, which tests the upper limit alone: here QuantityRefusal judges
// the finished entry and supplies the message.
void frmCancel::txtQuantity_Validate() {
  const QString refusal = posting::QuantityRefusal(ChargedQuantity, txtQuantity->text());
  if (!refusal.isEmpty()) {
    ui::MsgBox(refusal, ui::vbInformation, kMessage);
    restoreQuantity();
  }
  showPrice();
}

bool frmCancel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtQuantity && event->type() == QEvent::FocusOut) {
    // Only a move to another control validates: not a message box, a menu or the window closing.
    const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
    // IsLoaded keeps the check from running for a form that is not loaded. The event still goes to
    // the base class below, so the box loses focus normally.
    if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason && IsLoaded())
      ui::RunHandler([this] { txtQuantity_Validate(); });
  }
  return ui::Form::eventFilter(watched, event);
}

// Opens the quantity box for a credit memo. It is enabled before setFocus because a disabled
// widget cannot take the focus.
void frmCancel::cmdCM_Click() {
  txtQuantity->setEnabled(true);
  txtQuantity->setReadOnly(false);
  txtQuantity->setStyleSheet(QStringLiteral("background-color: rgb(192, 192, 255);"));
  txtQuantity->setFocus();
}

void frmCancel::cmdRevoke_Click() {
  posting::ChargedRequest r;
  r.requestNum = PatRequestNum;
  r.hospNum = txtHospNum->text();
  // The id stored with the request and the one shown on the form are passed separately, as they
  // come from different sources: the request row and the caller's PatIdNum.
  r.idNum = ChargedIdNum;
  r.shownIdNum = txtIdNum->text();
  r.room = txtRoom->text();
  r.slip = txtCslip->text();
  r.itemId = ItemID;
  r.nurseRequestNum = NurseRequestNum;
  r.revenueId = RevenueID;
  r.chargeRevenueId = ChargeRevenueID;
  r.itemType = ItemType;
  r.locationId = LocationID;
  r.stockCardRevenueId = StockCardRevenueID;
  r.chargedQuantity = ChargedQuantity;
  r.amount = ChargedAmount;
  // The quantity and reason go in as typed. A refused quantity is put back for another try;
  // outcomes not listed leave the form open and unchanged.
  switch (posting::Revoke(r, txtQuantity->text(), txtReason->text())) {
    case posting::Revocation::QuantityRefused:
      restoreQuantity();
      showPrice();
      return;
    case posting::Revocation::Revoked:
    case posting::Revocation::AccountClosed:
      gIsCancelMode = true;
      // Past the commit: nothing here may report the revoke as failed.
      try {
        logAction(QStringLiteral("Click Cancel Request; "));
      } catch (...) {
      }
      Unload();
      return;
    default:
      return;
  }
}

void frmCancel::cmdCancel_Click() {
  logAction(kExit);
  Unload();
}

void frmCancel::Form_Unload(bool&) { logAction(kExit); }

KAVDELL_REGISTER_FORM(frmCancel)
