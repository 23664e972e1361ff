#include "site_results/frmResult_TUPIR.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "core/globals.h"
#include "platform/db/recordset.h"
#include "platform/ui/form.h"
#include "platform/ui/handler.h"
#include "ui_frmResult_TUPIR.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmResult_TUPIR)

frmResult_TUPIR::frmResult_TUPIR()
    : results::AuditedResultForm(QStringLiteral("frmResult_TUPIR")), ui_(std::make_unique<Ui::frmResult_TUPIR>()) {
  ui_->setupUi(this);
  // A fixed dialog: its close box, no minimize or maximize, no resizing.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  for (int i = 0; i < kValues; ++i) txtResult << findChild<QLineEdit*>(QStringLiteral("txtResult_%1").arg(i));
  txtInterpretation = ui_->txtInterpretation;
  dtpResultDate = ui_->txtResultDate;
  cmdClose = ui_->cmdClose;
  ui_->picTechnician->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(32, 32));
  UseResultDatePicker(dtpResultDate);
  BindAudited();
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, &frmResult_TUPIR::cmdCancel_Click);
}

frmResult_TUPIR::~frmResult_TUPIR() = default;

void frmResult_TUPIR::ClearValues() {
  for (QLineEdit* r : txtResult) r->clear();
  txtInterpretation->clear();
}

void frmResult_TUPIR::ShowStoredHeaderRow(const db::Recordset& header) { txtInterpretation->setPlainText(header["result"].Text()); }

// By name: Result1 is always the PH.
void frmResult_TUPIR::ShowStoredValues(const db::Recordset& v) {
  for (int i = 0; i < kValues; ++i) txtResult[i]->setText(v[QStringLiteral("Result%1").arg(i + 1)].Text());
  SetTechnician(v["RT"].Text());
}

QString frmResult_TUPIR::HeaderInterpretation() const { return txtInterpretation->toPlainText(); }

// Mode, request number, interpretation, the eight values, twelve empty places, pulmonologist and
// user, with the separators the site's procedure has always received.
QString frmResult_TUPIR::ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const {
  QStringList values{mode, requestNum, txtInterpretation->toPlainText().trimmed()};
  for (const QLineEdit* r : txtResult) values << r->text();
  for (int i = 0; i < 12; ++i) values << QString();
  values << PulmonologistCode().trimmed() << user.trimmed();
  QList<int> tight{0, 1};
  for (int i = 10; i <= 21; ++i) tight << i;
  if (mode != QLatin1String("0")) tight << 22;
  return db::Sql(u"Clinical_Area..sp_PulmoSaveEntry %1", ArgumentList(values, tight));
}

// Both openers set ShowRecord, so the first result marks the request wherever it was opened. A
// later save leaves the station alone: its rows were marked with the first result, and without
// the station's request number the look-up would find another order of the same exam.
bool frmResult_TUPIR::RunsStatusStep(bool firstSave) const { return ShowRecord && firstSave; }

QVariantList frmResult_TUPIR::ReportParameters() const {
  return {PatRequestNum, gCompany, gAddress, QStringLiteral("RESPIRATORY CARE SECTION"), QStringLiteral("Arterial Blood Gas Result")};
}

bool frmResult_TUPIR::EnterMovesOn(QWidget* box) const { return txtResult.contains(qobject_cast<QLineEdit*>(box)); }

void frmResult_TUPIR::Form_Activate() { txtRoom->setFocus(); }
