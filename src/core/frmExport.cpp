/*
 * Takes a start and an end date, both today at first, and opens and shows the monthly report for
 * them. cmdOK_Click refuses a date in the future and keeps the dialog open; otherwise it closes
 * the dialog first and then runs the report.
 */
#include "core/frmExport.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/report_prompts.h"
#include "core/report_runner.h"
#include "platform/clock.h"
#include "platform/ui/handler.h"
#include "platform/ui/input.h"
#include "platform/ui/msgbox.h"

frmExport::frmExport() : ui::Form(QStringLiteral("frmExport")) {
  setWindowTitle(QStringLiteral("Date Entry"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(reportprompts::makeDateRange(this, dtStart, dtEnd));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cmdOK = new QPushButton(QStringLiteral("&OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  for (QPushButton* b : {cmdOK, cmdCancel}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  ui::connectHandler(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, [this] { Unload(); });
  setCancelButton(cmdCancel);
  ui::EnterMovesFocus(this);
}

void frmExport::Form_Load() {
  const QDate today = clk::workstationNow().date();
  dtStart->setDate(today);
  dtEnd->setDate(today);
}

void frmExport::cmdOK_Click() {
  // The clock is read again instead of reusing the day from Form_Load, so a dialog left open past
  // midnight is judged by the new day. Today itself is accepted.
  const QDate today = clk::workstationNow().date();
  if (dtStart->date() > today || dtEnd->date() > today) {
    ui::MsgBox(QStringLiteral("Invalid Report Period..."), ui::vbExclamation, QStringLiteral("Message"));
    return;
  }
  // The month comes first whatever the workstation's settings: 5 March 2024 becomes 03/05/2024.
  const QString from = dtStart->date().toString(QStringLiteral("MM/dd/yyyy"));
  const QString to = dtEnd->date().toString(QStringLiteral("MM/dd/yyyy"));
  Unload();
  // The start date goes before the end date, and nothing is shown unless Open_Report returns true.
  if (modMain::Open_Report(modMain::ProgramPath(QStringLiteral("\\Reports\\PulmoMonthly.rpt")), QStringLiteral("CLINICAL_AREA"), {from, to}))
    modMain::Show_Report(false, QStringLiteral("Monthly Report"), false);
}

KAVDELL_REGISTER_FORM(frmExport)
