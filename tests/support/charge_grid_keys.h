#pragma once
// Typing into a charge screen's grid as the user does: the cursor put on a cell, the text typed by
// real key presses and committed with Enter. A screen's test fixture derives from it and points
// `grid` at the screen's grid.
#include <QPoint>
#include <QString>
#include <QTest>

#include "platform/ui/charge_grid.h"

namespace testsupport {

struct ChargeGridKeys {
  ui::ChargeGrid* grid = nullptr;

  void at(int row, int col) const {
    grid->setRow(row);
    grid->setCol(col);
  }
  // Types the text into the current cell and commits it with Enter.
  void enter(const QString& text) const {
    QTest::keyClicks(grid, text);
    QTest::keyClick(grid, Qt::Key_Return);
  }
  void press(Qt::Key key) const { QTest::keyClick(grid, key); }
  QString cell(int row, int col) const { return grid->TextMatrix(row, col); }
  QPoint cursor() const { return {grid->Row(), grid->Col()}; }
};

}  // namespace testsupport
