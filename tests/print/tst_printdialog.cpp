/*
 * Drives the print dialog on table views and checks its controls, printer, preview and PDF files.
 * open() builds a view and a dialog on it, PrintDialogTestAccess reaches the private controls, and
 * a page hook on the printer reports which pages are painted. Answerers set on MsgBox and
 * FileDialogHelper stand in for the user, and what the boxes showed is mostly collected in one
 * list. That list, the view, the dialog and the memory limit outlast a test function, so cleanup()
 * resets them after each one.
 */
#include <QtTest/QtTest>

#include <atomic>

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPageLayout>
#include <QtGui/QPageRanges>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include <memory>

#include "../view/viewtestutil.h"
#include "changedprintsettings.h"
#include "filedialoghelper.h"
#include "invisiblewidget.h"
#include "memoryguard.h"
#include "modeltestaccess.h"
#include "msgbox.h"
#include "pagepreview.h"
#include "peakresident.h"
#include "printdialog.h"
#include "printpreviewwidget.h"
#include "printtestutil.h"
#include "tableprinter.h"
#include "testutil.h"
#include "waitbeginhook.h"

// The dialog's controls and its printer.
class PrintDialogTestAccess {
public:
    static TablePrinter* printer(PrintDialog& d) { return d.printer; }
    static PrintPreviewWidget* preview(PrintDialog& d) { return d.preview_widget; }
    // The dialog's own count of preview paints. Tests compare it before and after a change to see
    // whether refreshes were merged.
    static int paints(PrintDialog const& d) { return d.preview_paints; }
    static QComboBox* printerList(PrintDialog& d) { return d.printer_combo; }
    static QComboBox* pageSizeList(PrintDialog& d) { return d.page_size_combo; }
    static QComboBox* unitList(PrintDialog& d) { return d.margin_units_combo; }
    static QComboBox* duplexList(PrintDialog& d) { return d.duplex_combo; }
    static QPushButton* printButton(PrintDialog& d) { return d.print_button; }
    static QPushButton* cancelButton(PrintDialog& d) { return d.cancel_button; }
    static QPushButton* browseButton(PrintDialog& d) { return d.browse_button; }
    static QLineEdit* outputFile(PrintDialog& d) { return d.output_file_edit; }
    static QSpinBox* copies(PrintDialog& d) { return d.copies_spin; }
    static QCheckBox* collate(PrintDialog& d) { return d.collate_check; }
    static QCheckBox* reverse(PrintDialog& d) { return d.reverse_check; }
    static QLabel* typeLabel(PrintDialog& d) { return d.type_label; }
    static QList<QDoubleSpinBox*> margins(PrintDialog& d)
    {
        // The order is left, right, top, bottom, while QMarginsF takes left, top, right, bottom.
        // Tests index this list, so the order must stay.
        return {d.margin_left_spin, d.margin_right_spin, d.margin_top_spin, d.margin_bottom_spin};
    }
    static QDoubleSpinBox* customWidth(PrintDialog& d) { return d.custom_width_spin; }
    static QDoubleSpinBox* customHeight(PrintDialog& d) { return d.custom_height_spin; }
    static QWidget* customRow(PrintDialog& d) { return d.custom_size_widget; }
    // The custom size in whole millimetres, kept apart from the boxes, which show it in the chosen
    // unit. It is 0 by 0 until "Custom" is first chosen.
    static std::pair<int, int> customMm(PrintDialog const& d) { return {d.custom_width_mm, d.custom_height_mm}; }
    static QRadioButton* printAll(PrintDialog& d) { return d.print_all_radio; }
    static QRadioButton* pageRange(PrintDialog& d) { return d.page_range_radio; }
    static QRadioButton* currentPage(PrintDialog& d) { return d.current_page_radio; }
    static QLineEdit* rangeBox(PrintDialog& d) { return d.page_range_edit; }
    static QCheckBox* selectedRows(PrintDialog& d) { return d.selected_rows_check; }
    static QCheckBox* selectedColumns(PrintDialog& d) { return d.selected_columns_check; }
    static QCheckBox* rowGridlines(PrintDialog& d) { return d.show_row_gridlines_check; }
    static void updateMarginLimits(PrintDialog& d, QMarginsF const& min, QMarginsF const& max)
    {
        d.updateMarginLimits(min, max);
    }
    // Runs the job setup by itself, so that a test can read page order, copies and document name
    // from the printer afterwards.
    static void preparePrintJob(PrintDialog& d, bool pdf) { d.preparePrintJob(pdf); }
};

namespace PrintDialogTest {

using Access = PrintDialogTestAccess;

// A record with no default left: millimetres, a custom size, landscape,
// margins, and every option turned from its default, for the PDF printer
// (the only one here) with values the dialog's boxes can hold.
PrintSettings nonDefaultSettings()
{
    // The fields set below replace those of changedPrintSettings(). The left margin is taken over
    // as it is, and applyThenReadRoundTrips() expects it to be 12.7 mm.
    PrintSettings s = changedPrintSettings();
    s.custom_width = 200.0;
    s.custom_height = 250.0;
    s.margin_right = 10.0;
    s.margin_top = 15.0;
    s.margin_bottom = 20.0;
    s.printer_name = PrintDialog::pdfPrinterName();
    s.copies = 3;
    return s;
}

using Ranges = QList<QPair<int, int>>;

Ranges rangesOf(QPrinter const& printer)
{
    // Plain pairs can be compared with the expected lists. QPageRanges merges what overlaps or
    // touches, so "1-4, 3-6, 7" comes back as the single pair 1 to 7.
    Ranges ranges;
    for (QPageRanges::Range const& r : printer.pageRanges().toRangeList())
        ranges.append({r.from, r.to});
    return ranges;
}

// What a message box showed, and the button texts it offered.
struct ShownBox {
    QString title;
    QString text;
    QString informative;
    // Filled by answerBoxesWith() only; exportAsksBeforeOverwriting() has an answerer of its own
    // and leaves the list empty.
    QStringList buttons;
};

} // namespace PrintDialogTest

using namespace PrintDialogTest;

class TestPrintDialog : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Must outlive the dialog, which is built on the raw pointer. Wherever both are replaced or
    // torn down, the dialog goes first.
    std::unique_ptr<TableView> view;
    // Turns null by itself once the dialog is deleted. Tests use that to tell a closed dialog from
    // one that stayed open, and cleanup() can delete it either way.
    QPointer<PrintDialog> dialog;
    // In the order in which the boxes appeared, so boxes[0] is the first question of a test and
    // last() the final message.
    QList<ShownBox> boxes;

    // A shown view of rows x cols cells and a dialog on it with the record.
    PrintDialog* open(PrintSettings const& settings = PrintSettings(), bool export_to_pdf = false, int rows = 20,
                      int cols = 4)
    {
        // Assigning destroys the view of an earlier call, so open() must not be called while a
        // dialog still stands on that view.
        view = ViewTestUtil::shownView(rows, cols, QSize(800, 600));
        if (!view)
            return nullptr;
        // The dialog is built but not shown. Tests that need an exposed window call show() next;
        // the others read the controls straight away.
        dialog = new PrintDialog(view.get(), export_to_pdf, settings);
        return dialog;
    }

    bool show()
    {
        dialog->resize(1000, 800);
        dialog->show();
        // False when the window is not exposed in time, so callers wrap the call in QVERIFY before
        // they click or repaint.
        return QTest::qWaitForWindowExposed(dialog);
    }

    // Lets merged repaints run.
    static void settle() { QCoreApplication::processEvents(); }

    // Answers every message box with the button of the given text (none:
    // closed without a click), recording what it showed.
    void answerBoxesWith(QString const& button_text) { answerBoxesWith(QStringList {button_text}); }
    // Each box is answered with the first of the texts that it has a button
    // for.
    void answerBoxesWith(QStringList const& button_texts)
    {
        // The answerer copies the texts, as it runs long after this function has returned, and
        // reaches the list of boxes through this.
        MsgBox::setAnswerer([this, button_texts](MsgBox& box) -> QAbstractButton* {
            ShownBox shown {box.windowTitle(), box.text(), box.informativeText(), {}};
            for (QAbstractButton* button : box.buttons())
                shown.buttons << button->text();
            boxes.append(shown);
            // The order of the texts lets one answerer serve several boxes. With "&Overwrite" and
            // "Cancel", the overwrite question gets the first and the success box, which has no
            // such button, the second.
            for (QString const& text : button_texts) {
                if (QAbstractButton* button = box.buttonWithText(text))
                    return button;
            }
            return nullptr;
        });
    }

    static bool paragraphHolds(QString const& informative, QString const& text) { return informative.contains(text); }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void cleanup()
    {
        // Takes back the limit a test may have set; otherwise the previews of later tests could be
        // refused for lack of memory.
        MemoryGuard::setAvailableBytesForTesting(-1);
        // Answerers may refer to local variables of the test that set them, so they must be gone
        // before the next test can open a box.
        MsgBox::setAnswerer({});
        FileDialogHelper::setAnswerer({});
        boxes.clear();
        // The pointer is null when the dialog has closed itself, and deleting null does nothing.
        delete dialog.data();
        view.reset();
    }

    // Without printers only PDF output is offered, whatever the record names
    // and however the dialog was opened.
    void withoutPrintersOnlyPdf_data()
    {
        QTest::addColumn<bool>("export_to_pdf");
        QTest::addColumn<QString>("printer_name");
        QTest::newRow("print, no name") << false << QString();
        QTest::newRow("print, unknown printer") << false << QStringLiteral("Office Laser 9");
        QTest::newRow("export, unknown printer") << true << QStringLiteral("Office Laser 9");
    }
    void withoutPrintersOnlyPdf()
    {
        // The checks below expect the PDF entry alone in the list, which holds only on a system
        // without printers.
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("this system has printers");
        QFETCH(bool, export_to_pdf);
        QFETCH(QString, printer_name);
        PrintSettings settings;
        settings.printer_name = printer_name;
        QVERIFY(open(settings, export_to_pdf));
        PrintDialog& d = *dialog;

        QCOMPARE(Access::printerList(d)->count(), 1);
        QCOMPARE(Access::printerList(d)->currentText(), QStringLiteral("Print to File (PDF)"));
        QCOMPARE(Access::printButton(d)->text(), QStringLiteral("Export"));
        QVERIFY(Access::outputFile(d)->isEnabled());
        QVERIFY(Access::browseButton(d)->isEnabled());
        // Copies, collation, page order and duplex concern a paper job, so their controls are
        // expected to be greyed while PDF is chosen.
        QVERIFY(!Access::copies(d)->isEnabled());
        QVERIFY(!Access::collate(d)->isEnabled());
        QVERIFY(!Access::reverse(d)->isEnabled());
        QVERIFY(!Access::duplexList(d)->isEnabled());
        QCOMPARE(Access::typeLabel(d)->text(), QStringLiteral("PDF Document"));
        QCOMPARE(Access::printer(d)->outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(Access::printer(d)->outputFileName(), Access::outputFile(d)->text());
        // The record reports the printer the dialog shows, not the unknown name it was given.
        QCOMPARE(d.printSettings().printer_name, QStringLiteral("Print to File (PDF)"));
    }

    void defaultOutputPath()
    {
        view = ViewTestUtil::fileView(dir.path(), QString());
        QVERIFY(view);
        dialog = new PrintDialog(view.get(), true, PrintSettings());
        // A table without a file has no folder to suggest, so the path falls back to the home
        // folder and the name "untitled".
        QCOMPARE(Access::outputFile(*dialog)->text(), QDir::homePath() + QStringLiteral("/untitled.pdf"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Print - untitled"));
        // The dialog goes before its view, which the next assignment destroys.
        delete dialog.data();

        view = ViewTestUtil::fileView(dir.path(), QStringLiteral("sales.2024.csv"));
        QVERIFY(view);
        dialog = new PrintDialog(view.get(), true, PrintSettings());
        // Only the last suffix is exchanged, so the year stays in the name, and the folder is that
        // of the table's file.
        QCOMPARE(Access::outputFile(*dialog)->text(), dir.filePath(QStringLiteral("sales.2024.pdf")));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Print - sales.2024.csv"));
    }

    // A record goes in and comes out unchanged, and the printer carries it.
    void applyThenReadRoundTrips()
    {
        const PrintSettings settings = nonDefaultSettings();
        QVERIFY(open(PrintSettings()));
        dialog->applySettings(settings);
        const PrintSettings read = dialog->printSettings();
        // Some fields are compared one by one before the whole record, so that a failure in them
        // names the field and both values.
        QCOMPARE(read.page_size, settings.page_size);
        QCOMPARE(read.custom_width, settings.custom_width);
        QCOMPARE(read.margin_left, settings.margin_left);
        QCOMPARE(read.page_units, settings.page_units);
        QCOMPARE(read.duplex_mode, settings.duplex_mode);
        QVERIFY(read == settings);

        TablePrinter& printer = *Access::printer(*dialog);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
        const QSizeF size = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
        // QPageSize keeps width and height as they were given and the layout holds the orientation
        // apart, so landscape does not swap 200 and 250 here.
        QCOMPARE(qRound(size.width()), 200);
        QCOMPARE(qRound(size.height()), 250);
        const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
        // The margins are converted on their way through the layout, so they are compared within a
        // hundredth of a millimetre and not for equality.
        QVERIFY(qAbs(margins.left() - 12.7) < 0.01);
        QVERIFY(qAbs(margins.right() - 10.0) < 0.01);
        QVERIFY(qAbs(margins.top() - 15.0) < 0.01);
        QVERIFY(qAbs(margins.bottom() - 20.0) < 0.01);
        QVERIFY(!printer.show_title && !printer.show_page_numbers && printer.show_row_labels
                && printer.show_column_labels && !printer.row_wise && printer.selected_rows_only
                && printer.selected_columns_only && !printer.show_row_gridlines && !printer.show_column_gridlines
                && printer.center_vertically && printer.center_horizontally);
        // The dialog has not been shown, so isVisible() would be false for every control.
        // isVisibleTo() asks whether the row would show along with the dialog.
        QVERIFY(Access::customRow(*dialog)->isVisibleTo(dialog));

        // And back to the defaults.
        dialog->applySettings(PrintSettings());
        const PrintSettings back = dialog->printSettings();
        // The record names no printer; the dialog reports the one it shows.
        PrintSettings expected;
        expected.printer_name = Access::printerList(*dialog)->currentText();
        // Equality of the whole record also shows that nothing of the earlier one, such as its
        // custom size, was left behind.
        QVERIFY(back == expected);
        QVERIFY(!Access::customRow(*dialog)->isVisibleTo(dialog));
    }

    // "Header Rows" and "Header Columns" print only what the table has; the
    // record keeps the boxes as the user left them.
    void headerOptionsFollowTheTable_data()
    {
        QTest::addColumn<int>("header_rows");
        QTest::addColumn<int>("header_columns");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("rows") << 1 << 0;
        QTest::newRow("both") << 2 << 1;
    }
    void headerOptionsFollowTheTable()
    {
        QFETCH(int, header_rows);
        QFETCH(int, header_columns);
        view = ViewTestUtil::shownView(10, 4);
        QVERIFY(view);
        // The header counts are set before the dialog is built, so the flags read below come from
        // its construction and not from a later update.
        view->getModel()->setNumberOfHeaderRows(header_rows);
        access(*view->getModel()).numHeaderCols() = header_columns;
        dialog = new PrintDialog(view.get(), true, PrintSettings());
        QVERIFY(dialog->printSettings().show_row_headers);
        QVERIFY(dialog->printSettings().show_column_headers);
        // With one header row and no header column the printer gets true and false, while the
        // record above still says true for both.
        QCOMPARE(Access::printer(*dialog)->show_row_headers, header_rows > 0);
        QCOMPARE(Access::printer(*dialog)->show_column_headers, header_columns > 0);
    }

    void unitChangesConvertMargins()
    {
        PrintSettings settings;
        settings.page_units = QStringLiteral("Millimeters");
        // 12.7 mm is exactly half an inch, so the conversion to inches loses nothing at two
        // decimals.
        settings.margin_left = settings.margin_right = settings.margin_top = settings.margin_bottom = 12.7;
        QVERIFY(open(settings));
        PrintDialog& d = *dialog;
        for (QDoubleSpinBox* box : Access::margins(d))
            QCOMPARE(box->value(), 12.7);

        Access::unitList(d)->setCurrentText(QStringLiteral("Inches"));
        for (QDoubleSpinBox* box : Access::margins(d)) {
            QCOMPARE(box->decimals(), 2);
            QCOMPARE(box->value(), 0.5);
        }
        QCOMPARE(d.printSettings().margin_top, 0.5);
        const QMarginsF in_mm = Access::printer(d)->pageLayout().margins(QPageLayout::Millimeter);
        // The unit changes how the boxes show the margin, not its size: the printer must still
        // hold 12.7 mm.
        QVERIFY2(qAbs(in_mm.left() - 12.7) < 0.01 && qAbs(in_mm.bottom() - 12.7) < 0.01,
                 qPrintable(QString::number(in_mm.left())));

        Access::unitList(d)->setCurrentText(QStringLiteral("Pixels"));
        int const resolution = Access::printer(d)->resolution();
        for (QDoubleSpinBox* box : Access::margins(d)) {
            QCOMPARE(box->decimals(), 0);
            // Pixels are whole numbers at the printer's resolution: at 1200 dots per inch, 12.7 *
            // 1200 / 25.4 gives 600.
            QCOMPARE(box->value(), double(qRound(12.7 * resolution / 25.4)));
        }
        // The fixed number holds at one resolution only: 12.7 * 96 / 25.4 is 48.
        if (resolution == 96)
            QCOMPARE(Access::margins(d).first()->value(), 48.0);

        Access::unitList(d)->setCurrentText(QStringLiteral("Millimeters"));
        // Only the decimals are compared here, as the margins have meanwhile been rounded to whole
        // pixels.
        for (QDoubleSpinBox* box : Access::margins(d))
            QCOMPARE(box->decimals(), 1);
    }

    // The first "Custom" takes the paper in use, truncated to millimetres.
    void firstCustomSizeTakesThePaper()
    {
        PrintSettings settings;
        settings.page_size = QStringLiteral("Letter");
        settings.page_units = QStringLiteral("Inches");
        QVERIFY(open(settings));
        PrintDialog& d = *dialog;
        QCOMPARE(Access::customMm(d), std::make_pair(0, 0));

        Access::pageSizeList(d)->setCurrentText(QStringLiteral("Custom"));
        // Letter is 215.9 by 279.4 mm and is cut to 215 by 279. In inches the boxes then show 215
        // / 25.4 = 8.46 and 279 / 25.4 = 10.98, a little less than 8.5 by 11.
        QCOMPARE(Access::customMm(d), std::make_pair(215, 279));
        QCOMPARE(Access::customWidth(d)->value(), 8.46);
        QCOMPARE(Access::customHeight(d)->value(), 10.98);
        QVERIFY(Access::customRow(d)->isVisibleTo(dialog));

        // Later edits of the boxes become the page, as the boxes show it,
        // truncated to whole millimetres (10.98 in is 278.9 mm).
        Access::customWidth(d)->setValue(5.0);
        // Five inches are 127 mm exactly. The height is read from its box again although only the
        // width was edited, so it drops from 279 to 278.
        QCOMPARE(Access::customMm(d), std::make_pair(127, 278));
        const QSizeF size = Access::printer(d)->pageLayout().pageSize().size(QPageSize::Millimeter);
        QCOMPARE(qRound(size.width()), 127);
    }

    // A limit from the printer raises a margin below it, and the printer
    // gets the raised margin.
    void marginsAreClampedIntoTheLimits()
    {
        PrintSettings settings;
        settings.page_units = QStringLiteral("Millimeters");
        settings.margin_left = settings.margin_right = settings.margin_top = settings.margin_bottom = 5.0;
        QVERIFY(open(settings));
        PrintDialog& d = *dialog;
        // The minimums are left 8, top 9, right 10 and bottom 11. The list of boxes has right
        // before top, so its values are expected as 8, 10, 9, 11.
        Access::updateMarginLimits(d, QMarginsF(8, 9, 10, 11), QMarginsF(100, 100, 100, 100));
        QCOMPARE(Access::margins(d)[0]->value(), 8.0);
        QCOMPARE(Access::margins(d)[1]->value(), 10.0);
        QCOMPARE(Access::margins(d)[2]->value(), 9.0);
        QCOMPARE(Access::margins(d)[3]->value(), 11.0);
        const QMarginsF in_mm = Access::printer(d)->pageLayout().margins(QPageLayout::Millimeter);
        QVERIFY(qAbs(in_mm.left() - 8) < 0.01 && qAbs(in_mm.top() - 9) < 0.01 && qAbs(in_mm.right() - 10) < 0.01
                && qAbs(in_mm.bottom() - 11) < 0.01);

        // Above the maximum is lowered likewise.
        Access::updateMarginLimits(d, QMarginsF(0, 0, 0, 0), QMarginsF(6, 100, 100, 100));
        // The left margin stands at 8 from the step before, and the new maximum of 6 pulls it
        // down. The other maximums lie well above their margins.
        QCOMPARE(Access::margins(d)[0]->value(), 6.0);
    }

    // A unit change takes the printer's own minimum margins.
    void unitChangeRaisesMarginsToThePrinterMinimum()
    {
        PrintSettings settings;
        settings.page_units = QStringLiteral("Millimeters");
        settings.margin_left = settings.margin_right = settings.margin_top = settings.margin_bottom = 5.0;
        QVERIFY(open(settings));
        PrintDialog& d = *dialog;
        TablePrinter& printer = *Access::printer(d);
        // A layout whose margins lie below its minimum, as a printer that
        // was just chosen may report.
        QPageLayout layout(printer.pageLayout().pageSize(), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                           QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
        // In full page mode the layout accepts margins of 5 below a minimum of 10. In standard
        // mode, setting the minimum would raise them at once and leave the dialog nothing to do.
        layout.setMode(QPageLayout::FullPageMode);
        layout.setMinimumMargins(QMarginsF(10, 10, 10, 10));
        // A printer may refuse the layout or report a minimum of its own, and the dialog then has
        // no limit to apply. 9.9 instead of 10 allows for rounding.
        if (!printer.setPageLayout(layout) || printer.pageLayout().minimumMargins().left() < 9.9)
            QSKIP("the PDF printer keeps no minimum margins");
        QVERIFY(printer.pageLayout().margins(QPageLayout::Millimeter).left() < 9.9);
        Access::unitList(d)->setCurrentText(QStringLiteral("Inches"));
        // 10 mm are 0.3937 inches, which two decimals show as 0.39. That is 9.906 mm again, which
        // is why the printer's margins are compared with 9.9 below and not with 10.
        for (QDoubleSpinBox* box : Access::margins(d))
            QCOMPARE(box->value(), 0.39);
        const QMarginsF in_mm = printer.pageLayout().margins(QPageLayout::Millimeter);
        QVERIFY(in_mm.left() >= 9.9 && in_mm.bottom() >= 9.9);
    }

    void pageRangeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Ranges>("expected");
        QTest::newRow("list") << QStringLiteral("1-3, 5, 7-9") << Ranges {{1, 3}, {5, 5}, {7, 9}};
        QTest::newRow("blanks around") << QStringLiteral("  2  ") << Ranges {{2, 2}};
        QTest::newRow("blanks in range") << QStringLiteral("2 - 4") << Ranges {{2, 4}};
        QTest::newRow("empty part") << QStringLiteral("1,,3") << Ranges {{1, 1}, {3, 3}};
        // A range that runs backwards is dropped, not turned round. Page numbers start at 1, so 0
        // and -2 give nothing either.
        QTest::newRow("backwards") << QStringLiteral("3-1") << Ranges {};
        QTest::newRow("zero") << QStringLiteral("0") << Ranges {};
        QTest::newRow("negative") << QStringLiteral("-2") << Ranges {};
        QTest::newRow("three pieces") << QStringLiteral("1-2-3") << Ranges {};
        QTest::newRow("word") << QStringLiteral("x") << Ranges {};
        // A part that cannot be read is dropped alone; the readable parts around it still count.
        QTest::newRow("word then page") << QStringLiteral("x, 4") << Ranges {{4, 4}};
        QTest::newRow("empty") << QString() << Ranges {};
        QTest::newRow("overlapping merge") << QStringLiteral("1-4, 3-6, 7") << Ranges {{1, 7}};
        // The number does not fit an int, so it counts as unreadable and is not cut to the largest
        // page.
        QTest::newRow("too large") << QStringLiteral("99999999999") << Ranges {};
    }
    void pageRangeTexts()
    {
        QFETCH(QString, text);
        QFETCH(Ranges, expected);
        QVERIFY(open());
        PrintDialog& d = *dialog;
        // A valid text comes first, so that the button really puts the printer into page range
        // mode. The text under test then arrives as an edit and has to move the printer away from
        // page 1.
        Access::rangeBox(d)->setText(QStringLiteral("1"));
        Access::pageRange(d)->setChecked(true);
        QCOMPARE(Access::printer(d)->printRange(), QPrinter::PageRange);
        Access::rangeBox(d)->setText(text);
        QCOMPARE(rangesOf(*Access::printer(d)), expected);
        // A text without any usable range falls back to all pages, so it never leaves the printer
        // in range mode with an empty list.
        QCOMPARE(Access::printer(d)->printRange(), expected.isEmpty() ? QPrinter::AllPages : QPrinter::PageRange);
    }

    // The range box acts only while "Page Range:" is on; a click on the greyed
    // box turns it on.
    void rangeBoxFollowsItsButton()
    {
        QVERIFY(open());
        QVERIFY(show());
        PrintDialog& d = *dialog;
        QLineEdit* box = Access::rangeBox(d);
        QVERIFY(!box->isEnabled());
        // The text is set while the box is greyed, and the printer must take no notice of it yet.
        box->setText(QStringLiteral("2-3"));
        QCOMPARE(Access::printer(d)->printRange(), QPrinter::AllPages);
        QVERIFY(rangesOf(*Access::printer(d)).isEmpty());

        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(Access::pageRange(d)->isChecked());
        QVERIFY(box->isEnabled());
        // The focus may arrive only after further events, so it is waited for.
        QTRY_VERIFY(box->hasFocus());
        // The text set earlier takes effect as soon as the button is on, without being typed
        // again.
        QCOMPARE(rangesOf(*Access::printer(d)), (Ranges {{2, 3}}));

        Access::printAll(d)->setChecked(true);
        QVERIFY(!box->isEnabled());
        QCOMPARE(Access::printer(d)->printRange(), QPrinter::AllPages);
        // The ranges themselves must go as well, not just the mode; otherwise the printer would
        // still carry pages 2 to 3.
        QVERIFY(rangesOf(*Access::printer(d)).isEmpty());
    }

    // "Current Page" prints the page the preview shows, counted over the
    // whole table even when a range had cut the preview down.
    void currentPageIsThePreviewedPage_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("preview_page");
        QTest::addColumn<int>("printed_page");
        QTest::newRow("all pages") << QString() << 3 << 3;
        // The preview then holds pages 4, 5 and 6, so its second page is page 5 of the table. With
        // "1, 5-6" it holds 1, 5 and 6, and its second page is again 5.
        QTest::newRow("range 4-6, second page") << QStringLiteral("4-6") << 2 << 5;
        QTest::newRow("range 1, 5-6, second page") << QStringLiteral("1, 5-6") << 2 << 5;
    }
    void currentPageIsThePreviewedPage()
    {
        QFETCH(QString, range);
        QFETCH(int, preview_page);
        QFETCH(int, printed_page);
        QVERIFY(open(PrintSettings(), true, 400, 3));
        QVERIFY(show());
        PrintDialog& d = *dialog;
        PagePreview* preview = Access::preview(d)->print_preview;
        // The ranges reach up to page 6, so a shorter table would cut them and change the expected
        // pages.
        QVERIFY2(preview->pageCount() >= 6, qPrintable(QString::number(preview->pageCount())));
        if (!range.isEmpty()) {
            Access::pageRange(d)->setChecked(true);
            Access::rangeBox(d)->setText(range);
            // The refresh after a range change waits for the event loop. Without this step the
            // page below would be chosen in the old, uncut preview.
            settle();
        }
        preview->setCurrentPage(preview_page);
        QCOMPARE(preview->currentPage(), preview_page);
        // Paints the chosen page at once, before the hook is set, so that this paint is not
        // recorded among those for "Current Page".
        preview->viewport()->repaint();

        std::vector<int> drawn;
        TablePrinterTestAccess::setPageHook(
            *Access::printer(d), [&](PageIndexes const&, PageIndexes const&, int page) { drawn.push_back(page); });
        Access::currentPage(d)->setChecked(true);
        QCOMPARE(rangesOf(*Access::printer(d)), (Ranges {{printed_page, printed_page}}));
        QCOMPARE(Access::printer(d)->printRange(), QPrinter::PageRange);
        settle();
        preview->viewport()->repaint();
        QCOMPARE(preview->pageCount(), 1);
        // The preview is down to one page, yet it is painted under its number in the whole table,
        // not as page 1.
        QCOMPARE(drawn, std::vector<int> {printed_page});
        // The hook refers to the local vector, while the dialog and its printer live on until
        // cleanup(), so it is removed here.
        TablePrinterTestAccess::setPageHook(*Access::printer(d), {});
    }

    // The preview keeps no page of the plan: it plans them all and paints
    // those in sight only, when they come into sight, keeping a few as
    // images. So a table of many cells, of long texts or of many pages
    // previews whole in a room no larger than its plan and those images (no
    // memory message), with every page counted and reachable, and a refresh
    // or a move to another page paints a page or two, not the plan.
    void previewPaintsOnlyThePagesInSight_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("text_length");
        // Room for the plan, which reads a size per row.
        QTest::addColumn<int>("plan_kib");
        QTest::newRow("many cells") << 400 << 0 << 64;
        QTest::newRow("long texts") << 200 << 3000 << 64;
        // 2048 KiB for 100,000 rows come to about 21 bytes a row, far too little to keep the drawn
        // pages.
        QTest::newRow("many pages") << 100'000 << 0 << 2048;
    }
    void previewPaintsOnlyThePagesInSight()
    {
        QFETCH(int, rows);
        QFETCH(int, text_length);
        QFETCH(int, plan_kib);
        answerBoxesWith(QStringLiteral("OK"));
        // The plan and the images of the pages the preview keeps, no more.
        MemoryGuard::setAvailableBytesForTesting(
            MemoryGuard::withMargin(PagePreview::kKeptBytes + std::int64_t(plan_kib) * 1024));
        view = ViewTestUtil::shownView(rows, 3, QSize(800, 600));
        QVERIFY(view);
        if (text_length > 0) {
            // The long texts go into the model before the dialog exists, so its first plan and
            // paint already meet them.
            for (int row = 0; row < rows; ++row)
                view->getModel()->setDataDirectly(view->getModel()->index(row, 1), QString(text_length, u'w'));
        }
        dialog = new PrintDialog(view.get(), false, PrintSettings());
        QVERIFY(show());
        settle();
        PrintDialog& d = *dialog;
        PagePreview* preview = Access::preview(d)->print_preview;
        // A refused preview would have shown a message box by now.
        QCOMPARE(boxes.size(), 0);
        std::vector<int> drawn;
        TablePrinterTestAccess::setPageHook(
            *Access::printer(d), [&](PageIndexes const&, PageIndexes const&, int page) { drawn.push_back(page); });

        // The hook was set after the first paint, so only the refresh caused by this change is
        // recorded.
        Access::rowGridlines(d)->toggle();
        settle();
        preview->viewport()->repaint();
        TablePrinter& printer = *Access::printer(d);
        // Each band of rows meets each band of columns on a page of its own. The factors are
        // widened first, so the product is formed in 64 bits.
        long long const planned = (long long)TablePrinterTestAccess::rowPages(printer).size()
            * (long long)TablePrinterTestAccess::columnPages(printer).size();
        QVERIFY(planned > 1);
        QCOMPARE(preview->pageCount(), int(planned));
        QVERIFY(!drawn.empty());
        QCOMPARE(drawn.front(), 1);
        // The view may show part of a second page, but painting more would mean that pages out of
        // sight were drawn too.
        QVERIFY2(drawn.size() <= 2, qPrintable(QString::number(drawn.size())));

        drawn.clear();
        // The last button placed directly in the preview widget goes to the last page, as the
        // checks below confirm. The lookup depends on the order in which the widget's buttons were
        // added.
        Access::preview(d)->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly).last()->click();
        preview->viewport()->repaint();
        QCOMPARE(preview->currentPage(), int(planned));
        QVERIFY(!drawn.empty());
        QCOMPARE(drawn.back(), int(planned));
        QVERIFY2(drawn.size() <= 2, qPrintable(QString::number(drawn.size())));
        QCOMPARE(boxes.size(), 0);
        TablePrinterTestAccess::setPageHook(*Access::printer(d), {});
    }

    // A preview of the selected rows (or columns) only plans from the list of
    // the selection's lines, one by one: when the room does not fit the
    // preview, it is refused before that list is built, not after. On a
    // table of many lines, all selected, the resident high-water mark grows
    // by far less than that list would take.
    void selectionPlanIsWeighedFirst_data()
    {
        QTest::addColumn<bool>("by_rows");
        QTest::addColumn<int>("lines");
        QTest::newRow("selected rows") << true << 300'000;
        // A view of very many columns is slow to build.
        QTest::newRow("selected columns") << false << 30'000;
    }
    void selectionPlanIsWeighedFirst()
    {
        QFETCH(bool, by_rows);
        QFETCH(int, lines);
        answerBoxesWith(QStringLiteral("OK"));
        // Set before the dialog is built, so that its very first preview is already weighed
        // against 48 KiB.
        MemoryGuard::setAvailableBytesForTesting(48 * 1024);
        view = ViewTestUtil::shownView(by_rows ? lines : 2, by_rows ? 2 : lines, QSize(800, 600));
        QVERIFY(view);
        // With every line selected, the list of selected lines would be as long as it can get.
        view->selectEntireTable();
        // Refused at its first preview already: the message box is built
        // once before the watch.
        dialog = new PrintDialog(view.get(), false, PrintSettings());
        QVERIFY(show());
        settle();
        PrintDialog& d = *dialog;
        // The box of the first refusal. The second one, counted below, must come from ticking the
        // selection option.
        QCOMPARE(boxes.size(), 1);

        PeakResident const peak;
        if (!peak.active())
            QSKIP("the resident high-water mark cannot be watched here");
        (by_rows ? Access::selectedRows(d) : Access::selectedColumns(d))->setChecked(true);
        // Ticking the box only asks for a refresh, so the second refusal comes once the event loop
        // runs.
        QTRY_COMPARE(boxes.size(), 2);
        // Read before the checks that follow, so that their own memory does not count.
        std::int64_t const grown = peak.grownBytes();
        QVERIFY2(boxes.back().text.startsWith(QStringLiteral("Not enough memory")), qPrintable(boxes.back().text));
        QCOMPARE(Access::preview(d)->print_preview->pageCount(), 1);
        // The list takes four bytes a line, built three times over; the
        // blank preview and the message box take some tens of KiB.
        std::int64_t const bound = std::int64_t(lines) * 6;
        // For 300,000 rows the bound is 1.8 million bytes, half of the 3.6 million that the list
        // built three times would take. For 30,000 columns it is 180,000 against 360,000.
        QVERIFY2(grown < bound, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown / 1024)));
    }

    // Opening paints the preview once; the handlers of one change paint it
    // once more.
    void refreshesAreMerged()
    {
        QVERIFY(open(nonDefaultSettings()));
        PrintDialog& d = *dialog;
        // The preview is already painted when the constructor returns. Showing the dialog must not
        // paint it again, so the count stays at 1 below.
        QCOMPARE(Access::paints(d), 1);
        QVERIFY(show());
        settle();
        QCOMPARE(Access::paints(d), 1);

        // A unit change sets all four margins, each a repaint request.
        Access::unitList(d)->setCurrentText(QStringLiteral("Inches"));
        Access::rowGridlines(d)->setChecked(true);
        // Still 1: both changes have only asked for a repaint. settle() then runs the event loop,
        // and one paint answers all the requests.
        QCOMPARE(Access::paints(d), 1);
        settle();
        QCOMPARE(Access::paints(d), 2);

        d.applySettings(PrintSettings());
        // applySettings() paints before it returns, without the event loop, and leaves no request
        // behind, as the count stays at 3 after settle().
        QCOMPARE(Access::paints(d), 3);
        settle();
        QCOMPARE(Access::paints(d), 3);
    }

    // A change of selection repaints the preview only while "selected rows" or "selected columns"
    // is on. Otherwise it cannot change the pages and the paint would be wasted.
    void selectionRefreshesOnlyForSelectionOptions()
    {
        QVERIFY(open());
        QVERIFY(show());
        settle();
        PrintDialog& d = *dialog;
        int const before = Access::paints(d);
        view->selectRow(2);
        // The signal is sent by hand, so the dialog surely hears of a change whatever selectRow()
        // itself reports.
        emit view->selectionChangedSignal(view.get());
        settle();
        QCOMPARE(Access::paints(d), before);

        Access::selectedRows(d)->setChecked(true);
        settle();
        QCOMPARE(Access::paints(d), before + 1);
        QVERIFY(Access::printer(d)->selected_rows_only);
        emit view->selectionChangedSignal(view.get());
        settle();
        // The same signal that was ignored above now costs one paint, because the rows option is
        // on.
        QCOMPARE(Access::paints(d), before + 2);

        Access::selectedRows(d)->setChecked(false);
        Access::selectedColumns(d)->setChecked(true);
        settle();
        // Two options have changed since the last count, so a new base is read before the signal
        // is tried with the columns option alone.
        int const with_columns = Access::paints(d);
        emit view->selectionChangedSignal(view.get());
        settle();
        QCOMPARE(Access::paints(d), with_columns + 1);
    }

    // "Reverse" turns the page order only for a printer.
    void reverseAsksForLastPageFirst_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<int>("order");
        QTest::newRow("printer, reverse") << true << false << int(QPrinter::LastPageFirst);
        QTest::newRow("printer, in order") << false << false << int(QPrinter::FirstPageFirst);
        // A PDF keeps its pages in reading order even when the record asks for reverse.
        QTest::newRow("pdf, reverse") << true << true << int(QPrinter::FirstPageFirst);
    }
    void reverseAsksForLastPageFirst()
    {
        QFETCH(bool, reverse);
        QFETCH(bool, pdf);
        QFETCH(int, order);
        PrintSettings settings;
        settings.reverse = reverse;
        settings.copies = 2;
        settings.collate = true;
        QVERIFY(open(settings));
        // Whether the job is a PDF is passed in, so the setup for a paper printer can be checked
        // on a system that has only the PDF entry.
        Access::preparePrintJob(*dialog, pdf);
        TablePrinter& printer = *Access::printer(*dialog);
        QCOMPARE(int(printer.pageOrder()), order);
        QCOMPARE(printer.copyCount(), 2);
        QVERIFY(printer.collateCopies());
        QCOMPARE(printer.docName(), view->getModel()->getTableName());
    }

    void exportWritesAPdfAndCloses()
    {
        QVERIFY(open(PrintSettings(), true, 60, 4));
        QVERIFY(show());
        const QString pdf = dir.filePath(QStringLiteral("export.pdf"));
        Access::outputFile(*dialog)->setText(pdf);
        // Editing the box passes the path to the printer at once, before any click on the export
        // button.
        QCOMPARE(Access::printer(*dialog)->outputFileName(), pdf);
        QSignalSpy closing(dialog.data(), &PrintDialog::printDialogClosingSignal);
        // Answers the success box without opening the file or its folder, which would start
        // another program.
        answerBoxesWith(QStringLiteral("Cancel"));
        QTest::mouseClick(Access::printButton(*dialog), Qt::LeftButton);

        // The target is new, so no overwrite question comes before the success message.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("PDF Created"));
        QCOMPARE(boxes[0].text, QStringLiteral("PDF file has been created successfully."));
        QVERIFY(paragraphHolds(boxes[0].informative,
                               QStringLiteral("Would you like to open the file or its containing folder?")));
        QCOMPARE(boxes[0].buttons,
                 (QStringList {QStringLiteral("Open File"), QStringLiteral("Open Folder"), QStringLiteral("Cancel")}));
        // A successful export sends the closing signal twice, while Cancel and Escape send it
        // once, so a receiver must put up with a repeat.
        QCOMPARE(closing.count(), 2);
        // The dialog is deleted through the event loop after it closes, so the test waits for the
        // pointer to turn null.
        QTRY_VERIFY(dialog.isNull());

        const QString prefix = dir.filePath(QStringLiteral("export-page"));
        // Renders page 1 alone as a PNG at 30 dots per inch. With -singlefile no page number is
        // added, so the image is the prefix plus ".png". A null result means that the tool failed
        // or could not be run.
        QVERIFY(!PrintTestUtil::runTool(QStringLiteral("pdftoppm"),
                                        {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix})
                     .isNull());
        const QImage page(prefix + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        // Letter at 30 dpi, with something drawn on it.
        QCOMPARE(page.size(), QSize(255, 330));
        // The search stops at the first pixel darker than middle grey; a blank page would leave
        // this false.
        bool inked = false;
        for (int y = 0; y < page.height() && !inked; ++y) {
            for (int x = 0; x < page.width() && !inked; ++x)
                inked = qGray(page.pixel(x, y)) < 128;
        }
        QVERIFY(inked);
    }

    // A print of selected lines lists them before its first page: a list
    // that does not fit is refused with the memory message before the file
    // is begun, and the dialog stays.
    void printOfSelectedLinesThatCannotFitIsRefused()
    {
        QVERIFY(open(PrintSettings(), true, 5'000, 2));
        QVERIFY(show());
        view->selectEntireTable();
        Access::selectedRows(*dialog)->setChecked(true);
        // The preview of the selected rows is finished while memory is still unrestricted, so the
        // refusal below comes from the export and not from the preview.
        settle();
        const QString pdf = dir.filePath(QStringLiteral("selected.pdf"));
        Access::outputFile(*dialog)->setText(pdf);
        QSignalSpy closing(dialog.data(), &PrintDialog::printDialogClosingSignal);
        // "OK" answers the memory message. "Cancel" would close the success box, should the export
        // go through, and the checks below would then fail.
        answerBoxesWith(QStringList {QStringLiteral("OK"), QStringLiteral("Cancel")});
        // The limit holds for the click alone and is lifted straight after it.
        MemoryGuard::setAvailableBytesForTesting(48 * 1024);
        QTest::mouseClick(Access::printButton(*dialog), Qt::LeftButton);
        MemoryGuard::setAvailableBytesForTesting(-1);

        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Not enough memory to export these pages")),
                 qPrintable(boxes[0].text));
        // The refusal comes before the file is opened, so not even an empty one may be left.
        QVERIFY(!QFileInfo::exists(pdf));
        QCOMPARE(closing.count(), 0);
        QVERIFY(!dialog.isNull());
    }

    // The export's pages of many cells are painted beside the window, the
    // preview's only page in sight on the window's thread (none while the
    // export paints); a stop of the export leaves the file that was there,
    // nothing beside it, and the dialog open with its preview still going
    // from page to page.
    void largeTableBesideTheWindow_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("whole") << false;
        QTest::newRow("stopped") << true;
    }
    void largeTableBesideTheWindow()
    {
        QFETCH(bool, stop);
        // With four columns this gives at least 397 cells more than kOffThreadCells, whatever the
        // division cuts off, so the export must leave the window's thread.
        int const rows = int(TablePrinter::kOffThreadCells / 4) + 100;
        QVERIFY(open(PrintSettings(), true, rows, 4));
        QVERIFY(show());
        settle();
        PrintDialog& d = *dialog;
        QThread* const gui = QThread::currentThread();
        // The hook runs on whichever thread paints the page, so the counters must be atomic.
        std::atomic<int> beside {0};
        std::atomic<int> on_gui {0};
        TablePrinterTestAccess::setPageHook(*Access::printer(d), [&](PageIndexes const&, PageIndexes const&, int) {
            ++(QThread::currentThread() == gui ? on_gui : beside);
        });
        Access::rowGridlines(d)->toggle();
        settle();
        PagePreview* preview = Access::preview(d)->print_preview;
        preview->viewport()->repaint();
        int const pages = preview->pageCount();
        QVERIFY(pages > 1);
        QCOMPARE(beside.load(), 0);
        QVERIFY2(on_gui.load() >= 1 && on_gui.load() <= 2, qPrintable(QString::number(on_gui.load())));

        const QString pdf = dir.filePath(QStringLiteral("large.pdf"));
        // The old content brings up the overwrite question, and in the stopped case it shows
        // whether the file was left alone.
        QVERIFY(TestUtil::writeFile(pdf, "old"));
        Access::outputFile(d)->setText(pdf);
        answerBoxesWith({QStringLiteral("&Overwrite"), QStringLiteral("Cancel")});
        // The preview has painted since the hook was set, so both counters start again and count
        // the export only.
        beside = 0;
        on_gui = 0;
        QSignalSpy closing(dialog.data(), &PrintDialog::printDialogClosingSignal);
        // In the stopped case the hook calls WaitProgress::stop(), otherwise it does nothing. It
        // must live through the click, and ran() then tells whether it was called at all.
        WaitBeginHook const hook(stop ? std::function<void()>([] { WaitProgress::stop(); }) : [] {});
        QTest::mouseClick(Access::printButton(d), Qt::LeftButton);
        QVERIFY(hook.ran());
        QCOMPARE(on_gui.load(), 0);
        // value(0) gives an empty record when no box was shown, so that case fails as a comparison
        // and not as an index out of range.
        QCOMPARE(boxes.value(0).text,
                 QStringLiteral("The following file already exists. Do you want to overwrite it?"));
        // Looks for a hidden working file named after the target. Names that start with a dot are
        // listed only with QDir::Hidden.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".large.pdf*")}, QDir::Files | QDir::Hidden),
                 QStringList());
        if (stop) {
            // Some pages may have been painted before the stop took hold, but not all of them.
            QVERIFY(beside.load() < pages);
            QCOMPARE(TestUtil::readFile(pdf), QByteArray("old"));
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(closing.count(), 0);
            QCOMPARE(Access::printer(d)->outputFileName(), pdf);
            // Runs any deletion the dialog may have asked for. Without this a closing dialog would
            // still exist at the next check and pass as open.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!dialog.isNull());
            QVERIFY(dialog->isVisible());
            QCOMPARE(preview->pageCount(), pages);
            // The preview must still plan and paint after the stop: the last page is reached, and
            // it is painted on the window's thread again.
            Access::preview(d)->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly).last()->click();
            preview->viewport()->repaint();
            QCOMPARE(preview->currentPage(), pages);
            QVERIFY(on_gui.load() >= 1);
            QCOMPARE(Access::preview(d)->findChild<QSpinBox*>()->value(), pages);
        } else {
            QCOMPARE(beside.load(), pages);
            // The header at the start and the end marker together show that the file was written
            // through and not cut short.
            QVERIFY(TestUtil::readFile(pdf).startsWith("%PDF"));
            QVERIFY(TestUtil::readFile(pdf).contains("%%EOF"));
            // Files created as temporary ones are commonly readable by their owner alone; the
            // finished PDF must have ordinary read rights.
            QCOMPARE(QFileInfo(pdf).permissions() & QFile::ReadOther, QFile::ReadOther);
            QCOMPARE(boxes.size(), 2);
            QCOMPARE(boxes.last().title, QStringLiteral("PDF Created"));
            QTRY_VERIFY(dialog.isNull());
        }
    }

    void cancelEmitsOnce()
    {
        QVERIFY(open());
        QVERIFY(show());
        QSignalSpy closing(dialog.data(), &PrintDialog::printDialogClosingSignal);
        QTest::mouseClick(Access::cancelButton(*dialog), Qt::LeftButton);
        QCOMPARE(closing.count(), 1);
        QTRY_VERIFY(dialog.isNull());
    }

    // Escape closes the dialog as Cancel does, wherever the focus is.
    void escapeCloses_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("dialog") << QStringLiteral("dialog");
        QTest::newRow("output file box") << QStringLiteral("output file");
        QTest::newRow("printer list") << QStringLiteral("printer list");
        QTest::newRow("copies box") << QStringLiteral("copies");
        QTest::newRow("margin box") << QStringLiteral("margin");
        QTest::newRow("print button") << QStringLiteral("print button");
    }
    void escapeCloses()
    {
        QFETCH(QString, focus);
        QVERIFY(open(PrintSettings(), true));
        QVERIFY(show());
        dialog->activateWindow();
        // The "dialog" case keeps this value, so the key goes to the dialog itself and not to a
        // control.
        QWidget* target = dialog;
        if (focus == u"output file")
            target = Access::outputFile(*dialog);
        else if (focus == u"printer list")
            target = Access::printerList(*dialog);
        else if (focus == u"copies")
            target = Access::copies(*dialog);
        else if (focus == u"margin")
            target = Access::margins(*dialog).first();
        else if (focus == u"print button")
            target = Access::printButton(*dialog);
        // Some controls, such as the copies box, are greyed for PDF output and could not take the
        // focus, so the chosen one is enabled first.
        target->setEnabled(true);
        target->setFocus(Qt::OtherFocusReason);
        QSignalSpy closing(dialog.data(), &PrintDialog::printDialogClosingSignal);
        // No box is expected. If one came up it would be recorded and closed without a choice, and
        // the check for an empty list would fail.
        answerBoxesWith(QString());
        // The key goes to the control, not to the dialog, so it must find its way up even from
        // lists and number boxes that handle keys themselves.
        QTest::keyClick(target, Qt::Key_Escape);
        QCOMPARE(closing.count(), 1);
        QVERIFY(boxes.isEmpty());
        QTRY_VERIFY(dialog.isNull());
    }

    // An existing file is written over only when the user says so; the
    // question names the file.
    void exportAsksBeforeOverwriting_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("new file") << false << QString() << true;
        QTest::newRow("existing, overwrite") << true << QStringLiteral("&Overwrite") << true;
        QTest::newRow("existing, don't overwrite") << true << QStringLiteral("Do&n't Overwrite") << false;
        // Escape, or the box's window closed: no choice keeps the file.
        QTest::newRow("existing, no choice") << true << QString() << false;
    }
    void exportAsksBeforeOverwriting()
    {
        QFETCH(bool, exists);
        QFETCH(QString, answer);
        QFETCH(bool, written);

        // The name holds a tag and an ampersand, which rich text would swallow or change. The
        // question must therefore show it in the form that MsgBox::escaped() gives.
        const QString target = dir.filePath(QStringLiteral("victim <i>&1.csv"));
        // All cases share one folder, so a file written by an earlier case is removed first.
        QFile::remove(target);
        const QByteArray before("id,name\n1,keep me\n");
        if (exists) {
            // The block closes the file before the export begins, so the old content is on disk by
            // then.
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(before) == before.size());
        }
        QVERIFY(open(PrintSettings(), true));
        QVERIFY(show());
        Access::outputFile(*dialog)->setText(target);
        QSignalSpy closing(dialog.data(), &PrintDialog::printDialogClosingSignal);
        // The overwrite question gets the answer; the success box is closed.
        MsgBox::setAnswerer([&](MsgBox& box) -> QAbstractButton* {
            boxes.append({box.windowTitle(), box.text(), box.informativeText(), {}});
            // The success box has no button with the overwrite texts, so the same answer finds
            // nothing there and the box is closed without a choice.
            return box.buttonWithText(answer);
        });
        QTest::mouseClick(Access::printButton(*dialog), Qt::LeftButton);

        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        // A new file must be written without any question, so the text of the question is checked
        // only where a file was in the way.
        if (exists) {
            QVERIFY(!boxes.isEmpty());
            QCOMPARE(boxes[0].text, QStringLiteral("The following file already exists. Do you want to overwrite it?"));
            QVERIFY2(boxes[0].informative.contains(MsgBox::escaped(QDir::toNativeSeparators(target))),
                     qPrintable(boxes[0].informative));
        }
        if (written) {
            QVERIFY(after.startsWith("%PDF"));
            // An existing file brings the question and the success message, a new one the message
            // alone.
            QCOMPARE(boxes.size(), exists ? 2 : 1);
            QCOMPARE(boxes.last().title, QStringLiteral("PDF Created"));
            QTRY_VERIFY(dialog.isNull());
        } else {
            QCOMPARE(after, before);
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(closing.count(), 0);
            // A deletion still waiting in the queue is carried out here, so the dialog must really
            // have stayed open to pass.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!dialog.isNull());
            QVERIFY(dialog->isVisible());
        }
    }

    // A failed export says why and leaves the dialog open.
    void failedExportKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("informative");
        QTest::newRow("missing folder")
            << QStringLiteral("%1/no such folder/out.pdf")
            << QStringLiteral("Please check the directory exists and you have write permissions there.");
        QTest::newRow("no file name") << QString()
                                      << QStringLiteral(
                                             "Please check the directory exists and you have write permissions there.");
        // Opening works, every write fails: the file exists but is empty.
        QTest::newRow("writes fail") << QStringLiteral("/dev/full")
                                     << QStringLiteral("An unknown error occurred while creating the PDF.");
    }
    void failedExportKeepsTheDialogOpen()
    {
        QFETCH(QString, path);
        QFETCH(QString, informative);
        // The device exists only on some systems, and without it the path would test a different
        // failure.
        if (path == QLatin1String("/dev/full") && !QFileInfo::exists(path))
            QSKIP("no /dev/full here");
        QVERIFY(open(PrintSettings(), true));
        QVERIFY(show());
        // Only the path with a marker goes through arg(), which puts the temporary folder in its
        // place. On a text without a marker arg() would print a warning.
        Access::outputFile(*dialog)->setText(path.contains(QLatin1String("%1")) ? path.arg(dir.path()) : path);
        QSignalSpy closing(dialog.data(), &PrintDialog::printDialogClosingSignal);
        // "&Overwrite" lets the export go on to the device, and "OK" closes the failure message.
        // The other cases meet only the second.
        answerBoxesWith({QStringLiteral("&Overwrite"), QStringLiteral("OK")});
        QTest::mouseClick(Access::printButton(*dialog), Qt::LeftButton);

        // A target that exists (the device) is asked about first; the user
        // chooses to write over it.
        if (path == QLatin1String("/dev/full")) {
            QVERIFY(!boxes.isEmpty());
            // Taking the question out of the list leaves just the failure message, so the checks
            // below are the same for every case.
            QCOMPARE(boxes.takeFirst().text,
                     QStringLiteral("The following file already exists. Do you want to overwrite it?"));
        }
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Export Failed"));
        QCOMPARE(boxes[0].text, QStringLiteral("Failed to create a PDF file."));
        QVERIFY2(paragraphHolds(boxes[0].informative, informative), qPrintable(boxes[0].informative));
        QCOMPARE(boxes[0].buttons, QStringList {QStringLiteral("OK")});
        QCOMPARE(closing.count(), 0);
        // Carries out a deletion that might be waiting, so that the pointer check below cannot
        // pass merely because it came too early.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog.isNull());
        QVERIFY(dialog->isVisible());
    }

    void browseSetsTheOutputFile()
    {
        QVERIFY(open(PrintSettings(), true));
        const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));
        FileDialogHelper::Request seen;
        FileDialogHelper::setAnswerer([&](FileDialogHelper::Request const& request) {
            // Copied out of the callback so that the request can be checked after the click.
            seen = request;
            return QStringList {chosen};
        });
        QTest::mouseClick(Access::browseButton(*dialog), Qt::LeftButton);
        QCOMPARE(seen.kind, FileDialogHelper::Kind::SAVE_FILE_NAME);
        QCOMPARE(seen.caption, QStringLiteral("Save PDF File"));
        QCOMPARE(seen.filter, QStringLiteral("PDF Files (*.pdf);;All Files (*)"));
        QVERIFY(seen.selected_filter);
        QCOMPARE(Access::outputFile(*dialog)->text(), chosen);
        // A chosen path reaches the printer as well as the box, just as typed text does.
        QCOMPARE(Access::printer(*dialog)->outputFileName(), chosen);

        // Cancelled: the box keeps its text.
        FileDialogHelper::setAnswerer([](FileDialogHelper::Request const&) { return QStringList(); });
        QTest::mouseClick(Access::browseButton(*dialog), Qt::LeftButton);
        QCOMPARE(Access::outputFile(*dialog)->text(), chosen);
    }
};

// The tests build real widgets, so they need the full GUI application that this macro sets up.
QTEST_MAIN(TestPrintDialog)
#include "tst_printdialog.moc"
