// Xlib's header defines macros (None, Bool, Status…) that would clash with
// other code: it is kept to this file.

#include <X11/Xlib.h>

#include <QtCore/QByteArray>

namespace ClipboardOffer {

QByteArray displayNameOf(void* display)
{
    // The name as Qt opened the display with it (its command line's
    // -display, or $DISPLAY): a macro over Xlib's structure, no call into
    // the library.
    if (!display)
        return {};
    char const* name = DisplayString(static_cast<Display*>(display));
    return name ? QByteArray(name) : QByteArray();
}

} // namespace ClipboardOffer
