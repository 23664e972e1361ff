/*
 * Lists the rows of one stored procedure and opens frmRequest for the admission number of the
 * chosen row. The opener has to fill PatOrNum and PatAmount before a row is chosen, as they are
 * read at that moment and passed on with the cash-basis flag set. With nothing to list, the form
 * unloads itself while loading and opens frmListPatient in its place. The Choose button and the
 * grid's rowChosen signal lead to the same handler.
 */
#include "patients/frmListCashInPatient.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/globals.h"
#include "platform/ui/hand_over.h"
#include "patients/form_helpers.h"
#include "patients/frmListPatient.h"
#include "platform/ui/grid_binding.h"
#include "components/patient_search.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"

frmListCashInPatient::frmListCashInPatient() : ui::Form(QStringLiteral("frmListCashInPatient")) {
  setWindowTitle(QStringLiteral("List of Patients"));
  auto* layout = new QVBoxLayout(this);
  grdPatient = new ui::FlexGrid(this);
  grdPatient->setObjectName(QStringLiteral("grdPatient"));
  grdPatient->setFixedCols(0);
  layout->addWidget(grdPatient, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cmdChoose = new QPushButton(QStringLiteral("&Choose"), this);
  cmdChoose->setObjectName(QStringLiteral("cmdChoose"));
  cmdCancel = new QPushButton(QStringLiteral("C&ancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  for (QPushButton* b : {cmdChoose, cmdCancel}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  resize(800, 420);

  ui::connectHandler(cmdChoose, &QPushButton::clicked, this, [this] { cmdChoose_Click(); });
  ui::connectHandler(grdPatient, &ui::FlexGrid::rowChosen, this, [this](int) { cmdChoose_Click(); });
}

void frmListCashInPatient::Form_Load() {
  move(0, 0);
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  // This has to come before Execute, as a cursor location applies to recordsets opened after it.
  // It is set on the shared connection and is not put back here.
  gConn->setCursorLocation(db::adUseClient);
  db::Recordset rs = gConn->Execute(QStringLiteral("Clinical_Area..sp_pulmoget_cashinpatient"));
  if (rs.Eof()) {
    rs.Close();
    ui::MsgBox(QStringLiteral("No data to process."), ui::vbOKOnly, QStringLiteral("Message"));
    Unload();
    ui::OpenForm(QStringLiteral("frmListPatient"), ui::Showing::Modeless);
    return;
  }
  ui::BindRecordset(*grdPatient, rs);
  const int widths[] = {1000, 1000, 2500, 2500, 2500};
  for (int c = 0; c < 5 && c < grdPatient->Cols(); ++c) grdPatient->setColWidth(c, widths[c]);
  rs.Close();
}

void frmListCashInPatient::cmdChoose_Click() {
  // Column 1 holds the admission number. A missing gPatientSearch is treated like an admission
  // that does not open: the message shows and the list stays up for another choice.
  const QString idNum = grdPatient->TextMatrix(grdPatient->Row(), 1).trimmed();
  if (!gPatientSearch || !gPatientSearch->Admission->OpenAdmission(idNum)) {
    ui::MsgBox(QStringLiteral("No Patient Found."), ui::vbOKOnly, QStringLiteral("Message"));
    return;
  }
  // The keys are property names passed as text, so the compiler does not catch a rename or a
  // corrected spelling on one side. The list unloads only when the call returns true; otherwise it
  // stays open with its receipt data.
  if (patients::ShowWithProperties(QStringLiteral("frmRequest"),
                                   {{"PatIdNum", idNum},
                                    {"CashBasis", true},
                                    {"CashOrNum", PatOrNum},
                                    {"CashPrice", PatAmount.toDouble()},
                                    {"NurseCommnunication", false},
                                    {"PatientType", QStringLiteral("I")}},
                                   patients::Modal))
    Unload();
}

KAVDELL_REGISTER_FORM(frmListCashInPatient)
