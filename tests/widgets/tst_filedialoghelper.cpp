#include <QtTest/QtTest>

#include "filedialoghelper.h"

// The save dialog's wrapper: the suffix a chosen name gets from the selected
// filter, and what the scripted answerer sees and may change.
class TestFileDialogHelper : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { FileDialogHelper::setAnswerer({}); }

    void saveSuffix_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expected");

        QTest::newRow("csv filter") << "/d/table" << "CSV File (*.csv)" << "/d/table.csv";
        QTest::newRow("first of several") << "/d/table" << "Text (*.txt *.csv)" << "/d/table.txt";
        QTest::newRow("own suffix kept") << "/d/table.tsv" << "CSV File (*.csv)" << "/d/table.tsv";
        QTest::newRow("all files") << "/d/table" << "All Files (*.*)" << "/d/table";
        QTest::newRow("no extension") << "/d/table" << "No Extension (*.)" << "/d/table";
        QTest::newRow("trailing dot") << "/d/table." << "CSV File (*.csv)" << "/d/table.csv";
        QTest::newRow("dot in folder") << "/d.x/table" << "TSV File (*.tsv)" << "/d.x/table.tsv";
        QTest::newRow("cancelled") << "" << "CSV File (*.csv)" << "";
    }

    void saveSuffix()
    {
        QFETCH(QString, answer);
        QFETCH(QString, selected);
        QFETCH(QString, expected);
        FileDialogHelper::setAnswerer([&](FileDialogHelper::Request const&) {
            return answer.isEmpty() ? QStringList() : QStringList {answer};
        });
        QString filter = selected;
        QCOMPARE(FileDialogHelper::getSaveFileName(nullptr, QStringLiteral("Save File"), QString(), selected, &filter),
                 expected);
    }

    // The answerer sees the request as the caller made it and may pick
    // another filter, which the caller gets back and which gives the suffix.
    void saveRequest()
    {
        FileDialogHelper::Request seen;
        FileDialogHelper::setAnswerer([&](FileDialogHelper::Request const& request) {
            seen = request;
            *request.selected_filter = QStringLiteral("TSV File (*.tsv)");
            return QStringList {QStringLiteral("/d/out")};
        });
        QString const filter = QStringLiteral("All Files (*.*);;CSV File (*.csv);;TSV File (*.tsv)");
        QString selected = QStringLiteral("CSV File (*.csv)");
        QString const path = FileDialogHelper::getSaveFileName(nullptr, QStringLiteral("Save File"),
                                                               QStringLiteral("/d/in.csv"), filter, &selected,
                                                               QFileDialog::DontUseNativeDialog);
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

QTEST_GUILESS_MAIN(TestFileDialogHelper)
#include "tst_filedialoghelper.moc"
