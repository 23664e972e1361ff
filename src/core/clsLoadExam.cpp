/*
 * Copies one exam's row from a stored procedure into members that the getters then hand out. The
 * constructor picks the connection once, preferring the current user's over gConn, and a later
 * sign-in does not change it. Callers need to ask Found() after each load, since a miss clears
 * only that flag.
 */
#include "core/clsLoadExam.h"

#include "core/globals.h"
#include "core/run_instance.h"
#include "components/current_user.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

clsLoadExam::clsLoadExam() {
  if (gCurrentUser) m_conn = gCurrentUser->sqlconnection();
  if (!m_conn) m_conn = gConn;
}

void clsLoadExam::LoadExam(const QString& ExamID) {
  if (!m_conn) throw db::DbError(QStringLiteral("No user is signed in"));
  db::Recordset rs = m_conn->Execute(db::Sql(QStringLiteral("CLINICAL_AREA..spPulmo_LoadExamEntry %1"), ExamID));
  if (!rs.IsOpen() || rs.Eof()) {
    m_found = false;
    return;
  }
  m_found = true;
  m_examId = rs[QStringLiteral("ExamID")].Text();
  m_exam = rs[QStringLiteral("Exam")].Text();
  const char* rates[] = {"RateA", "RateB", "RateC", "RateD", "RateE"};
  const char* fees[] = {"ProfFeeA", "ProfFeeB", "ProfFeeC", "ProfFeeD", "ProfFeeE"};
  // Both name lists run A to E in the order of the getters' indexes, so their order must not
  // change.
  for (int i = 0; i < 5; ++i) {
    m_rates[i] = db::Number(rs[QLatin1String(rates[i])].Value());
    // A fee with no value reads as no fee.
    m_fees[i] = QString::number(db::Number(rs[QLatin1String(fees[i])].Value()), 'g', 15);
  }
  m_status = rs[QStringLiteral("Status")].Text();
  const QVariant classification = rs[QStringLiteral("Classification")].Value();
  // Only a null becomes "A"; other values are kept as db::Text gives them.
  m_classification = classification.isNull() ? QStringLiteral("A") : db::Text(classification);
  m_withPF = db::Bool(rs[QStringLiteral("WithPF")].Value());
}

clsLoadExam& gLoadExam() { return RunInstance<clsLoadExam>(); }
