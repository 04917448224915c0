#include "clipboardoffer.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include "memoryguard.h"
#include "offthreadstep.h"

namespace {

std::atomic<std::int64_t> testing_bytes {-1};

using Clock = std::chrono::steady_clock;

// The holder may be slow to make its text, or never answer: each answer is
// waited for this long (Qt waits five seconds for its own reads).
constexpr auto answer_wait = std::chrono::seconds(3);
// A transfer in pieces that goes on longer than this is left there.
constexpr auto transfer_wait = std::chrono::seconds(60);

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, Free>;

// One question to the X server's selection holder, on a connection of its
// own: Qt's connection hands every event to Qt's own queue.
class ClipboardAsker {
public:
    ClipboardAsker()
        : c(xcb_connect(nullptr, &screen_number))
    {
    }
    ~ClipboardAsker()
    {
        if (window != 0)
            xcb_destroy_window(c, window);
        xcb_disconnect(c);
    }
    ClipboardAsker(ClipboardAsker const&) = delete;
    ClipboardAsker& operator=(ClipboardAsker const&) = delete;

    std::int64_t textBytes(char const* target)
    {
        if (xcb_connection_has_error(c))
            return -1;
        xcb_atom_t const clipboard = atom("CLIPBOARD");
        xcb_atom_t const form = atom(target);
        incr = atom("INCR");
        property = atom("GRIDLARK_CLIPBOARD_SIZE");
        if (clipboard == XCB_ATOM_NONE || form == XCB_ATOM_NONE || incr == XCB_ATOM_NONE || property == XCB_ATOM_NONE)
            return -1;
        Reply<xcb_get_selection_owner_reply_t> const owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
        if (!owner || owner->owner == XCB_WINDOW_NONE || !makeWindow())
            return -1;
        xcb_convert_selection(c, window, clipboard, form, property, XCB_CURRENT_TIME);
        xcb_flush(c);
        Clock::time_point const asked = Clock::now();
        for (;;) {
            Reply<xcb_generic_event_t> const event(nextEvent(asked + answer_wait));
            if (!event)
                return -1;
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                continue;
            auto const* notify = reinterpret_cast<xcb_selection_notify_event_t const*>(event.get());
            if (notify->requestor != window)
                continue;
            if (notify->property == XCB_ATOM_NONE)
                return -1;
            break;
        }
        // One word of the value: the property's type and size, and the
        // value of a transfer in pieces; of a text, four bytes at most.
        Reply<xcb_get_property_reply_t> const head(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 1), nullptr));
        if (!head)
            return -1;
        if (head->type != incr) {
            std::int64_t const bytes = std::int64_t(head->bytes_after) + xcb_get_property_value_length(head.get());
            xcb_delete_property(c, window, property);
            xcb_flush(c);
            return bytes;
        }
        // In pieces: the property's value, where there is one, is at most the
        // size; the holder waits for the property's deletion before each
        // piece and ends with an empty one.
        std::int64_t least = 0;
        if (head->format == 32 && xcb_get_property_value_length(head.get()) >= 4) {
            std::uint32_t value = 0;
            std::memcpy(&value, xcb_get_property_value(head.get()), sizeof value);
            least = value;
        }
        std::int64_t const sent = countPieces();
        return sent > 0 || least > 0 ? std::max(sent, least) : -1;
    }

private:
    xcb_atom_t atom(char const* name)
    {
        Reply<xcb_intern_atom_reply_t> const reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    bool makeWindow()
    {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen_number && screens.rem > 1; ++i)
            xcb_screen_next(&screens);
        if (screens.rem == 0)
            return false;
        window = xcb_generate_id(c);
        std::uint32_t const events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        return true;
    }

    // The next event, or null once the deadline has passed or the
    // connection has failed.
    xcb_generic_event_t* nextEvent(Clock::time_point deadline)
    {
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(c))
                return event;
            if (xcb_connection_has_error(c))
                return nullptr;
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return nullptr;
            pollfd fd {xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&fd, 1, int(left));
        }
    }

    // Lets the holder send every piece, reading only the size of each:
    // the bytes stay in the X server until the deletion that asks for the
    // next piece. The bytes sent, up to where the holder stopped.
    std::int64_t countPieces()
    {
        std::int64_t sent = 0;
        Clock::time_point const end = Clock::now() + transfer_wait;
        xcb_delete_property(c, window, property);
        xcb_flush(c);
        for (;;) {
            Reply<xcb_generic_event_t> const event(nextEvent(std::min(end, Clock::now() + answer_wait)));
            if (!event)
                return sent;
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            auto const* change = reinterpret_cast<xcb_property_notify_event_t const*>(event.get());
            if (change->window != window || change->atom != property || change->state != XCB_PROPERTY_NEW_VALUE)
                continue;
            Reply<xcb_get_property_reply_t> const piece(
                xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 0), nullptr));
            if (!piece)
                return sent;
            if (piece->type == XCB_ATOM_NONE)
                continue; // gone before it was read: not a piece
            xcb_delete_property(c, window, property);
            xcb_flush(c);
            if (piece->bytes_after == 0)
                return sent;
            sent += piece->bytes_after;
        }
    }

    int screen_number = 0;
    xcb_connection_t* c;
    xcb_window_t window = 0;
    xcb_atom_t incr = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
};

} // namespace

namespace ClipboardOffer {

std::int64_t textBytes(char const* target)
{
    std::int64_t const testing = testing_bytes.load(std::memory_order_relaxed);
    if (testing >= 0)
        return testing;
#if QT_CONFIG(xcb)
    // The offscreen platform may answer for an X connection too, but its
    // clipboard is the process's own.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb")
        || !app->nativeInterface<QNativeInterface::QX11Application>())
        return -1;
#else
    return -1;
#endif
    QClipboard const* clipboard = QGuiApplication::clipboard();
    if (clipboard->ownsClipboard())
        return -1;
    std::int64_t bytes = -1;
    OffThreadStep::run(QStringLiteral("Measuring the clipboard..."),
                       [&bytes, target] { bytes = ClipboardAsker().textBytes(target); });
    return bytes;
}

bool fitsToRead(std::int64_t offered, std::int64_t available)
{
    if (offered < 0)
        return true;
    // The bytes and their text at two bytes a character, with room for the
    // allocator's rounding; past a quarter of the address space no figure
    // is worth computing.
    constexpr std::int64_t most = std::int64_t(1) << 60;
    return offered < most && MemoryGuard::fits(3 * offered, available);
}

void setTextBytesForTesting(std::int64_t bytes)
{
    testing_bytes.store(bytes, std::memory_order_relaxed);
}

} // namespace ClipboardOffer
