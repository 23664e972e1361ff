#pragma once
// "Pulmonary Result", the blood-gas form of site GORVE: eleven value boxes (txtEntry_0 to
// txtEntry_10) with the normal ranges of six, five oxygen-device check boxes (chkABG_0 to
// chkABG_4) stored together as "1|0|0|1|0|", and a diagnosis. Save and Save and Print need a
// pulmonologist and both close the form.
#include <QList>

#include <memory>

#include "results/result_form.h"

class QCheckBox;
class QPlainTextEdit;
class QTabWidget;
namespace Ui {
class frmResultVer2;
}

class frmResultVer2 : public results::ResultForm {
  Q_OBJECT
 public:
  frmResultVer2();
  ~frmResultVer2() override;

  static constexpr int kEntries = 11;
  static constexpr int kDevices = 5;
  QList<QLineEdit*> txtEntry;
  QList<QCheckBox*> chkABG;
  QLineEdit* txtDiagnosis;
  QPlainTextEdit* txtResult;
  QTabWidget* sstbResultEntry;
  QPushButton *cmdListInterpretations, *cmdCancel;

  QLineEdit* txtNormal(int index) const;
  // The device boxes as stored: each box's digit followed by "|".
  QString DeviceString() const;

 protected:
  void Form_Load() override;
  void ClearValues() override;
  void ShowStoredValues(const db::Recordset& values) override;
  QString HeaderInterpretation() const override;
  QString ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const override;
  bool PreCheck() override { return RequireRequestNumber(); }
  bool ButtonCheck() override;
  QString ReportFile() const override { return QStringLiteral("Pulmo_PrintResult.rpt"); }
  QVariantList ReportParameters() const override;
  QString ReportTitle() const override { return QStringLiteral("Arterial Blood Gas Result"); }
  void AfterPrint() override;
  bool EnterMovesOn(QWidget* box) const override;

 private:
  void Load_Interpretation(const QString& stored);

  std::unique_ptr<Ui::frmResultVer2> ui_;
};
