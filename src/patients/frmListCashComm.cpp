/*
 * Fills a grid with the rows of one stored procedure and passes the chosen row on to
 * frmCashPatient. Loading the form empties the grid and runs the search once, and the search
 * button runs it again. A double click and the Choose button share one handler, which copies cells
 * by column position, so the column order of the procedure's result is part of the contract. The
 * rows are not read again after frmCashPatient closes.
 */
#include "patients/frmListCashComm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/globals.h"
#include "patients/form_helpers.h"
#include "patients/frmCashPatient.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"

frmListCashComm::frmListCashComm() : ui::Form(QStringLiteral("frmListCashComm")) {
  setWindowTitle(QStringLiteral("List of Cash Patients"));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("CASH   PATIENTS"), this);
  QFont big = title->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  title->setFont(big);
  layout->addWidget(title);
  auto* search = new QHBoxLayout;
  search->addWidget(new QLabel(QStringLiteral("Name of Patient"), this));
  txtName = new QLineEdit(this);
  txtName->setObjectName(QStringLiteral("txtName"));
  search->addWidget(txtName, 1);
  cmdSearch = new QPushButton(QStringLiteral("..."), this);
  cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
  search->addWidget(cmdSearch);
  layout->addLayout(search);
  grdCashList = new ui::FlexGrid(this);
  grdCashList->setObjectName(QStringLiteral("grdCashList"));
  layout->addWidget(grdCashList, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("Double click patient or Click button to choose."), this), 1);
  cmdChoose = new QPushButton(QStringLiteral("&Choose Patient"), this);
  cmdChoose->setObjectName(QStringLiteral("cmdChoose"));
  cmdClose = new QPushButton(QStringLiteral("C&lose Window"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  // In a dialog, Qt lets Enter press an auto-default button; switching that off keeps Enter in the
  // name box from setting off one of these.
  for (QPushButton* b : {cmdSearch, cmdChoose, cmdClose}) b->setAutoDefault(false);
  bottom->addWidget(cmdChoose);
  bottom->addWidget(cmdClose);
  layout->addLayout(bottom);
  resize(900, 460);

  ui::connectHandler(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
  ui::connectHandler(cmdChoose, &QPushButton::clicked, this, [this] { cmdChoose_Click(); });
  ui::connectHandler(grdCashList, &QTableWidget::cellDoubleClicked, this, [this] { cmdChoose_Click(); });
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, [this] { Unload(); });
}

void frmListCashComm::Form_Load() {
  grdCashList->setDataSource({}, {});
  grdCashList->setCols(8);
  cmdSearch_Click();
}

void frmListCashComm::cmdSearch_Click() {
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  db::Recordset rs = gConn->Execute(QStringLiteral("Clinical_Area..spPulmo_CashLink"));
  ui::BindRecordset(*grdCashList, rs);
  // Widths are in twips and go by column position. The second bound covers a result with fewer
  // than eight columns: with six, the last two widths are not used.
  const int widths[] = {100, 800, 3000, 800, 3000, 1000, 800, 2000};
  for (int c = 0; c < 8 && c < grdCashList->Cols(); ++c) grdCashList->setColWidth(c, widths[c]);
}

void frmListCashComm::cmdChoose_Click() {
  const int row = grdCashList->Row();
  // Row 0 is the header, so it is no choice. Column 5 is the highest one read below, hence the
  // need for at least six columns.
  if (row < 1 || row >= grdCashList->Rows() || grdCashList->Cols() < 6) return;
  auto& listing = ui::form<frmCashPatient>();
  // The name is in place before Load, so the load code of the form can use it. The four text boxes
  // are filled after Load, so whatever loading puts into them is replaced by the chosen row.
  listing.PatientName = grdCashList->TextMatrix(row, 2);
  listing.Load();
  listing.txtAssessNum->setText(grdCashList->TextMatrix(row, 1));
  listing.txtItemID->setText(grdCashList->TextMatrix(row, 3));
  listing.txtDescription->setText(grdCashList->TextMatrix(row, 4));
  listing.txtAmount->setText(grdCashList->TextMatrix(row, 5));
  listing.ShowModal();
}

KAVDELL_REGISTER_FORM(frmListCashComm)
