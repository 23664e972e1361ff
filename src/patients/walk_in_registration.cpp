#include "patients/walk_in_registration.h"

#include <QLineEdit>
#include <QRegularExpression>


#include "core/request_posting.h"
#include "hospital_db/counters.h"
#include "platform/db/connection.h"
#include "platform/db/counter.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"
#include "platform/clock.h"

namespace walkin {

Number Following(const QString& lastopd) {
  const QString prefix = lastopd.left(1).trimmed();
  const QString rest = lastopd.mid(1).trimmed();
  int digits = 0;
  while (digits < rest.size() && rest.at(digits).isDigit()) ++digits;
  const qlonglong next = (digits == 0 ? 0 : rest.left(digits).toLongLong()) + 1;
  const QString numeric = QString::number(next);
  return {prefix + numeric, numeric};
}

namespace {

// A hospital number holds at most this many characters (tbCashPatient.HospNum, tbLastWalkInNum.lastopd).
constexpr int kLongestNumber = 10;

// Where the walk-in numbers of a series are kept.
db::IssuedAt registered(const QString& prefix) { return {"PATIENT_DATA..tbCashPatient", "HospNum", prefix}; }

// The largest number of the series that fits a hospital number.
qlonglong largest(const QString& prefix) {
  qlonglong last = 1;
  for (int digits = int(prefix.size()); digits < kLongestNumber; ++digits) last *= 10;
  return last - 1;
}

// A series pushed to where its next number no longer fits a hospital number (by hand, or by a
// fault) goes back by itself: to just above the highest walk-in number of its letter that has room
// after it; the numbers in use after that are passed over as ever.
Number wayBack(db::Connection& conn, const QString& prefix) {
  const std::optional<qlonglong> n = db::FreeRunAfterIssued(conn, {registered(prefix)}, 1, largest(prefix));
  if (!n) throw db::DbError(QStringLiteral("Every walk-in number of the series %1 is in use.").arg(prefix));
  return {registered(prefix).text(*n, QString()), QString::number(*n)};
}

// The first number from `next` on that no walk-in patient has, found at once however many numbers
// in use follow it; `next` itself when it cannot be told so (a series whose letter is a digit: the
// numbers are then looked at one by one).
Number firstFree(db::Connection& conn, const Number& next) {
  const QString prefix = next.hospNum.left(next.hospNum.size() - next.numericPart.size());
  if (!prefix.isEmpty() && prefix.back().isDigit()) return next;
  const std::optional<qlonglong> n = db::FirstFreeRun(conn, {registered(prefix)}, next.numericPart.toLongLong(), 1, largest(prefix));
  if (!n) return next;
  return {registered(prefix).text(*n, QString()), QString::number(*n)};
}

}  // namespace

QString NextNumber(db::Connection& conn, const QString& seriesQuery) {
  // The series row is written before it is read, so that it is this registration's until the
  // transaction ends: another workstation waits, then reads the number this one left.
  db::AdvanceCounter(conn, hospital_db::kWalkInSeries, 0);
  for (;;) {
    db::Recordset series = conn.Execute(seriesQuery);
    if (series.Eof()) throw db::DbError(QStringLiteral("The walk-in number series has no row"), seriesQuery);
    Number next = Following(series["lastopd"].Text());
    next = next.hospNum.size() > kLongestNumber ? wayBack(conn, next.hospNum.left(1)) : firstFree(conn, next);
    series["lastopd"] = next.hospNum;
    series["transnum"] = next.numericPart;
    series.Update();
    series.Close();
    db::Recordset used = conn.Execute(db::Sql(QStringLiteral("select Count(*) [RecCount] from PATIENT_DATA..tbCashPatient where Hospnum = %1"), next.hospNum));
    const bool inUse = db::Number(used["recCount"].Value()) != 0;
    used.Close();
    if (!inUse) return next.hospNum;
  }
}

QString Register(db::Connection& conn, const Entry& e, const Statements& texts, QString* drawn) {
  conn.BeginTrans();
  try {
    const QString hospNum = NextNumber(conn, texts.series);
    if (drawn) *drawn = hospNum;
    db::Recordset existing = conn.Execute(db::Sql(texts.existence, hospNum));
    const QString mode = existing.Eof() ? QStringLiteral("0") : QStringLiteral("1");
    conn.Execute(db::Sql(texts.procedure + QStringLiteral(" %1,%2,%3,%4,%5,  %6,%7,%8,%9,%10,%11,%12"), mode, hospNum, e.lastName,
                         e.firstName, e.middleName, e.house, e.barangay, e.townCode, e.sex, e.birthDate, e.civilStatus, e.age));
    existing.Close();
    conn.CommitTrans();
    return hospNum;
  } catch (...) {
    conn.RollbackTrans();
    throw;
  }
}

QString FailureText(const std::exception& error) {
  const QString text = QStringLiteral("Data Not Successfully Saved!");
  const auto* busy = dynamic_cast<const db::BusyError*>(&error);
  return busy ? text + QLatin1Char('\n') + busy->message : text;
}

QString RegistrationText(const Entry& entry) {
  return posting::UnconfirmedEntry(QStringLiteral("the walk-in registration"),
                                   QStringLiteral("%1, %2").arg(entry.lastName.trimmed(), entry.firstName.trimmed()), {}, QString())
      .what;
}

void TellFailure(const std::exception& error, const QString& what, int style, const QString& drawn) {
  posting::TellSaveFailure(FailureText(error), QString(), error,
                           posting::UnconfirmedSave(what, drawn.isEmpty() ? QString() : QStringLiteral("hospital number ") + drawn), style,
                           QStringLiteral("Warning"));
}

bool HasNames(const QString& lastName, const QString& firstName) {
  if (!lastName.trimmed().isEmpty() && !firstName.trimmed().isEmpty()) return true;
  ui::MsgBox(QStringLiteral("Please enter at least the last name and the first name of the patient."), ui::vbExclamation,
             QStringLiteral("Warning"));
  return false;
}

bool BirthAndAgeAccepted(const QString& birthDate, QWidget* birthBox, QLineEdit* ageBox) {
  const QDate born = QDate::fromString(birthDate.trimmed(), QStringLiteral("MM/dd/yyyy"));
  if (!birthDate.trimmed().isEmpty() && (!born.isValid() || born < kEarliestBirth || born > clk::workstationNow().date())) {
    ui::MsgBox(QStringLiteral("The birth date must be a date from %1 to today.").arg(kEarliestBirth.toString(QStringLiteral("MM/dd/yyyy"))),
               ui::vbExclamation, QStringLiteral("Warning"));
    birthBox->setFocus();
    return false;
  }
  static const QRegularExpression years(QStringLiteral("^\\s*[0-9]{1,3}\\s*$"));
  const QString age = ageBox->text();
  if (!age.trimmed().isEmpty() && (!years.match(age).hasMatch() || age.trimmed().toInt() > kOldestAge)) {
    ui::MsgBox(QStringLiteral("The age must be a whole number of years from 0 to %1.").arg(kOldestAge), ui::vbExclamation,
               QStringLiteral("Warning"));
    ageBox->setFocus();
    return false;
  }
  return true;
}

}  // namespace walkin
