/*
 * Lets the user pick a stored interpretation and puts its text into the calling form. Form_Load
 * fills the grid from a list procedure; OK or a double click takes the key from the first column
 * of the current row, fetches that interpretation and writes it to the caller's txtResult. OK
 * closes the window whether or not a text was found, and Cancel closes it without a look-up.
 */
#include "results/frmListInterpretations.h"

#include <QPlainTextEdit>

#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/handler.h"
#include "ui_frmListInterpretations.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmListInterpretations)

frmListInterpretations::frmListInterpretations()
    : ui::Form(QStringLiteral("frmListInterpretations")), ui_(std::make_unique<Ui::frmListInterpretations>()) {
  ui_->setupUi(this);
  mshflxgrdInterpretation = ui_->mshflxgrdInterpretation;
  lblListInterpretation = ui_->lblListInterpretation;
  cmdOK = ui_->cmdOK;
  cmdCancel = ui_->cmdCancel;
  mshflxgrdInterpretation->setFixedCols(0);
  setCancelButton(cmdCancel);
  ui::connectHandler(cmdOK, &QPushButton::clicked, this, &frmListInterpretations::cmdOK_Click);
  ui::connectHandler(mshflxgrdInterpretation, &QTableWidget::cellDoubleClicked, this, [this] { cmdOK_Click(); });
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, &frmListInterpretations::cmdCancel_Click);
}

frmListInterpretations::~frmListInterpretations() = default;

void frmListInterpretations::Form_Load() {
  mshflxgrdInterpretation->Clear();
  mshflxgrdInterpretation->setCols(2);
  mshflxgrdInterpretation->setRows(2);
  db::Recordset rs = gConn->Execute(QStringLiteral("CLINICAL_AREA..sp_pulmolistinterpretation"));
  if (rs.IsOpen() && !rs.Eof()) {
    ui::BindRecordset(*mshflxgrdInterpretation, rs);
    mshflxgrdInterpretation->setColWidth(0, 1500);
    mshflxgrdInterpretation->setColWidth(1, 5000);
    // Starts on the first entry, so that OK pressed without a click has a row to read its key
    // from.
    mshflxgrdInterpretation->setRow(1);
  }
  rs.Close();
}

void frmListInterpretations::cmdOK_Click() {
  const QString key = mshflxgrdInterpretation->TextMatrix(mshflxgrdInterpretation->Row(), 0).trimmed();
  db::Recordset rs = gConn->Execute(db::Sql(QStringLiteral("CLINICAL_AREA..sp_pulmosearchinterpretation %1"), key));
  if (rs.IsOpen() && !rs.Eof() && Caller) {
    const QString text = rs["Interpretation"].Text();
    // QPlainTextEdit has no "text" property and needs setPlainText; another widget, such as a
    // QLineEdit, takes the text through that property. A caller without a txtResult is left as it
    // was.
    if (auto* box = Caller->findChild<QPlainTextEdit*>(QStringLiteral("txtResult")))
      box->setPlainText(text);
    else if (QWidget* other = Caller->findChild<QWidget*>(QStringLiteral("txtResult")))
      other->setProperty("text", text);
  }
  rs.Close();
  Unload();
}

void frmListInterpretations::cmdCancel_Click() { Unload(); }
