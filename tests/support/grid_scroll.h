#pragma once
// A list that reads its rows as it is scrolled to (ui::BindRecordset): scrolled to its last row
// until no more rows come.
#include <QCoreApplication>
#include <QScrollBar>

#include "platform/ui/flexgrid.h"

namespace testsupport {

inline void ScrollToTheEnd(ui::FlexGrid& grid) {
  QScrollBar* bar = grid.verticalScrollBar();
  for (int shown = 0; shown != grid.Rows();) {
    shown = grid.Rows();
    QCoreApplication::processEvents();  // the scroll bar learns of the rows added
    bar->setValue(bar->maximum());
  }
}

}  // namespace testsupport
