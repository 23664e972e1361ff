/*
 * Supplies the date-box, column-width and logging helpers of the administration windows, and the
 * base form that lists again on return. Losing activation while visible sets
 * m_leftSinceActivation; the next activation of a loaded window clears it and runs Form_Activate.
 * Reactivate clears the same flag before its own run.
 */
#include "administration/admin_forms.h"

#include <QDate>
#include <QEvent>
#include <QLineEdit>

#include "core/globals.h"
#include "patients/clsCashPatientSearch.h"
#include "platform/clock.h"
#include "platform/db/datetime.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"

namespace admin {

void Log(const QString& text) { gLogFile().Update_LogFile(gEmployeeCode, text); }

void SetColWidths(ui::FlexGrid& grid, std::initializer_list<int> twips) {
  int col = 0;
  for (int w : twips) {
    if (col >= grid.Cols()) break;
    grid.setColWidth(col++, w);
  }
}

void SetupDateBox(QLineEdit& box) { box.setInputMask(QStringLiteral("99/99/9999;_")); }

void SetToday(QLineEdit& box) { box.setText(db::UsDateText(clk::workstationNow().date())); }

QString DateBoxText(const QLineEdit& box) {
  const QString text = box.text();
  const QDate day = QDate::fromString(text, QStringLiteral("MM/dd/yyyy"));
  // The box drops the mask's blanks from text(), so 02/3_/2026 arrives as 02/3/2026, nine
  // characters, and gives an empty string.
  return day.isValid() && text.size() == 10 ? text : QString();
}

void ReactivatingForm::Reactivate() {
  m_leftSinceActivation = false;
  Form_Activate();
}

bool ReactivatingForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowDeactivate && isVisible()) {
    m_leftSinceActivation = true;
  } else if (e->type() == QEvent::WindowActivate && m_leftSinceActivation && IsLoaded()) {
    m_leftSinceActivation = false;
    ui::RunHandler([this] { Form_Activate(); });
  }
  return ui::Form::event(e);
}

}  // namespace admin
