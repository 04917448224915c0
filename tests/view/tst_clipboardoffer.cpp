// The transfer of the clipboard's text from the program that holds it, step
// by step against a scripted holder: the text read once and handed over
// whole, weighed before it is read and as its pieces arrive, read to its end
// however slowly its pieces come as long as each comes within the wait, and a
// holder that does not answer, or stops sending, let go within seconds.

#include <QtTest/QtTest>

#include "clipboardoffer.h"

namespace ClipboardOfferTest {

using ClipboardOffer::Clock;
using ClipboardOffer::SelectionChannel;
using ClipboardOffer::Taken;

// How the scripted holder ends a transfer in pieces.
enum class Ending { Finishes, Stalls, Endless };

// A holder scripted for one transfer, on a clock of its own: a wait that
// nothing ends takes its whole time at once, a piece `gap` after the
// property was deleted for it. The user may stop the wait after some pieces.
class ScriptedHolder : public SelectionChannel {
public:
    bool owned = true;
    Notice notice = Notice::Answered;
    bool inPieces = false;
    QByteArray whole;
    std::int64_t least = 0;
    QList<QByteArray> pieces;
    Ending ending = Ending::Finishes;
    std::chrono::milliseconds gap {100};
    // The flag the user sets after this many pieces; never when negative.
    std::atomic<bool>* stop = nullptr;
    int stopAfter = -1;

    int requests = 0;
    std::int64_t bytesRead = 0;
    std::chrono::milliseconds longestWait {0};
    Clock::time_point const start = Clock::time_point() + std::chrono::hours(1);
    // When the holder last gave a sign: its answer or a piece, or when the
    // user stopped the wait.
    Clock::time_point lastSign = start;

    Clock::time_point now() override { return m_clock; }

    bool request() override
    {
        ++requests;
        return owned;
    }

    Notice waitForAnswer(Clock::time_point deadline) override
    {
        noteWait(deadline);
        if (notice == Notice::Timeout) {
            m_clock = std::max(m_clock, deadline);
            return notice;
        }
        lastSign = m_clock;
        return notice;
    }

    bool waitForPiece(Clock::time_point deadline) override
    {
        noteWait(deadline);
        if (!m_pending || m_readyAt > deadline) {
            m_clock = std::max(m_clock, deadline);
            return false;
        }
        m_clock = std::max(m_clock, m_readyAt);
        lastSign = m_clock;
        m_pending = false;
        return true;
    }

    Head head() override
    {
        Head head;
        if (!m_started) {
            head.present = true;
            head.inPieces = inPieces;
            head.bytes = inPieces ? 4 : whole.size();
            head.least = least;
            return head;
        }
        head.present = sends();
        head.bytes = current().size();
        return head;
    }

    bool read(std::int64_t bytes, QByteArray& out) override
    {
        QByteArray const value = m_started ? current() : whole;
        out.append(value.left(qsizetype(bytes)));
        bytesRead += bytes;
        return true;
    }

    void remove() override
    {
        if (!inPieces)
            return;
        if (m_started)
            ++m_piece;
        m_started = true;
        m_pending = sends();
        m_readyAt = m_clock + gap;
        if (stop && m_piece == stopAfter) {
            stop->store(true);
            lastSign = m_clock;
        }
    }

private:
    // Whether the holder puts the piece m_piece in the property: its pieces,
    // then the empty one that ends them unless it stalls.
    bool sends() const
    {
        switch (ending) {
        case Ending::Finishes:
            return m_piece <= pieces.size();
        case Ending::Stalls:
            return m_piece < pieces.size();
        case Ending::Endless:
            break;
        }
        return true;
    }

    QByteArray current() const
    {
        if (m_piece < pieces.size())
            return pieces[m_piece];
        return ending == Ending::Endless ? QByteArray(1000, 'x') : QByteArray();
    }

    void noteWait(Clock::time_point deadline)
    {
        longestWait = std::max(longestWait, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - m_clock));
    }

    Clock::time_point m_clock = start;
    bool m_started = false; // the answer's property deleted: pieces follow
    bool m_pending = false; // a piece is in the property, not yet seen
    Clock::time_point m_readyAt;
    qsizetype m_piece = 0;
};

} // namespace ClipboardOfferTest

using namespace ClipboardOfferTest;

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(SelectionChannel::Notice)
Q_DECLARE_METATYPE(Taken::State)

class TestClipboardOffer : public QObject {
    Q_OBJECT

private slots:
    void transfer_data();
    void transfer();
};

void TestClipboardOffer::transfer_data()
{
    QTest::addColumn<bool>("owned");
    QTest::addColumn<SelectionChannel::Notice>("notice");
    QTest::addColumn<QByteArray>("whole");
    QTest::addColumn<QByteArrayList>("pieces"); // none: the text comes whole
    QTest::addColumn<qint64>("least");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("gap");       // milliseconds between pieces
    QTest::addColumn<int>("stopAfter"); // pieces before the user stops the wait
    QTest::addColumn<qint64>("available");
    QTest::addColumn<Taken::State>("state");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("bytesRead");

    using Notice = SelectionChannel::Notice;
    using State = Taken::State;
    constexpr qint64 kb = 1024;
    QByteArray const block(200 * kb, 'b');
    QByteArrayList const none;
    // A holder that answers one request and then ends (as `xclip -loops 1`
    // does) gives its text to the one request there is.
    QTest::newRow("whole text") << true << Notice::Answered << QByteArray("P\tQ\n") << none << qint64(0)
                                << Ending::Finishes << 100 << -1 << qint64(-1) << State::Text << QByteArray("P\tQ\n")
                                << qint64(4);
    // The bytes with their text decoded, 1.2 MB, do not fit in 1 MiB.
    QTest::newRow("whole text past the room")
        << true << Notice::Answered << QByteArray(400 * kb, 'w') << none << qint64(0) << Ending::Finishes << 100 << -1
        << qint64(1024 * kb) << State::TooLarge << QByteArray() << qint64(0);
    QTest::newRow("in pieces") << true << Notice::Answered << QByteArray() << QByteArrayList {"ab", "cd"} << qint64(4)
                               << Ending::Finishes << 100 << -1 << qint64(-1) << State::Text << QByteArray("abcd")
                               << qint64(4);
    QTest::newRow("in pieces, announced past the room")
        << true << Notice::Answered << QByteArray() << QByteArrayList {block, block} << 400 * kb << Ending::Finishes
        << 100 << -1 << qint64(1024 * kb) << State::TooLarge << QByteArray() << qint64(0);
    // Announced small: the first piece fits, the second does not.
    QTest::newRow("in pieces, growing past the room")
        << true << Notice::Answered << QByteArray() << QByteArrayList {block, block, block} << qint64(0)
        << Ending::Finishes << 100 << -1 << qint64(1024 * kb) << State::TooLarge << QByteArray() << 200 * kb;
    QTest::newRow("no UTF-8 text") << true << Notice::Refused << QByteArray() << none << qint64(0) << Ending::Finishes
                                   << 100 << -1 << qint64(-1) << State::Unknown << QByteArray() << qint64(0);
    QTest::newRow("no holder") << false << Notice::Answered << QByteArray("x") << none << qint64(0) << Ending::Finishes
                               << 100 << -1 << qint64(-1) << State::Unknown << QByteArray() << qint64(0);
    QTest::newRow("no answer") << true << Notice::Timeout << QByteArray() << none << qint64(0) << Ending::Finishes
                               << 100 << -1 << qint64(-1) << State::NoAnswer << QByteArray() << qint64(0);
    QTest::newRow("stops sending") << true << Notice::Answered << QByteArray() << QByteArrayList {"ab"} << qint64(0)
                                   << Ending::Stalls << 100 << -1 << qint64(-1) << State::NoAnswer << QByteArray()
                                   << qint64(2);
    // A thousand lines in pieces of 500 bytes, 1.2 s apart: about ten
    // seconds in all, each piece well within the wait.
    QByteArray lines;
    for (int i = 0; i < 1000; ++i)
        lines += QByteArray::number(i) + '\n';
    QByteArrayList slow;
    for (qsizetype at = 0; at < lines.size(); at += 500)
        slow << lines.mid(at, 500);
    QTest::newRow("slow pieces, each within the wait")
        << true << Notice::Answered << QByteArray() << slow << qint64(lines.size()) << Ending::Finishes << 1200 << -1
        << qint64(-1) << State::Text << lines << qint64(lines.size());
    // A piece every tenth of a second, never the last one: read until the
    // user stops the wait, or until the text no longer fits.
    QTest::newRow("never ends, stopped") << true << Notice::Answered << QByteArray() << none << qint64(0)
                                         << Ending::Endless << 100 << 150 << qint64(-1) << State::Stopped
                                         << QByteArray() << qint64(150 * 1000);
    QTest::newRow("never ends, past the room")
        << true << Notice::Answered << QByteArray() << none << qint64(0) << Ending::Endless << 100 << -1
        << qint64(1024 * kb) << State::TooLarge << QByteArray() << qint64(-1);
    QTest::newRow("stopped while the holder is silent")
        << true << Notice::Answered << QByteArray() << QByteArrayList {"ab", "cd"} << qint64(4) << Ending::Finishes
        << 1900 << 1 << qint64(-1) << State::Stopped << QByteArray() << qint64(2);
}

void TestClipboardOffer::transfer()
{
    QFETCH(bool, owned);
    QFETCH(SelectionChannel::Notice, notice);
    QFETCH(QByteArray, whole);
    QFETCH(QByteArrayList, pieces);
    QFETCH(qint64, least);
    QFETCH(Ending, ending);
    QFETCH(int, gap);
    QFETCH(int, stopAfter);
    QFETCH(qint64, available);
    QFETCH(Taken::State, state);
    QFETCH(QByteArray, text);
    QFETCH(qint64, bytesRead);

    ScriptedHolder holder;
    holder.owned = owned;
    holder.notice = notice;
    holder.whole = whole;
    holder.inPieces = !pieces.isEmpty() || ending != Ending::Finishes;
    holder.pieces = pieces;
    holder.least = least;
    holder.ending = ending;
    holder.gap = std::chrono::milliseconds(gap);
    std::atomic<bool> stop {false};
    holder.stop = &stop;
    holder.stopAfter = stopAfter;
    ClipboardOffer::Watch watch;
    watch.stop = &stop;
    std::vector<float> progress;
    watch.progress = [&progress](float proportion) { progress.push_back(proportion); };
    Taken const taken = ClipboardOffer::transfer(holder, available, watch);

    QCOMPARE(int(taken.state), int(state));
    QCOMPARE(taken.text, text);
    // The holder is asked once, and nothing is read that does not fit.
    QCOMPARE(holder.requests, 1);
    if (bytesRead >= 0)
        QCOMPARE(holder.bytesRead, bytesRead);
    // A holder that does not answer, or stops sending, holds the window for
    // seconds at most after its last sign; a stop by the user ends the wait
    // at once.
    QVERIFY(holder.longestWait <= ClipboardOffer::kAnswerWait);
    QVERIFY(ClipboardOffer::kAnswerWait <= std::chrono::seconds(3));
    auto const after = holder.now() - holder.lastSign;
    auto const allowed = state == Taken::State::Stopped ? ClipboardOffer::kStopLook
                                                        : ClipboardOffer::kAnswerWait + ClipboardOffer::kStopLook;
    QVERIFY2(after <= allowed,
             qPrintable(QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(after).count())));
    // A transfer in pieces of an announced size shows how far it has come,
    // up to the whole.
    if (state == Taken::State::Text && !pieces.isEmpty() && least > 0) {
        QVERIFY(!progress.empty());
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QVERIFY2(progress.back() >= 0.99f && progress.back() <= 1.0f, qPrintable(QString::number(progress.back())));
    }
}

QTEST_MAIN(TestClipboardOffer)
#include "tst_clipboardoffer.moc"
