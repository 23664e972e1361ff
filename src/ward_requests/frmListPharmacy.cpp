/*
 * Runs a patient search through stored procedures, lists the result in mfgrdPatient and opens
 * frmSendPharmacy for the chosen row. Form_Load empties the list and disables cmdProcess; a search
 * that finds patients enables it. SearchStatement only builds the call, while tlbbtnSearch_Click
 * runs it and fills the grid. cmdProcess_Click then reads the chosen row by column position, so
 * the order of the procedures' result columns matters to it.
 */
#include "ward_requests/frmListPharmacy.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "patients/clsCashPatientSearch.h"
#include "core/globals.h"
#include "platform/components/key_press.h"
#include "components/patient_search.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmListPharmacy.h"
#include "ward_requests/frmSendPharmacy.h"
#include "platform/db/statement.h"

namespace {

const QString kMessage = QStringLiteral("Message");
const QString kNotFound = QStringLiteral("No Existing Patient Found.");

void log(const char* text) { gLogFile().Update_LogFile(gEmployeeCode, QString::fromLatin1(text)); }

}  // namespace

frmListPharmacy::frmListPharmacy() : ui::Form(QStringLiteral("frmListPharmacy")), ui_(std::make_unique<Ui::frmListPharmacy>()) {
  ui_->setupUi(this);
  cboPatientType = ui_->cboPatientType;
  cboSearchBy = ui_->cboSearchBy;
  txtTextSearch = ui_->txtTextSearch;
  tlbbtnSearch = ui_->tlbbtnSearch;
  mfgrdPatient = ui_->mfgrdPatient;
  cmdProcess = ui_->cmdProcess;
  cmdClose = ui_->cmdClose;
  // With no fixed column, the first result field sits in column 0; cmdProcess_Click counts its
  // columns from there.
  mfgrdPatient->setFixedCols(0);
  ui_->laySearch->setColumnStretch(2, 1);

  if (gKeyPress) gKeyPress->AllUppers(txtTextSearch);
  txtTextSearch->installEventFilter(this);
  ui::connectHandler(tlbbtnSearch, &QToolButton::clicked, this, [this] { tlbbtnSearch_Click(); });
  // QComboBox emits activated only for a choice by the user, so the setCurrentIndex calls in
  // Form_Load do not move the focus.
  ui::connectHandler(cboPatientType, qOverload<int>(&QComboBox::activated), this, [this] { focusSearch(); });
  ui::connectHandler(cboSearchBy, qOverload<int>(&QComboBox::activated), this, [this] { focusSearch(); });
  // A row is processed only once a search has listed patients.
  ui::connectHandler(mfgrdPatient, &ui::FlexGrid::rowChosen, this, [this](int) {
    if (cmdProcess->isEnabled()) cmdProcess_Click();
  });
  ui::connectHandler(cmdProcess, &QPushButton::clicked, this, [this] { cmdProcess_Click(); });
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

// Defined here because the header only forward-declares Ui::frmListPharmacy, and unique_ptr needs
// the complete type to delete it.
frmListPharmacy::~frmListPharmacy() = default;

void frmListPharmacy::Form_Load() {
  move(0, 0);
  cboPatientType->clear();
  cboPatientType->addItems({QStringLiteral("In-Patient"), QStringLiteral("Out-Patient"), QStringLiteral("Walk-In")});
  cboPatientType->setCurrentIndex(0);
  // The type is held at In-Patient, the one type cmdProcess_Click acts on.
  cboPatientType->setEnabled(false);
  cboSearchBy->clear();
  cboSearchBy->addItems({QStringLiteral("Last Name"), QStringLiteral("Admission No."), QStringLiteral("Hospital No.")});
  cboSearchBy->setCurrentIndex(0);
  txtTextSearch->clear();
  cmdProcess->setEnabled(false);
  // The blanks of each caption give its column's first width.
  const QString captions[] = {QStringLiteral("Hosp. No.   "), QStringLiteral("Adm. No.  "),
                              QStringLiteral("Patient Name") + QString(36, QLatin1Char(' ')), QStringLiteral("Billed Date       "),
                              QStringLiteral("Heart Status                ")};
  // Dropping the data source first clears the rows of an earlier search; the grid is then rebuilt
  // as a heading row and one blank row.
  mfgrdPatient->setDataSource({}, {});
  mfgrdPatient->setCols(5);
  mfgrdPatient->setRows(2);
  const QFontMetrics metrics(mfgrdPatient->font());
  for (int c = 0; c < 5; ++c) {
    mfgrdPatient->setTextMatrix(0, c, captions[c]);
    // The measured width is in pixels, with 8 more as a margin, while setColWidth takes twips: a
    // 60-pixel caption gives 68 * TwipsPerPixel.
    mfgrdPatient->setColWidth(c, (metrics.horizontalAdvance(captions[c]) + 8) * ui::TwipsPerPixel);
  }
  log("Open List of Patient(in Pharmacy) Form; ");
}

void frmListPharmacy::Form_Activate() { focusSearch(); }

void frmListPharmacy::focusSearch() {
  if (txtTextSearch->isVisible()) txtTextSearch->setFocus();
}

// Checks for empty text first, so an empty box asks for patients by type alone whatever the search
// mode. An unknown mode with some text gives an empty string, which tlbbtnSearch_Click takes as
// nothing to run.
QString frmListPharmacy::SearchStatement(const QString& type, const QString& searchBy, const QString& text) {
  const db::SqlValue kind(type);
  if (text.isEmpty())
    return db::Sql(type == QLatin1String("I") ? u"Clinical_Area..sp_pulmoGet_patient %1" : u"Clinical_Area..sp_pulmoget_patient %1", kind);
  if (searchBy == QLatin1String("Last Name")) {
    // The first comma splits the names: "CRUZ,ANA" has its comma at 4, so "CRUZ" and "ANA" go to
    // the first-name procedure. Without a comma the whole text is the last name. Neither part is
    // trimmed.
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) return db::Sql(QStringLiteral("Clinical_Area..sp_pulmoget_patientbylastname %1,%2"),
        kind, text);
    return db::Sql(QStringLiteral("Clinical_Area..sp_pulmoget_patientbyfirstname %1,%2,%3"),
        kind, text.left(comma), text.mid(comma + 1));
  }
  if (searchBy == QLatin1String("Admission No.")) return db::Sql(QStringLiteral("Clinical_Area..sp_pulmoget_patientbyidnum %1,%2"),
        kind, text);
  if (searchBy == QLatin1String("Hospital No.")) return db::Sql(QStringLiteral("Clinical_Area..sp_pulmoget_patientbyhospnum %1,%2"),
        kind, text);
  return QString();
}

void frmListPharmacy::tlbbtnSearch_Click() {
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  // The cursor location applies to recordsets opened afterwards, so it is set before Execute.
  gConn->setCursorLocation(db::adUseClient);
  const QString typeText = cboPatientType->currentText();
  // Any text other than the two compared here counts as an in-patient.
  const QString type = typeText == QLatin1String("Out-Patient") ? QStringLiteral("O")
                       : typeText == QLatin1String("Walk-In")   ? QStringLiteral("W")
                                                                : QStringLiteral("I");
  const QString statement = SearchStatement(type, cboSearchBy->currentText(), txtTextSearch->text());
  if (statement.isEmpty()) return;
  db::Recordset rs = gConn->Execute(statement);
  // When nothing matches, only the search text is cleared; the grid and cmdProcess keep the state
  // they had before the search.
  if (rs.Eof()) {
    ui::MsgBox(kNotFound, ui::vbOKOnly, kMessage);
    txtTextSearch->clear();
    focusSearch();
  } else {
    cmdProcess->setEnabled(true);
    ui::BindRecordset(*mfgrdPatient, rs);
    // These widths replace the ones Form_Load took from the captions. The loop also stops at the
    // grid's own column count, since a result may have fewer than seven columns.
    const int widths[] = {1200, 1200, 3000, 2000, 0, 1300, 2000};
    for (int c = 0; c < 7 && c < mfgrdPatient->Cols(); ++c) mfgrdPatient->setColWidth(c, widths[c]);
    mfgrdPatient->viewport()->update();
  }
  rs.Close();
}

// Tests the row in a fixed order: a closed account, then cash basis, then whether the admission
// opens. The first test that fails decides the message, and the list stays open for another
// choice.
void frmListPharmacy::cmdProcess_Click() {
  if (cboPatientType->currentText() == QLatin1String("In-Patient")) {
    const int row = mfgrdPatient->Row();
    // A column the grid does not have reads as empty text, so a short result never leads to a read
    // outside the grid.
    auto column = [&](int c) { return c < mfgrdPatient->Cols() ? mfgrdPatient->TextMatrix(row, c) : QString(); };
    if (!column(3).isEmpty()) {
      ui::MsgBox(QStringLiteral("Patient`s account has already been closed.\r\n"
                                "If you have charges to make, pls. notify the billing for further instructions."),
                 ui::vbOKOnly, kMessage);
    } else if (column(5).trimmed() == QLatin1String("Not Okey")) {
      ui::MsgBox(QStringLiteral("Patient`s account has been placed under cash basis.\r\n"
                                "Pls. refer to Credit and Collection Dept. for further instructions."),
                 ui::vbOKOnly, kMessage);
    } else if (gPatientSearch && gPatientSearch->Admission->OpenAdmission(column(1).trimmed())) {
      // The form gets its patient before ShowModal. This list is unloaded only after that call
      // returns.
      auto& send = ui::form<frmSendPharmacy>();
      send.PatIdNum = column(1).trimmed();
      send.PatientType = QStringLiteral("I");
      send.ShowModal();
      Unload();
    } else {
      ui::MsgBox(kNotFound, ui::vbOKOnly, kMessage);
    }
  }
  // Logged for refused rows as well as for those sent on.
  log("Click Process; ");
}

void frmListPharmacy::cmdClose_Click() {
  log("Click Close; ");
  Unload();
}

// The cancel argument is left untouched, so this form never objects to being closed.
void frmListPharmacy::Form_Unload(bool&) { log("Exit List of Patient(in Pharmacy) Form; "); }

// Lets the user search and reach the list from the keyboard. Both keys are consumed by returning
// true; other events go on to the base form.
bool frmListPharmacy::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtTextSearch && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The search can throw, for example when nobody is signed in, so it runs through RunHandler
      // and not directly inside Qt's event delivery.
      ui::RunHandler([this] { tlbbtnSearch_Click(); });
      return true;
    }
    if (key == Qt::Key_Down) {
      if (mfgrdPatient->isVisible()) mfgrdPatient->setFocus();
      return true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

KAVDELL_REGISTER_FORM(frmListPharmacy)
