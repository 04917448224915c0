// The export of an open table to JSON or XML from its view, as the window
// runs it.

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include "../view/viewtestutil.h"
#include "conversion.h"
#include "offthreadsignals.h"
#include "stepturn.h"
#include "testutil.h"
#include "waitbeginhook.h"

class TestTableExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void largeTableBesideTheWindow_data();
    void largeTableBesideTheWindow();
    void stopHeardBeforeWriting_data();
    void stopHeardBeforeWriting();

private:
    QString path(QString const& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

namespace {

QByteArray bytesOf(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<no file>");
    return file.readAll();
}

} // namespace

void TestTableExport::largeTableBesideTheWindow_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("json") << true;
    QTest::newRow("xml") << false;
}

// An export of a large table reads and writes it beside the window, which
// turns its event loop meanwhile with the step shown as progress that can be
// stopped; the document is the one the conversion writes at once. A stopped
// export leaves the target as it was: an existing file keeps its bytes, a new
// one is not made, and nothing else is left in the folder.
void TestTableExport::largeTableBesideTheWindow()
{
    QFETCH(bool, json);
    FileType const type = json ? FileType::JSON : FileType::XML;
    QString const suffix = type == FileType::JSON ? QStringLiteral(".json") : QStringLiteral(".xml");
    // Rows enough for the export to leave the GUI thread.
    auto view = ViewTestUtil::makeView(60001, 3);
    TableModel& model = *view->getModel();
    OffThreadSignals model_signals(&model);

    QString const reference = path(QStringLiteral("reference") + suffix);
    QVERIFY(Conversion().convertFromTable(type, model, view->getLineEnding(), reference).success);
    QByteArray const expected = bytesOf(reference);
    QVERIFY(expected.contains("r60000c2"));

    QString const written = path(QStringLiteral("written") + suffix);
    ConversionResult result;
    StepTurn const seen =
        firstTurnDuring(model, [&] { result = Conversion().convertFromTable(type, view.get(), written); });
    QVERIFY(result.success);
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.holding);
    QVERIFY(seen.stoppable);
    QCOMPARE(seen.progress,
             type == FileType::JSON ? QStringLiteral("Exporting to JSON...") : QStringLiteral("Exporting to XML..."));
    QVERIFY(!model.isWorkerJobRunning());
    QVERIFY(!WaitProgress::isActive());
    QCOMPARE(bytesOf(written), expected);

    // Stopped at its start, over an existing file and to a new one.
    QString const existing = path(QStringLiteral("existing") + suffix);
    QVERIFY(TestUtil::writeFile(existing, "old"));
    QString const fresh = path(QStringLiteral("fresh") + suffix);
    QStringList const files = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (QString const& target : {existing, fresh}) {
        WaitBeginHook stop([] { WaitProgress::stop(); });
        ConversionResult const stopped = Conversion().convertFromTable(type, view.get(), target);
        QVERIFY(stop.ran());
        QVERIFY(!stopped.success);
        QVERIFY(stopped.canceled);
        QVERIFY(!model.isWorkerJobRunning());
    }
    QCOMPARE(bytesOf(existing), QByteArray("old"));
    QVERIFY(!QFile::exists(fresh));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);

    QVERIFY(model_signals.watchedSignals() > 0);
    QCOMPARE(model_signals.offThread(), QStringList());
}

QTEST_MAIN(TestTableExport)

void TestTableExport::stopHeardBeforeWriting_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("stopped_at");
    // The JSON export lists the records' places, then groups the entries of
    // the whole table; the XML export groups them at once. Each stop comes
    // at a question asked in one of those passes.
    QTest::newRow("json, records listed") << true << 3000 << 3 << 2;
    QTest::newRow("json, entries grouped") << true << 600 << 5 << 3;
    QTest::newRow("xml, entries grouped") << false << 3000 << 3 << 2;
}

// An export lists and groups the entries of the whole table before it
// writes the first one: a stop is heard while it does, with nothing written
// yet, and no file is made.
void TestTableExport::stopHeardBeforeWriting()
{
    QFETCH(bool, json);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, stopped_at);
    auto view = ViewTestUtil::makeView(rows, columns);
    QString const target = path(json ? QStringLiteral("early.json") : QStringLiteral("early.xml"));
    int questions = 0;
    float told = -1;
    ConversionResult const result = Conversion().convertFromTable(
        json ? FileType::JSON : FileType::XML, *view->getModel(), view->getLineEnding(), target, [&](float fraction) {
            if (++questions < stopped_at)
                return true;
            told = fraction;
            return false;
        });
    QVERIFY(result.canceled);
    QCOMPARE(questions, stopped_at);
    QCOMPARE(told, 0.0f);
    QVERIFY(!QFile::exists(target));
}

#include "tst_tableexport.moc"
