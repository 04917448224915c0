/*
 * Checks how PagePlan cuts the lines of a table axis into page bands. A data table gives sizes,
 * options and room with the expected bands written as text; planText() turns the computed bands
 * into the same notation, and bandsAtMost() is then held against the plan. Two more tests go
 * beyond the cases written by hand: one draws random selections from a fixed seed to test the
 * upper bound, the other walks the plan of a long table line by line.
 */
#include <QtTest/QtTest>

#include <QtCore/QStringList>

#include <random>

#include "pageplan.h"

namespace {

// A plan as text: a range band "start-end:extent", a selection band
// "[i,j,…]:extent", "!" after an oversized band; bands separated by spaces.
QString planText(std::vector<PageIndexes> const& bands)
{
    QStringList parts;
    for (PageIndexes const& band : bands) {
        QString part;
        if (band.indexes.empty()) {
            part = QStringLiteral("%1-%2").arg(band.start).arg(band.end);
        } else {
            QStringList lines;
            for (int line : band.indexes)
                lines << QString::number(line);
            part = QStringLiteral("[%1]").arg(lines.join(QLatin1Char(',')));
            // A selection band must leave start and end at 0; if it does not, this marker gets
            // into the text and the comparison fails.
            if (band.start != 0 || band.end != 0)
                part += QStringLiteral("(start/end set)");
        }
        part += QStringLiteral(":%1").arg(band.extent);
        if (band.oversized)
            part += QLatin1Char('!');
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestPagePlan : public QObject {
    Q_OBJECT

private slots:
    // One table for rows and columns alike: the planning does not know which
    // axis it cuts.
    void bands_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<float>("scale");
        QTest::addColumn<int>("headers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("selectedOnly");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("available");
        QTest::addColumn<QString>("plan");

        using L = QList<int>;
        // Adds a case that plans the whole axis: selectedOnly is false and the selected list
        // empty.
        auto range = [](char const* name, L sizes, int available, char const* plan, int headers = 0,
                        bool repeat = false, float scale = 1.0f) {
            QTest::newRow(name) << sizes << scale << headers << repeat << false << L() << available
                                << QString::fromLatin1(plan);
        };
        auto selection = [](char const* name, L sizes, L selected, int available, char const* plan, int headers = 0,
                            bool repeat = false) {
            QTest::newRow(name) << sizes << 1.0f << headers << repeat << true << selected << available
                                << QString::fromLatin1(plan);
        };

        range("first lines below the room", {10, 10, 10}, 25, "0-2:20 2-3:10");
        range("one band holds all", {10, 10, 4}, 25, "0-3:24");
        // The first line of a band is oversized as soon as it reaches the room (25 of 25), while a
        // later line may fill the room exactly, as 24 + 1 and 10 + 15 do in the cases below.
        range("first line exactly the room is oversized", {25, 5}, 25, "0-1:25! 1-2:5");
        range("first line one below the room fits", {24, 1}, 25, "0-2:25");
        range("later line bringing the total to the room joins", {10, 15, 5}, 25, "0-2:25 2-3:5");
        range("later line one past the room starts a band", {10, 16}, 25, "0-1:10 1-2:16");
        // The open band is closed before the oversized line, which then gets a band of its own.
        // Its extent is the room, 25, not its size, 40.
        range("oversized line between others", {10, 40, 10}, 25, "0-1:10 1-2:25! 2-3:10");
        range("oversized last line", {10, 40}, 25, "0-1:10 1-2:25!");
        range("oversized lines in a row", {40, 50, 60}, 25, "0-1:25! 1-2:25! 2-3:25!");
        range("header lines repeated are not body", {5, 5, 10, 10, 10}, 25, "2-4:20 4-5:10", 2, true);
        range("header lines not repeated are body", {5, 5, 10, 10, 10}, 25, "0-3:20 3-5:20", 2, false);
        // Each 7 becomes 10.5 and is cut to 10, so two lines fill the room of 20. Scaling their
        // sum would give 21 and break the band earlier.
        range("scale truncates each line", {7, 7, 7}, 20, "0-2:20 2-3:10", 0, false, 1.5f);
        range("scale above the room makes oversized", {10, 30}, 30, "0-1:15 1-2:30!", 0, false, 1.5f);
        range("zero-size lines join any band", {0, 10, 0, 0}, 10, "0-4:10");
        range("no room: a band per line", {10, 10, 10}, 0, "0-1:0! 1-2:0! 2-3:0!");
        // Without room even a line of size 0 counts as oversized, and the extent follows the room
        // below zero.
        range("negative room: a band per line", {10, 0}, -5, "0-1:-5! 1-2:-5!");
        range("empty table", {}, 25, "");
        range("header lines take every line", {5, 5}, 25, "", 2, true);
        range("more header lines than lines", {5}, 25, "", 3, true);

        selection("selected lines fill bands", {10, 10, 10, 10, 10}, {1, 3, 4}, 25, "[1,3]:20 [4]:10");
        selection("selected header lines dropped when repeated", {5, 5, 10, 10}, {0, 1, 2, 3}, 25, "[2,3]:20", 2, true);
        selection("selected header lines kept when not repeated", {5, 5, 10, 10}, {0, 1, 2}, 25, "[0,1,2]:20", 2,
                  false);
        selection("selected oversized line", {10, 30, 30, 10}, {0, 2, 3}, 25, "[0]:10 [2]:25! [3]:10");
        selection("selected first line exactly the room", {0, 25}, {1}, 25, "[1]:25!");
        selection("selected later line bringing the total to the room", {10, 15}, {0, 1}, 25, "[0,1]:25");
        selection("selection ending in an oversized line adds no empty band", {10, 40}, {0, 1}, 25, "[0]:10 [1]:25!");
        selection("empty selection", {10, 10}, {}, 25, "");
        selection("selection of header lines only", {5, 5, 10}, {0, 1}, 25, "", 2, true);
        selection("selection without room", {10, 10}, {0, 1}, 0, "[0]:0! [1]:0!");
    }

    void bands()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(float, scale);
        QFETCH(int, headers);
        QFETCH(bool, repeat);
        QFETCH(bool, selectedOnly);
        QFETCH(QList<int>, selected);
        QFETCH(int, available);
        QFETCH(QString, plan);

        PagePlan::Axis axis;
        axis.count = int(sizes.size());
        axis.header_count = headers;
        axis.repeat_headers = repeat;
        axis.selected_only = selectedOnly;
        axis.selected.assign(selected.begin(), selected.end());
        axis.scale = scale;
        int calls = 0;
        auto const size = [&](int line) {
            ++calls;
            return sizes.at(line);
        };
        std::vector<PageIndexes> const planned = PagePlan::bands(axis, size, available);
        QCOMPARE(planText(planned), plan);
        // The plan walks the lines twice (to count the bands, then to store
        // them) and measures a line at most twice per walk: it never loops.
        QVERIFY(calls <= 4 * int(sizes.size()));

        // What a preview weighs before it plans, without the selection's
        // list: never fewer bands than the plan has, the body's exactly.
        PagePlan::Axis unlisted = axis;
        // selected_only stays set while the list is gone, so bandsAtMost() cannot tell which lines
        // are selected and can only give an upper bound.
        unlisted.selected.clear();
        std::size_t const most = PagePlan::bandsAtMost(unlisted, size, available);
        if (selectedOnly)
            QVERIFY2(most >= planned.size(), qPrintable(QString::number(most)));
        else
            QCOMPARE(most, planned.size());
    }

    // The bound on a selection's bands holds for any selection of lines of
    // any sizes (hidden lines of size 0, lines larger than the page) and any
    // room, repeated header lines or not.
    void bandsAtMostHoldsForAnySelection()
    {
        // The fixed seed draws the same axes on each run, so a round named in a failure can be
        // repeated.
        std::mt19937 random(20261216);
        for (int round = 0; round < 2000; ++round) {
            int const count = 1 + int(random() % 60);
            std::vector<int> sizes;
            for (int i = 0; i < count; ++i) {
                unsigned const kind = random() % 10;
                // About one line in ten is hidden, one in ten takes 150 to 249, and the rest take
                // 1 to 40.
                sizes.push_back(kind == 0 ? 0 : kind == 1 ? 150 + int(random() % 100) : 1 + int(random() % 40));
            }
            PagePlan::Axis axis;
            axis.count = count;
            axis.header_count = int(random() % 3);
            axis.repeat_headers = random() % 2 == 0;
            axis.scale = random() % 2 == 0 ? 1.0f : 1.5f;
            axis.selected_only = true;
            for (int i = 0; i < count; ++i) {
                if (random() % 3 != 0)
                    axis.selected.push_back(i);
            }
            // Gives a room of -10 to 189, so that some rounds have none and large lines fall on
            // both sides of it.
            int const available = int(random() % 200) - 10;
            auto const size = [&](int line) { return sizes[std::size_t(line)]; };
            std::size_t const planned = PagePlan::bands(axis, size, available).size();
            axis.selected.clear();
            std::size_t const most = PagePlan::bandsAtMost(axis, size, available);
            QVERIFY2(most >= planned,
                     qPrintable(QStringLiteral("round %1: %2 bands, at most %3").arg(round).arg(planned).arg(most)));
        }
    }

    // A long table: every line lands in exactly one band, in order, and no
    // band other than an oversized one passes the room.
    void longTableKeepsEveryLine()
    {
        std::vector<int> sizes;
        for (int i = 0; i < 5000; ++i)
            sizes.push_back(1 + (i * 7919) % 97);
        // The other sizes run from 1 to 97, at most 121 once scaled by 1.25, so this line alone
        // passes the room of 400.
        sizes[1234] = 5000;
        PagePlan::Axis axis;
        axis.count = int(sizes.size());
        axis.header_count = 3;
        axis.repeat_headers = true;
        axis.scale = 1.25f;
        int const available = 400;
        auto const plan = PagePlan::bands(
            axis, [&](int line) { return sizes[std::size_t(line)]; }, available);
        int next = 3;
        for (PageIndexes const& band : plan) {
            QCOMPARE(band.start, next);
            QVERIFY(band.end > band.start);
            if (band.oversized) {
                QCOMPARE(band.end, band.start + 1);
                QCOMPARE(band.extent, available);
            } else {
                int sum = 0;
                for (int line = band.start; line < band.end; ++line)
                    sum += PagePlan::scaled(sizes[std::size_t(line)], axis.scale);
                // The sum is taken over lines scaled one by one, as the plan does; scaling the sum
                // would differ by the fractions cut off.
                QCOMPARE(band.extent, sum);
                QVERIFY(band.extent <= available);
            }
            next = band.end;
        }
        // Each band started where the one before ended, so reaching the count shows that no line
        // was skipped or planned twice.
        QCOMPARE(next, axis.count);
    }
};

// Planning needs no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPagePlan)
#include "tst_pageplan.moc"
