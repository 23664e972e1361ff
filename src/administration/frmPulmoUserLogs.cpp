/*
 * Shows the sign-in log between two dates, for the user ID typed or with that box blank.
 * Form_Activate resets both dates to today and lists at once, on first showing and on each return
 * to the window; Load_Logs lists for the dates as the user has set them. Both get their SQL from
 * Statement, which checks the date boxes first, and both bind the result to gridLog.
 */
#include "administration/frmPulmoUserLogs.h"

#include <QKeyEvent>

#include "core/globals.h"
#include "platform/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmPulmoUserLogs.h"
#include "platform/db/statement.h"

namespace {

// Reapplied after each binding. It sets twelve widths, so the last two of the fourteen columns
// Load_Logs lays out are not touched.
void setWidths(ui::FlexGrid& grid) {
  admin::SetColWidths(grid, {1000, 3500, 2000, 1500, 1500, 4000, 1000, 1500, 1000, 4000, 1000, 2000});
}

}  // namespace

frmPulmoUserLogs::frmPulmoUserLogs()
    : admin::ReactivatingForm(QStringLiteral("frmPulmoUserLogs")), ui_(std::make_unique<Ui::frmPulmoUserLogs>()) {
  ui_->setupUi(this);
  Frame1 = ui_->Frame1;
  cmdDate = ui_->cmdDate;
  cmdNo = ui_->cmdNo;
  lbl1 = ui_->lbl1;
  txtSearch = ui_->txtSearch;
  txtStartDate = ui_->txtStartDate;
  txtEndDate = ui_->txtEndDate;
  Frame3 = ui_->Frame3;
  gridLog = ui_->gridLog;
  gridLog->setFixedCols(0);
  admin::SetupDateBox(*txtStartDate);
  admin::SetupDateBox(*txtEndDate);

  ui::connectHandler(cmdDate, &QPushButton::clicked, this, &frmPulmoUserLogs::Load_Logs);
  ui::connectHandler(cmdNo, &QPushButton::clicked, this, &frmPulmoUserLogs::cmdNo_Click);
  txtSearch->installEventFilter(this);
}

frmPulmoUserLogs::~frmPulmoUserLogs() = default;

void frmPulmoUserLogs::Form_Load() {
  txtSearch->clear();
  gridLog->Clear();
  admin::Log(QStringLiteral("Open User Logs;"));
}

// Typed dates are lost on a return to the window, but the user ID in txtSearch stays and still
// narrows the list. With both boxes just set to today, Statement finds nothing to complain about.
// A day without rows leaves the grid as it was.
void frmPulmoUserLogs::Form_Activate() {
  m_activatedOn = db::UsDateText(clk::workstationNow().date());
  txtStartDate->setText(m_activatedOn);
  txtEndDate->setText(m_activatedOn);
  db::Recordset rs = CurrentUserConnection().Execute(Statement());
  if (!rs.Eof()) {
    ui::BindRecordset(*gridLog, rs);
    setWidths(*gridLog);
  }
  rs.Close();
}

QString frmPulmoUserLogs::Statement() {
  const QString from = admin::DateBoxText(*txtStartDate), to = admin::DateBoxText(*txtEndDate);
  if (from.isEmpty() || to.isEmpty()) {
    // When both dates are wrong the start date gets the focus, being checked first.
    QLineEdit* wrong = from.isEmpty() ? txtStartDate : txtEndDate;
    ui::MsgBox(QStringLiteral("Please enter a complete and valid date (mm/dd/yyyy)."), ui::vbExclamation, QStringLiteral("Message"));
    wrong->setFocus();
    return QString();
  }
  return db::Sql(QStringLiteral("Clinical_Area..sp_Load_Pulmo_UserLogs %1,%2,%3"), from, to, txtSearch->text().trimmed());
}

void frmPulmoUserLogs::Load_Logs() {
  const QString statement = Statement();
  if (statement.isEmpty()) return;
  // Clearing before the query means a search without rows ends in an empty, disabled grid and not
  // in the previous result.
  gridLog->Clear();
  gridLog->setRows(2);
  gridLog->setCols(14);
  setWidths(*gridLog);
  db::Recordset rs = CurrentUserConnection().Execute(statement);
  if (rs.Eof()) {
    gridLog->setEnabled(false);
  } else {
    ui::BindRecordset(*gridLog, rs);
    setWidths(*gridLog);
    gridLog->setEnabled(true);
  }
  rs.Close();
}

// Empties the user filter without querying; the list changes at the next search.
void frmPulmoUserLogs::cmdNo_Click() {
  txtSearch->clear();
  QPalette p = txtSearch->palette();
  p.setColor(QPalette::Base, Qt::white);
  txtSearch->setPalette(p);
  txtSearch->setEnabled(true);
}

bool frmPulmoUserLogs::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtSearch && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ui::RunHandler([this] { Load_Logs(); });
      // Enter is used up here, so neither the box nor the window acts on it as well.
      return true;
    }
  }
  return admin::ReactivatingForm::eventFilter(watched, event);
}

KAVDELL_REGISTER_FORM(frmPulmoUserLogs)
