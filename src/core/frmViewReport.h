#pragma once
// The bare report window: one viewer control filling it. Its opener makes it with new, sets the
// caption and the viewer's report source, starts the viewer and shows it modeless; the window
// deletes itself and releases the report when it closes.
#include "platform/ui/form.h"

namespace reports {
class ReportView;
}

class frmViewReport : public ui::Form {
  Q_OBJECT
 public:
  frmViewReport();

  reports::ReportView* CRViewer1;

 protected:
  void Form_Unload(bool& cancel) override;
};
