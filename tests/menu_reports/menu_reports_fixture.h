#pragma once
// The program started on the demo database, with what the menu-bar report tests share: clicking a
// menu item of the main window, answering the date prompt, and reading what the viewer got.
#include <gtest/gtest.h>

#include <QAction>
#include <QDateEdit>
#include <QPushButton>

#include "core/frmDateEntry.h"
#include "core/globals.h"
#include "core/report_runner.h"
#include "main_window/frmMainMenu.h"
#include "platform/clock.h"
#include "platform/reports/document.h"
#include "platform/reports/report.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"

namespace menureportstest {

// The period the demo rows lie in: the last five months up to today (by the clock that dated them,
// so that a test may pin the workstation's).
inline QDate periodStart() { return clk::serverNow().date().addDays(-150); }
inline QDate periodEnd() { return clk::serverNow().date(); }

// The date prompt, answered with a range.
inline void confirmDates(const QDate& from = periodStart(), const QDate& to = periodEnd()) {
  ui::script().expectModal(QStringLiteral("frmDateEntry"), [from, to](ui::Form& f) {
    auto& prompt = static_cast<frmDateEntry&>(f);
    prompt.dtStart->setDate(from);
    prompt.dtEnd->setDate(to);
    prompt.cmdDate[0]->click();
  });
}

// The date prompt, cancelled.
inline void cancelDates() {
  ui::script().expectModal(QStringLiteral("frmDateEntry"), [](ui::Form& f) { static_cast<frmDateEntry&>(f).cmdDate[1]->click(); });
}

// The parameter fields of gReport: name and value of each field that got one.
struct Fields {
  QStringList names;
  QStringList values;
};
inline Fields receivedFields() {
  Fields out;
  if (!gReport) return out;
  for (auto& field : gReport->ParameterFields()) {
    if (!field.HasCurrentValue()) continue;
    out.names << field.Name();
    out.values << field.CurrentValue().toString();
  }
  return out;
}

// The printed texts of every detail line of gReport.
inline QList<QStringList> detailLines() {
  QList<QStringList> lines;
  if (!gReport) return lines;
  const reports::Document& doc = gReport->document();
  for (int i = 0; i < doc.DetailCount(); ++i) lines << doc.DetailTexts(i);
  return lines;
}

class MenuReportsTest : public testsupport::AppTest {
 protected:
  static frmMainMenu& main() { return ui::form<frmMainMenu>(); }

  static QAction* item(const QString& name) {
    auto* action = main().findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name.toStdString();
    return action;
  }
  // Clicks the menu item `name` at site `site`.
  static void click(const QString& name, const QString& site = QStringLiteral("KOV")) {
    gClientName = site;
    if (QAction* action = item(name)) action->trigger();
  }

  // The next viewer: its caption, then `body` while it is up.
  static void expectViewer(const QString& caption, const std::function<void(ui::Form&)>& body = {}) {
    ui::script().expectModal(QStringLiteral("frmReportViewer"), [caption, body](ui::Form& viewer) {
      EXPECT_EQ(viewer.windowTitle(), caption);
      if (body) body(viewer);
      viewer.Unload();
    });
  }
};

}  // namespace menureportstest
