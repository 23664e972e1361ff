#include "platform/components/key_press.h"

#include <QLineEdit>

#include "platform/ui/input.h"

void clsKeyPress::AllUppers(QLineEdit* box) { ui::ForceUpperCase(box); }
