/*
 * Moves a result between the detailed form's controls and one stored row. ShowStoredValues fills
 * the boxes, ticks, technician and case number from the row, and ValuesStatement reads the
 * controls back into a single procedure call. Both follow the order of txtEntry and chkABG, so
 * that order decides which stored column a box or tick belongs to.
 */
#include "site_results/frmResult_BRIK.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/globals.h"
#include "platform/db/recordset.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "ui_frmResult_BRIK.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmResult_BRIK)

frmResult_BRIK::frmResult_BRIK() : frmResultVer3(QStringLiteral("frmResult_BRIK")), ui_(std::make_unique<Ui::frmResult_BRIK>()) {
  ui_->setupUi(this);
  BindDetailed();
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
frmResult_BRIK::~frmResult_BRIK() = default;

// A null column leaves its box empty or its tick clear.
void frmResult_BRIK::ShowStoredValues(const db::Recordset& v) {
  txtResult->setPlainText(v["Interpretation"].Text());
  for (int i = 0; i < kEntries; ++i) txtEntry[i]->setText(v[QStringLiteral("Result%1").arg(i)].Text());
  for (int i = 0; i < kChecks; ++i) {
    // The tick columns follow the value columns: with 18 entries, tick 0 is read from Result18 and
    // tick 17 from Result35.
    const QVariant tick = v[QStringLiteral("Result%1").arg(i + kEntries)].Value();
    chkABG[i]->setChecked(!tick.isNull() && tick.toDouble() != 0);
  }
  SetTechnician(v["RT"].Text());
  txtCaseNum->setText(v["CaseNum"].Text());
}

// Mode, request number, interpretation, eighteen values, eighteen ticks, case number,
// pulmonologist and user: 42 in all.
QString frmResult_BRIK::ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const {
  QStringList values{mode, requestNum, Backquoted(txtResult->toPlainText())};
  for (const QLineEdit* e : txtEntry) values << e->text();
  for (const QCheckBox* c : chkABG) values << (c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  values << Backquoted(txtCaseNum->text()) << PulmonologistCode() << user;
  // Counted from the end, this is the pulmonologist's place: index 40 of the 42 values.
  QList<int> tight{int(values.size()) - 2};
  if (mode == QLatin1String("0")) tight << 0;
  return db::Sql(u"Clinical_Area..sp_PulmoSaveEntry %1", ArgumentList(values, tight));
}

// A box of blanks is empty here.
bool frmResult_BRIK::ButtonCheck() {
  return PulmonologistGiven(QStringLiteral("Pulmonologist is empty!"), ui::vbInformation, QStringLiteral("Message"));
}

QVariantList frmResult_BRIK::ReportParameters() const {
  return {gCompany, gAddress, PatRequestNum, QStringLiteral("RESPIRATORY CARE SECTION"), QStringLiteral("Arterial Blood Gas Result")};
}
