#pragma once
// The next report viewer, answered by reading what it shows and closing it:
//
//   testsupport::ShownReport shown;
//   testsupport::expectReportViewer(shown);
//   form.btnPrint->click();
//   EXPECT_EQ(shown.title, "Pharmacy Request");  EXPECT_TRUE(shown.text.contains("..."));
#include <QString>
#include <QStringList>

#include <functional>

class frmReportViewer;

namespace testsupport {

struct ShownReport {
  QString title;        // the viewer's caption
  QString file;         // the report's file name
  QStringList params;   // the parameter fields' values, in order
  QString text;         // every cell of the report's sheet, one a line
};

// `act`, when given, is what the user does in the viewer (print, export) before it is closed.
void expectReportViewer(ShownReport& shown, std::function<void(frmReportViewer&)> act = {});

}  // namespace testsupport
