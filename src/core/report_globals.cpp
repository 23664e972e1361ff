/*
 * Holds report choices in process-wide strings that start empty and can be emptied together.
 */
#include "core/report_globals.h"

QString gDateFrom;
QString gDateTo;
QString gReportIndex;
QString gReportExamCode;
QString gReportPerExam;

void ResetReportGlobals() {
  gDateFrom.clear();
  gDateTo.clear();
  gReportIndex.clear();
  gReportExamCode.clear();
  gReportPerExam.clear();
}
