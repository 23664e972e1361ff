/*
 * Lets the user search registered out-patients and pick one visit for the caller. Form_Load clears
 * the previous result, puts in the caller's text and runs the first search. Enter in the search
 * box or a change of the tick box searches again through Load_List. Select and Close both unload
 * the form, leaving the outcome in Valid and ResultCode for the caller to read.
 */
#include "patients/frmRegisteredOPD.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/globals.h"
#include "patients/form_helpers.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/db/statement.h"

frmRegisteredOPD::frmRegisteredOPD() : ui::Form(QStringLiteral("frmRegisteredOPD")) {
  setWindowTitle(QStringLiteral("Registered Outpatients"));
  auto* layout = new QVBoxLayout(this);
  auto* search = new QHBoxLayout;
  search->addWidget(new QLabel(QStringLiteral("Search"), this));
  txtSearch = new QLineEdit(this);
  txtSearch->setObjectName(QStringLiteral("txtSearch"));
  search->addWidget(txtSearch, 1);
  cmbSearch = new QComboBox(this);
  cmbSearch->setObjectName(QStringLiteral("cmbSearch"));
  search->addWidget(cmbSearch);
  chkCurrent = new QCheckBox(QStringLiteral("Current Registration Only"), this);
  chkCurrent->setObjectName(QStringLiteral("chkCurrent"));
  // Ticked before the toggled handler is connected, so building the form runs no search.
  chkCurrent->setChecked(true);
  search->addWidget(chkCurrent);
  layout->addLayout(search);

  fraList = new QGroupBox(QStringLiteral("Patient List"), this);
  fraList->setObjectName(QStringLiteral("fraList"));
  auto* frame = new QVBoxLayout(fraList);
  grdTable = new ui::FlexGrid(fraList);
  grdTable->setObjectName(QStringLiteral("grdTable"));
  frame->addWidget(grdTable);
  layout->addWidget(fraList, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cmdSelect = new QPushButton(QStringLiteral("&Select"), this);
  cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
  cmdSelect->setAutoDefault(false);
  cmdClose = new QPushButton(QStringLiteral("&Close"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  cmdClose->setAutoDefault(false);
  buttons->addWidget(cmdSelect);
  buttons->addWidget(cmdClose);
  layout->addLayout(buttons);
  resize(660, 420);

  patients::AllUppers(txtSearch);
  txtSearch->installEventFilter(this);
  // m_loading holds this back while Form_Load ticks the box. Otherwise a search could run before
  // the caller's text is in place, followed by the proper one.
  ui::connectHandler(chkCurrent, &QCheckBox::toggled, this, [this] {
    if (!m_loading) Load_List();
  });
  // Choosing a row acts as Select, but only while that button is enabled, which means the last
  // search succeeded.
  ui::connectHandler(grdTable, &ui::FlexGrid::rowChosen, this, [this](int) {
    if (cmdSelect->isEnabled()) cmdSelect_Click();
  });
  ui::connectHandler(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

// Builds the statement without running it; Load_List passes it to SearchInto. The arguments go by
// position, so their order matters.
QString frmRegisteredOPD::spOutpatient(const QString& filter, const QString& searchType, const QString& text) {
  return db::Sql(QStringLiteral("Clinical_Area..spGlobal_RegisteredOPD %1,%2, %3"), filter, searchType, text);
}

void frmRegisteredOPD::Form_Load() {
  // The form can be shown more than once, so the last outcome is wiped first. Closing the window
  // without Select then leaves Valid false and ResultCode empty.
  ResultCode.clear();
  Valid = false;
  m_loading = true;
  chkCurrent->setChecked(true);
  cmbSearch->clear();
  // The order of the two items is part of the search: the index is sent as the search type, 0 for
  // the last name and 1 for the visit number.
  cmbSearch->addItem(QStringLiteral("Last Name"));
  cmbSearch->addItem(QStringLiteral("Admission #"));
  cmbSearch->setCurrentIndex(0);
  txtSearch->setText(PatientRecord);
  m_loading = false;
  Load_List();
}

void frmRegisteredOPD::Form_Activate() { txtSearch->setFocus(); }

void frmRegisteredOPD::Load_List() {
  const QString filter = chkCurrent->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
  // A combo box with nothing selected reports -1, which qMax turns into 0, a last-name search.
  const QString searchType = QString::number(qMax(0, cmbSearch->currentIndex()));
  // Format_Grid, handed over as the callback, switches Select off. The button is therefore enabled
  // after SearchInto has returned, and stays off when it returns false.
  if (patients::SearchInto(*grdTable, spOutpatient(filter, searchType, txtSearch->text().trimmed()), [this] { Format_Grid(); }))
    cmdSelect->setEnabled(true);
}

void frmRegisteredOPD::Format_Grid() {
  grdTable->setCols(6);
  // Adm. Date wide enough for a whole date and time.
  const int widths[] = {200, 1000, 2000, 2000, 2000, 2400};
  // Column 0 is a narrow margin without a heading. "Adm #" has to stay in column 1, because
  // cmdSelect_Click reads the visit number from there.
  const char* headings[] = {"", "Adm #", "Last Name", "First Name", "Middle Name", "Adm. Date"};
  for (int c = 0; c < 6; ++c) {
    grdTable->setColWidth(c, widths[c]);
    if (c > 0) grdTable->setTextMatrix(0, c, QString::fromLatin1(headings[c]));
  }
  cmdSelect->setEnabled(false);
}

// The result is stored before Unload, since closing ends the modal call and the caller reads the
// fields next.
void frmRegisteredOPD::cmdSelect_Click() {
  Valid = true;
  ResultCode = grdTable->TextMatrix(grdTable->Row(), 1);
  Unload();
}

void frmRegisteredOPD::cmdClose_Click() {
  Valid = false;
  Unload();
}

// Handles Enter and Down in the search box. Returning true uses the key up, so Enter reaches
// neither the line edit nor a default button.
bool frmRegisteredOPD::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtSearch && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ui::RunHandler([this] { Load_List(); });
      return true;
    }
    if (key == Qt::Key_Down) {
      // Row 0 holds the headings, so the first patient is in row 1.
      grdTable->setRow(1);
      grdTable->setFocus();
      return true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

KAVDELL_REGISTER_FORM(frmRegisteredOPD)
