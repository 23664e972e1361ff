#pragma once
// The program started on the demo hospital, with what the tests of the reprint, the ledgers and
// the nebulization log share: the registered-OPD pick list answered by a choice or by Esc, and
// the rows of a statement as texts.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include "core/globals.h"
#include "patients/frmDisplayOutPatient.h"
#include "patients/patient_globals.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/report_capture.h"
#include "support/test_database.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << "\n  " << l.join(QStringLiteral("\n  ")).toStdString(); }

namespace crtest {

// What the pick list looked like when it was shown.
struct PickSeen {
  QString caption;
  bool proc = false, neb = false;
  int mode = 0;
  QString searchText;
};

class ChargeRecordsTest : public testsupport::AppTest {
 protected:
  void TearDown() override {
    ResetPatientGlobals();
    AppTest::TearDown();
  }

  // The next pick list: the row of the visit is chosen (double-click).
  static void expectPick(const QString& idNum, PickSeen* seen = nullptr) {
    ui::script().expectModal(QStringLiteral("frmDisplayOutPatient"), [idNum, seen](ui::Form& f) {
      auto& w = static_cast<frmDisplayOutPatient&>(f);
      if (seen) *seen = {w.windowTitle(), w.Proc, w.Neb, w.Mode, w.txtSearchStr->text()};
      int row = w.grdDispWindow->FixedRows();
      while (row < w.grdDispWindow->Rows() && w.grdDispWindow->TextMatrix(row, 1) != idNum &&
             w.grdDispWindow->TextMatrix(row, 2) != idNum)
        ++row;
      ASSERT_LT(row, w.grdDispWindow->Rows()) << idNum.toStdString() << " is not listed";
      w.grdDispWindow->setRow(row);
      emit w.grdDispWindow->rowChosen(row);
    });
  }
  // The next pick list is left with Esc.
  static void expectPickLeft(PickSeen* seen = nullptr) {
    ui::script().expectModal(QStringLiteral("frmDisplayOutPatient"), [seen](ui::Form& f) {
      auto& w = static_cast<frmDisplayOutPatient&>(f);
      if (seen) *seen = {w.windowTitle(), w.Proc, w.Neb, w.Mode, w.txtSearchStr->text()};
      QTest::keyClick(&f, Qt::Key_Escape);
    });
  }

  static void enter(QWidget* box, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
  }
  static void chooseType(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
  }

  // rows a test arranges are the owner's to write on a server
  static void exec(const QString& sql) { testsupport::OwnerConnection(*gConn)->Execute(sql); }
  QString text(const QString& sql) const { return scalar(sql).toString(); }
  // The rows of a statement, each as its columns' texts joined by '|'.
  static QStringList rows(const QString& sql) {
    QStringList out;
    db::Recordset rs = gConn->Execute(sql);
    for (; !rs.Eof(); rs.MoveNext()) {
      QStringList cells;
      for (int c = 0; c < rs.FieldCount(); ++c) cells << rs.Fields(c).Text();
      out << cells.join(QLatin1Char('|'));
    }
    return out;
  }
  // The data rows of a grid, from its first non-fixed column, joined by '|'.
  static QStringList gridRows(const ui::FlexGrid& grid, int columns) {
    QStringList out;
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
      QStringList cells;
      for (int c = grid.FixedCols(); c < grid.FixedCols() + columns; ++c) cells << grid.TextMatrix(r, c);
      out << cells.join(QLatin1Char('|'));
    }
    return out;
  }
};

}  // namespace crtest
