#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The text of the system clipboard, taken from the program that holds it
// before Qt reads any of it: Qt takes a clipboard in whole, as the bytes read
// and then as the text decoded from them, so a paste of a large text from
// another program would otherwise be weighed only once it had been taken in,
// too late under a memory cgroup, which ends the process instead of refusing
// an allocation. On X11 the holder is asked once, on a connection of the
// program's own to the display the application's windows are on: the text is
// weighed as it arrives (by the size the holder gives first, and piece by
// piece when it sends in pieces) and what arrives is the text pasted, so the
// holder moves its text once, and one that answers a single request (as
// `xclip -loops 1` does) is answered. A text sent in pieces is read to its
// end however long it takes, as long as each piece comes within the wait for
// one; the wait shows how far it has come and can be stopped. Elsewhere
// nothing can tell, and a paste reads the clipboard through Qt as it would.
// GUI thread.
namespace ClipboardOffer {

using Clock = std::chrono::steady_clock;

// What a paste learns of the clipboard's text before Qt reads any of it.
struct Taken {
    enum class State {
        // Nothing could tell (the clipboard is the program's own or empty,
        // the platform is not X11, the holder offers no UTF-8 text): the
        // clipboard is read through Qt.
        Unknown,
        // The holder's text, whole, in `text` (UTF-8).
        Text,
        // The text would not fit in the memory the program can be given:
        // what arrived of it is freed, and the user is told.
        TooLarge,
        // The holder did not answer, or stopped sending its text, within the
        // wait below: nothing is pasted, and the user is told.
        NoAnswer,
        // The user stopped the wait: nothing is pasted.
        Stopped,
    };
    State state = State::Unknown;
    QByteArray text;
    // The form the holder gave the text in, as a paste reads it: a
    // delimited text ("text/csv"), a plain one that it marks as a table
    // ("Csv"), or HTML ("text/html", in UTF-8 here whatever the holder
    // sent).
    bool csv = false;
    bool marked = false;
    bool html = false;
    // Whether the holder offers HTML ("text/html") beside the form taken.
    bool offersHtml = false;
};

// Which of the holder's forms of its text are taken: those a paste prefers
// (a delimited text, "text/csv", before the plain one), the plain text
// alone, or its HTML where it offers some and its plain text otherwise.
enum class Forms { Paste, PlainText, Html };

// Asks the clipboard's holder for its text once, weighing it against
// `available` bytes (MemoryGuard::availableBytes) as it arrives. The window
// keeps painting meanwhile and the user's input waits; the wait ends after
// kAnswerWait without an answer or a piece, or when the user stops it.
Taken takeText(std::int64_t available, Forms forms = Forms::Paste);

// takeText for a read that ends where the text does not come: nothing when
// it would not fit (once tellTooLarge has told the user), when the holder did
// not answer or stopped sending (once tellNotRead has told the user, in
// notReadText's words) or when the user stopped the wait; otherwise the
// holder's text, or Unknown where the clipboard is read through Qt.
std::optional<Taken> takeTextOrTell(std::int64_t available, Forms forms, std::function<void()> const& tellTooLarge,
                                    std::function<void()> const& tellNotRead);

// What the user is told when the clipboard's holder does not send its text.
QString notReadText();

// Whether a paste may take in a clipboard that offers `offered` bytes of text
// (negative: nothing can tell, and it may) when the program can be given
// `available` bytes (MemoryGuard::availableBytes): Qt holds the bytes as read
// and the text decoded from them, two bytes a character, at the same time.
bool fitsToRead(std::int64_t offered, std::int64_t available);

// How long the holder is waited for: its answer to the request, and each
// piece of a text sent in pieces. A transfer in pieces as a whole takes as
// long as its pieces do.
inline constexpr std::chrono::milliseconds kAnswerWait {2000};
// How often a wait looks whether the user stopped it.
inline constexpr std::chrono::milliseconds kStopLook {100};

// The steps of one transfer of a selection's text from its holder, as the X
// protocol has them (ICCCM: a request, the holder's notice, the property
// read and deleted, and for a large text the pieces that follow each
// deletion). An X connection of the program's own takes them in the program;
// a fake takes them in tests. Used on one thread at a time.
class SelectionChannel {
public:
    virtual ~SelectionChannel() = default;

    enum class Notice {
        Timeout,  // the deadline passed, or the connection failed
        Answered, // the holder put its answer in the property
        Refused,  // the holder cannot give the text
    };
    // What the property holds: whether anything, whether it announces a
    // transfer in pieces (with, as its value, a lower bound of the size),
    // and the bytes of its value.
    struct Head {
        bool present = false;
        bool inPieces = false;
        std::int64_t bytes = 0;
        std::int64_t least = 0;
    };

    virtual Clock::time_point now() = 0;
    // The form that the next request asks for, by its target's name.
    virtual void setTarget(char const*) { }
    // Whether the selection has a holder; if so the request goes out.
    virtual bool request() = 0;
    virtual Notice waitForAnswer(Clock::time_point deadline) = 0;
    // Waits for the holder's next piece to be in the property: false once
    // the deadline has passed or the connection has failed.
    virtual bool waitForPiece(Clock::time_point deadline) = 0;
    virtual Head head() = 0;
    // Appends the property's value, `bytes` of them, to out; false when it
    // cannot be read.
    virtual bool read(std::int64_t bytes, QByteArray& out) = 0;
    // Deletes the property: the holder's cue for its next piece.
    virtual void remove() = 0;
};

// What a transfer reports as it runs, from the thread it runs on: a flag
// that stops it once set (its text is then dropped), and how far it has
// come, from 0 to 1, where the holder announced a size.
struct Watch {
    std::atomic<bool> const* stop = nullptr;
    std::function<void(float)> progress;
};

// One transfer through channel, weighed against available as takeText does.
Taken transfer(SelectionChannel& channel, std::int64_t available, Watch const& watch = {});

// Tests only: takeText answers as if the holder offered `bytes` bytes from
// now on (Unknown where the offer fits, as the clipboard is then read
// through Qt); a negative figure goes back to asking the clipboard.
void setTextBytesForTesting(std::int64_t bytes);

// Tests only: another program's clipboard, as takeText meets it on the
// display: the forms its holder lists (targets, "UTF8_STRING" for
// plain text) with its text in each. Each transfer asked of it is counted.
// The holder sends each text whole, or in pieces of `pieceBytes` each
// `gap` apart on a clock of the transfer's own (no test waits for it); it
// may stop sending after `stopsAfter` pieces, or never answer a request for
// a form at all. Null goes back to the display's.
struct HolderForTesting {
    std::vector<std::pair<QByteArray, QByteArray>> forms;
    int transfers = 0;
    std::int64_t pieceBytes = 0; // 0: whole
    std::chrono::milliseconds gap {0};
    int stopsAfter = -1; // negative: sends every piece
    bool answers = true;
};
void setHolderForTesting(HolderForTesting* holder);

} // namespace ClipboardOffer
