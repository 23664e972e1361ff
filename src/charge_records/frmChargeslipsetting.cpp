#include "charge_records/frmChargeslipsetting.h"

#include <QKeyEvent>
#include <QRegularExpression>

#include "charge_records/label_button.h"
#include "core/modStoredProcs.h"
#include "core/globals.h"
#include "platform/components/current_user.h"
#include "platform/db/quote.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmChargeslipsetting.h"
#include "platform/db/statement.h"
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

qlonglong frmChargeslipsetting::IssuedFrom(qlonglong from) {
  // The counter numbers the request screens' slips "C<n>PA" and the other charge forms' "C<n>R",
  // and "C<n>W" is the form the verification asks about: a number of any of them is issued. A
  // slip's rows lie in the request rows, the bills and the heart station's requests.
  static const QRegularExpression slip(QStringLiteral("^C([0-9]+)(R|W|PA)$"), QRegularExpression::CaseInsensitiveOption);
  static const db::SqlText kTables[] = {u"CLINICAL_AREA..tbPulmoMaster", u"BILLING..tbBillDailyBill", u"CARDIO..tbHrtMaster"};
  // Slip numbers are texts: with m of one length, "C<m>..." lie together in the numbers' order, so
  // each length from the number's own on is one range of the index.
  const int digits = int(QString::number(from).size());
  qlonglong highest = -1;
  for (const db::SqlText& table : kTables) {
    for (int length = digits; length <= 10; ++length) {
      const QString low = length == digits ? QString::number(from) : QStringLiteral("1") + QString(length - 1, QLatin1Char('0'));
      const QString high(length, QLatin1Char('9'));
      const QString any = QStringLiteral("C") + QString(length, QLatin1Char('_'));
      db::Recordset rs = connection().Execute(
          db::Sql(u"SELECT RefNum FROM %1 WHERE RefNum >= %2 AND RefNum <= %3 AND (RefNum LIKE %4 OR RefNum LIKE %5 OR "
                  u"RefNum LIKE %6) ORDER BY RefNum DESC",
                  table, QStringLiteral("C") + low, QStringLiteral("C") + high + QStringLiteral("W"), any + QStringLiteral("R"),
                  any + QStringLiteral("W"), any + QStringLiteral("PA")));
      for (; !rs.Eof(); rs.MoveNext()) {
        const QRegularExpressionMatch m = slip.match(rs["RefNum"].Text().trimmed());
        if (!m.hasMatch() || m.captured(1).size() != length) continue;
        highest = std::max(highest, m.captured(1).toLongLong());
        break;
      }
    }
  }
  return highest;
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
    // The counter holds the number the next slip gets: below an issued slip it would hand that
    // number out again. Writing back the counter as it stands changes nothing.
    else if (number != current && IssuedFrom(number) >= 0) refusal = kUsed;
    if (refusal.isEmpty()) {
      conn.Execute(db::Sql(QStringLiteral("Update  CLINICAL_AREA..tbPulmoSlip set chargeslip = %1"), QString::number(number)));
      conn.CommitTrans();
    }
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
