#include <QtTest/QtTest>

#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintPreviewWidget>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <memory>

#include "printpreviewwidget.h"
#include "theme.h"

// The preview's own controls.
class PrintPreviewTestAccess {
public:
    static QSpinBox* spin(PrintPreviewWidget& w) { return w.page_spin; }
    static QLabel* countLabel(PrintPreviewWidget& w) { return w.page_count_label; }
    static QList<QPushButton*> buttons(PrintPreviewWidget& w)
    {
        return {w.first_page_button, w.previous_page_button, w.next_page_button, w.last_page_button};
    }
    static QPushButton* first(PrintPreviewWidget& w) { return w.first_page_button; }
    static QPushButton* previous(PrintPreviewWidget& w) { return w.previous_page_button; }
    static QPushButton* next(PrintPreviewWidget& w) { return w.next_page_button; }
    static QPushButton* last(PrintPreviewWidget& w) { return w.last_page_button; }
};

using Access = PrintPreviewTestAccess;

class TestPrintPreview : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<PrintPreviewWidget> preview;
    int page_count = 5;
    int paint_requests = 0;

    // The pages of the preview, as the print dialog's handler would paint
    // them: page_count pages, each with its number.
    void paintPages(QPrinter* target)
    {
        ++paint_requests;
        QPainter painter(target);
        for (int page = 1; page <= page_count; ++page) {
            if (page > 1)
                target->newPage();
            painter.drawText(QRect(20, 20, 200, 40), Qt::AlignLeft, QStringLiteral("Page %1").arg(page));
        }
    }

    int shownPage() { return Access::spin(*preview)->value(); }
    int previewPage() { return preview->print_preview->currentPage(); }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(dir.filePath(QStringLiteral("preview.pdf")));
        page_count = 5;
        paint_requests = 0;
        preview = std::make_unique<PrintPreviewWidget>(printer.get());
        connect(preview->print_preview, &QPrintPreviewWidget::paintRequested, this,
                [this](QPrinter* target) { paintPages(target); });
        preview->show();
        QVERIFY(QTest::qWaitForWindowExposed(preview.get()));
        preview->print_preview->updatePreview();
    }
    void cleanup()
    {
        preview.reset();
        printer.reset();
    }

    void countAndMaximum()
    {
        QVERIFY(paint_requests >= 1);
        QCOMPARE(preview->print_preview->pageCount(), 5);
        QCOMPARE(Access::countLabel(*preview)->text(), QStringLiteral("/ 5"));
        QCOMPARE(Access::spin(*preview)->maximum(), 5);
        QCOMPARE(Access::spin(*preview)->minimum(), 1);
        QCOMPARE(shownPage(), 1);
        QCOMPARE(previewPage(), 1);
    }

    void navigation()
    {
        QSignalSpy page_changed(preview.get(), &PrintPreviewWidget::pageChanged);

        // Previous on the first page does nothing.
        Access::previous(*preview)->click();
        QCOMPARE(shownPage(), 1);
        QCOMPARE(previewPage(), 1);

        Access::next(*preview)->click();
        QCOMPARE(shownPage(), 2);
        QCOMPARE(previewPage(), 2);

        Access::last(*preview)->click();
        QCOMPARE(shownPage(), 5);
        QCOMPARE(previewPage(), 5);

        // Next on the last page does nothing.
        Access::next(*preview)->click();
        QCOMPARE(shownPage(), 5);
        QCOMPARE(previewPage(), 5);

        Access::previous(*preview)->click();
        QCOMPARE(shownPage(), 4);
        QCOMPARE(previewPage(), 4);

        Access::first(*preview)->click();
        QCOMPARE(shownPage(), 1);
        QCOMPARE(previewPage(), 1);

        // Typing a page number moves the preview there.
        QSpinBox* spin = Access::spin(*preview);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("3"));
        QCOMPARE(shownPage(), 3);
        QCOMPARE(previewPage(), 3);

        // The box never goes above the page count.
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("9"));
        QVERIFY(shownPage() <= 5);

        // The widget never announces a page: see the signal's declaration.
        QCOMPARE(page_changed.count(), 0);
    }

    // A refresh that shortens the plan below the shown page leaves the box
    // on the preview's page, within the new count.
    void shorterRefresh()
    {
        Access::last(*preview)->click();
        QCOMPARE(shownPage(), 5);
        page_count = 2;
        preview->print_preview->updatePreview();
        QCOMPARE(preview->print_preview->pageCount(), 2);
        QCOMPARE(Access::countLabel(*preview)->text(), QStringLiteral("/ 2"));
        QCOMPARE(Access::spin(*preview)->maximum(), 2);
        QVERIFY(shownPage() <= 2);
        QCOMPARE(shownPage(), previewPage());
    }

    // Icons by the lower-case hex of the colour; a colour without images
    // leaves the buttons bare but working.
    void icons_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("hasIcons");
        QTest::newRow("#99BBFF") << QStringLiteral("#99BBFF") << true;
        QTest::newRow("#b58900") << QStringLiteral("#b58900") << true;
        QTest::newRow("unknown colour") << QStringLiteral("#123456") << false;
        QTest::newRow("invalid colour") << QString() << false;
    }
    void icons()
    {
        QFETCH(QString, color);
        QFETCH(bool, hasIcons);
        QSignalSpy changed(preview.get(), &PrintPreviewWidget::navButtonColorChanged);
        preview->setNavButtonColor(QColor(color));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(preview->property("navButtonColor").value<QColor>(), QColor(color));
        for (QPushButton* button : Access::buttons(*preview))
            QCOMPARE(!button->icon().pixmap(QSize(16, 16)).isNull(), hasIcons);

        Access::next(*preview)->click();
        QCOMPARE(previewPage(), 2);
        Access::last(*preview)->click();
        QCOMPARE(previewPage(), 5);
    }

    // The application style sheet writes the property.
    void styleSheetSetsColor_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Light") << QStringLiteral("Light");
        QTest::newRow("Dark") << QStringLiteral("Dark");
    }
    void styleSheetSetsColor()
    {
        QFETCH(QString, theme);
        const Theme chosen(theme);
        qApp->setStyleSheet(chosen.getStyleSheet());
        PrintPreviewWidget widget(printer.get());
        widget.ensurePolished();
        qApp->setStyleSheet(QString());
        QCOMPARE(widget.property("navButtonColor").value<QColor>(), chosen.checkBoxCheckedColor);
        QVERIFY(!Access::first(widget)->icon().pixmap(QSize(16, 16)).isNull());
    }
};

QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
