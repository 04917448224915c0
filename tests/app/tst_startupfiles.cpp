/*
 * Runs StartupFiles::prepare() on real files in a test-mode data folder and checks both the result
 * it returns and what it leaves on disk. The tests on damage call it once to create the defaults,
 * spoil a file, call it again, then compare the state, the message and the bytes of the file and
 * its backup. An index from 0 to 2 stands for settings, shortcuts or extensions, so one test body
 * serves all three files. The folder is deleted before each data row, so no row sees the backups
 * of another.
 */
#include <QtTest/QtTest>

#include <QtCore/QStandardPaths>

#include <sys/stat.h>

#include "appdata.h"
#include "preferencefiles.h"
#include "startupfiles.h"

using State = StartupFiles::FileState;
// Makes the enum storable in a QVariant, which addColumn<State>() and QFETCH need. The macro has
// to stand at global scope, hence its place before the anonymous namespace.
Q_DECLARE_METATYPE(StartupFiles::FileState)

namespace {

// A failed open gives a marker text instead of an empty array. In the "emptied" rows the expected
// backup is empty, so a missing backup would otherwise compare equal and pass.
QByteArray readAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Replaces the whole content. A short write counts as failure, because write() returns the number
// of bytes taken, or -1 on error.
bool writeAll(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Maps the row index to a path: 0 settings, 1 shortcuts, anything else extensions. stateOf() must
// keep the same order, or a test would damage one file and check the state of another.
QString filePath(int which)
{
    switch (which) {
    case 0:
        return Utilities::getSettingsFilepath();
    case 1:
        return Utilities::getShortcutsFilepath();
    default:
        return Utilities::getExtensionsFilepath();
    }
}

State stateOf(StartupFiles::Result const& result, int which)
{
    return which == 0 ? result.settings : which == 1 ? result.shortcuts : result.extensions;
}

} // namespace

class TestStartupFiles : public QObject {
    Q_OBJECT

    QString folder;

private slots:
    // Test mode makes QStandardPaths answer with separate test locations. It has to be on before
    // the folder is looked up, since init() deletes whatever folder is stored here.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
        folder = Utilities::getAppDataLocation();
        // When initTestCase() fails, Qt Test runs none of the test functions, so init() does not
        // delete a folder outside the home directory. An empty path fails here too.
        QVERIFY(folder.startsWith(QDir::homePath()));
    }

    // Qt Test calls this before each test function and again before each data row. A ".bak" left
    // by an earlier row would take the first backup name and push the next backup to ".1.bak".
    void init() { QDir(folder).removeRecursively(); }

    void firstAndNextStart()
    {
        StartupFiles::Result const first = StartupFiles::prepare();
        QVERIFY(!first.folder_existed);
        QVERIFY(first.first_start);
        QCOMPARE(first.settings, State::Missing);
        QCOMPARE(first.shortcuts, State::Missing);
        QCOMPARE(first.extensions, State::Missing);
        QVERIFY(first.message.isEmpty());
        QVERIFY(PreferenceFiles::testSettingsFileValidity());
        QVERIFY(PreferenceFiles::testShortcutsFileValidity());
        QVERIFY(PreferenceFiles::testExtensionsFileValidity());
        QVERIFY(QFileInfo::exists(Utilities::getTutorialFilepath()));

        // Taken after the defaults were written, so the comparison below shows that a second start
        // leaves a valid file byte for byte as it was.
        QByteArray const settings = readAll(Utilities::getSettingsFilepath());
        StartupFiles::Result const next = StartupFiles::prepare();
        QVERIFY(next.folder_existed);
        QVERIFY(!next.first_start);
        QCOMPARE(next.settings, State::Valid);
        QCOMPARE(next.shortcuts, State::Valid);
        QCOMPARE(next.extensions, State::Valid);
        QVERIFY(next.message.isEmpty());
        QCOMPARE(readAll(Utilities::getSettingsFilepath()), settings);

        // The tutorial deleted by the user makes the next start a first one.
        QVERIFY(QFile::remove(Utilities::getTutorialFilepath()));
        QVERIFY(StartupFiles::prepare().first_start);
    }

    // Three files times four kinds of damage give twelve rows. String literals streamed into a row
    // are stored as QString, which matches the "damage" column.
    void damagedFile_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<State>("state");

        for (int which = 0; which < 3; ++which) {
            QByteArray const name = QFileInfo(filePath(which)).completeBaseName().toUtf8();
            QTest::addRow("%s re-saved with ;", name.constData()) << which << "semicolons" << State::Replaced;
            QTest::addRow("%s emptied", name.constData()) << which << "empty" << State::Replaced;
            QTest::addRow("%s unreadable", name.constData()) << which << "unreadable" << State::Unreadable;
            QTest::addRow("%s backup blocked", name.constData()) << which << "backup blocked" << State::NotReplaced;
        }
    }

    // An invalid file is kept as "<name>.bak" before the defaults replace it;
    // a file that cannot be read, or cannot be backed up, is left alone. The
    // message names what happened; the other files are not touched.
    void damagedFile()
    {
        QFETCH(int, which);
        QFETCH(QString, damage);
        QFETCH(State, state);

        // Creates the folder and valid defaults, so that the damage below is the one thing wrong
        // at the next call.
        StartupFiles::prepare();
        QString const path = filePath(which);
        QString const backup = path + QStringLiteral(".bak");
        QByteArray original;
        if (damage == u"unreadable") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path)); // exists, but no file can be read from it
        } else {
            // The "backup blocked" rows take this path as well, so their file is also invalid. The
            // semicolon damage relies on the default file holding at least one comma; without one
            // the file would stay valid.
            original = damage == u"empty" ? QByteArray() : readAll(path).replace(',', ';');
            QVERIFY(writeAll(path, original));
        }
        if (damage == u"backup blocked") {
            // Every name a backup may take is held by a folder.
            for (int n = 0; n < StartupFiles::kMaxBackups; ++n)
                QVERIFY(QDir().mkdir(StartupFiles::backupPath(path, n)));
            // A folder with something in it cannot be removed by a plain rmdir, so the first
            // backup name stays taken even if an empty folder would be cleared away.
            QVERIFY(writeAll(backup + QStringLiteral("/keep"), "x"));
        }

        StartupFiles::Result const result = StartupFiles::prepare();
        QCOMPARE(stateOf(result, which), state);
        QVERIFY(!StartupFiles::migrates(state));
        // Damage to one file must not change the verdict on the two others.
        for (int other = 0; other < 3; ++other) {
            if (other != which)
                QCOMPARE(stateOf(result, other), State::Valid);
        }
        QVERIFY(result.message.contains(QFileInfo(path).fileName()));

        switch (state) {
        case State::Replaced:
            QCOMPARE(readAll(backup), original);
            QVERIFY(result.message.contains(backup));
            // Together with the empty message of the next call, this shows that the defaults were
            // written in place of the damaged bytes.
            QVERIFY(readAll(path) != original);
            QCOMPARE(StartupFiles::prepare().message, QString()); // valid again
            break;
        case State::Unreadable:
            QVERIFY(QFileInfo(path).isDir());
            QVERIFY(!QFileInfo::exists(backup));
            break;
        // Of the states used in the rows, NotReplaced is the one that arrives here: the damaged
        // bytes are still in place and the blocking folder still holds the backup name.
        default:
            QCOMPARE(readAll(path), original);
            QVERIFY(QFileInfo(backup).isDir());
        }
    }

    void keepsEveryBackup_data()
    {
        QTest::addColumn<int>("which");
        for (int which = 0; which < 3; ++which)
            QTest::newRow(QFileInfo(filePath(which)).completeBaseName().toUtf8().constData()) << which;
    }

    // A file found invalid on several starts leaves one backup per start,
    // each under a name of its own that the message gives.
    void keepsEveryBackup()
    {
        QFETCH(int, which);
        StartupFiles::prepare();
        QString const path = filePath(which);
        // The first backup has no number and later ones carry it before ".bak", so index 2 gives
        // ".2.bak".
        QStringList const expected {path + QStringLiteral(".bak"), path + QStringLiteral(".1.bak"),
                                    path + QStringLiteral(".2.bak")};
        // Start 1, for example, writes "damaged on start 1", expects it in ".1.bak" and checks
        // that ".bak" still reads "damaged on start 0".
        for (int start = 0; start < 3; ++start) {
            QByteArray const damaged = "damaged on start " + QByteArray::number(start);
            QVERIFY(writeAll(path, damaged));
            StartupFiles::Result const result = StartupFiles::prepare();
            QCOMPARE(stateOf(result, which), State::Replaced);
            QVERIFY2(result.message.contains(QStringLiteral("\"%1\"").arg(expected.at(start))),
                     qPrintable(result.message));
            for (int earlier = 0; earlier <= start; ++earlier)
                QCOMPARE(readAll(expected.at(earlier)), "damaged on start " + QByteArray::number(earlier));
            QCOMPARE(StartupFiles::backupPath(path, start), expected.at(start));
        }
        // Three starts use up indexes 0 to 2. A file at index 3 would mean that some start made
        // more than one backup.
        QVERIFY(!QFileInfo::exists(StartupFiles::backupPath(path, 3)));
    }

    void onlyRegularFilesAreKept_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("permissions"); // of the backup; -1: none made

        // Reading /dev/zero never reaches an end, and opening a pipe for reading normally blocks
        // until a writer appears. Code that read these before looking at the file type would hang
        // here.
        QTest::newRow("link to /dev/zero") << "link to /dev/zero" << State::Discarded << false << -1;
        QTest::newRow("named pipe") << "fifo" << State::Discarded << false << -1;
        // The expected mode is that of the source with the group and other bits cleared: 0666 and
        // 0640 both become 0600, while 0400 stays 0400.
        QTest::newRow("world-writable file") << "0666" << State::Replaced << true << 0600;
        QTest::newRow("read-only file") << "0400" << State::Replaced << true << 0400;
        QTest::newRow("group-readable file") << "0640" << State::Replaced << true << 0600;
        QTest::newRow("link to a file elsewhere") << "link to a file" << State::Replaced << true << 0600;
        QTest::newRow("too large to copy") << "too large" << State::NotReplaced << false << -1;
    }

    // A backup is made only of a regular file of bounded size, with no more
    // than its owner's permissions; what is not a regular file is replaced
    // and the message says plainly that nothing of it was kept.
    void onlyRegularFilesAreKept()
    {
        QFETCH(QString, kind);
        QFETCH(State, state);
        QFETCH(bool, kept);
        QFETCH(int, permissions);

        StartupFiles::prepare();
        QString const path = Utilities::getSettingsFilepath();
        QString const backup = StartupFiles::backupPath(path, 0);
        // The name has to be free first, because both mkfifo() and QFile::link() fail on an
        // existing one.
        QVERIFY(QFile::remove(path));
        QByteArray original = "not a preference file";
        QString const elsewhere = QDir(folder).filePath(QStringLiteral("elsewhere.txt"));
        if (kind == u"link to /dev/zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == u"fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"link to a file") {
            QVERIFY(writeAll(elsewhere, original));
            QVERIFY(QFile::link(elsewhere, path));
        } else if (kind == u"too large") {
            // One byte over the limit, the smallest size that must be refused.
            original = QByteArray(StartupFiles::kMaxBackupBytes + 1, 'x');
            QVERIFY(writeAll(path, original));
        } else {
            QVERIFY(writeAll(path, original));
            // The row name doubles as the mode and is read as octal. It is set after writing,
            // since a file with mode 0400 could not normally be opened for writing, and by chmod()
            // because the umask would alter a mode given at creation.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(kind.toInt(nullptr, 8))), 0);
        }

        StartupFiles::Result const result = StartupFiles::prepare();
        QCOMPARE(result.settings, state);
        QVERIFY(!StartupFiles::migrates(state));
        QVERIFY2(result.message.contains(QFileInfo(path).fileName()), qPrintable(result.message));
        QCOMPARE(QFileInfo::exists(backup), kept);
        if (kept) {
            QCOMPARE(readAll(backup), original);
            QVERIFY2(result.message.contains(QStringLiteral("was kept as \"%1\"").arg(backup)),
                     qPrintable(result.message));
            // The keyword struct is needed because a function named stat hides the type of that
            // name.
            struct stat status { };
            QCOMPARE(::stat(QFile::encodeName(backup).constData(), &status), 0);
            QCOMPARE(int(status.st_mode & 0777), permissions);
            QVERIFY(S_ISREG(status.st_mode));
        } else {
            QVERIFY2(!result.message.contains(QStringLiteral("was kept as")), qPrintable(result.message));
            QString const plainly = state == State::Discarded ? QStringLiteral("nothing of it was kept")
                                                              : QStringLiteral("It was left as it is");
            QVERIFY2(result.message.contains(plainly), qPrintable(result.message));
        }
        if (state == State::NotReplaced) {
            QCOMPARE(readAll(path).size(), original.size());
        } else {
            // A regular file of the defaults stands in its place; a file the
            // link pointed to is not touched.
            QVERIFY(QFileInfo(path).isFile());
            QVERIFY(!QFileInfo(path).isSymLink());
            QVERIFY(PreferenceFiles::testSettingsFileValidity());
            // Writing the defaults through the link would have changed the target, so its bytes
            // are compared as well.
            if (kind == u"link to a file")
                QCOMPARE(readAll(elsewhere), original);
        }
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestStartupFiles)
#include "tst_startupfiles.moc"
