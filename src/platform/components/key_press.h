#pragma once
// The keystroke filter component: forces typed letters to upper case.
#include <QString>

class QLineEdit;

class clsKeyPress {
 public:
  // Makes the box upper-case everything typed into it.
  void AllUppers(QLineEdit* box);
};
