/*
 * Reverses one charged request: checks the input, works out how the charge was settled, then
 * writes the credit and the cancelled status in one transaction. Revoke is the entry point; it
 * runs its checks and shows its messages outside the transaction and hands the writes to a
 * Reversal. Reversal marks the request first, then picks the bill, stock card or cash update from
 * the settlement and the revenue codes, and logs last. Failures travel as exceptions, so that
 * leaving the work by a throw undoes it, and Revoke turns them into a Revocation result.
 */
#include "core/request_revocation.h"

#include <QApplication>

#include <cmath>

#include "core/clsGlobal.h"
#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "core/request_posting.h"
#include "core/user_update_log.h"
#include "components/current_user.h"
#include "components/patient.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

namespace posting {

namespace {

const QString kMessage = QStringLiteral("Message");

// Fifteen significant digits keep money in plain notation: 1234567.89 stays as it is, where Qt's
// default of six digits would give 1.23457e+06.
QString number(double v) { return QString::number(v, 'g', 15); }

// Shows the wait cursor for the length of a scope, also when an exception leaves it. Copying is
// deleted because Qt stacks override cursors, and a copy would pop one it never pushed.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// How the charge was settled, decided before the transaction.
enum class Settlement { Cash, OpenAccount, ClosedAccount, NoAdmission };

// Cash is decided from the slip alone, before any admission look-up. A null gAdmission counts the
// same as an admission that could not be opened. BillingDate is read after OpenAdmission so that
// it belongs to this request's patient; a valid date means the account is closed.
Settlement settlementOf(const ChargedRequest& r) {
  // Only an upper-case "OR" marks an official receipt.
  if (r.slip.startsWith(QLatin1String("OR"))) return Settlement::Cash;
  if (!gAdmission || !gAdmission->OpenAdmission(r.idNum.trimmed())) return Settlement::NoAdmission;
  return gAdmission->BillingDate.isValid() ? Settlement::ClosedAccount : Settlement::OpenAccount;
}

QString employee() { return gCurrentUser ? gCurrentUser->employeecode() : gEmployeeCode; }

// The record of a cancellation: the audit row and the user-update row.
void logCancellation(db::Connection& conn, const ChargedRequest& r) {
  gGlobal().SaveAuditTrail_UserLogFile(QStringLiteral("PA"), employee(),
                                       QStringLiteral("Cancel Request : ") + r.slip.trimmed() + QStringLiteral(" - ") + r.itemId);
  LogUserUpdate(conn, employee(), gDeptCode, QStringLiteral("CANCEL REQUEST ") + r.slip);
}

// Thrown when the request row was not in the waiting status. It does not derive from
// std::exception, so Revoke needs its own handler for it and can report NotFound instead of a
// failure.
struct NotWaiting {};

// One revocation's statements; the caller holds the transaction.
class Reversal {
 public:
  Reversal(db::Connection& conn, const ChargedRequest& r, double quantity, const QString& reason, Settlement settlement)
      : conn_(conn), r_(r), quantity_(quantity), amount_(ReversedAmount(r, quantity)), reason_(reason), settlement_(settlement) {}

  // The status update comes before any credit, so a request that is no longer waiting stops here
  // with nothing billed. The server time is read for settlements other than cash, because the cash
  // path never reaches bill, its one user.
  void run() {
    patientType_ = r_.room == QLatin1String("OPD") ? QStringLiteral("O") : QStringLiteral("I");
    if (settlement_ != Settlement::Cash) serverTime_ = posting::ServerTime(conn_);
    markRequestRevoked();
    switch (settlement_) {
      case Settlement::Cash:
        cashUpdate();
        break;
      case Settlement::OpenAccount:
        // The department's own exam also has nurse rows to cancel and is billed with an empty fee.
        // A charge that fails this test but has the department or "MD" as revenue code is billed
        // with the department code as fee; what remains is a stock item.
        if (r_.chargeRevenueId == gDeptCode) {
          revokeNurseRows();
          bill(QStringLiteral("CLINICAL_AREA..sp_PulmoAddBill"), false, QString());
        } else if (r_.revenueId == gDeptCode || r_.revenueId == QLatin1String("MD")) {
          bill(QStringLiteral("CLINICAL_AREA..sp_PulmoAddbill"), false, gDeptCode);
        } else {
          stockCard();
        }
        break;
      case Settlement::NoAdmission:
        // A "T" number has nothing billed or issued under it.
        if (!r_.idNum.startsWith(QLatin1Char('T'))) {
          if (r_.revenueId == gDeptCode) bill(QStringLiteral("CLINICAL_AREA..sp_PulmoAddbill"), true, QString());
          else if (r_.revenueId == QLatin1String("MD")) bill(QStringLiteral("CLINICAL_AREA..sp_PulmoAddbill"), true, gDeptCode);
          else stockCard();
        }
        cashUpdate();
        break;
      // Revoke does not start a Reversal for a closed account, so this case just completes the
      // switch.
      case Settlement::ClosedAccount:
        break;
    }
    logCancellation(conn_, r_);
  }

 private:
  // Only a request still waiting is revoked, so one request is never reversed twice.
  void markRequestRevoked() {
    // The status test sits in the UPDATE itself, so checking and marking are one step: of two
    // users revoking the same request, the second changes no row. A part quantity marks the whole
    // request too, so its remainder cannot be revoked here later.
    conn_.Execute(db::Sql(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoMaster SET reasoncancellation = %1, requeststatus = 'R' "
                                 "WHERE requestnum = %2 AND requeststatus = 'X'"),
        reason_, r_.requestNum.trimmed()));
    if (conn_.RecordsAffected() == 0) throw NotWaiting();
  }

  // Cancels the nurse-station rows that belong to the exam. Each look-up procedure finds the row
  // and its keys drive the update; finding none is no error, and the bill is still reversed.
  void revokeNurseRows() {
    db::Recordset order = conn_.Execute(db::CallText(QStringLiteral("CLINICAL_AREA..sp_PulmoCheckNursecommunicationfile"),
                                                     {QStringLiteral("1"), patientType_, gDeptCode, r_.itemId.trimmed(), r_.idNum.trimmed(),
                                                      r_.nurseRequestNum}));
    if (order.IsOpen() && !order.Eof()) {
      conn_.Execute(db::Sql(QStringLiteral("UPDATE STATION..tbNurseCommunicationFile SET RecordStatus = 'R' WHERE IdNum = %1 AND RequestNum = %2"),
        order[QStringLiteral("IdNum")].Text(), order[QStringLiteral("RequestNum")].Text()));
    }
    // The argument order differs from the look-up above: here the patient number comes before the
    // department and item. The update also matches on the item.
    db::Recordset book = conn_.Execute(db::CallText(QStringLiteral("CLINICAL_AREA..sp_PulmoCheckNurseLogbook"),
                                                    {QStringLiteral("1"), patientType_, r_.idNum, gDeptCode, r_.itemId.trimmed(),
                                                     r_.nurseRequestNum}));
    if (book.IsOpen() && !book.Eof()) {
      conn_.Execute(db::Sql(QStringLiteral("UPDATE STATION..tbNurseLogBook SET RecordStatus = 'R' WHERE RequestNum = %1 AND IdNum = %2 AND ItemID = %3"),
        book[QStringLiteral("RequestNum")].Text(), book[QStringLiteral("IdNum")].Text(), book[QStringLiteral("ItemID")].Text()));
    }
  }

  // The bill procedure's reversal shape: twelve values, the amount negated; without an admission
  // the quantity too.
  void bill(const QString& procedure, bool negateQuantity, const QString& fee) {
    // The procedure takes its arguments by position, so this order must not change. For a quantity
    // of 2 at 150 in total, an open account sends -150 and 2, while a request without an admission
    // sends -150 and -2.
    const QStringList v = {patientType_,
                           r_.idNum,
                           db::UsDateTimeText(serverTime_),
                           r_.slip.trimmed(),
                           r_.itemId.trimmed(),
                           number(-amount_),
                           r_.chargeRevenueId,
                           employee(),
                           number(negateQuantity ? -quantity_ : quantity_),
                           fee,
                           r_.itemType,
                           r_.room.trimmed()};
    db::SqlText arguments;
    for (int i = 0; i < v.size(); ++i) {
      // The separators differ only in blanks, which SQL ignores.
      if (i == 4) arguments += db::SqlText(u",  ");
      else if (i == 11) arguments += db::SqlText(u", ");
      else if (i > 0) arguments += db::SqlText(u",");
      arguments += db::Sql(u"%1", v.at(i));
    }
    conn_.Execute(procedure + QLatin1Char(' ') + arguments.text());
  }

  // Quantity and amount are both negated: revoking 3 pieces charged at 45 passes -3 and -45.
  void stockCard() {
    modMain::Append_StockCard(r_.stockCardRevenueId, r_.hospNum, r_.idNum.trimmed(), r_.itemId.trimmed(), r_.slip.trimmed(), -quantity_,
                              -amount_, QString(), r_.locationId, r_.room.trimmed());
  }

  void cashUpdate() {
    conn_.Execute(db::CallText(QStringLiteral("BILLING..spGlobal_CashUpdate"), {r_.slip, gDeptCode, r_.itemId, QString()}));
  }

  db::Connection& conn_;
  const ChargedRequest& r_;
  const double quantity_;
  const double amount_;
  const QString& reason_;
  const Settlement settlement_;
  QString patientType_;
  QDateTime serverTime_;
};

// Runs `work` in one transaction on the connection; rolls back and rethrows on any failure.
template <class Work>
void inTransaction(db::Connection& conn, Work&& work) {
  // Stands outside the try, so a transaction that failed to start is not rolled back.
  conn.BeginTrans();
  try {
    work();
    conn.CommitTrans();
  } catch (...) {
    // Catching everything includes NotWaiting. A failed commit lands here as well, and the rethrow
    // keeps the exception's type, which Revoke needs to tell an unknown outcome from a plain
    // failure.
    conn.RollbackTrans();
    throw;
  }
}

// Failures before the transaction pass just the reason; the empty mark then keeps the "not
// revoked" headline.
void tellFailure(const QString& reason, const QByteArray& unknownOutcome = QByteArray(), const UnconfirmedSave& what = UnconfirmedSave(QString())) {
  TellSaveFailure(QStringLiteral("Data Not Successfully Revoked!"), reason, unknownOutcome, what, ui::vbOKOnly, QStringLiteral("Warning"));
}

}  // namespace

bool Check_PAClearance(const QString& idNum) {
  db::Recordset rs = CurrentUserConnection().Execute(
      db::Sql(QStringLiteral("SELECT * FROM STATION..tbNurseDischargeNotice WHERE IdNum = %1"),
        idNum.trimmed()));
  // A discharge notice alone is not a clearance: its clear date must be filled in. Just the first
  // row is looked at.
  if (!rs.IsOpen() || rs.Eof()) return false;
  return !rs[QStringLiteral("PAClearDate")].Text().trimmed().isEmpty();
}

double ReversedAmount(const ChargedRequest& request, double quantity) {
  // The whole quantity returns the stored amount untouched, so no rounding can leave a cent
  // behind; the zero test avoids a division by zero. Revoking 1 of 3 charged at 100.00 gives
  // 33.33, and 2 of 3 gives 66.67.
  if (quantity == request.chargedQuantity || request.chargedQuantity == 0) return request.amount;
  return db::Currency::rounded(quantity * request.amount / request.chargedQuantity, 2).toDouble();
}

QString QuantityRefusal(double chargedQuantity, const QString& quantityText) {
  const std::optional<double> typed = db::PlainNumber(quantityText);
  if (!typed && !quantityText.trimmed().isEmpty()) return QStringLiteral("The quantity must be a number.");
  const double q = typed.value_or(0);
  // With 5 charged, "6" stops here. With 0 charged this test is skipped, and "1" is refused by the
  // last one, so a request without a positive charged quantity can never be reversed.
  if (q > chargedQuantity && chargedQuantity > 0)
    return QStringLiteral("You cannot post a quantity higher than what is originally charged.");
  if (q < 0) return QStringLiteral("You cannot post a negative quantity.");
  if (q == 0 || q > chargedQuantity) return QStringLiteral("You cannot post a zero quantity.");
  return QString();
}

std::optional<double> RevocableQuantity(const ChargedRequest& request, const QString& quantityText) {
  if (!QuantityRefusal(request.chargedQuantity, quantityText).isEmpty()) return std::nullopt;
  // Has a value whenever the refusal is empty, since unreadable text and an empty box were both
  // refused above.
  return db::PlainNumber(quantityText);
}

QString PatientNotLoadedText() {
  return QStringLiteral("The patient of this request is not loaded. Nothing was revoked.");
}

Revocation Revoke(const ChargedRequest& request, const QString& quantityText, const QString& reason) {
  if (!gConn) {
    tellFailure(QStringLiteral("No user is signed in"));
    return Revocation::Failed;
  }
  // A credit goes to the account the charge was posted to, and only with that patient on screen.
  const QString charged = request.idNum.trimmed();
  if (charged.isEmpty() || request.shownIdNum.trimmed().compare(charged, Qt::CaseInsensitive) != 0) {
    ui::MsgBox(PatientNotLoadedText(), ui::vbOKOnly | ui::vbExclamation, kMessage);
    return Revocation::Refused;
  }
  db::Connection& conn = *gConn;
  Settlement settlement = Settlement::Cash;
  // The clearance and admission look-ups read the database and may throw; nothing has been written
  // yet, so a failure is simply told.
  try {
    if (Check_PAClearance(request.idNum.trimmed())) {
      ui::MsgBox(QStringLiteral("Patient is already cleared in your department. \nPlease refer to Billing department for further instructions"),
                 ui::vbOKOnly | ui::vbExclamation, kMessage);
      return Revocation::Refused;
    }
    if (reason.isEmpty()) {
      ui::MsgBox(QStringLiteral("Please Enter Reason for Cancellation."), ui::vbOKOnly | ui::vbInformation, kMessage);
      return Revocation::Refused;
    }
    const QString refusal = QuantityRefusal(request.chargedQuantity, quantityText);
    if (!refusal.isEmpty()) {
      ui::MsgBox(refusal, ui::vbInformation, kMessage);
      return Revocation::QuantityRefused;
    }
    settlement = settlementOf(request);
  } catch (const std::exception& e) {
    tellFailure(FailureText(e));
    return Revocation::Failed;
  }

  // Dereferencing is sound because the same refusal test passed above on the same text.
  const double quantity = *RevocableQuantity(request, quantityText);
  QString failure;
  QByteArray unknown;
  bool notWaiting = false;
  {
    // The inner block ends before the message boxes below, so they appear with the normal cursor.
    WaitCursor wait;
    try {
      // A closed account is told to billing by the user; nothing was cancelled, so nothing is
      // recorded as a cancellation.
      if (settlement != Settlement::ClosedAccount)
        inTransaction(conn, [&] { Reversal(conn, request, quantity, reason, settlement).run(); });
    } catch (const NotWaiting&) {
      notWaiting = true;
    } catch (const std::exception& e) {
      failure = FailureText(e);
      // An empty text means success further down, so an exception without a message needs some
      // words or it would be reported as revoked.
      if (failure.isEmpty()) failure = QStringLiteral("unknown error");
      unknown = UnknownOutcomeOf(e);
    }
  }
  if (notWaiting) {
    ui::MsgBox(QStringLiteral("No data found."), ui::vbOKOnly, kMessage);
    return Revocation::NotFound;
  }
  if (!failure.isEmpty()) {
    tellFailure(failure, unknown, UnconfirmedRevocation(QStringLiteral("request %1 (charge slip %2)").arg(request.requestNum.trimmed(), request.slip.trimmed())));
    return Revocation::Failed;
  }
  if (settlement == Settlement::ClosedAccount) {
    ui::MsgBox(QStringLiteral("Patient`s account has already been closed.\nIf you have charges to adjust, pls. notify the billing for "
                              "further instructions."),
               ui::vbOKOnly, kMessage);
    return Revocation::AccountClosed;
  }
  ui::MsgBox(QStringLiteral("Data Successfully Revoked."), ui::vbOKOnly, kMessage);
  return Revocation::Revoked;
}

}  // namespace posting
