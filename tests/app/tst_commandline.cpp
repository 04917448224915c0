/*
 * Checks how an argument list turns into a request of folders, files, size and position, and how a
 * byte message carrying a folder and arguments is decoded and encoded. Two temporary folders stand
 * for the sender and for ourselves; the current folder is moved to the second, so that a path
 * looked up there gives a wrong result. Both tests are data driven: QtTest fills the rows from the
 * _data slot and runs the slot of the same name once per row.
 */
#include <QtTest/QtTest>

#include <QtCore/QTemporaryDir>

#include "commandlinerequest.h"
#include "instancemessage.h"

using Rect = std::optional<QRect>;

// The bytes of a literal that holds NUL bytes, without its terminating one.
template <qsizetype N> QByteArray raw(char const (&text)[N])
{
    // N counts the terminating NUL, so N - 1 drops just that one and the explicit length keeps the
    // NULs inside: "/d\0p\0" has N = 6 and gives 5 bytes, the last of them NUL.
    return QByteArray(text, N - 1);
}

class TestCommandLine : public QObject {
    Q_OBJECT

    QTemporaryDir root; // the sender's folder: a.csv, b.csv, report.csv, sub/a.csv, 600
    QTemporaryDir home; // our current folder after start-up: report.csv, other/
    // Put back at the end, so that the process does not stay in a folder that home removes when it
    // is destroyed.
    QString savedCurrent;

    // The name must be relative, as QTemporaryDir::filePath gives an empty string for an absolute
    // one. Cleaning is textual, so missing files work too.
    QString inRoot(QString const& name) const { return QDir::cleanPath(root.filePath(name)); }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid() && home.isValid());
        // The folder named 600 shows in walk that a number left over after an option is taken as a
        // path.
        for (QString const& folder : {QStringLiteral("sub"), QStringLiteral("data dir"), QStringLiteral("600")})
            QVERIFY(QDir(root.path()).mkpath(folder));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("other")));
        for (QString const& file : {QStringLiteral("a.csv"), QStringLiteral("b.csv"), QStringLiteral("report.csv"),
                                    QStringLiteral("sub/a.csv"), QStringLiteral("x<y.csv"), QStringLiteral("-q")}) {
            QFile f(root.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFile f(home.filePath(QStringLiteral("report.csv")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Relative items must never be looked up in our own current folder.
        savedCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(home.path()));
    }

    void cleanupTestCase() { QDir::setCurrent(savedCurrent); }

    void walk_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("applies");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<Rect>("geometry"); // from a window at (5, 6) sized 300 x 200; nothing when unchanged

        QRect const unchanged(5, 6, 300, 200);
        // Puts a program path first, as in a real argument list; no row expects it among the
        // files.
        auto args = [](std::initializer_list<char const*> items) {
            QStringList list {QStringLiteral("/usr/bin/Gridlark")};
            for (char const* item : items)
                list << QString::fromUtf8(item);
            return list;
        };

        QTest::newRow("program path only") << args({}) << false << QStringList() << QStringList() << Rect();
        QTest::newRow("nothing at all") << QStringList() << false << QStringList() << QStringList() << Rect();
        QTest::newRow("size, position, file")
            << args({"-w", "800", "-h", "600", "-x", "10", "-y", "20", "a.csv"}) << true << QStringList()
            << QStringList {inRoot("a.csv")} << Rect(QRect(10, 20, 800, 600));
        // An unreadable x counts as 0, while y was not given and stays at the window's 6.
        QTest::newRow("-x abc reads 0") << args({"-x", "abc"}) << true << QStringList() << QStringList()
                                        << Rect(QRect(0, 6, 300, 200));
        // Unlike a position, an unreadable width is dropped instead of becoming 0.
        QTest::newRow("-w abc leaves the size")
            << args({"-w", "abc"}) << true << QStringList() << QStringList() << Rect(unchanged);
        // The -5 is used up as the value of -x, so it neither moves the window nor turns into a
        // path.
        QTest::newRow("-x -5 is not given")
            << args({"-x", "-5", "b.csv"}) << true << QStringList() << QStringList {inRoot("b.csv")} << Rect(unchanged);
        // 2147483648 is one more than an int holds and reads as 0; 2147483647 just fits. QRect
        // keeps edges, and the right one, 0 + 2147483647 - 1, still fits too.
        QTest::newRow("out of range reads 0") << args({"-x", "2147483648", "-w", "2147483647"}) << true << QStringList()
                                              << QStringList() << Rect(QRect(0, 6, 2147483647, 200));
        QTest::newRow("-h alone") << args({"-h", "700"}) << true << QStringList() << QStringList()
                                  << Rect(QRect(5, 6, 300, 700));
        QTest::newRow("-w last ends the walk") << args({"sub", "a.csv", "-w"}) << true << QStringList {inRoot("sub")}
                                               << QStringList {inRoot("a.csv")} << Rect(unchanged);
        // Since -h is swallowed as an unreadable width, 600 is no height but a path, and names a
        // folder in root.
        QTest::newRow("-w takes -h as its value")
            << args({"-w", "-h", "600"}) << true << QStringList {inRoot("600")} << QStringList() << Rect(unchanged);
        QTest::newRow("empty argument names nothing")
            << args({""}) << true << QStringList() << QStringList() << Rect(unchanged);
        // What is no option is a path, found or not (opening reports the
        // missing ones).
        QTest::newRow("options are whole words, case-sensitive")
            << args({"-W", "700", "-q", "--w", "5"}) << true << QStringList()
            << QStringList {inRoot("-W"), inRoot("700"), inRoot("-q"), inRoot("--w"), inRoot("5")} << Rect(unchanged);
        // "other" is a folder of ours only: in the sender's folder it names nothing.
        QTest::newRow("sender's folder before ours")
            << args({"report.csv", "other", "sub/a.csv", "./sub/../b.csv"}) << true << QStringList()
            << QStringList {inRoot("report.csv"), inRoot("other"), inRoot("sub/a.csv"), inRoot("b.csv")}
            << Rect(unchanged);
        QTest::newRow("relative folder in the sender's folder")
            << args({"data dir", "sub/"}) << true << QStringList {inRoot("data dir"), inRoot("sub")} << QStringList()
            << Rect(unchanged);
        QTest::newRow("absolute paths stay")
            << args({root.filePath("a.csv").toUtf8().constData(), home.filePath("report.csv").toUtf8().constData()})
            << true << QStringList() << QStringList {inRoot("a.csv"), QDir::cleanPath(home.filePath("report.csv"))}
            << Rect(unchanged);
        // A missing file goes on to the window, which says that it is missing.
        QTest::newRow("names with <, missing files handed on")
            << args({"x<y.csv", "missing.csv", "a.csv", "a.csv"}) << true << QStringList()
            << QStringList {inRoot("x<y.csv"), inRoot("missing.csv"), inRoot("a.csv"), inRoot("a.csv")}
            << Rect(unchanged);
    }

    void walk()
    {
        QFETCH(QStringList, items);
        QFETCH(bool, applies);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, files);
        QFETCH(Rect, geometry);

        CommandLineRequest const request = CommandLineRequest::fromArguments(items, root.path());
        QCOMPARE(request.applies, applies);
        QCOMPARE(request.folders, folders);
        QCOMPARE(request.files, files);

        // Must match the rectangle called unchanged in walk_data.
        QRect const window(5, 6, 300, 200);
        std::optional<QSize> const size = request.newSize(window.size());
        std::optional<QPoint> const position = request.newPosition(window.topLeft());
        // Size and position are answered separately; a missing one is filled from the window, so
        // -h 700 alone gives (5, 6, 300, 700).
        Rect result;
        if (size || position)
            result = QRect(position.value_or(window.topLeft()), size.value_or(window.size()));
        // Filling in would hide a request that repeats the window's own values, so these rows look
        // at the optionals themselves. Rows with an empty Rect demand the same through the
        // comparison, as result is then empty as well.
        if (geometry == QRect(5, 6, 300, 200))
            QVERIFY2(!size && !position, "the window should keep its size and position");
        else
            QCOMPARE(result, geometry);
    }

    void message_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("no arguments") << raw("/data\0/bin/Gridlark") << true << "/data"
                                      << QStringList {"/bin/Gridlark"};
        QTest::newRow("angle bracket stays inside")
            << raw("/da<ta\0/bin/Gridlark\0x<y.csv") << true << "/da<ta" << QStringList {"/bin/Gridlark", "x<y.csv"};
        // NUL separates and does not terminate, so one at the end means a further, empty argument.
        QTest::newRow("trailing empty argument") << raw("/d\0p\0") << true << "/d" << QStringList {"p", ""};
        QTest::newRow("no separator") << QByteArray("/data") << false << QString() << QStringList();
        QTest::newRow("not UTF-8") << raw("/d\0p\0\xff\xfe") << false << QString() << QStringList();
    }

    void message()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(QString, folder);
        QFETCH(QStringList, arguments);

        std::optional<InstanceMessage> const decoded = InstanceMessage::decode(bytes);
        QCOMPARE(decoded.has_value(), valid);
        if (!valid)
            return;
        QCOMPARE(decoded->working_directory, folder);
        QCOMPARE(decoded->arguments, arguments);

        // What a sender makes of the same folder and arguments reads back alike.
        QByteArray const encoded = folder.toUtf8() + '\0' + InstanceMessage::encodeArguments(arguments);
        // Holds byte for byte because encodeArguments puts NULs between arguments and none after
        // the last.
        QCOMPARE(encoded, bytes);
    }
};

// Needs no display: the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
