/*
 * Passes the form's name and the binding of its controls to the audited family.
 */
#include "site_results/second_generation.h"

namespace site_results {

SecondGenerationForm::SecondGenerationForm(const QString& name) : results::AuditedResultForm(name) {}

void SecondGenerationForm::BindSecondGeneration() {
  BindAudited(true);
}

}  // namespace site_results
