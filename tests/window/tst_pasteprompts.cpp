/*
 * Runs the paste, parse and copy commands of a window and answers their prompts one step at a
 * time, then checks the cells, the clipboard and the number of undo steps. PromptTest::Window
 * holds the table and the selection and reports the open prompt; its title is "(none)" once the
 * prompt has closed. Table lines separate cells with "|", and the expected cells also separate
 * rows with "/". The answers have to come in the order of the prompt's steps, since each one
 * decides which step follows.
 */
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>

#include "prompttestutil.h"
#include "windowtestaccess.h"

// The prompts that move cell data: the format and delimiter of a special
// paste, the format, delimiter and placement of a parse of the selected
// cells, and the header question of the Markdown and HTML copies. The
// clipboard is the offscreen platform's, inside this process.

class TestPastePrompts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }

    void pasteSpecial_data();
    void pasteSpecial();
    void parseAsTable_data();
    void parseAsTable();
    void parseKeepsTheDelimiterForLaterParses();
    void copyHeaderQuestion_data();
    void copyHeaderQuestion();
};

// ---- Paste special ------------------------------------------------------------------------------

void TestPastePrompts::pasteSpecial_data()
{
    // The table starts with a dash in each of its four cells, so a dash in the expected text marks
    // a cell that the paste has not touched.
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("cells");

    // The text holds a tab and a semicolon in each line, so every delimiter splits it differently:
    // the tab into "1" and "2;3", the semicolon into "1<tab>2" and "3".
    QString const mixed = QStringLiteral("1\t2;3\n4\t5;6");
    // The delimiter step: nothing and a line break become a tab; only the
    // first character counts.
    QTest::newRow("delimiter: nothing") << mixed << QStringList {"Delimiter", ""} << "1|2;3/4|5;6";
    // This is a backslash and a letter, as a user would type them. Escapes are read before the
    // text is cut to one character, or the delimiter would be the backslash.
    QTest::newRow("delimiter: \\n") << mixed << QStringList {"Delimiter", "\\n"} << "1|2;3/4|5;6";
    QTest::newRow("delimiter: \\t") << mixed << QStringList {"Delimiter", "\\t"} << "1|2;3/4|5;6";
    QTest::newRow("delimiter: ;;") << mixed << QStringList {"Delimiter", ";;"} << "1\t2|3/4\t5|6";
    // No line contains a comma, so each line stays whole in the first column, with the same result
    // as the straight text below.
    QTest::newRow("delimiter: ,") << mixed << QStringList {"Delimiter", ","} << "1\t2;3|-/4\t5;6|-";
    QTest::newRow("straight text") << mixed << QStringList {"Straight Text (single column)"} << "1\t2;3|-/4\t5;6|-";
    QTest::newRow("markdown") << "| a | b |\n|---|---|\n| 1 | 2 |" << QStringList {"Markdown"} << "a|b/1|2";
    QTest::newRow("html") << "<table><tr><td>a</td><td>b</td></tr><tr><td>1</td><td>2</td></tr></table>"
                          << QStringList {"HTML"} << "a|b/1|2";
    QTest::newRow("auto-detect") << "x\ty\nz\tw" << QStringList {"Auto-Detect Format"} << "x|y/z|w";
    // An unknown format closes the prompt without a paste and without an undo step.
    QTest::newRow("no such format") << mixed << QStringList {"zzz"} << "-|-/-|-";
}

void TestPastePrompts::pasteSpecial()
{
    QFETCH(QString, clipboard);
    QFETCH(QStringList, answers);
    QFETCH(QString, cells);

    PromptTest::Window w({"-|-", "-|-"});
    QVERIFY(w.exposed);
    // Only the cell at row 0, column 0 is the target; the pasted rows and columns spread from
    // there.
    w.select(QStringLiteral("c0.0*"));
    QGuiApplication::clipboard()->setText(clipboard);
    QVERIFY(w.window.commandPasteCellsSpecial());
    QCOMPARE(w.title(), QStringLiteral("Select Paste Format:"));
    // Rows with a single answer finish after the format step. For the others the second round
    // meets the delimiter step, which has to show the format chosen before.
    for (QString const& answer : answers) {
        if (w.title() == QLatin1String("Type in a Delimiter:")) {
            QCOMPARE(w.rows(), QStringList {QStringLiteral("Select Paste Format: | Delimiter")});
            QVERIFY(w.description().contains(QStringLiteral("Hit enter for tab.")));
        }
        w.answer(answer);
    }
    QCOMPARE(w.title(), QStringLiteral("(none)"));
    QCOMPARE(w.rows(), QStringList());
    QCOMPARE(w.cells(), cells);
    // A paste counts as one undo step however many cells it fills. Where the cells are unchanged,
    // no step may be left behind.
    QCOMPARE(w.undoCount(), cells == QLatin1String("-|-/-|-") ? 0 : 1);
}

// ---- Parse as table -----------------------------------------------------------------------------

void TestPastePrompts::parseAsTable_data()
{
    // In the row "delimiter nothing", the answer "zzz" matches neither placement, and the parse
    // overwrites: "x" gives way to "b", and "z" is emptied because its line has nothing to parse.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("answers");
    // The rows above "Insert or Overwrite?".
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("cells");

    // The second column tells the two placements apart. Overwriting replaces "x" and "y" with "b"
    // and "d"; inserting moves them on to a third column.
    QStringList const semicolons {"a;b|x", "c;d|y"};
    QTest::newRow("delimiter ;, overwrite")
        << semicolons << QStringList {"Delimiter", ";", "Overwrite Existing Data"}
        << QStringList {"Select Parse Format: | Delimiter", "Type in a Delimiter: | ;"} << "a|b/c|d";
    QTest::newRow("delimiter ;, insert") << semicolons << QStringList {"Delimiter", ";", "Insert New Columns"}
                                         << QStringList {"Select Parse Format: | Delimiter", "Type in a Delimiter: | ;"}
                                         << "a|b|x/c|d|y";
    // Nothing typed: a tab, shown as "(tab)".
    QTest::newRow("delimiter nothing") << QStringList {"a\tb|x", "|z"} << QStringList {"Delimiter", "", "zzz"}
                                       << QStringList {"Select Parse Format: | Delimiter",
                                                       "Type in a Delimiter: | (tab)"}
                                       << "a|b/|";
    // A cell of Markdown (its pipes written as "¦" here, the cell separator
    // of these lines being "|").
    QTest::newRow("markdown") << QStringList {"¦ p ¦ q ¦\n¦---¦---¦\n¦ 1 ¦ 2 ¦", "|z"}
                              << QStringList {"Markdown", "Overwrite Existing Data"}
                              << QStringList {"Select Parse Format: | Markdown"} << "p|q/1|2";
}

void TestPastePrompts::parseAsTable()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, rows);
    QFETCH(QString, cells);

    PromptTest::Window w(lines);
    QVERIFY(w.exposed);
    for (int row = 0; row < lines.size(); ++row) {
        // The pipes are put back straight into the table data, after the lines have been split
        // into cells. This must not add an undo step, as exactly one is expected at the end.
        QString const text = w.cell(row, 0);
        if (text.contains(QChar(0xA6)))
            w.model->tableData.setValueRaw(row, 0, QString(text).replace(QChar(0xA6), QLatin1Char('|')), false);
    }
    // Every line's first cell: a run of cells read as one table.
    w.select(QStringLiteral("t0.0-%1.0*0.0").arg(lines.size() - 1));
    QVERIFY(w.window.commandParseSelectedCellContentsAsTable());
    QCOMPARE(w.title(), QStringLiteral("Select Parse Format:"));
    for (QString const& answer : answers) {
        // By the last step the prompt lists all earlier answers, so the rows are compared only
        // here.
        if (w.title() == QLatin1String("Insert or Overwrite?"))
            QCOMPARE(w.rows(), rows);
        w.answer(answer);
    }
    QCOMPARE(w.title(), QStringLiteral("(none)"));
    QCOMPARE(w.rows(), QStringList());
    QCOMPARE(w.cells(), cells);
    QCOMPARE(w.undoCount(), 1);
}

// The delimiter stays in the window; a parse in another format leaves it
// and does not use it.
void TestPastePrompts::parseKeepsTheDelimiterForLaterParses()
{
    // Each cell suits a different delimiter, so the result shows which one a parse has used.
    PromptTest::Window w({"a;b", "x\ty"});
    QVERIFY(w.exposed);
    w.select(QStringLiteral("c0.0*"));
    QVERIFY(w.window.commandParseSelectedCellContentsAsTable());
    w.answer(QStringLiteral("Delimiter"));
    w.answer(QStringLiteral(";"));
    w.answer(QStringLiteral("Overwrite Existing Data"));
    QCOMPARE(access(w.window).parse_table_delimiter(), QStringLiteral(";"));

    w.select(QStringLiteral("c1.0*"));
    QVERIFY(w.window.commandParseSelectedCellContentsAsTable());
    w.answer(QStringLiteral("Auto-Detect Format"));
    // Auto-detection needs no delimiter from the user, so the prompt goes straight from the format
    // to the placement.
    QCOMPARE(w.title(), QStringLiteral("Insert or Overwrite?"));
    w.answer(QStringLiteral("Overwrite Existing Data"));
    QCOMPARE(access(w.window).parse_table_format(), QStringLiteral("Auto-Detect Format"));
    QCOMPARE(access(w.window).parse_table_delimiter(), QStringLiteral(";"));
    // "x" and "y" were split at their tab. Had the kept semicolon been used, the second cell would
    // have stayed whole.
    QCOMPARE(w.cells(), QStringLiteral("a|b/x|y"));
}

// ---- Header question of the Markdown and HTML copies --------------------------------------------

void TestPastePrompts::copyHeaderQuestion_data()
{
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("selection");
    // Empty: the copy goes out without a question.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("header_copied");

    for (bool html : {false, true}) {
        char const* kind = html ? "html" : "markdown";
        // Row 0 is the header row and already part of this selection, so there is nothing to ask.
        QTest::addRow("%s, selection with the header row", kind) << html << "t0.0-1.1*1.0"
                                                                 << "" << true;
        // Rows 1 to 2 leave the header row out, which is what brings up the question.
        QTest::addRow("%s, include", kind) << html << "t1.0-2.1*0.0"
                                           << "Include Header" << true;
        QTest::addRow("%s, exclude", kind) << html << "t1.0-2.1*0.0"
                                           << "Exclude Header" << false;
        // An answer that matches neither choice still copies the cells, without the header.
        QTest::addRow("%s, no such answer", kind) << html << "t1.0-2.1*0.0"
                                                  << "zzz" << false;
    }
}

void TestPastePrompts::copyHeaderQuestion()
{
    QFETCH(bool, html);
    QFETCH(QString, selection);
    QFETCH(QString, answer);
    QFETCH(bool, header_copied);

    PromptTest::Window w({"Head1|Head2", "a|b", "c|d"});
    QVERIFY(w.exposed);
    w.table->setNumberOfHeaderRows(1, false);
    w.select(selection);
    // A known text makes it visible whether the copy has taken place: it must still be there while
    // the question is open.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QVERIFY(html ? w.window.commandCopyCellsToHtml() : w.window.commandCopyCellsToMarkdown());
    if (answer.isEmpty()) {
        QCOMPARE(w.title(), QStringLiteral("(none)"));
    } else {
        QCOMPARE(w.title(), QStringLiteral("Include Header Row?"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        w.answer(answer);
    }
    QString const copied = QGuiApplication::clipboard()->text();
    // The cell "a" has to appear in the notation of the chosen format. Without this check, an
    // absent header could also mean that nothing was copied.
    QVERIFY2(copied.contains(QLatin1String(html ? "<td>a</td>" : "| a")), qPrintable(copied));
    QCOMPARE(copied.contains(QLatin1String("Head1")), header_copied);
    // Neither the copy nor setting the header row above may add an undo step.
    QCOMPARE(w.undoCount(), 0);
}

QTEST_MAIN(TestPastePrompts)
#include "tst_pasteprompts.moc"
