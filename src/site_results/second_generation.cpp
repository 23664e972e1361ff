#include "site_results/second_generation.h"

namespace site_results {

SecondGenerationForm::SecondGenerationForm(const QString& name) : results::AuditedResultForm(name) {}

void SecondGenerationForm::BindSecondGeneration() {
  BindAudited(true);
  DropPulmonologistCodeOnTyping();
}

void SecondGenerationForm::Form_Load() {
  m_refused = false;
  results::AuditedResultForm::Form_Load();
}

std::optional<QString> SecondGenerationForm::RecordingUser() {
  const std::optional<QString> user = results::AuditedResultForm::RecordingUser();
  m_refused = !user;
  return user;
}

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
