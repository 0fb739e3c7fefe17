// SDL wakes its own waiting event loop with a message sent to one of the program's windows over
// a second connection to the X server. When that window is destroyed on the main connection in
// the meantime (a menu pop-up or a dialog closing), the server may carry out the destroy first
// and answer the message with BadWindow, which Xlib's default handler turns into the end of the
// program. A message to a window that is gone has nothing left to do, so that error is passed
// over; every other error goes to the handler that was there before.
// Apart from the backend because the X11 headers define names such as None and Status.
#include "backend/backend_internal.h"  // before the X11 headers and their macros

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace win::backend {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

// Xlib keeps one error handler for the whole process; this is the one found before ours.
ErrorHandler g_earlier_handler = nullptr;

int pass_over_messages_to_gone_windows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return g_earlier_handler ? g_earlier_handler(display, error) : 0;
}

}  // namespace

void ignore_messages_to_gone_windows() {
    const ErrorHandler earlier = XSetErrorHandler(pass_over_messages_to_gone_windows);
    if (earlier != pass_over_messages_to_gone_windows) g_earlier_handler = earlier;
}

}  // namespace win::backend
