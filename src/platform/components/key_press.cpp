/*
 * Hands the box to ui::ForceUpperCase, which does all the work.
 */
#include "platform/components/key_press.h"

#include "platform/ui/input.h"

void clsKeyPress::AllUppers(QWidget* box) { ui::ForceUpperCase(box); }
