#include <QtTest/QtTest>

#include "celltexts.h"
#include "memoryguard.h"
#include "pastedcells.h"
#include "pastedtables.h"
#include "rangevector.h"

// Compact pasted cells: runs of neighbouring cells, texts in one buffer.
class TestPastedCells : public QObject {
    Q_OBJECT

private slots:
    // Cells continue a run only right after its last cell in the same row,
    // or below it in a run going down (or of one cell); gaps, other places
    // and repeated places start new runs.
    void runs()
    {
        PastedCells cells;
        cells.append(3, 2, QByteArrayView("a"));
        cells.append(3, 3, QByteArrayView("b"));
        cells.append(3, 5, QByteArrayView("c"));
        cells.append(4, 6, QStringLiteral("d"));
        cells.append(4, 6, QByteArrayView("e"));
        cells.appendUnquoted(4, 7, QByteArrayView("x\"\"y\"\"\"\""));
        cells.append(5, 7, QByteArrayView("v1"));
        cells.append(6, 7, QByteArrayView("v2"));
        cells.append(7, 7, QByteArrayView("v3"));
        cells.append(7, 8, QByteArrayView("w"));
        QCOMPARE(cells.size(), qsizetype(10));
        QStringList runs;
        for (std::size_t i = 0; i < cells.runs().size(); ++i) {
            PastedCells::Run const& run = cells.runs()[i];
            QStringList texts;
            for (qsizetype cell = run.first; cell < cells.runEnd(i); ++cell)
                texts << cells.texts().text(cell);
            runs << QStringLiteral("%1.%2%3:%4")
                        .arg(run.row)
                        .arg(run.col)
                        .arg(run.down ? QStringLiteral("v") : QString())
                        .arg(texts.join(QLatin1Char('|')));
        }
        QCOMPARE(runs, (QStringList {"3.2:a|b", "3.5:c", "4.6:d", "4.6:e|x\"y\"\"", "5.7v:v1|v2|v3", "7.8:w"}));
        QCOMPARE(cells.lastRow(), 7);
        QCOMPARE(cells.lastCol(), 8);

        cells.makeRelative();
        RangeVector ranges;
        cells.toRanges(ranges);
        QStringList places;
        for (Range const& range : ranges) {
            QCOMPARE(range.index_type, RangeIndexType::RAW);
            places << QStringLiteral("%1.%2=%3").arg(range.row).arg(range.col).arg(range.value.toString());
        }
        QCOMPARE(places,
                 (QStringList {"0.0=a", "0.1=b", "0.3=c", "1.4=d", "1.4=e", "1.5=x\"y\"\"", "2.5=v1", "3.5=v2",
                               "4.5=v3", "4.6=w"}));

        // Back from cell ranges, whatever their values' types; other range
        // types carry no cell.
        ranges.emplace_back(2, RangeType::COLUMN, RangeIndexType::RAW);
        ranges.front().value = 12;
        const PastedCells back = PastedCells::fromRanges(ranges);
        QCOMPARE(back.size(), qsizetype(10));
        QCOMPARE(back.texts().text(0), QStringLiteral("12"));
        QCOMPARE(back.runs().size(), std::size_t(6));
    }

    // Every text comes back as it went in, those UTF-8 cannot carry (an
    // unpaired surrogate) included.
    void textsComeBackExactly()
    {
        const QString lone_high = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
        const QString lone_low = QString(QChar(0xDC00));
        const QStringList texts {
            QStringLiteral("plain"), lone_high, QString(), QStringLiteral("\u00e9\U0001F600"), lone_low,
            QStringLiteral("end")};
        CellTexts store;
        for (QString const& text : texts)
            store.append(text);
        QCOMPARE(store.size(), qsizetype(texts.size()));
        for (qsizetype i = 0; i < texts.size(); ++i)
            QCOMPARE(store.text(i), texts[i]);
        QCOMPARE(store.utf8(3), QByteArrayView("\xc3\xa9\xf0\x9f\x98\x80"));
        // Bytes go in and come out as they are.
        store.append(QByteArrayView("\xff"));
        QCOMPARE(store.utf8(6), QByteArrayView("\xff"));
        store.clear();
        QVERIFY(store.isEmpty());
        store.append(QStringLiteral("x"));
        QCOMPARE(store.text(0), QStringLiteral("x"));
    }

    // A large pasted text is weighed before its cells are laid out: one that
    // cannot fit in the memory the program can be given is refused as the
    // allocation would be (std::bad_alloc, for the paste to report), before
    // it takes any of that memory; one that fits is read.
    void largeTextWeighedBeforeItIsRead()
    {
        QByteArray line = QByteArray(60, 'x') + "\t" + QByteArray(60, 'y') + "\n";
        QByteArray text;
        for (int i = 0; i < 200000; ++i)
            text += line;
        PastedCells cells;
        cells.append(0, 0, QByteArrayView("before"));

        MemoryGuard::setAvailableBytesForTesting(std::int64_t(40) * 1024 * 1024);
        bool refused = false;
        try {
            Utilities::parseCsvByteArray(text, cells, '\t', true);
        } catch (std::bad_alloc const&) {
            refused = true;
        }
        QVERIFY(refused);
        QVERIFY(cells.isEmpty());

        MemoryGuard::setAvailableBytesForTesting(std::int64_t(200) * 1024 * 1024);
        Utilities::parseCsvByteArray(text, cells, '\t', true);
        MemoryGuard::setAvailableBytesForTesting(-1);
        QCOMPARE(cells.size(), qsizetype(400000));
        QCOMPARE(cells.texts().text(399999), QString(60, QLatin1Char('y')));

        // A small text is not weighed: it reads whatever the figure.
        MemoryGuard::setAvailableBytesForTesting(0);
        Utilities::parseCsvByteArray(QByteArray("a\tb\n"), cells, '\t', true);
        MemoryGuard::setAvailableBytesForTesting(-1);
        QCOMPARE(cells.size(), qsizetype(2));
    }
};

QTEST_GUILESS_MAIN(TestPastedCells)
#include "tst_pastedcells.moc"
