#pragma once
// The frame of the later site result forms on the result-form family: the technician shown in
// txtUserName (the signed-in user, or the one stored with the result), the validation gate before
// every save, the audit lines of saves and prints, and the saved flag that decides whether a
// print goes on. A form states its own values, report and buttons.
//
// The pulmonologist saved is the one shown: typing in the box drops the code a load or a look-up
// set.
#include "results/result_form.h"

namespace site_results {

class SecondGenerationForm : public results::ResultForm {
  Q_OBJECT
 public:
  QLineEdit* txtUserName = nullptr;

  const QString& TechnicianCode() const { return m_technicianCode; }
  bool IsSaved() const { return m_isSaved; }

 protected:
  explicit SecondGenerationForm(const QString& name);
  // After setupUi: the family's controls and the technician's box.
  void BindSecondGeneration();

  // The patient and request as the audit lines name them: "<name> ( <request>); ".
  virtual QString PatientText() const = 0;
  // The stored technician, from the values row.
  void SetTechnician(const QString& code) { m_technicianCode = code; }

  void Form_Load() override;
  std::optional<QString> RecordingUser() override;
  // The audit line rides in the save's transaction: it is there exactly when the result is.
  void AfterValues(db::Connection& conn, const QString& requestNum) override;
  int SavedIcon() const override;
  bool AsksBeforeClosing() const override { return false; }

  // What follows a button's save (`saved` its outcome): Save logs its click and closes, also when
  // the gate turned it away; Save/Print logs its click and its audit line whatever became of the
  // save, then prints and closes only what was saved. True when it printed.
  bool FinishButton(bool print, bool saved);
  // The audit line of a save outside Save_Result, under the user of that save.
  void AuditSave(const QString& user) const;
  void AuditPrint(const QString& what) const;

  bool m_isSaved = false;
  bool m_refused = false;  // the validation gate turned the last save away

 private:
  QString m_technicianCode;
};

}  // namespace site_results
