/*
 * Calls the handler at once, on the caller's stack, and turns a thrown exception into a message
 * box before returning normally.
 */
#include "platform/ui/handler.h"

#include <exception>

#include "platform/ui/msgbox.h"

namespace ui {

void RunHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        MsgBox(QString::fromUtf8(e.what()), vbCritical);
    } catch (...) {
        MsgBox(QStringLiteral("An unexpected error occurred."), vbCritical);
    }
}

}  // namespace ui
