/*
 * Fits the peak-flow values into the ResultForm base, which calls these overrides to clear, fetch,
 * show and save them. The order of txtTrials carries the trial number: index 0 is trial1 when a
 * stored result is shown and the first trial argument when it is saved.
 */
#include "frmResultPeak.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/recordset.h"
#include "platform/ui/handler.h"
#include "ui_frmResultPeak.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmResultPeak)

frmResultPeak::frmResultPeak() : results::ResultForm(QStringLiteral("frmResultPeak")), ui_(std::make_unique<Ui::frmResultPeak>()) {
  ui_->setupUi(this);
  dtpResultDate = ui_->txtResultDate;
  // The picker pointer has to be assigned before it is handed to the base.
  UseResultDatePicker(dtpResultDate);
  txtHeight = ui_->txtHeight;
  txtTrials << ui_->txtTrials_0 << ui_->txtTrials_1 << ui_->txtTrials_2;
  cmdListInterpretations = ui_->cmdListInterpretations, cmdCancel = ui_->cmdCancel;
  // Runs after setupUi and before cmdSave and cmdPrint are connected, since this constructor does
  // not assign those two itself.
  BindContract();
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmResultPeak::cmdSave_Click);
  ui::connectHandler(cmdPrint, &QPushButton::clicked, this, &frmResultPeak::cmdPrint_Click);
  ui::connectHandler(cmdListInterpretations, &QPushButton::clicked, this, &frmResultPeak::OpenInterpretations);
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, &frmResultPeak::cmdCancel_Click);
}

frmResultPeak::~frmResultPeak() = default;

// The result date is not reset here; ShowStoredValues sets it when a stored result is shown.
void frmResultPeak::ClearValues() {
  txtHeight->clear();
  for (QLineEdit* t : txtTrials) t->clear();
}

QString frmResultPeak::RetrievalStatement(const QString& requestNum) const {
  return db::Sql(QStringLiteral("CLINICAL_AREA..sp_PulmoGetResultPeak %1"), requestNum);
}

// Fields are read by name, so the retrieval procedure may change its column order but not these
// names.
void frmResultPeak::ShowStoredValues(const db::Recordset& v) {
  ShowResultDate(QString(), v["resultdate"].Value());
  txtHeight->setText(v["Height"].Text());
  txtTrials[0]->setText(v["trial1"].Text());
  txtTrials[1]->setText(v["trial2"].Text());
  txtTrials[2]->setText(v["trial3"].Text());
}

// The nine arguments go by position: the date is third, the trials are fourth to sixth, and the
// height comes last, after the pulmonologist and the user, although the form lists it first.
QString frmResultPeak::ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const {
  return db::Sql(u"Clinical_area..sp_PulmoSaveResultPeak %1,%2, %3,%4, %5, %6,%7, %8, %9", mode, requestNum, ResultDateText(),
                 txtTrials[0]->text(), txtTrials[1]->text(), txtTrials[2]->text(), PulmonologistCode(), user,
                 Backquoted(txtHeight->text()));
}

