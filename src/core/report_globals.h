#pragma once
// What the report prompts hand back to the report launchers. Each prompt overwrites only its own;
// the values stay until the next prompt.
#include <QString>

extern QString gDateFrom;        // start date (workstation short-date text), or "CANCEL"
extern QString gDateTo;          // end date; a cancel leaves it as it was
extern QString gReportIndex;     // frmDailyReport: "0" in-patients, "1" out-patients, "2" cash, "3" all
extern QString gReportExamCode;  // frmDailyReport: the picked exam's code, "" when none
extern QString gReportPerExam;   // frmDailyReport: "OK" per exam, "NO" not

// Puts them back to their start (tests).
void ResetReportGlobals();
