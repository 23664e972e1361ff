#pragma once
// The result forms that name their technician and answer for every save: the signed-in user (or
// the technician stored with the result) shown in txtUserName, the user-validation gate before a
// save, the audit trail, and the saved flag that lets a print go on. Save/Print audits once the
// save went through; Print Only, where a form has it, marks the request resulted without storing
// values and prints.
//
// A member lays out txtUserName (and cmdPrintOnly when it has one) in its Designer file, calls
// setupUi and then BindAudited(), and wires its cancel button; stored values it reads hand their
// technician to SetTechnician.
#include <optional>

#include "results/result_form.h"

namespace results {

class AuditedResultForm : public ResultForm {
  Q_OBJECT
 public:
  QLineEdit* txtUserName = nullptr;
  QPushButton* cmdPrintOnly = nullptr;  // null on a form without Print Only

  // The request and nurse-station rows to 'W' in one transaction, in entry mode only. False (said
  // so) when it failed and nothing changed.
  bool Update_RequestStatus();
  void cmdSaveAndPrint_Click();
  void cmdPrintOnly_Click();

  const QString& TechnicianCode() const { return m_technicianCode; }
  bool IsSaved() const { return m_isSaved; }

 protected:
  explicit AuditedResultForm(const QString& name);
  // After setupUi: the family's controls, txtUserName, and Print Only wired; Save and Save/Print too,
  // unless the form runs its own.
  void BindAudited(bool ownSaveButtons = false);
  // The technician of a stored result, whose name the form shows.
  void SetTechnician(const QString& code) { m_technicianCode = code; }
  // "LAST,FIRST ( request); ", as the audit lines name the patient.
  virtual QString PatientText() const;
  // The audit line of a save, under the user of that save; of a print, under the signed-in user.
  void AuditSave(const QString& user) const;
  void AuditPrint(const QString& what) const;
  // What follows a Save (`print` false) or Save/Print button's save, `saved` its outcome: the
  // click logged; then, only when it was saved, Save closes the window and Save/Print writes its
  // audit line, prints and runs AfterPrint. True when it printed.
  bool FinishSave(bool print, bool saved);

  void Form_Load() override;
  void AfterValues(db::Connection& conn, const QString& requestNum) override;
  std::optional<QString> RecordingUser() override;
  int SavedIcon() const override;
  void AfterPrint() override { Unload(); }

  bool m_isSaved = false;

 private:
  QString m_technicianCode;
};

}  // namespace results
