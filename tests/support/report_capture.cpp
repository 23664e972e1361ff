/*
 * Arms a one-time answer to the next report viewer, which copies the report's content, runs the
 * test's action and closes the form.
 */
#include "support/report_capture.h"

#include "core/frmReportViewer.h"
#include "core/report_runner.h"
#include "platform/reports/document.h"
#include "platform/reports/report.h"
#include "platform/ui/form.h"
#include "platform/ui/script.h"

namespace testsupport {

void expectReportViewer(ShownReport& shown, std::function<void(frmReportViewer&)> act) {
  // The handler runs later and holds shown by reference, so shown must outlive it; params and text
  // are appended to, so pass a fresh one.
  ui::script().expectModal(QStringLiteral("frmReportViewer"), [&shown, act](ui::Form& viewer) {
    shown.title = viewer.windowTitle();
    if (gReport) {
      shown.file = gReport->Name();
      for (auto& field : gReport->ParameterFields()) shown.params << field.CurrentValue().toString();
      for (const reports::SheetRow& row : gReport->document().SheetRows())
        for (const reports::SheetCell& c : row) shown.text += c.value.toString() + QLatin1Char('\n');
    }
    if (act) act(static_cast<frmReportViewer&>(viewer));
    if (viewer.IsLoaded()) viewer.Unload();
  });
}

}  // namespace testsupport
