#pragma once
// The frame of the later site result forms, which run their own Save and Save/Print buttons: the
// audited family (technician, validation gate, audit lines, saved flag, Print Only); a button
// ends with FinishSave. A form states its own values, report and buttons.
#include "results/audited_result_form.h"

namespace site_results {

class SecondGenerationForm : public results::AuditedResultForm {
  Q_OBJECT

 protected:
  explicit SecondGenerationForm(const QString& name);
  // After setupUi: the family's controls, the technician's box and Print Only, where there is one.
  void BindSecondGeneration();

  bool AsksBeforeClosing() const override { return false; }
};

}  // namespace site_results
