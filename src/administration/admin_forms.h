#pragma once
// What the administration windows share: the activity-log line, the grid's column widths, the
// date boxes of the log viewers and a window that lists again whenever the user comes back to it.
#include <QString>

#include <initializer_list>

#include "platform/ui/form.h"

class QLineEdit;
namespace ui {
class FlexGrid;
}

namespace admin {

// Appends the text to the signed-in user's activity log.
void Log(const QString& text);
// Column widths in twips from column 0 on; 0 hides a column. Columns the grid lacks are skipped.
void SetColWidths(ui::FlexGrid& grid, std::initializer_list<int> twips);

// The "##/##/####" date box of the log viewers: the mask, and today's date as "mm/dd/yyyy".
void SetupDateBox(QLineEdit& box);
void SetToday(QLineEdit& box);
// The box's date as the procedures take it ("mm/dd/yyyy"), or "" when it is incomplete or no
// real day (02/30/2026).
QString DateBoxText(const QLineEdit& box);

// A window whose Form_Activate runs when it is shown and again each time it becomes the active
// window after another window had the focus (the report viewer, another program).
class ReactivatingForm : public ui::Form {
  Q_OBJECT
 public:
  using ui::Form::Form;

 protected:
  // Runs Form_Activate now, as a return to the window would (after a modal window it opened),
  // without a second run when the window manager then reports the activation.
  void Reactivate();
  bool event(QEvent* e) override;

 private:
  bool m_leftSinceActivation = false;
};

}  // namespace admin
