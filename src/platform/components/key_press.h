#pragma once
// The keystroke filter component: forces typed letters to upper case.
#include <QString>

class QWidget;

class clsKeyPress {
 public:
  // Makes the box (a line edit, an editable combo box or a text box) upper-case every letter
  // typed into it.
  void AllUppers(QWidget* box);
};
