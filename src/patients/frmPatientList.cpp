/*
 * Runs the caller's query with three values put in and hands back the code of the row picked.
 * Form_Load clears the last result, takes over the caller's settings and loads the list once;
 * Enter in the search box, the check box and a new walk-in entry load it again. Load_List keeps
 * Select disabled until a search has succeeded, and that button state also decides whether a row
 * chosen in the grid counts. The result fields are set before the form unloads, so the caller can
 * read them once the modal call returns.
 */
#include "patients/frmPatientList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/globals.h"
#include "patients/form_helpers.h"
#include "patients/frmAddWalkIn.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/ui/input.h"
#include "ui_frmPatientList.h"
#include "platform/db/statement.h"

frmPatientList::frmPatientList() : ui::Form(QStringLiteral("frmPatientList")), ui_(std::make_unique<Ui::frmPatientList>()) {
  ui_->setupUi(this);
  lblLabel[0] = ui_->lblLabel_0;
  lblLabel[1] = ui_->lblLabel_1;
  txtSearch = ui_->txtSearch;
  cmbSearch = ui_->cmbSearch;
  chkCurrent = ui_->chkCurrent;
  Frame1 = ui_->Frame1;
  grdTable = ui_->grdTable;
  cmdSelect = ui_->cmdSelect;
  cmdClose = ui_->cmdClose;
  cmdAddWalkIn = ui_->cmdAddWalkIn;

  ui::ForceUpperCase(txtSearch);
  txtSearch->installEventFilter(this);
  // Form_Load ticks the box itself; m_loading keeps that from starting a search before the caption
  // and search text are in place.
  ui::connectHandler(chkCurrent, &QCheckBox::toggled, this, [this] {
    if (!m_loading) Load_List();
  });
  ui::connectHandler(grdTable, &ui::FlexGrid::rowChosen, this, [this] {
    if (cmdSelect->isEnabled()) cmdSelect_Click();
  });
  ui::connectHandler(cmdSelect, &QPushButton::clicked, this, &frmPatientList::cmdSelect_Click);
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, &frmPatientList::cmdClose_Click);
  ui::connectHandler(cmdAddWalkIn, &QPushButton::clicked, this, &frmPatientList::cmdAddWalkIn_Click);
}

// Defined here because unique_ptr needs the complete Ui::frmPatientList to delete it, and the
// header only declares that class.
frmPatientList::~frmPatientList() = default;

QString frmPatientList::spPatientList(const QString& Current, const QString& SearchBy, const QString& Criteria) const {
  // The placeholders of the query become the builder's, so that all three values go in at once and
  // a "#2" typed into the first is never taken for the second.
  QString pattern = PatientQuery;
  // For i = 1 the pattern "'#1'" is replaced by "%1": in "%%1" arg fills the "%1" part and leaves
  // the first percent sign.
  for (int i = 1; i <= 3; ++i) pattern.replace(QStringLiteral("'#%1'").arg(i), QStringLiteral("%%1").arg(i));
  return db::Sql(pattern, Current, SearchBy, Criteria);
}

void frmPatientList::Form_Load() {
  ResultCode.clear();
  Valid = false;
  m_loading = true;
  cmbSearch->clear();
  cmbSearch->addItem(QStringLiteral("Last Name"));
  cmbSearch->addItem(QStringLiteral("Admission #"));
  cmbSearch->setCurrentIndex(0);
  // Ticked even when the box is hidden below, so a caller without a CurrentCaption searches with
  // "1" for '#1'.
  chkCurrent->setChecked(true);
  setWindowTitle(ListCaption);
  lblLabel[0]->setText(ListCaption + QStringLiteral("    "));
  chkCurrent->setVisible(!CurrentCaption.isEmpty());
  if (!CurrentCaption.isEmpty()) chkCurrent->setText(CurrentCaption);
  cmdAddWalkIn->setVisible(EnableAddPatient);
  txtSearch->setText(PatientRecord);
  m_loading = false;
  ui::RunHandler([this] { Load_List(); });
}

void frmPatientList::Form_Activate() {
  if (txtSearch->isVisible()) txtSearch->setFocus();
}

void frmPatientList::Load_List() {
  const QString flag = chkCurrent->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  // The position is the value sent: 0 for last name, 1 for admission number. No selection is -1
  // and is sent as 0.
  const QString searchBy = QString::number(qMax(0, cmbSearch->currentIndex()));
  cmdSelect->setEnabled(false);
  // Format_Grid disables Select as well, so enabling it has to wait until SearchInto has returned.
  if (!patients::SearchInto(*grdTable, spPatientList(flag, searchBy, txtSearch->text().trimmed()), [this] { Format_Grid(); })) return;
  grdTable->setRow(1);
  cmdSelect->setEnabled(true);
}

void frmPatientList::Format_Grid() {
  grdTable->setCols(6);
  // The last column holds a date and time.
  const int widths[] = {200, 1000, 2000, 2000, 2000, 2300};
  for (int c = 0; c < 6; ++c) grdTable->setColWidth(c, widths[c]);
  grdTable->setTextMatrix(0, 0, QString());
  cmdSelect->setEnabled(false);
}

void frmPatientList::cmdSelect_Click() {
  // Column 0 is the narrow one without a caption; the code is in column 1.
  const QString code = grdTable->TextMatrix(grdTable->Row(), 1);
  // A blank row (an empty list) is no patient.
  if (code.trimmed().isEmpty()) return;
  Valid = true;
  ResultCode = code;
  Unload();
}

void frmPatientList::cmdClose_Click() {
  Valid = false;
  Unload();
}

void frmPatientList::cmdAddWalkIn_Click() {
  auto& registration = ui::form<frmAddWalkIn>();
  registration.ShowModal();
  if (registration.NewEntry) Load_List();
}

bool frmPatientList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtSearch && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ui::RunHandler([this] { Load_List(); });
      return true;
    }
    if (key == Qt::Key_Down && grdTable->isVisible()) {
      grdTable->setRow(1);
      grdTable->setFocus();
      return true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

KAVDELL_REGISTER_FORM(frmPatientList)
