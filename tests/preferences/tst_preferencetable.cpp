/*
 * Exercises the CSV-backed cell grid, its search for a header row, and the checks that tell a
 * usable preference file from a damaged one. Tables are filled in memory or loaded from small
 * files, then compared by cell, by size or byte by byte on disk. The slot that sets up the test
 * data folder runs first, and Qt Test skips the rest if it fails, because the other tests write
 * and delete files there.
 */
#include <QtTest/QtTest>

#include <sys/stat.h>

#include "preferencefiles.h"
#include "preferencetable.h"
#include "preftestutil.h"

namespace {

// Cells given as "row:column:text".
void fill(PreferenceTable& table, QStringList const& cells)
{
    // The text may hold colons itself: everything after the second one is joined again, so
    // "0:1:a:b" puts "a:b" into row 0, column 1.
    for (QString const& cell : cells) {
        QStringList const parts = cell.split(u':');
        table.setText(parts[0].toInt(), parts[1].toInt(), parts.mid(2).join(u':'));
    }
}

ino_t inodeOf(QString const& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

class TestPreferenceTable : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(PrefTest::useTestAppData()); }

    void headerSearch_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("required");
        QTest::addColumn<int>("headerRow");
        QTest::addColumn<QList<int>>("columns");

        QStringList help;
        for (int r = 0; r < 30; ++r)
            help << QStringLiteral("%1:0:help line %1").arg(r);
        // Columns come back in the order the titles were asked for, here Setting, then User Value.
        // A required count of -1 asks for all the titles.
        QTest::newRow("below help text") << (help + QStringList {"30:0:Setting", "30:4:User Value"}) << -1 << 30
                                         << QList<int> {0, 4};
        QTest::newRow("row 99") << QStringList {"99:0:Setting", "99:1:User Value"} << -1 << 99 << QList<int> {0, 1};
        QTest::newRow("row 100") << QStringList {"100:0:Setting", "100:1:User Value"} << -1 << -1
                                 << QList<int> {-1, -1};
        QTest::newRow("column 99") << QStringList {"0:98:Setting", "0:99:User Value"} << -1 << 0 << QList<int> {98, 99};
        // Setting lies within the limit, but one title of two is not enough, so even the title
        // that was found is reported as -1.
        QTest::newRow("column 100") << QStringList {"0:0:Setting", "0:100:User Value"} << -1 << -1
                                    << QList<int> {-1, -1};
        QTest::newRow("leading blank") << QStringList {"0:0: Setting", "0:1:User Value"} << -1 << -1
                                       << QList<int> {-1, -1};
        QTest::newRow("lower case") << QStringList {"0:0:setting", "0:1:User Value"} << -1 << -1 << QList<int> {-1, -1};
        QTest::newRow("repeated title: rightmost")
            << QStringList {"2:0:Setting", "2:1:User Value", "2:3:Setting"} << -1 << 2 << QList<int> {3, 1};
        // Row 0 matches User Value at column 5 but is no header; row 1 must replace that 5 with 1.
        QTest::newRow("earlier row's match overwritten")
            << QStringList {"0:5:User Value", "1:0:Setting", "1:1:User Value"} << -1 << 1 << QList<int> {0, 1};
        QTest::newRow("rows below the header not scanned")
            << QStringList {"0:0:Setting", "0:1:User Value", "1:3:Setting"} << -1 << 0 << QList<int> {0, 1};
        // Only the header row gives positions: without one every title is -1.
        QTest::newRow("no header: no columns")
            << QStringList {"0:4:Setting", "3:2:User Value"} << -1 << -1 << QList<int> {-1, -1};
        QTest::newRow("a title twice counts once")
            << QStringList {"0:0:Setting", "0:1:Setting"} << 2 << -1 << QList<int> {-1, -1};
        // One title is enough here, and the one the header row lacks stays at -1.
        QTest::newRow("one of two required") << QStringList {"1:1:User Value"} << 1 << 1 << QList<int> {-1, 1};
        QTest::newRow("empty table") << QStringList {} << -1 << -1 << QList<int> {-1, -1};
    }

    void headerSearch()
    {
        QFETCH(QStringList, cells);
        QFETCH(int, required);
        QFETCH(int, headerRow);
        QFETCH(QList<int>, columns);

        PreferenceTable table;
        fill(table, cells);
        // Both outputs start with stale values, so a search that finds nothing must still set the
        // row to -1 and give the list one entry per title.
        int row = 7;
        std::vector<int> found {42};
        table.getHeaderRowInformation(row, found, {QStringLiteral("Setting"), QStringLiteral("User Value")}, required,
                                      100, 100);
        QCOMPARE(row, headerRow);
        QCOMPARE(QList<int>(found.begin(), found.end()), columns);
    }

    // The validity tests of the three files see a missing or empty file as
    // invalid, and a file of the right titles as valid.
    void validity_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("which");
        // The titles sit in row 1, columns 1 and 3, so the check has to search for them.
        QTest::newRow("settings") << Utilities::getSettingsFilepath() << QByteArray("x\n,Setting,,User Value\n") << 0;
        QTest::newRow("shortcuts") << Utilities::getShortcutsFilepath() << QByteArray("User Shortcut,Command\n") << 1;
        QTest::newRow("extensions") << Utilities::getExtensionsFilepath()
                                    << QByteArray("Extension,Delimiter,Line Ending,Encoding,Parsing Standard\n") << 2;
    }

    void validity()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, header);
        QFETCH(int, which);
        auto test = [which] {
            switch (which) {
            case 0:
                return PreferenceFiles::testSettingsFileValidity();
            case 1:
                return PreferenceFiles::testShortcutsFileValidity();
            default:
                return PreferenceFiles::testExtensionsFileValidity();
            }
        };
        QFile::remove(path);
        QVERIFY(!test());
        QVERIFY(PrefTest::writeFile(path, QByteArray()));
        QVERIFY(!test());
        QByteArray damaged = header;
        // Doubled blanks and lower-case initials make near misses such as "setting". Delimiter and
        // Encoding stay intact in the extensions header, and that file must still be refused.
        damaged.replace(' ', "  ");
        damaged.replace("Setting", "setting");
        damaged.replace("Command", "command");
        damaged.replace("Extension", "extension");
        QVERIFY(PrefTest::writeFile(path, damaged));
        QVERIFY(!test());
        QVERIFY(PrefTest::writeFile(path, header));
        QVERIFY(test());
        QFile::remove(path);
    }

    // Quotes, commas, line breaks and non-ASCII text come back as written,
    // quoted the RFC 4180 way, with LF line ends.
    void roundTrip()
    {
        QString const path = Utilities::getAppDataLocation() + QStringLiteral("/roundtrip.csv");
        PreferenceTable table;
        QStringList const texts = {QStringLiteral("plain"), QStringLiteral("a, b"), QStringLiteral("say \"hi\""),
                                   QStringLiteral("two\nlines"), QStringLiteral("Größe €")};
        // Text i goes to row i, column i % 2, so each row has one empty cell, which shows up as a
        // bare comma in the file.
        for (int i = 0; i < texts.size(); ++i)
            table.setText(i, i % 2, texts[i]);
        QVERIFY(table.save(path));
        QCOMPARE(PrefTest::readFile(path),
                 QByteArray("plain,\n,\"a, b\"\n\"say \"\"hi\"\"\",\n,\"two\nlines\"\nGröße €,\n"));
        PreferenceTable back;
        QVERIFY(back.load(path));
        QCOMPARE(back.rowCount(), 5);
        QCOMPARE(back.columnCount(), 2);
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(back.text(i, i % 2), texts[i]);
        QCOMPARE(back.text(7, 7), QString());
        // A failed load empties the table instead of keeping the 5 by 2 cells it held.
        QVERIFY(!back.load(path + QStringLiteral(".missing")));
        QCOMPARE(back.rowCount(), 0);
        QCOMPARE(back.columnCount(), 0);
    }

    void growth()
    {
        PreferenceTable table;
        // Storing an empty text outside the table succeeds without making room for it.
        QVERIFY(table.setText(3, 2, QString()));
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(table.columnCount(), 0);
        QVERIFY(table.insertRows(0, 2));
        QVERIFY(table.insertColumns(0, 2));
        // From 2 by 2, writing to row 4, column 3 grows the table just far enough to hold that
        // cell.
        QVERIFY(table.setText(4, 3, QStringLiteral("x")));
        QCOMPARE(table.rowCount(), 5);
        QCOMPARE(table.columnCount(), 4);
        QVERIFY(!table.setText(-1, 0, QStringLiteral("x")));
    }

    // Saving writes a new file and renames it over the old one, so a file
    // watcher loses the path and must add it again. A failed save keeps the
    // old file.
    void saveReplacesFile()
    {
        QString const path = Utilities::getAppDataLocation() + QStringLiteral("/atomic.csv");
        PreferenceTable table;
        table.setText(0, 0, QStringLiteral("first"));
        QVERIFY(table.save(path));
        ino_t const before = inodeOf(path);
        // A failed lookup gives 0, which would make the comparison of inode numbers below pass for
        // no reason.
        QVERIFY(before != 0);
        table.setText(0, 0, QStringLiteral("second"));
        QVERIFY(table.save(path));
        // The old file still exists while its replacement is written, so the two cannot share a
        // number.
        QVERIFY(inodeOf(path) != before);
        QCOMPARE(PrefTest::readFile(path), QByteArray("second\n"));

        QVERIFY(!table.save(Utilities::getAppDataLocation() + QStringLiteral("/no such folder/x.csv")));
    }
};

QTEST_MAIN(TestPreferenceTable)
#include "tst_preferencetable.moc"
