/*
 * Asks for a date range, an optional exam and a patient group, and leaves the answer in global
 * strings for the caller to read. Form_Load puts the prompt back to today, no exam and no answer,
 * then fills the exam list from the database. Picking an exam stores its code in the hidden
 * txtCode, and the option buttons copy the answer to the globals and close. m_answered tells
 * Form_Unload whether a button was pressed or the window was just closed.
 */
#include "core/frmDailyReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/globals.h"
#include "core/report_globals.h"
#include "core/report_prompts.h"
#include "platform/clock.h"
#include "platform/ui/handler.h"
#include "platform/ui/input.h"
#include "platform/ui/msgbox.h"

frmDailyReport::frmDailyReport() : ui::Form(QStringLiteral("frmDailyReport")) {
  setWindowTitle(QStringLiteral("Daily Transaction Report"));
  auto* layout = new QVBoxLayout(this);

  auto* dates = new QGridLayout;
  dtpReportDate = reportprompts::makeDatePicker(this, QStringLiteral("dtpReportDate"));
  dtpEndDate = reportprompts::makeDatePicker(this, QStringLiteral("dtpEndDate"));
  dates->addWidget(new QLabel(QStringLiteral("Start Date:"), this), 0, 0);
  dates->addWidget(dtpReportDate, 0, 1);
  dates->addWidget(new QLabel(QStringLiteral("End Date:"), this), 1, 0);
  dates->addWidget(dtpEndDate, 1, 1);
  layout->addLayout(dates);

  chkOption = new QCheckBox(QStringLiteral("per Exam/Procedure"), this);
  chkOption->setObjectName(QStringLiteral("chkOption"));
  layout->addWidget(chkOption);

  fraProcedure = new QGroupBox(this);
  fraProcedure->setObjectName(QStringLiteral("fraProcedure"));
  auto* procedure = new QVBoxLayout(fraProcedure);
  cboProcedure = new QComboBox(fraProcedure);
  cboProcedure->setObjectName(QStringLiteral("cboProcedure"));
  cboProcedure->setPlaceholderText(QStringLiteral("List of Exams/Procedure"));
  cboProcedure->setMinimumContentsLength(40);
  procedure->addWidget(cboProcedure);
  layout->addWidget(fraProcedure);

  txtCode = new QLineEdit(this);
  txtCode->setObjectName(QStringLiteral("txtCode"));
  txtCode->hide();

  auto* options = new QGroupBox(QStringLiteral("Report Options"), this);
  auto* buttons = new QHBoxLayout(options);
  const char* captions[5] = {"&IN Patients", "&OUT Patients", "&CASH Patients", "&ALL Patients", "E&xit"};
  // The position in captions is the index handed to cmdOptions_Click and, for the first four, the
  // text put in gReportIndex: "&OUT Patients" gives "1". Reordering the captions changes what
  // callers receive.
  for (int i = 0; i < 5; ++i) {
    cmdOptions[size_t(i)] = new QPushButton(QString::fromLatin1(captions[i]), options);
    cmdOptions[size_t(i)]->setObjectName(QStringLiteral("cmdOptions_%1").arg(i));
    cmdOptions[size_t(i)]->setAutoDefault(false);
    ui::connectHandler(cmdOptions[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdOptions_Click(i); });
    buttons->addWidget(cmdOptions[size_t(i)]);
  }
  layout->addWidget(options);

  // The activated signal comes only from a choice by the user, so clearing and filling the list in
  // code does not touch txtCode.
  ui::connectHandler(cboProcedure, &QComboBox::activated, this, [this] { cboProcedure_Click(); });
  ui::connectHandler(chkOption, &QCheckBox::clicked, this, [this] { chkOption_Click(); });
  setCancelButton(cmdOptions[4]);
  ui::EnterMovesFocus(this);
}

void frmDailyReport::Form_Load() {
  m_answered = false;
  const QDate today = clk::workstationNow().date();
  dtpReportDate->setDate(today);
  dtpEndDate->setDate(today);
  {
    const QSignalBlocker block(chkOption);
    chkOption->setChecked(false);
  }
  fraProcedure->hide();
  txtCode->clear();
  Show_PulmoExam();
}

void frmDailyReport::Show_PulmoExam() {
  cboProcedure->clear();
  cboProcedure->setCurrentIndex(-1);
  try {
    db::Recordset rs = CurrentUserConnection().Execute(QStringLiteral("Clinical_Area..spPulmo_ListofExamsSupply"));
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
      cboProcedure->addItem(rs["ItemID"].Text() + QStringLiteral("  - ") + rs["ItemName"].Text());
  } catch (const db::DbError& e) {
    // The report can still run for all exams.
    ui::MsgBox(QStringLiteral("The list of exams could not be read.\n\n%1").arg(e.message), ui::vbExclamation, QStringLiteral("Message"));
  }
  // Filling an empty combo box can select its first item; with -1 nothing is chosen, which agrees
  // with the empty txtCode.
  cboProcedure->setCurrentIndex(-1);
}

void frmDailyReport::cboProcedure_Click() {
  // The code is the text up to the first blank-dash: with "code  - name" it keeps one blank.
  const QString text = cboProcedure->currentText();
  // For "A12  - Name" the match is at 4, so the code becomes "A12 ". Text without a match is taken
  // whole.
  const int at = text.indexOf(QLatin1String(" -"));
  txtCode->setText(at < 0 ? text : text.left(at));
}

void frmDailyReport::chkOption_Click() {
  const bool perExam = chkOption->isChecked();
  fraProcedure->setVisible(perExam);
  gReportPerExam = perExam ? QStringLiteral("OK") : QStringLiteral("NO");
}

void frmDailyReport::cmdOptions_Click(int index) {
  if (index == 4) {
    // Only the start date is marked; the other globals keep what they held, so callers must test
    // gDateFrom first.
    gDateFrom = QStringLiteral("CANCEL");
  } else {
    gDateFrom = reportprompts::ShortDateText(dtpReportDate->date());
    gDateTo = reportprompts::ShortDateText(dtpEndDate->date());
    gReportIndex = QString::number(index);
    gReportExamCode = txtCode->text();
    // Written again here because chkOption_Click does not run when the box is left alone, and the
    // global could still hold an earlier prompt's value. A code picked before the box was unticked
    // still goes into gReportExamCode.
    gReportPerExam = chkOption->isChecked() ? QStringLiteral("OK") : QStringLiteral("NO");
  }
  // Must be set before Unload, or Form_Unload would replace the chosen start date with "CANCEL".
  m_answered = true;
  Unload();
}

void frmDailyReport::Form_Unload(bool&) {
  if (!m_answered) gDateFrom = QStringLiteral("CANCEL");
}

KAVDELL_REGISTER_FORM(frmDailyReport)
