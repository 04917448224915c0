#include <QtTest/QtTest>

#include <QtCore/QStandardPaths>

#include "appdata.h"
#include "preferencefiles.h"
#include "startupfiles.h"

using State = StartupFiles::FileState;
Q_DECLARE_METATYPE(StartupFiles::FileState)

namespace {

QByteArray readAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeAll(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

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
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
        folder = Utilities::getAppDataLocation();
        QVERIFY(folder.startsWith(QDir::homePath()));
    }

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

        StartupFiles::prepare();
        QString const path = filePath(which);
        QString const backup = path + QStringLiteral(".bak");
        QByteArray original;
        if (damage == u"unreadable") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path)); // exists, but no file can be read from it
        } else {
            original = damage == u"empty" ? QByteArray() : readAll(path).replace(',', ';');
            QVERIFY(writeAll(path, original));
        }
        if (damage == u"backup blocked") {
            QVERIFY(QDir().mkdir(backup));
            QVERIFY(writeAll(backup + QStringLiteral("/keep"), "x"));
        }

        StartupFiles::Result const result = StartupFiles::prepare();
        QCOMPARE(stateOf(result, which), state);
        QVERIFY(!StartupFiles::migrates(state));
        for (int other = 0; other < 3; ++other) {
            if (other != which)
                QCOMPARE(stateOf(result, other), State::Valid);
        }
        QVERIFY(result.message.contains(QFileInfo(path).fileName()));

        switch (state) {
        case State::Replaced:
            QCOMPARE(readAll(backup), original);
            QVERIFY(result.message.contains(backup));
            QVERIFY(readAll(path) != original);
            QCOMPARE(StartupFiles::prepare().message, QString()); // valid again
            break;
        case State::Unreadable:
            QVERIFY(QFileInfo(path).isDir());
            QVERIFY(!QFileInfo::exists(backup));
            break;
        default:
            QCOMPARE(readAll(path), original);
            QVERIFY(QFileInfo(backup).isDir());
        }
    }
};

QTEST_MAIN(TestStartupFiles)
#include "tst_startupfiles.moc"
