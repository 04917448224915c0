/*
 * Checks how a file dialog's answer becomes a path, with no dialog opened: an installed answerer
 * receives the request and returns the names a user would have picked. A save goes from the caller
 * to the answerer and then through the suffix correction, which reads the filter as the answerer
 * left it. The correction is also called directly, so a wrong suffix can be told from a mistake in
 * the steps around it. The answerer is static state shared by all tests and has to be removed
 * after use.
 */
#include <QtTest/QtTest>

#include "filedialoghelper.h"

// The save dialog's wrapper: the suffix a chosen name gets from the selected
// filter, and what the scripted answerer sees and may change.
class TestFileDialogHelper : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and data row. The answerers capture locals by
    // reference, so one left installed would reach into a finished stack frame.
    void cleanup() { FileDialogHelper::setAnswerer({}); }
    void correctSaveSuffix_data();
    void correctSaveSuffix();
    void correctSaveSuffixWithoutFilter();
    void nativeDialogNeverSwitchedOff_data();
    void nativeDialogNeverSwitchedOff();

    // These rows run the whole save call, unlike those of correctSaveSuffix, which feed the
    // correction alone.
    void saveSuffix_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expected");

        QTest::newRow("csv filter") << "/d/table"
                                    << "CSV File (*.csv)"
                                    << "/d/table.csv";
        // The first pattern decides when a filter names several: "*.txt *.csv" gives ".txt".
        QTest::newRow("first of several") << "/d/table"
                                          << "Text (*.txt *.csv)"
                                          << "/d/table.txt";
        QTest::newRow("own suffix kept") << "/d/table.tsv"
                                         << "CSV File (*.csv)"
                                         << "/d/table.tsv";
        QTest::newRow("typed suffix the filter lacks") << "/d/report.txt"
                                                       << "CSV File (*.csv)"
                                                       << "/d/report.txt";
        // "*.*" names no definite suffix, so the name stays bare.
        QTest::newRow("all files") << "/d/table"
                                   << "All Files (*.*)"
                                   << "/d/table";
        QTest::newRow("no extension") << "/d/table"
                                      << "No Extension (*.)"
                                      << "/d/table";
        // A lone dot at the end counts as no suffix and is not doubled: "/d/table." becomes
        // "/d/table.csv", not "/d/table..csv".
        QTest::newRow("trailing dot") << "/d/table."
                                      << "CSV File (*.csv)"
                                      << "/d/table.csv";
        // A dot counts only after the last slash; otherwise "/d.x/table" would seem to have a
        // suffix already and miss its ".tsv".
        QTest::newRow("dot in folder") << "/d.x/table"
                                       << "TSV File (*.tsv)"
                                       << "/d.x/table.tsv";
        // An empty path is how the caller learns of a cancel. A suffix added to it would give
        // ".csv", which looks like a chosen file.
        QTest::newRow("cancelled") << ""
                                   << "CSV File (*.csv)"
                                   << "";
    }

    void saveSuffix()
    {
        QFETCH(QString, answer);
        QFETCH(QString, selected);
        QFETCH(QString, expected);
        // Cancelling is expressed as an empty list, not as a list that holds an empty string.
        FileDialogHelper::setAnswerer(
            [&](FileDialogHelper::Request const&) { return answer.isEmpty() ? QStringList() : QStringList {answer}; });
        // A separate copy, because the call gets its address and may write to it, while selected
        // also serves as the list of filters.
        QString filter = selected;
        QCOMPARE(FileDialogHelper::getSaveFileName(nullptr, QStringLiteral("Save File"), QString(), selected, &filter),
                 expected);
    }

    // The answerer sees the request as the caller made it and may pick
    // another filter, which the caller gets back and which gives the suffix.
    void saveRequest()
    {
        // Keeps a copy for the checks after the call, since the request is handed to the answerer
        // by reference.
        FileDialogHelper::Request seen;
        // Writes through selected_filter without a null check. The last call of this test passes
        // nullptr for the filter, so it relies on the request still carrying a usable pointer.
        FileDialogHelper::setAnswerer([&](FileDialogHelper::Request const& request) {
            seen = request;
            *request.selected_filter = QStringLiteral("TSV File (*.tsv)");
            return QStringList {QStringLiteral("/d/out")};
        });
        QString const filter = QStringLiteral("All Files (*.*);;CSV File (*.csv);;TSV File (*.tsv)");
        // Starts as CSV so that the result shows which filter was used: "/d/out.csv" would mean
        // the caller's, "/d/out.tsv" the one the answerer switched to.
        QString selected = QStringLiteral("CSV File (*.csv)");
        QString const path =
            FileDialogHelper::getSaveFileName(nullptr, QStringLiteral("Save File"), QStringLiteral("/d/in.csv"), filter,
                                              &selected, QFileDialog::DontUseNativeDialog);
        QCOMPARE(seen.kind, FileDialogHelper::Kind::SAVE_FILE_NAME);
        QCOMPARE(seen.caption, QStringLiteral("Save File"));
        QCOMPARE(seen.dir, QStringLiteral("/d/in.csv"));
        QCOMPARE(seen.filter, filter);
        // The desktop's own dialog is never switched off.
        QVERIFY(!seen.options.testFlag(QFileDialog::DontUseNativeDialog));
        QCOMPARE(selected, QStringLiteral("TSV File (*.tsv)"));
        QCOMPARE(path, QStringLiteral("/d/out.tsv"));

        // A caller that does not want the filter back still gets the suffix
        // of the one the user chose.
        QCOMPARE(FileDialogHelper::getSaveFileName(nullptr, QString(), QString(), filter, nullptr),
                 QStringLiteral("/d/out.tsv"));
    }
};

// The pure correction the save dialog's answer goes through.
void TestFileDialogHelper::correctSaveSuffix_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QString const csv_tsv = QStringLiteral("CSV files (*.csv *.tsv)");
    QTest::newRow("no suffix") << "report" << csv_tsv << "report.csv";
    QTest::newRow("second suffix") << "report.tsv" << csv_tsv << "report.tsv";
    // The typed case survives; the suffix is neither lowered nor doubled to "report.TSV.csv".
    QTest::newRow("suffix in upper case") << "report.TSV" << csv_tsv << "report.TSV";
    QTest::newRow("trailing dot") << "report." << csv_tsv << "report.csv";
    QTest::newRow("dot in a folder name") << "/home/a.b/report" << csv_tsv << "/home/a.b/report.csv";
    // A suffix the user typed is kept even when the filter does not name it.
    QTest::newRow("other typed suffix") << "report.txt" << csv_tsv << "report.txt";
    QTest::newRow("all files") << "report"
                               << "All files (*)"
                               << "report";
    // A bare pattern, without a description or parentheses, is accepted as a filter too.
    QTest::newRow("star dot star") << "report"
                                   << "*.*"
                                   << "report";
    QTest::newRow("star dot star named") << "report"
                                         << "All Files (*.*)"
                                         << "report";
    // Were the semicolon taken as part of the pattern, the suffix would come out as ".txt;"
    // instead of ".txt".
    QTest::newRow("semicolon ends a pattern") << "t"
                                              << "Text (*.txt;*.csv)"
                                              << "t.txt";
    QTest::newRow("cancelled") << "" << csv_tsv << "";
}

void TestFileDialogHelper::correctSaveSuffix()
{
    QFETCH(QString, answer);
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(FileDialogHelper::correctSaveSuffix(answer, &filter), expected);
}

void TestFileDialogHelper::correctSaveSuffixWithoutFilter()
{
    // Without a filter there is nothing to take a suffix from, so the name comes back as it is.
    // Even the trailing dot of "r." stays, which a filter with a suffix would have replaced.
    QCOMPARE(FileDialogHelper::correctSaveSuffix(QStringLiteral("report"), nullptr), QStringLiteral("report"));
    QCOMPARE(FileDialogHelper::correctSaveSuffix(QStringLiteral("r."), nullptr), QStringLiteral("r."));
}

void TestFileDialogHelper::nativeDialogNeverSwitchedOff_data()
{
    // The kind travels as an int, which QFETCH and QCOMPARE can handle and print without further
    // support for the enum.
    QTest::addColumn<int>("kind");
    QTest::newRow("open names") << int(FileDialogHelper::Kind::OPEN_FILE_NAMES);
    QTest::newRow("open name") << int(FileDialogHelper::Kind::OPEN_FILE_NAME);
    QTest::newRow("save name") << int(FileDialogHelper::Kind::SAVE_FILE_NAME);
    QTest::newRow("folder") << int(FileDialogHelper::Kind::EXISTING_DIRECTORY);
}

void TestFileDialogHelper::nativeDialogNeverSwitchedOff()
{
    QFETCH(int, kind);
    // Collects requests in a list, so that a wrapper which asked twice would be noticed.
    std::vector<FileDialogHelper::Request> seen;
    FileDialogHelper::setAnswerer([&](FileDialogHelper::Request const& request) {
        seen.push_back(request);
        return QStringList {QStringLiteral("/d/x")};
    });
    // The two other flags are there to show that just the one flag is removed and the options are
    // not simply reset.
    QFileDialog::Options const options =
        QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks;
    QString selected = QStringLiteral("CSV (*.csv)");
    QString answer;
    switch (FileDialogHelper::Kind(kind)) {
    case FileDialogHelper::Kind::OPEN_FILE_NAMES:
        // value(0) yields an empty string for an empty list, so a lost answer fails the last check
        // instead of stopping the program.
        answer =
            FileDialogHelper::getOpenFileNames(nullptr, QString(), QString(), selected, &selected, options).value(0);
        break;
    case FileDialogHelper::Kind::OPEN_FILE_NAME:
        answer = FileDialogHelper::getOpenFileName(nullptr, QString(), QString(), selected, &selected, options);
        break;
    case FileDialogHelper::Kind::SAVE_FILE_NAME:
        // The suffix correction applies here as well and makes "/d/x" into "/d/x.csv", which is
        // why the last check compares only the start.
        answer = FileDialogHelper::getSaveFileName(nullptr, QString(), QString(), selected, &selected, options);
        break;
    case FileDialogHelper::Kind::EXISTING_DIRECTORY:
        answer = FileDialogHelper::getExistingDirectory(nullptr, QString(), QString(), options);
        break;
    }
    // Must come before the uses of front(): QCOMPARE leaves the function on a mismatch, so an
    // empty list is never read.
    QCOMPARE(seen.size(), std::size_t(1));
    QCOMPARE(int(seen.front().kind), kind);
    QVERIFY(!seen.front().options.testFlag(QFileDialog::DontUseNativeDialog));
    // Everything else goes through unchanged.
    QVERIFY(seen.front().options.testFlag(QFileDialog::ShowDirsOnly));
    QVERIFY(seen.front().options.testFlag(QFileDialog::DontResolveSymlinks));
    QVERIFY(answer.startsWith(QStringLiteral("/d/x")));
}

// A core application is enough because the answerer takes the place of the dialogs; a real
// QFileDialog is a widget and would need a QApplication.
QTEST_GUILESS_MAIN(TestFileDialogHelper)
#include "tst_filedialoghelper.moc"
