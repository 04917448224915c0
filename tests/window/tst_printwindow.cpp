/*
 * Checks how the main window opens its print and PDF export dialog: first the question it asks
 * about large tables, then what the dialog hands back on closing. Both tests are data-driven, so a
 * _data function fills rows and the function of the same name runs once per row against a fresh
 * MainWindow. Questions go to an answerer installed through MsgBox, which logs the text in asked
 * and picks a button, so no box waits for a click. The answerer and the log outlive a single row
 * and are reset in cleanup.
 */
#include <QtTest/QtTest>

#include <QtCore/QPointer>
#include <QtWidgets/QSpinBox>

#include "msgbox.h"
#include "printdialog.h"
#include "windowtestutil.h"

namespace PrintWindowTest {

// Gives false when the window is not exposed before Qt's default timeout, so callers wrap it in
// QVERIFY to stop there.
bool showMainWindow(MainWindow& window)
{
    window.resize(1200, 900);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

} // namespace PrintWindowTest

class TestPrintWindow : public QObject {
    Q_OBJECT

    QStringList asked;

    // Answers the size question with the button of that text.
    void answerWith(QString const& button_text)
    {
        // The lambda runs after answerWith has returned, so it holds its own copy of the button
        // text.
        MsgBox::setAnswerer([this, button_text](MsgBox& box) -> QAbstractButton* {
            asked << box.text();
            return box.buttonWithText(button_text);
        });
    }

private slots:
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }
    // Qt Test calls this after every data row, not just after every test function, so the size of
    // asked counts the questions of one row.
    void cleanup()
    {
        MsgBox::setAnswerer({});
        asked.clear();
    }

    // Past 4000 rows, 1000 columns or 15000 cells the window asks first.
    void largeTablesAsk_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<bool>("export_to_pdf");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("opens");
        QTest::newRow("4000 x 3") << 4000 << 3 << false << QString() << false << true;
        QTest::newRow("4001 rows, don't open") << 4001 << 1 << false << QStringLiteral("Do&n't Open") << true << false;
        QTest::newRow("4001 rows, open") << 4001 << 1 << true << QStringLiteral("&Open") << true << true;
        QTest::newRow("1001 columns") << 2 << 1001 << true << QStringLiteral("Do&n't Open") << true << false;
        QTest::newRow("15001 cells") << 15001 / 3 + 1 << 3 << false << QStringLiteral("Do&n't Open") << true << false;
        QTest::newRow("15000 cells") << 3000 << 5 << false << QString() << false << true;
        // 150 x 101 is 15150 cells while rows and columns both stay under their own limits, so the
        // cell count alone has to trigger the question.
        QTest::newRow("150 x 101") << 150 << 101 << true << QStringLiteral("&Open") << true << true;
    }
    void largeTablesAsk()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(bool, export_to_pdf);
        QFETCH(QString, answer);
        QFETCH(bool, asks);
        QFETCH(bool, opens);
        MainWindow window;
        QVERIFY(PrintWindowTest::showMainWindow(window));
        TableView* table = WindowTest::addTable(window, rows, cols);
        window.setActiveTable(table);
        QCOMPARE(table->getModel()->rowCountModel(), rows);
        answerWith(answer);
        // The command must return true even when the answer is not to open, so its result does not
        // tell whether a dialog exists. The child lookup below does.
        QVERIFY(export_to_pdf ? window.commandExportToPdf() : window.commandPrint());

        // A failed QCOMPARE leaves the test function, so first() below is not reached with an
        // empty list.
        QCOMPARE(asked.size(), asks ? 1 : 0);
        if (asks) {
            const QString expected = export_to_pdf
                ? QStringLiteral("This is a large file.\nIt might take a while to load.\n"
                                 "Are you sure you want to open the export window?")
                : QStringLiteral("This is a large file.\nIt might take a while to load and it may take a lot of "
                                 "paper.\nAre you sure you want to open the print window?");
            QCOMPARE(asked.first(), expected);
        }
        auto* dialog = window.findChild<PrintDialog*>();
        QCOMPARE(dialog != nullptr, opens);
        delete dialog;
    }

    // The dialog opens over the window, modal to it, and its choices come
    // back when it closes; an export keeps the window's printer.
    void dialogChoicesComeBack_data()
    {
        QTest::addColumn<bool>("export_to_pdf");
        QTest::addColumn<QString>("printer_after");
        QTest::newRow("print") << false << QStringLiteral("Print to File (PDF)");
        QTest::newRow("export") << true << QStringLiteral("Office");
    }
    void dialogChoicesComeBack()
    {
        QFETCH(bool, export_to_pdf);
        QFETCH(QString, printer_after);
        MainWindow window;
        QVERIFY(PrintWindowTest::showMainWindow(window));
        window.setActiveTable(WindowTest::addTable(window, 30, 4));
        window.print_settings.printer_name = QStringLiteral("Office");
        window.print_settings.copies = 2;
        QVERIFY(export_to_pdf ? window.commandExportToPdf() : window.commandPrint());

        // The QPointer turns null when the dialog is destroyed, which the last check relies on.
        QPointer<PrintDialog> dialog = window.findChild<PrintDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isWindow());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->size(), QSize(1000, 800));
        QCOMPARE(dialog->minimumSize(), QSize(900, 600));
        QCOMPARE(dialog->printSettings().copies, 2);
        QCOMPARE(dialog->getExportToPdf(), export_to_pdf);

        PrintSettings changed = dialog->printSettings();
        changed.is_portrait = false;
        changed.show_row_labels = true;
        dialog->applySettings(changed);
        // Nothing comes back before the dialog closes.
        QVERIFY(window.print_settings.is_portrait);

        dialog->close();
        // No events are processed after close(), so the settings have to be back by the time it
        // returns.
        QVERIFY(!window.print_settings.is_portrait);
        QVERIFY(window.print_settings.show_row_labels);
        QCOMPARE(window.print_settings.copies, 2);
        QCOMPARE(window.print_settings.printer_name, printer_after);
        // Destruction may need the event loop, so this check retries while events run.
        QTRY_VERIFY(dialog.isNull());
    }
};

QTEST_MAIN(TestPrintWindow)
#include "tst_printwindow.moc"
