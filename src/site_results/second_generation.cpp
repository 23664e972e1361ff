#include "site_results/second_generation.h"

#include <QLineEdit>

#include "core/clsGlobal.h"
#include "core/globals.h"
#include "core/request_posting.h"
#include "platform/components/current_user.h"
#include "platform/ui/msgbox.h"

namespace site_results {

SecondGenerationForm::SecondGenerationForm(const QString& name) : results::ResultForm(name) {}

void SecondGenerationForm::BindSecondGeneration() {
  txtUserName = findChild<QLineEdit*>(QStringLiteral("txtUserName"));
  BindContract();
  connect(txtPulmonologist, &QLineEdit::textEdited, this, [this] { m_pulmonologistCode.clear(); });
}

void SecondGenerationForm::Form_Load() {
  txtUserName->clear();
  m_technicianCode = gCurrentUser ? gCurrentUser->employeecode() : QString();
  m_isSaved = false;
  m_refused = false;
  results::ResultForm::Form_Load();
  txtUserName->setText(TechnicianName(m_technicianCode));
}

std::optional<QString> SecondGenerationForm::RecordingUser() {
  const std::optional<QString> user = posting::ProcessedBy();
  m_refused = !user;
  return user;
}

void SecondGenerationForm::AuditSave(const QString& user) const {
  gGlobal().SaveAuditTrail_UserLogFile(gDeptCode, user, QStringLiteral("Save Result for Patient: ") + PatientText());
}

void SecondGenerationForm::AuditPrint(const QString& what) const {
  gGlobal().SaveAuditTrail_UserLogFile(gDeptCode, gEmployeeCode, what + PatientText());
}

void SecondGenerationForm::AfterValues(db::Connection&, const QString&) { AuditSave(SavingUser()); }

int SecondGenerationForm::SavedIcon() const { return ui::vbInformation; }

bool SecondGenerationForm::FinishButton(bool print, bool saved) {
  m_isSaved = saved;
  if (!print) {
    results::LogAction(QStringLiteral("Click Save; "));
    if (saved || m_refused) Unload();
    return false;
  }
  results::LogAction(QStringLiteral("Click Save and Print; "));
  AuditPrint(QStringLiteral("Save / Print Result for Patient: "));
  if (!saved) return false;
  PrintResult();
  Unload();
  return true;
}

}  // namespace site_results
