#pragma once
// Edit sequences played on a charge screen as its users play them: a cell typed into and left
// by Enter, Tab, an arrow or a click elsewhere, a cell passed over, the surcharge boxes ticked,
// a mark-up picked, Save clicked; a pick list or message the next step is to bring, answered.
// The screens' table tests and the seeded random check share it.
//
//   testsupport::ChargeScreen screen{grid, chkStat, chkHoliday, chkStatFee, grdMarkup, cmdSave, 3};
//   screen.play({edit(1, kDept, "PA"), edit(1, kCode, "1001"), edit(1, kQty, "3", Leave::Click), stat(), save()});
//   screen.play({pick("D0103"), edit(2, kCode, "O'B")});   // the doctor listing opens once; D0103 chosen
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

#include "core/modMain_lookups.h"

#include "platform/ui/charge_grid.h"
#include "platform/components/listing_window.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"

namespace testsupport {

enum class Leave { Enter, Tab, Arrow, Click, Open };

struct Step {
  enum Kind { Cell, Pass, Stat, Holiday, MarkupFee, Markup, Save, Pick, Says } kind;
  int row = 0;
  int col = 0;
  QString text;
  Leave leave = Leave::Enter;
  double percent = 0;
  QString title;
};

inline Step step(Step::Kind kind, int row = 0, int col = 0, const QString& text = {}, Leave leave = Leave::Enter, double percent = 0) {
  return {kind, row, col, text, leave, percent, {}};
}
inline Step edit(int row, int col, const QString& text, Leave leave = Leave::Enter) { return step(Step::Cell, row, col, text, leave); }
inline Step pass(int row, int col) { return step(Step::Pass, row, col); }
inline Step stat() { return step(Step::Stat); }
inline Step holiday() { return step(Step::Holiday); }
inline Step markupFee() { return step(Step::MarkupFee); }
inline Step markup(double percent) { return step(Step::Markup, 0, 0, {}, Leave::Enter, percent); }
inline Step save() { return step(Step::Save); }
// The next step opens a pick list, once: the code is chosen from it ("" leaves it).
inline Step pick(const QString& code) { return step(Step::Pick, 0, 0, code); }
// The next step shows this message (OK).
inline Step says(const QString& text, const QString& title) {
  Step s = step(Step::Says, 0, 0, text);
  s.title = title;
  return s;
}

// Sequences joined one after the other.
inline std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct ChargeScreen {
  ui::ChargeGrid* grid;
  QCheckBox* stat;
  QCheckBox* holiday;
  QCheckBox* markupFee;
  ui::FlexGrid* markupPanel;
  QPushButton* saveButton;
  int parkCol;  // a locked column a click may land on (the description)

  void clickCell(int row, int col) const {
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  }

  void play(const Step& s) const {
    switch (s.kind) {
      case Step::Cell:
        grid->setFocus();
        grid->setRow(s.row);
        grid->setCol(s.col);
        QTest::keyClicks(grid, s.text);
        switch (s.leave) {
          case Leave::Enter: QTest::keyClick(grid, Qt::Key_Return); break;
          case Leave::Tab: QTest::keyClick(grid, Qt::Key_Tab); break;
          case Leave::Arrow: QTest::keyClick(grid, s.row > 1 ? Qt::Key_Up : Qt::Key_Down); break;
          case Leave::Click: clickCell(s.row, parkCol); break;
          case Leave::Open: break;
        }
        break;
      case Step::Pass:
        grid->setRow(s.row);
        grid->setCol(s.col);
        clickCell(s.row, parkCol);
        break;
      case Step::Stat: stat->click(); break;
      case Step::Holiday: holiday->click(); break;
      case Step::MarkupFee: markupFee->click(); break;
      case Step::Markup:
        for (int r = 1; r < markupPanel->Rows(); ++r)
          if (markupPanel->TextMatrix(r, 2).toDouble() == s.percent) {
            markupPanel->setRow(r);
            emit markupPanel->cellClicked(r, 2);
            return;
          }
        ADD_FAILURE() << "no mark-up of " << s.percent << " %";
        break;
      case Step::Save: QTest::mouseClick(saveButton, Qt::LeftButton); break;
      case Step::Pick:
        ui::script().expectModal("frmCodeSearchList", [code = s.text](ui::Form& f) {
          auto& list = static_cast<ComponentListWindow&>(f);
          if (code.isEmpty()) return list.cmdCancel->click();
          list.txtSearch->setText(code);
          list.Refresh();
          ASSERT_GE(list.RecordCount(), 1) << code.toStdString();
          list.cmdSelect->click();
        });
        break;
      case Step::Says: ui::script().expectMsgBox(s.text, s.title, ui::vbOK); break;
    }
  }
  void play(const std::vector<Step>& steps) const {
    for (const Step& s : steps) play(s);
  }
};

// The surcharge boxes' table: the same lines typed on a fresh screen for each case, the boxes
// clicked, saved, and the rows read back ("item quantity amount Stat").
struct BoxCase {
  const char* what;
  bool holidayToday;  // the exams are priced at the holiday rate
  std::vector<Step> boxes;
  QStringList rows;
};

inline void PlayBoxCases(const std::vector<Step>& lines, const std::vector<BoxCase>& cases,
                         const std::function<ChargeScreen()>& open, const std::function<QStringList()>& saved) {
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    gIsHolidayToday = c.holidayToday;
    const ChargeScreen s = open();
    s.play(lines + c.boxes);
    ui::script().expectMsgBoxPrefix("Data Successfully Saved!", "Message", ui::vbOK);
    s.play(save());
    EXPECT_EQ(saved(), c.rows);
    gIsHolidayToday = false;
  }
}

}  // namespace testsupport
