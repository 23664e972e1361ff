#pragma once
// "List of Interpretations": the department's canned interpretations. OK or a double-click puts
// the chosen one into the interpretation box (txtResult) of the result form that opened the list,
// replacing its text; Cancel changes nothing. The list is read afresh at every showing.
#include <QPointer>

#include <memory>

#include "platform/ui/form.h"

class QLabel;
class QPushButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmListInterpretations;
}

class frmListInterpretations : public ui::Form {
  Q_OBJECT
 public:
  frmListInterpretations();
  ~frmListInterpretations() override;

  // The result form whose txtResult receives the choice; set by the opener before the showing.
  QPointer<QWidget> Caller;

  ui::FlexGrid* mshflxgrdInterpretation;
  QLabel* lblListInterpretation;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;

  void cmdOK_Click();
  void cmdCancel_Click();

 protected:
  void Form_Load() override;

 private:
  std::unique_ptr<Ui::frmListInterpretations> ui_;
};
