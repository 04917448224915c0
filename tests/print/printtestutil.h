#pragma once

#include <vector>

#include <QtCore/QLine>
#include <QtCore/QPointF>
#include <QtCore/QProcess>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>

#include "tableprinter.h"

// Reads the printer's layout and plan, and watches the pages it draws.
class TablePrinterTestAccess {
public:
    using Hook = std::function<void(PageIndexes const&, PageIndexes const&, int)>;
    static void setPageHook(TablePrinter& printer, Hook hook) { printer.page_hook = std::move(hook); }
    // The layout and the plan of the printer's present options and page.
    static void plan(TablePrinter& printer)
    {
        printer.computeLayout();
        printer.planPages();
    }
    static std::vector<PageIndexes> const& rowPages(TablePrinter const& printer) { return printer.row_pages; }
    static std::vector<PageIndexes> const& columnPages(TablePrinter const& printer) { return printer.column_pages; }
    static int availableWidth(TablePrinter const& printer) { return printer.available_width; }
    static int availableHeight(TablePrinter const& printer) { return printer.available_height; }
    static void setAvailable(TablePrinter& printer, int width, int height)
    {
        printer.available_width = width;
        printer.available_height = height;
    }
    static int pageWidth(TablePrinter const& printer) { return printer.page_width; }
    static int pageHeight(TablePrinter const& printer) { return printer.page_height; }
    static int titleHeight(TablePrinter const& printer) { return printer.title_height; }
    static int textHeight(TablePrinter const& printer) { return printer.text_height; }
    static float scale(TablePrinter const& printer) { return printer.scale; }
    static QFont tableFont(TablePrinter const& printer) { return printer.table_font; }
    static QFont titleFont(TablePrinter const& printer) { return printer.title_font; }
    // Region i as a rectangle (x, y, width, height).
    static QRect region(TablePrinter const& printer, int i)
    {
        return QRect(printer.region_xs[i], printer.region_ys[i], printer.region_widths[i], printer.region_heights[i]);
    }
    static QPoint tableOrigin(TablePrinter const& printer) { return printer.table_origin; }
};

namespace PrintTestUtil {

// What a painter drew: each text item with the start of its baseline, each
// line and each rectangle. Records instead of drawing, so that the tests
// read exact positions; no transformation is applied by the painters here.
class RecordingEngine : public QPaintEngine {
public:
    struct Text {
        QString text;
        QPointF baseline;
    };
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(QPaintEngineState const&) override { }
    void drawPixmap(QRectF const&, QPixmap const&, QRectF const&) override { }
    void drawTextItem(QPointF const& p, QTextItem const& item) override { texts.push_back({item.text(), p}); }
    void drawLines(QLine const* list, int count) override
    {
        for (int i = 0; i < count; ++i)
            lines.push_back(list[i]);
    }
    void drawLines(QLineF const* list, int count) override
    {
        for (int i = 0; i < count; ++i)
            lines.push_back(list[i].toLine());
    }
    void drawRects(QRect const* list, int count) override
    {
        for (int i = 0; i < count; ++i)
            rects.push_back(list[i]);
    }
    void drawRects(QRectF const* list, int count) override
    {
        for (int i = 0; i < count; ++i)
            rects.push_back(list[i].toRect());
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<Text> texts;
    std::vector<QLine> lines;
    std::vector<QRect> rects;
};

// A page of the given size at 96 dots per inch that records what is drawn.
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size)
        : m_size(size)
    {
    }
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
};

// Runs a poppler tool; its standard output, or a null array when it failed.
inline QByteArray runTool(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    QByteArray out = process.readAllStandardOutput();
    if (out.isNull())
        out = QByteArray("");
    return out;
}

} // namespace PrintTestUtil
