#include "clipboardoffer.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtCore/QStringDecoder>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include "memoryguard.h"
#include "offthreadstep.h"
#include "waitprogress.h"

namespace ClipboardOffer {
// The name of the X display that Qt's connection was opened on
// (clipboardoffer_display.cpp: Xlib's header is kept out of this file).
QByteArray displayNameOf(void* display);
} // namespace ClipboardOffer

namespace {

std::atomic<std::int64_t> testing_bytes {-1};
std::atomic<ClipboardOffer::HolderForTesting*> testing_holder {nullptr};

using ClipboardOffer::Clock;
using ClipboardOffer::SelectionChannel;
using ClipboardOffer::Taken;

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, Free>;

// A property is read in parts of this many bytes: the reply and the text it
// is appended to are then never both whole.
constexpr std::int64_t read_part = 1 << 20;

// The selection's holder on an X connection of its own: Qt's connection hands
// every event to Qt's own queue. Asks for the text in `target`.
class XcbChannel : public SelectionChannel {
public:
    explicit XcbChannel(QByteArray const& display)
        : c(xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen_number))
    {
    }
    ~XcbChannel() override
    {
        if (window != 0)
            xcb_destroy_window(c, window);
        xcb_disconnect(c);
    }
    XcbChannel(XcbChannel const&) = delete;
    XcbChannel& operator=(XcbChannel const&) = delete;

    Clock::time_point now() override { return Clock::now(); }
    void setTarget(char const* name) override { target_name = name; }

    bool request() override
    {
        if (xcb_connection_has_error(c))
            return false;
        xcb_atom_t const clipboard = atom("CLIPBOARD");
        xcb_atom_t const target = atom(target_name);
        incr = atom("INCR");
        property = atom("GRIDLARK_CLIPBOARD_TEXT");
        if (clipboard == XCB_ATOM_NONE || target == XCB_ATOM_NONE || incr == XCB_ATOM_NONE || property == XCB_ATOM_NONE)
            return false;
        Reply<xcb_get_selection_owner_reply_t> const owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
        if (!owner || owner->owner == XCB_WINDOW_NONE || !makeWindow())
            return false;
        xcb_convert_selection(c, window, clipboard, target, property, XCB_CURRENT_TIME);
        xcb_flush(c);
        return true;
    }

    Notice waitForAnswer(Clock::time_point deadline) override
    {
        for (;;) {
            Reply<xcb_generic_event_t> const event(nextEvent(deadline));
            if (!event)
                return Notice::Timeout;
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                continue;
            auto const* notify = reinterpret_cast<xcb_selection_notify_event_t const*>(event.get());
            if (notify->requestor != window)
                continue;
            return notify->property == XCB_ATOM_NONE ? Notice::Refused : Notice::Answered;
        }
    }

    bool waitForPiece(Clock::time_point deadline) override
    {
        for (;;) {
            Reply<xcb_generic_event_t> const event(nextEvent(deadline));
            if (!event)
                return false;
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            auto const* change = reinterpret_cast<xcb_property_notify_event_t const*>(event.get());
            if (change->window == window && change->atom == property && change->state == XCB_PROPERTY_NEW_VALUE)
                return true;
        }
    }

    Head head() override
    {
        // One word of the value: the property's type and size, and the
        // value of a transfer in pieces.
        Head head;
        Reply<xcb_get_property_reply_t> const reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 1), nullptr));
        if (!reply || reply->type == XCB_ATOM_NONE)
            return head;
        head.present = true;
        head.inPieces = reply->type == incr;
        head.bytes = std::int64_t(reply->bytes_after) + xcb_get_property_value_length(reply.get());
        if (head.inPieces && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4) {
            std::uint32_t value = 0;
            std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
            head.least = value;
        }
        return head;
    }

    bool read(std::int64_t bytes, QByteArray& out) override
    {
        for (std::int64_t done = 0; done < bytes;) {
            std::int64_t const part = std::min(read_part, bytes - done);
            // Offsets and lengths count 32-bit words.
            Reply<xcb_get_property_reply_t> const reply(
                xcb_get_property_reply(c,
                                       xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, std::uint32_t(done / 4),
                                                        std::uint32_t((part + 3) / 4)),
                                       nullptr));
            if (!reply || reply->type == XCB_ATOM_NONE)
                return false;
            int const length = xcb_get_property_value_length(reply.get());
            if (length <= 0)
                return false;
            out.append(static_cast<char const*>(xcb_get_property_value(reply.get())), length);
            done += length;
            if (reply->bytes_after == 0)
                break;
        }
        return true;
    }

    void remove() override
    {
        xcb_delete_property(c, window, property);
        xcb_flush(c);
    }

    // The targets the holder offers, by name: none when it does not say or
    // there is no holder; nothing when it does not answer in time.
    std::optional<std::vector<QByteArray>> targets()
    {
        std::vector<QByteArray> names;
        setTarget("TARGETS");
        if (!request())
            return names;
        Notice const notice = waitForAnswer(Clock::now() + ClipboardOffer::kAnswerWait);
        if (notice == Notice::Timeout)
            return std::nullopt;
        if (notice == Notice::Refused)
            return names;
        Reply<xcb_get_property_reply_t> const reply(
            xcb_get_property_reply(c, xcb_get_property(c, 1, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
        if (!reply || reply->format != 32)
            return names;
        auto const* atoms = static_cast<xcb_atom_t const*>(xcb_get_property_value(reply.get()));
        int const count = xcb_get_property_value_length(reply.get()) / 4;
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        cookies.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            cookies.push_back(xcb_get_atom_name(c, atoms[i]));
        for (xcb_get_atom_name_cookie_t const cookie : cookies) {
            Reply<xcb_get_atom_name_reply_t> const name(xcb_get_atom_name_reply(c, cookie, nullptr));
            if (name)
                names.emplace_back(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
        }
        return names;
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
        if (window != 0)
            return true;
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

    int screen_number = 0;
    xcb_connection_t* c;
    char const* target_name = "UTF8_STRING";
    xcb_window_t window = 0;
    xcb_atom_t incr = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
};

// The display of the application's windows, when they are on X11 and the
// clipboard is another program's; null otherwise.
bool foreignX11Clipboard(QByteArray& display)
{
#if QT_CONFIG(xcb)
    // The offscreen platform may answer for an X connection too, but its
    // clipboard is the process's own.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto const* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || QGuiApplication::clipboard()->ownsClipboard())
        return false;
    display = ClipboardOffer::displayNameOf(x11->display());
    return true;
#else
    Q_UNUSED(display);
    return false;
#endif
}

// The form taken, of those asked for that the holder offers: for a paste
// a delimited text ("text/csv") before the plain one, and its HTML where it
// offers no text; for HTML its own form before the plain text.
struct Form {
    char const* target = "UTF8_STRING";
    bool csv = false;    // the text is "text/csv"
    bool marked = false; // the holder marks its plain text as a table ("Csv")
    bool html = false;   // the text is "text/html"
    bool known = false;  // the holder offers one of them
};

Form chooseForm(std::vector<QByteArray> const& targets, ClipboardOffer::Forms forms)
{
    Form form;
    auto const offers = [&](char const* name) {
        return std::find(targets.begin(), targets.end(), name) != targets.end();
    };
    if (targets.empty()) {
        // A holder that does not list its targets is asked for UTF-8 text.
        form.known = true;
        return form;
    }
    if (forms == ClipboardOffer::Forms::Paste && offers("text/csv")) {
        form.target = "text/csv";
        form.csv = true;
        form.known = true;
        return form;
    }
    if (forms == ClipboardOffer::Forms::Html && offers("text/html")) {
        form.target = "text/html";
        form.html = true;
        form.known = true;
        return form;
    }
    form.marked = forms == ClipboardOffer::Forms::Paste && offers("Csv");
    form.known = offers("UTF8_STRING");
    // A paste reads an HTML table where there is no text: a holder that
    // offers HTML alone is asked for that.
    if (!form.known && forms == ClipboardOffer::Forms::Paste && offers("text/html")) {
        form.target = "text/html";
        form.marked = false;
        form.html = true;
        form.known = true;
    }
    return form;
}

// A holder that tests set up, on a clock of the transfer's own: it answers
// each request whole at once or in pieces, its gaps taken at once, and it
// may stop sending or never answer.
class StandInChannel : public SelectionChannel {
public:
    explicit StandInChannel(ClipboardOffer::HolderForTesting& holder)
        : m_holder(holder)
    {
    }

    Clock::time_point now() override { return m_clock; }
    void setTarget(char const* name) override { m_target = name; }
    bool request() override
    {
        ++m_holder.transfers;
        m_text = nullptr;
        m_piece = -1;
        for (auto const& [target, text] : m_holder.forms) {
            if (target == m_target)
                m_text = &text;
        }
        return true;
    }
    Notice waitForAnswer(Clock::time_point deadline) override
    {
        if (!m_holder.answers) {
            m_clock = std::max(m_clock, deadline);
            return Notice::Timeout;
        }
        return m_text ? Notice::Answered : Notice::Refused;
    }
    bool waitForPiece(Clock::time_point deadline) override
    {
        if (!m_pending || m_readyAt > deadline) {
            m_clock = std::max(m_clock, deadline);
            return false;
        }
        m_clock = std::max(m_clock, m_readyAt);
        m_pending = false;
        return true;
    }
    Head head() override
    {
        Head head;
        head.present = m_text != nullptr;
        if (!m_text)
            return head;
        if (!inPieces()) {
            head.bytes = m_text->size();
            return head;
        }
        if (m_piece < 0) {
            head.inPieces = true;
            head.bytes = 4;
            head.least = m_text->size();
            return head;
        }
        head.bytes = std::clamp<std::int64_t>(m_text->size() - pieceStart(), 0, m_holder.pieceBytes);
        return head;
    }
    bool read(std::int64_t bytes, QByteArray& out) override
    {
        out.append(m_text->mid(qsizetype(inPieces() ? pieceStart() : 0), qsizetype(bytes)));
        return true;
    }
    void remove() override
    {
        if (!m_text || !inPieces())
            return;
        ++m_piece;
        // The holder sends its pieces, then the empty one that ends them,
        // unless it stops first.
        std::int64_t const pieces = (m_text->size() + m_holder.pieceBytes - 1) / m_holder.pieceBytes;
        bool const last_sent = m_piece > pieces;
        bool const stopped = m_holder.stopsAfter >= 0 && m_piece >= m_holder.stopsAfter;
        m_pending = !last_sent && !stopped;
        m_readyAt = m_clock + m_holder.gap;
    }

private:
    bool inPieces() const { return m_holder.pieceBytes > 0; }
    std::int64_t pieceStart() const { return std::int64_t(m_piece) * m_holder.pieceBytes; }

    ClipboardOffer::HolderForTesting& m_holder;
    QByteArray m_target = "UTF8_STRING";
    QByteArray const* m_text = nullptr;
    Clock::time_point m_clock = Clock::time_point() + std::chrono::hours(1);
    // The piece in the property once the answer's property was deleted
    // (-1 before), whether it is there unseen, and from when.
    int m_piece = -1;
    bool m_pending = false;
    Clock::time_point m_readyAt;
};

// HTML that its holder sent in UTF-16 after a byte-order mark, as some
// programs do, in UTF-8 (as Qt's own read gives it); other HTML as it is.
// The transfer weighed room for the text decoded beside its bytes.
void htmlToUtf8(QByteArray& html)
{
    bool const little = html.startsWith("\xff\xfe");
    if (!little && !html.startsWith("\xfe\xff"))
        return;
    QStringDecoder decode(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    QString const text = decode(QByteArrayView(html).sliced(2));
    html = QByteArray();
    html = text.toUtf8();
}

// Takes the text through channel from a holder that lists targets, in the
// forms asked for.
Taken takeThrough(SelectionChannel& channel, std::vector<QByteArray> const& targets, std::int64_t available,
                  ClipboardOffer::Forms forms, ClipboardOffer::Watch const& watch)
{
    Form const form = chooseForm(targets, forms);
    bool const offers_html = std::find(targets.begin(), targets.end(), "text/html") != targets.end();
    if (!form.known) {
        Taken unknown;
        unknown.offersHtml = offers_html;
        return unknown;
    }
    channel.setTarget(form.target);
    Taken taken = ClipboardOffer::transfer(channel, available, watch);
    taken.offersHtml = offers_html;
    taken.csv = form.csv;
    taken.marked = form.marked;
    taken.html = form.html;
    if (taken.state == Taken::State::Text && taken.html)
        htmlToUtf8(taken.text);
    return taken;
}

// Takes the holder's text in the forms asked for.
Taken takeFromHolder(std::int64_t available, ClipboardOffer::Forms forms)
{
    if (ClipboardOffer::HolderForTesting* holder = testing_holder.load(std::memory_order_relaxed)) {
        std::vector<QByteArray> targets;
        for (auto const& form : holder->forms)
            targets.push_back(form.first);
        StandInChannel channel(*holder);
        return takeThrough(channel, targets, available, forms, {});
    }
    QByteArray display;
    if (!foreignX11Clipboard(display))
        return {};
    Taken taken;
    std::atomic<bool> stop {false};
    ClipboardOffer::Watch watch;
    watch.stop = &stop;
    watch.progress = [](float share) { WaitProgress::setProportion(share); };
    OffThreadStep::run(
        QStringLiteral("Reading the clipboard..."),
        [&] {
            XcbChannel channel(display);
            std::optional<std::vector<QByteArray>> const targets = channel.targets();
            if (!targets) {
                taken.state = stop.load() ? Taken::State::Stopped : Taken::State::NoAnswer;
                return;
            }
            taken = takeThrough(channel, *targets, available, forms, watch);
        },
        &stop);
    return taken;
}

} // namespace

namespace ClipboardOffer {

Taken transfer(SelectionChannel& channel, std::int64_t available, Watch const& watch)
{
    Taken taken;
    if (!channel.request())
        return taken;
    // Waits in short slices until the holder's sign or the deadline, looking
    // between them whether the user stopped the wait.
    auto const stopped = [&watch] { return watch.stop && watch.stop->load(); };
    auto const waitFor = [&](auto&& until, Clock::time_point deadline) {
        for (;;) {
            if (stopped())
                return false;
            Clock::time_point const now = channel.now();
            if (now >= deadline)
                return false;
            if (until(std::min(deadline, now + kStopLook)))
                return true;
        }
    };
    auto const endWith = [&taken, &stopped](Taken::State state) {
        taken.text = QByteArray();
        taken.state = stopped() ? Taken::State::Stopped : state;
        return taken;
    };
    SelectionChannel::Notice notice = SelectionChannel::Notice::Timeout;
    bool const answered = waitFor(
        [&](Clock::time_point until) {
            notice = channel.waitForAnswer(until);
            return notice != SelectionChannel::Notice::Timeout;
        },
        channel.now() + kAnswerWait);
    if (!answered)
        return endWith(Taken::State::NoAnswer);
    if (notice == SelectionChannel::Notice::Refused)
        return taken;
    SelectionChannel::Head const head = channel.head();
    if (!head.present)
        return endWith(Taken::State::NoAnswer);
    if (!head.inPieces) {
        // Weighed before a byte of it is read.
        if (!fitsToRead(head.bytes, available)) {
            channel.remove();
            taken.state = Taken::State::TooLarge;
            return taken;
        }
        taken.text.reserve(qsizetype(head.bytes));
        bool const read = channel.read(head.bytes, taken.text);
        channel.remove();
        if (!read)
            return endWith(Taken::State::NoAnswer);
        taken.state = Taken::State::Text;
        return taken;
    }
    // In pieces: the property's value is at most the size; the holder waits
    // for the property's deletion before each piece and ends with an empty
    // one. Each piece is weighed with what came before it as it is announced.
    // However long the whole takes, each piece must come within the wait; a
    // holder that stops, or a wait the user stops, is left there: its
    // transfer runs out with the window this end deletes.
    if (!fitsToRead(head.least, available)) {
        channel.remove();
        taken.state = Taken::State::TooLarge;
        return taken;
    }
    auto const report = [&watch, &head](std::int64_t received, bool whole) {
        if (!watch.progress || head.least <= 0)
            return;
        float const share = whole ? 1.0f : float(double(received) / double(head.least));
        watch.progress(std::min(share, whole ? 1.0f : 0.99f));
    };
    report(0, false);
    channel.remove();
    for (;;) {
        if (!waitFor([&](Clock::time_point until) { return channel.waitForPiece(until); }, channel.now() + kAnswerWait))
            return endWith(Taken::State::NoAnswer);
        SelectionChannel::Head const piece = channel.head();
        if (!piece.present)
            continue; // gone before it was read: not a piece
        if (piece.bytes == 0) {
            channel.remove();
            report(taken.text.size(), true);
            taken.state = Taken::State::Text;
            return taken;
        }
        if (!fitsToRead(std::int64_t(taken.text.size()) + piece.bytes, available)) {
            taken.text = QByteArray();
            taken.state = Taken::State::TooLarge;
            return taken;
        }
        if (!channel.read(piece.bytes, taken.text))
            return endWith(Taken::State::NoAnswer);
        channel.remove();
        report(taken.text.size(), false);
    }
}

Taken takeText(std::int64_t available, Forms forms)
{
    std::int64_t const testing = testing_bytes.load(std::memory_order_relaxed);
    if (testing >= 0) {
        Taken taken;
        if (!fitsToRead(testing, available))
            taken.state = Taken::State::TooLarge;
        return taken;
    }
    return takeFromHolder(available, forms);
}

QString notReadText()
{
    return QStringLiteral("The clipboard could not be read: the program that holds it did not send its text in time."
                          "\n\nNothing was pasted.");
}

std::optional<Taken> takeTextOrTell(std::int64_t available, Forms forms, std::function<void()> const& tellTooLarge,
                                    std::function<void()> const& tellNotRead)
{
    Taken taken = takeText(available, forms);
    switch (taken.state) {
    case Taken::State::TooLarge:
        tellTooLarge();
        return std::nullopt;
    case Taken::State::NoAnswer:
        tellNotRead();
        return std::nullopt;
    case Taken::State::Stopped:
        return std::nullopt;
    case Taken::State::Unknown:
    case Taken::State::Text:
        break;
    }
    return taken;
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

void setHolderForTesting(HolderForTesting* holder)
{
    testing_holder.store(holder, std::memory_order_relaxed);
}

} // namespace ClipboardOffer
