#include <QtTest/QtTest>

#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>

#include <memory>
#include <vector>

#include "pagepreview.h"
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

// What the preview has painted, and where it stands.
class PagePreviewTestAccess {
public:
    static long long painted(PagePreview const& p) { return p.pages_painted; }
    static std::int64_t pageTop(PagePreview const& p, int page) { return p.pageTop(page); }
    static std::int64_t scrollOffset(PagePreview const& p) { return p.scrollOffset(); }
    static void setScrollOffset(PagePreview& p, std::int64_t offset) { p.setScrollOffset(offset); }
};

using Access = PrintPreviewTestAccess;
using PreviewAccess = PagePreviewTestAccess;

class TestPrintPreview : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<PrintPreviewWidget> preview;
    int page_count = 5;
    int paint_requests = 0;
    // The pages the source was asked to paint, in order.
    std::vector<int> painted;

    // The pages of the preview, as the print dialog's source gives them:
    // page_count pages, each with its number.
    void setSource(PagePreview* target)
    {
        target->setPageSource(
            [this] {
                ++paint_requests;
                return page_count;
            },
            [this](QPainter& painter, int page) {
                painted.push_back(page);
                painter.drawText(QRect(20, 20, 200, 40), Qt::AlignLeft, QStringLiteral("Page %1").arg(page));
            });
    }

    int shownPage() { return Access::spin(*preview)->value(); }
    int previewPage() { return preview->print_preview->currentPage(); }
    // Paints what the preview shows now.
    void paintNow() { preview->print_preview->viewport()->repaint(); }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(dir.filePath(QStringLiteral("preview.pdf")));
        page_count = 5;
        paint_requests = 0;
        painted.clear();
        preview = std::make_unique<PrintPreviewWidget>(printer.get());
        setSource(preview->print_preview);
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
    void shorterRefresh_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("after");
        QTest::newRow("two pages") << 2 << 2;
        // A source without pages shows one blank page.
        QTest::newRow("no page") << 0 << 1;
    }
    void shorterRefresh()
    {
        QFETCH(int, pages);
        QFETCH(int, after);
        Access::last(*preview)->click();
        QCOMPARE(shownPage(), 5);
        page_count = pages;
        preview->print_preview->updatePreview();
        QCOMPARE(preview->print_preview->pageCount(), after);
        QCOMPARE(Access::countLabel(*preview)->text(), QStringLiteral("/ %1").arg(after));
        QCOMPARE(Access::spin(*preview)->maximum(), after);
        QVERIFY(shownPage() <= after);
        QCOMPARE(shownPage(), previewPage());
        // A blank page is not asked of the source.
        painted.clear();
        paintNow();
        for (int page : painted)
            QVERIFY2(page <= pages, qPrintable(QString::number(page)));
    }

    // However many pages the source has, the preview asks it for those in
    // sight only, on each refresh and as the user goes from page to page;
    // a repaint of the same place paints nothing again.
    void paintsOnlyThePagesInSight_data()
    {
        QTest::addColumn<int>("pages");
        QTest::newRow("five") << 5;
        QTest::newRow("fifty thousand") << 50'000;
        QTest::newRow("two million") << 2'000'000;
    }
    void paintsOnlyThePagesInSight()
    {
        QFETCH(int, pages);
        page_count = pages;
        preview->print_preview->updatePreview();
        painted.clear();
        paintNow();
        QCOMPARE(preview->print_preview->pageCount(), pages);
        QCOMPARE(Access::countLabel(*preview)->text(), QStringLiteral("/ %1").arg(pages));
        QVERIFY(!painted.empty());
        QCOMPARE(painted.front(), 1);
        QVERIFY2(painted.size() <= 2, qPrintable(QString::number(painted.size())));

        painted.clear();
        Access::last(*preview)->click();
        paintNow();
        QCOMPARE(previewPage(), pages);
        QCOMPARE(shownPage(), pages);
        QVERIFY(!painted.empty());
        QCOMPARE(painted.back(), pages);
        for (int page : painted)
            QVERIFY2(page >= pages - 1, qPrintable(QString::number(page)));

        // Back to the first page: the pages there, if any are painted again.
        painted.clear();
        Access::first(*preview)->click();
        paintNow();
        QCOMPARE(previewPage(), 1);
        for (int page : painted)
            QVERIFY2(page <= 2, qPrintable(QString::number(page)));
        // Shown again where they stand, they are kept.
        painted.clear();
        paintNow();
        QVERIFY2(painted.empty(), qPrintable(QString::number(painted.front())));

        // A refresh paints the page in sight anew.
        preview->print_preview->updatePreview();
        paintNow();
        QCOMPARE(painted, std::vector<int> {1});
    }

    // Scrolling makes the page with the most of it in sight the current
    // one, and the page box follows.
    void scrollingMovesTheCurrentPage()
    {
        PagePreview& view = *preview->print_preview;
        PreviewAccess::setScrollOffset(view, PreviewAccess::pageTop(view, 3));
        QCOMPARE(previewPage(), 3);
        QCOMPARE(shownPage(), 3);
        painted.clear();
        paintNow();
        QVERIFY(!painted.empty());
        QCOMPARE(painted.front(), 3);

        PreviewAccess::setScrollOffset(view, 0);
        QCOMPARE(previewPage(), 1);
        QCOMPARE(shownPage(), 1);
    }

    // Zooming scales the pages and keeps the current page in sight; fitting
    // to the width again gives the first scale back.
    void zoomKeepsThePage()
    {
        PagePreview& view = *preview->print_preview;
        QVERIFY(view.fitsToWidth());
        double const fitted = view.zoomFactor();
        Access::next(*preview)->click();
        Access::next(*preview)->click();
        QCOMPARE(previewPage(), 3);

        view.zoomIn();
        QVERIFY(!view.fitsToWidth());
        QVERIFY(qAbs(view.zoomFactor() - fitted * 1.25) < 1e-6);
        QCOMPARE(previewPage(), 3);
        QVERIFY(PreviewAccess::scrollOffset(view) <= PreviewAccess::pageTop(view, 3));
        QVERIFY(PreviewAccess::scrollOffset(view) + view.viewport()->height() > PreviewAccess::pageTop(view, 3));

        // The largest scale; a page that large is painted straight into the
        // preview each time, not kept.
        view.setZoomFactor(1000);
        QVERIFY(qAbs(view.zoomFactor() - 5.0) < 1e-6);
        QCOMPARE(previewPage(), 3);
        painted.clear();
        paintNow();
        paintNow();
        QCOMPARE(painted, (std::vector<int> {3, 3}));

        view.fitToWidth();
        QVERIFY(view.fitsToWidth());
        QVERIFY(qAbs(view.zoomFactor() - fitted) < 1e-6);
        QCOMPARE(previewPage(), 3);
    }

    // The wheel scrolls the pages, with Ctrl held too: the user has no zoom
    // in the preview, whose pages stay as wide as it is.
    void ctrlWheelKeepsTheZoom()
    {
        PagePreview& view = *preview->print_preview;
        QVERIFY(view.fitsToWidth());
        double const fitted = view.zoomFactor();
        QPointF const at(view.viewport()->rect().center());
        auto const turn = [&](int delta, Qt::KeyboardModifiers modifiers) {
            QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(view.viewport(), &wheel);
        };
        for (int delta : {120, -120, -120, 120}) {
            turn(delta, Qt::ControlModifier);
            QVERIFY(view.fitsToWidth());
            QVERIFY2(qAbs(view.zoomFactor() - fitted) < 1e-9, qPrintable(QString::number(view.zoomFactor())));
        }
        // The plain wheel still moves through the pages.
        PreviewAccess::setScrollOffset(view, 0);
        turn(-120, Qt::NoModifier);
        QVERIFY(PreviewAccess::scrollOffset(view) > 0);
        QVERIFY(qAbs(view.zoomFactor() - fitted) < 1e-9);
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
        setSource(widget.print_preview);
        widget.ensurePolished();
        qApp->setStyleSheet(QString());
        QCOMPARE(widget.property("navButtonColor").value<QColor>(), chosen.checkBoxCheckedColor);
        QVERIFY(!Access::first(widget)->icon().pixmap(QSize(16, 16)).isNull());
    }
};

QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
