#pragma once
// The frame of the later site result forms, which run their own Save and Save/Print buttons: the
// audited family (technician, validation gate, audit lines, saved flag, Print Only) with what
// follows a button's save. A form states its own values, report and buttons.
//
// The pulmonologist saved is the one shown: typing in the box drops the code a load or a look-up
// set.
#include "results/audited_result_form.h"

namespace site_results {

class SecondGenerationForm : public results::AuditedResultForm {
  Q_OBJECT

 protected:
  explicit SecondGenerationForm(const QString& name);
  // After setupUi: the family's controls, the technician's box and Print Only, where there is one.
  void BindSecondGeneration();

  void Form_Load() override;
  std::optional<QString> RecordingUser() override;
  bool AsksBeforeClosing() const override { return false; }

  // What follows a button's save (`saved` its outcome): Save logs its click and closes, also when
  // the gate turned it away; Save/Print logs its click and its audit line whatever became of the
  // save, then prints and closes only what was saved. True when it printed.
  bool FinishButton(bool print, bool saved);

  bool m_refused = false;  // the validation gate turned the last save away
};

}  // namespace site_results
