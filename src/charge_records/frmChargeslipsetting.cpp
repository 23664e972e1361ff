#include "charge_records/frmChargeslipsetting.h"

#include <QKeyEvent>
#include <QRegularExpression>

#include "charge_records/label_button.h"
#include "core/modStoredProcs.h"
#include "core/globals.h"
#include "core/request_posting.h"
#include "components/current_user.h"
#include "platform/db/quote.h"
#include "platform/db/pg_engine.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmChargeslipsetting.h"
#include "platform/db/statement.h"
#include "hospital_db/clinical_area/charge_slips.h"
#include "hospital_db/counters.h"

namespace {

const QString kUsed = QStringLiteral("Charge Slip Number Already Exist, Try Another One.");

db::Connection& connection() { return CurrentUserConnection(); }

}  // namespace

frmChargeslipsetting::frmChargeslipsetting()
    : ui::Form(QStringLiteral("frmChargeslipsetting")), ui_(std::make_unique<Ui::frmChargeslipsetting>()) {
  ui_->setupUi(this);
  setWindowTitle(QString());
  Label1 = ui_->Label1;
  Label2 = ui_->Label2;
  Label3 = ui_->Label3;
  txtChargeslip = ui_->txtChargeslip;
  new charge_records::LabelButton(Label2, [this] { Label2_Click(); });
  txtChargeslip->installEventFilter(this);
}

frmChargeslipsetting::~frmChargeslipsetting() = default;

void frmChargeslipsetting::Form_Load() {
  db::Recordset rs = connection().Execute(QStringLiteral("SELECT chargeslip FROM CLINICAL_AREA..tbPulmoSlip"));
  if (!rs.Eof()) txtChargeslip->setText(rs["ChargeSlip"].Text());
}

bool frmChargeslipsetting::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtChargeslip && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ui::RunHandler([this] { Label2_Click(); });
      return true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

bool frmChargeslipsetting::Get_Refnum(const QString& RefNum) {
  const QString number = QStringLiteral("C") + RefNum + QStringLiteral("W");
  db::Recordset rs = connection().Execute(db::Sql(QStringLiteral("Laboratory..Verifiy_Chargeslip %1"), number));
  return !rs.Eof();
}

QString frmChargeslipsetting::LargestText() {
  return QStringLiteral("The charge slip number must be at most %1: the counter could not carry on from a larger one.")
      .arg(QString::number(kLargest));
}

void frmChargeslipsetting::Label2_Click() {
  const QString typed = txtChargeslip->text();
  static const QRegularExpression whole(QStringLiteral("^\\s*[0-9]{1,10}\\s*$"));
  const qlonglong number = whole.match(typed).hasMatch() ? typed.trimmed().toLongLong() : -1;
  // The checks and the write are one save, under the save lock every posting takes: no slip is
  // drawn between the check that a number is free and the counter's move to it. The user is told
  // only once the save has ended.
  QString refusal;
  db::Connection& conn = connection();
  conn.BeginTrans();
  try {
    const qlonglong current = db::AdvanceCounter(conn, hospital_db::kDepartmentSlipCounter, 0);
    if (Get_Refnum(typed)) refusal = kUsed;
    else if (number < 0) refusal = QStringLiteral("The charge slip number must be a whole number.");
    else if (number > kLargest && number != current) refusal = LargestText();
    // A number a slip already carries is used. Any other may be stored, also below issued slips
    // (a counter set too far ahead is moved back so): the counter passes over their numbers when
    // it meets them. Writing back the counter as it stands changes nothing.
    else if (number != current && hospital_db::DepartmentSlipIssued(conn, number)) refusal = kUsed;
    if (refusal.isEmpty()) {
      conn.Execute(db::Sql(QStringLiteral("Update  CLINICAL_AREA..tbPulmoSlip set chargeslip = %1"), QString::number(number)));
      conn.CommitTrans();
    }
  } catch (const db::UnknownOutcomeError& e) {
    conn.RollbackTrans();
    posting::TellSaveFailure(QString(), QString(), e.mark, QStringLiteral("the next charge slip number %1").arg(number), ui::vbExclamation,
                             QStringLiteral("Message"));
    return;
  } catch (...) {
    conn.RollbackTrans();
    throw;
  }
  if (!refusal.isEmpty()) {
    conn.RollbackTrans();
    ui::MsgBox(refusal, ui::vbInformation, QStringLiteral("Message"));
    return;
  }
  Unload();
  modStoredProcs::Show_NextChargeSlip();
}

KAVDELL_REGISTER_FORM(frmChargeslipsetting)
