#pragma once
// "Result Entry" of site KOV: ZELT's form with KOV's labels and ranges (four rows hidden), the
// time of collection, and a Print that leaves the form open. No caller opens it; it is reached
// by name.
#include <memory>

#include "site_results/site_result_form.h"

class QDateTimeEdit;
namespace Ui {
class frmResult_KOV;
}

class frmResult_KOV : public site_results::SiteResultForm {
  Q_OBJECT
 public:
  frmResult_KOV();
  ~frmResult_KOV() override;

  QDateTimeEdit* txtTimeCollect;

 protected:
  void ClearValues() override;
  void ShowEntryDefaults(const QDateTime& serverTime) override;
  void ShowStoredValues(const db::Recordset& values) override;
  QStringList SiteValues(const QString& user) const override;
  QString PulmonologistMessage(bool printing) const override;
  QString ReportTitle() const override { return QStringLiteral("ABG ANALYSIS RESULT"); }
  void AfterPrint() override {}

 private:
  std::unique_ptr<Ui::frmResult_KOV> ui_;
};
