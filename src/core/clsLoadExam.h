#pragma once
// One examination's catalogue row: name, rates A to E, status, classification and the
// professional fees. The charge forms read Classification and WithPF from it.
//
//   gLoadExam().LoadExam("1001"); if (gLoadExam().Found()) ... gLoadExam().RateA() ...
#include <QString>

#include "platform/db/connection.h"

class clsLoadExam {
 public:
  // Takes the login component's connection of the moment and keeps it.
  clsLoadExam();

  // Found() tells whether the exam has a catalogue row; without one the other properties keep
  // the last exam's values.
  void LoadExam(const QString& ExamID);

  void setRevenueID(const QString& id) { m_revenueId = id; }
  QString ExamID() const { return m_examId; }
  QString Exam() const { return m_exam; }
  QString SectionID() const { return QString(); }
  QString Section() const { return QString(); }
  double RateA() const { return m_rates[0]; }
  double RateB() const { return m_rates[1]; }
  double RateC() const { return m_rates[2]; }
  double RateD() const { return m_rates[3]; }
  double RateE() const { return m_rates[4]; }
  QString Status() const { return m_status; }
  bool Found() const { return m_found; }
  QString Classification() const { return m_classification; }
  bool WithPF() const { return m_withPF; }
  // The fees as plain decimal text ("150", "187.5").
  QString ProfFeeA() const { return m_fees[0]; }
  QString ProfFeeB() const { return m_fees[1]; }
  QString ProfFeeC() const { return m_fees[2]; }
  QString ProfFeeD() const { return m_fees[3]; }
  QString ProfFeeE() const { return m_fees[4]; }

 private:
  db::ConnectionPtr m_conn;
  QString m_revenueId, m_examId, m_exam, m_status, m_classification;
  double m_rates[5] = {0, 0, 0, 0, 0};
  QString m_fees[5];
  bool m_found = false;
  bool m_withPF = false;
};

// The one instance of the running program, created on first use; it keeps the connection it
// took when it was made.
clsLoadExam& gLoadExam();
