// The terminal and the file manager on a file's folder. The terminals are
// fake programs on a PATH of the test's own, which write their arguments
// and working folder to a record file.
#include <QtTest/QtTest>

#include <QtCore/QTemporaryDir>

#include "terminallauncher.h"
#include "testutil.h"

class TestTerminal : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    QString bin;     // the PATH of each test
    QString records; // one file per started program
    QString work;    // the folders handed to the terminal

    // A program on the PATH that records how it was started.
    bool addFakeTerminal(QString const& name)
    {
        QString const path = QDir(bin).filePath(name);
        QByteArray const script = "#!/bin/sh\n"
                                  "{ for a in \"$@\"; do printf 'arg:%s\\n' \"$a\"; done\n"
                                  "  printf 'cwd:%s\\n' \"$(pwd)\"; } > \"$TERMINAL_RECORDS/${0##*/}.part\"\n"
                                  "# complete only now\n"
                                  "exec 3<\"$TERMINAL_RECORDS/${0##*/}.part\"\n"
                                  "while IFS= read -r line <&3; do printf '%s\\n' \"$line\"; done"
                                  " > \"$TERMINAL_RECORDS/${0##*/}\"\n";
        return TestUtil::writeFile(path, script)
            && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Found on the PATH, but its start fails: the interpreter is missing.
    bool addBrokenTerminal(QString const& name)
    {
        QString const path = QDir(bin).filePath(name);
        return TestUtil::writeFile(path, "#!/nonexistent/interpreter\n")
            && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // What the program recorded once its record is complete: its arguments
    // ("arg:…") and working folder ("cwd:…").
    QStringList recordOf(QString const& name, int timeout_ms = 10000)
    {
        QString const path = QDir(records).filePath(name);
        // A record that never completes fails the caller's comparison.
        static_cast<void>(QTest::qWaitFor([&] { return TestUtil::readFile(path).contains("cwd:"); }, timeout_ms));
        return QString::fromUtf8(TestUtil::readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QStringList startedPrograms() const
    {
        return QDir(records).entryList(QDir::Files).filter(QRegularExpression(QStringLiteral("^[^.]+$")));
    }

    QString makeFolder(QString const& relative)
    {
        QString const path = QDir(work).filePath(relative);
        QDir().mkpath(path);
        return QFileInfo(path).absoluteFilePath();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        work = root.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(work));
    }

    void init()
    {
        // A fresh PATH and record folder for every test.
        static int round = 0;
        ++round;
        bin = root.filePath(QStringLiteral("bin%1").arg(round));
        records = root.filePath(QStringLiteral("records%1").arg(round));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QDir().mkpath(records));
        qputenv("PATH", QFile::encodeName(bin));
        qputenv("TERMINAL_RECORDS", QFile::encodeName(records));
    }

    // Each terminal alone on the PATH gets the folder its own way.
    void eachTerminal_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments"); // %1: the folder

        QString const joined = QStringLiteral("--working-directory=%1");
        QString const folder = QStringLiteral("%1");
        for (char const* name : {"gnome-terminal", "kgx", "ptyxis", "xfce4-terminal", "mate-terminal", "lxterminal",
                                 "terminator", "tilix"})
            QTest::newRow(name) << QString::fromLatin1(name) << QStringList {joined};
        QTest::newRow("konsole") << QStringLiteral("konsole") << QStringList {QStringLiteral("--workdir"), folder};
        QTest::newRow("qterminal") << QStringLiteral("qterminal") << QStringList {QStringLiteral("--workdir"), folder};
        QTest::newRow("kitty") << QStringLiteral("kitty") << QStringList {QStringLiteral("--directory"), folder};
        QTest::newRow("alacritty") << QStringLiteral("alacritty")
                                   << QStringList {QStringLiteral("--working-directory"), folder};
        QTest::newRow("wezterm") << QStringLiteral("wezterm")
                                 << QStringList {QStringLiteral("start"), QStringLiteral("--cwd"), folder};
        for (char const* name : {"xdg-terminal-exec", "x-terminal-emulator", "xterm"})
            QTest::newRow(name) << QString::fromLatin1(name) << QStringList {};
    }

    void eachTerminal()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QString const folder = makeFolder(QStringLiteral("tables"));
        QString const file = QDir(folder).filePath(QStringLiteral("a.csv"));
        QVERIFY(TestUtil::writeFile(file, "a\n"));
        QVERIFY(addFakeTerminal(program));

        QCOMPARE(TerminalLauncher::openTerminal(file), TerminalLauncher::Outcome::Started);
        QStringList expected;
        for (QString const& argument : arguments)
            expected << QStringLiteral("arg:")
                    + (argument.contains(QLatin1String("%1")) ? argument.arg(folder) : argument);
        expected << QStringLiteral("cwd:") + folder;
        QCOMPARE(recordOf(program), expected);
    }

    // The table's order decides, and a terminal that fails to start is
    // passed over.
    void orderAndFailedStarts()
    {
        QString const folder = makeFolder(QStringLiteral("order"));
        QVERIFY(addBrokenTerminal(QStringLiteral("gnome-terminal")));
        QVERIFY(addFakeTerminal(QStringLiteral("kitty")));
        QVERIFY(addFakeTerminal(QStringLiteral("xterm")));

        QCOMPARE(TerminalLauncher::openTerminal(folder), TerminalLauncher::Outcome::Started);
        QCOMPARE(recordOf(QStringLiteral("kitty")),
                 (QStringList {QStringLiteral("arg:--directory"), QStringLiteral("arg:") + folder,
                               QStringLiteral("cwd:") + folder}));
        // Only one terminal comes up.
        QTest::qWait(200);
        QCOMPARE(startedPrograms(), QStringList {QStringLiteral("kitty")});
    }

    // A folder's name reaches the terminal as one argument; no shell reads it.
    void folderNameIsNeverInterpreted()
    {
        // Shell built-ins only: the test's PATH has no other programs.
        QString const folder = makeFolder(QStringLiteral("a b; :>pwned; $(:>pwned2)"));
        QVERIFY(addFakeTerminal(QStringLiteral("konsole")));
        QCOMPARE(TerminalLauncher::openTerminal(folder), TerminalLauncher::Outcome::Started);
        QCOMPARE(recordOf(QStringLiteral("konsole")),
                 (QStringList {QStringLiteral("arg:--workdir"), QStringLiteral("arg:") + folder,
                               QStringLiteral("cwd:") + folder}));
        for (QString const& place : {folder, work, QDir::currentPath()}) {
            QVERIFY(!QFileInfo::exists(QDir(place).filePath(QStringLiteral("pwned"))));
            QVERIFY(!QFileInfo::exists(QDir(place).filePath(QStringLiteral("pwned2"))));
        }
    }

    void failures()
    {
        QString const folder = makeFolder(QStringLiteral("no terminal"));
        QVERIFY(addBrokenTerminal(QStringLiteral("xterm")));
        QCOMPARE(TerminalLauncher::openTerminal(folder), TerminalLauncher::Outcome::NoTerminal);

        QVERIFY(addFakeTerminal(QStringLiteral("kitty")));
        QCOMPARE(TerminalLauncher::openTerminal(QString()), TerminalLauncher::Outcome::FolderNotFound);
        QString const gone = makeFolder(QStringLiteral("gone"));
        QString const file = QDir(gone).filePath(QStringLiteral("b.csv"));
        QVERIFY(QDir(gone).removeRecursively());
        QCOMPARE(TerminalLauncher::openTerminal(file), TerminalLauncher::Outcome::FolderNotFound);
        QTest::qWait(200);
        QVERIFY(startedPrograms().isEmpty());
    }

    void folderToShow()
    {
        QString const folder = makeFolder(QStringLiteral("shown/inner"));
        QString const file = QDir(folder).filePath(QStringLiteral("c.csv"));
        QVERIFY(TestUtil::writeFile(file, "c\n"));
        QString const parent = QFileInfo(folder).absolutePath();

        // A file: its folder. A folder: its parent.
        QCOMPARE(TerminalLauncher::containingFolderUrl(file), QUrl::fromLocalFile(folder));
        QCOMPARE(TerminalLauncher::containingFolderUrl(folder), QUrl::fromLocalFile(parent));
        // A removed file whose folder is still there: the folder.
        QVERIFY(QFile::remove(file));
        QCOMPARE(TerminalLauncher::containingFolderUrl(file), QUrl::fromLocalFile(folder));
        // A folder that is gone: nothing.
        QCOMPARE(TerminalLauncher::containingFolderUrl(QStringLiteral("/no/such/folder/d.csv")), std::nullopt);

        // A path written with a leading "//" is a local folder, not a host.
        std::optional<QUrl> const url = TerminalLauncher::containingFolderUrl(QStringLiteral("/") + file);
        QVERIFY(url);
        QVERIFY(url->isLocalFile());
        QVERIFY(url->host().isEmpty());
        QCOMPARE(url->toLocalFile(), folder);
    }
};

QTEST_GUILESS_MAIN(TestTerminal)

#include "tst_terminal.moc"
