#pragma once
// The demo hospital signed in as ADMIN, with helpers to read rows and the activity log.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

#include "core/globals.h"
#include "core/report_runner.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/reports/document.h"
#include "platform/reports/report.h"
#include "platform/ui/form.h"
#include "platform/ui/script.h"
#include "results/result_form.h"
#include "support/app_fixture.h"

namespace resultstest {

// Demo requests waiting for their result: an ABG of an admission with its own log-book row, and
// a cash out-patient's nebulization without any station row.
inline const QString kAbgRequest = QStringLiteral("30038");      // 100233 SANTOS / 240103, item 1001, type A
inline const QString kCashRequest = QStringLiteral("30041");     // 100234 / 56001B, official receipt
inline const QString kStoredResult = QStringLiteral("30032");    // 100231 / 240101, stored, type A

class ResultsTest : public testsupport::AppTest {
 protected:
  // Opens a result form through the opening protocol and drives it while it is shown.
  template <class F>
  void open(const QString& name, const QString& hospNum, const QString& idNum, const QString& requestNum, bool showRecord,
            std::function<void(F&)> drive) {
    ui::Form* form = ui::formByName(name);
    ASSERT_NE(form, nullptr);
    form->setProperty("PatHospNum", hospNum);
    form->setProperty("PatIdNum", idNum);
    form->setProperty("PatRequestNum", requestNum);
    form->setProperty("ShowRecord", showRecord);
    ui::script().expectModal(name, [&](ui::Form& f) {
      drive(static_cast<F&>(f));
      // What the drive left open is put away without its close question.
      if (f.IsLoaded()) {
        if (auto* box = f.findChild<QPlainTextEdit*>(QStringLiteral("txtResult"))) box->clear();
        f.Unload();
      }
    });
    form->ShowModal();
  }
  // RAMIREZ (D0101) through the look-up, as a form saves only a pulmonologist chosen there.
  static void choosePulmonologist(results::ResultForm& f) {
    f.txtPulmonologist->setText("D0101");
    f.cmdPulmonologist->click();
  }
  QString text(const QString& sql) const {
    const QVariant v = scalar(sql);
    return v.isValid() ? v.toString() : QStringLiteral("<no row>");
  }
  QString status(const QString& requestNum) const {
    return text(QStringLiteral("SELECT RequestStatus FROM CLINICAL_AREA..tbPulmoMaster WHERE RequestNum = ") + db::Quote(requestNum));
  }
  QString stored(const QString& column, const QString& requestNum) const {
    return text(QStringLiteral("SELECT %1 FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = %2").arg(column, db::Quote(requestNum)));
  }
  // The remarks the activity log has gathered since `mark` (see logMark).
  QString logSince(int mark) const { return activityLog().mid(mark); }
  int logMark() const { return int(activityLog().size()); }
  QString activityLog() const {
    return text(QStringLiteral("SELECT Remarks FROM Clinical_Area..tbKVD_UserLogin WHERE EmployeeID = '1001' AND LogOutDate IS NULL"));
  }
  // The detail lines of the current report, cells joined by '|'.
  static QStringList reportDetails() {
    QStringList out;
    for (int i = 0; gReport && i < gReport->document().DetailCount(); ++i) out << gReport->document().DetailTexts(i).join(QLatin1Char('|'));
    return out;
  }
  // What the report viewer showed at the next modal showing (closed at once).
  struct Viewed {
    QString caption, all;
    QStringList details;
  };
  static void expectViewer(Viewed& into) {
    ui::script().expectModal("frmReportViewer", [&into](ui::Form& viewer) {
      into = {viewer.windowTitle(), reportText(), reportDetails()};
      viewer.Unload();
    });
  }
  static QString reportText() {
    QStringList out;
    if (!gReport) return QString();
    for (const reports::SheetRow& row : gReport->document().SheetRows())
      for (const reports::SheetCell& c : row)
        if (c.value.isValid()) out << c.value.toString();
    return out.join(QLatin1Char('\n'));
  }
};

}  // namespace resultstest

#include <QDynamicPropertyChangeEvent>
#include <QPushButton>

#include "platform/ui/form.h"

namespace resultstest {

// Stands in for a result form (or frmCancel) of another subsystem: what was handed over, and
// whether its Print Only button was shown.
class HandedOver : public ui::Form {
 public:
  explicit HandedOver(const QString& name = QStringLiteral("frmStandIn")) : ui::Form(name) {
    cmdPrintOnly = new QPushButton(QStringLiteral("  Print Only"), this);
    cmdPrintOnly->setObjectName(QStringLiteral("cmdPrintOnly"));
  }
  QPushButton* cmdPrintOnly;
  QVariantMap values;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::DynamicPropertyChange) {
      const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
      values[QString::fromLatin1(name)] = property(name.constData());
    }
    return ui::Form::event(e);
  }
};

// What one modal showing of a stood-in form received ("" when it was not shown).
struct Received {
  QString form, hospNum, idNum, requestNum;
  bool showRecord = false, printOnlyHidden = false;
};
inline void expectHandOver(const QString& name, Received& into) {
  ui::script().expectModal(name, [&into, name](ui::Form& f) {
    auto& h = static_cast<HandedOver&>(f);
    into = {name, h.values.value("PatHospNum").toString(), h.values.value("PatIdNum").toString(),
            h.values.value("PatRequestNum").toString(), h.values.value("ShowRecord").toBool(), h.cmdPrintOnly->isHidden()};
    f.Unload();
  });
}

}  // namespace resultstest
