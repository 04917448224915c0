// The print dialog of a main window: the print and export-to-PDF commands
// open it on the active table, and its choices come back as the window's
// print settings when it closes.

#include "mainwindow.h"

#include <algorithm>

#include <QtCore/QMarginsF>
#include <QtCore/QSizeF>
#include <QtGui/QPageLayout>
#include <QtWidgets/QPushButton>

#include "memoryguard.h"
#include "memorymessage.h"
#include "msgbox.h"
#include "pagepreview.h"
#include "paneview.h"
#include "printdialog.h"
#include "tablemodel.h"
#include "tableprinter.h"

namespace {

// Past these sizes the preview, painted on every change, gets slow.
constexpr int kPrintQuestionRows = 4000;
constexpr int kPrintQuestionColumns = 1000;
constexpr long long kPrintQuestionCells = 15000;

constexpr int kPrintWindowWidth = 1000;
constexpr int kPrintWindowHeight = 800;

// The first printer the program makes loads the printing support, a few
// mebibytes kept from then on.
constexpr std::int64_t kPrintingSupportBytes = std::int64_t(4) << 20;
bool printing_support_loaded = false;

// The plan of the pages the dialog's first preview builds: a printer set up
// with the page and options the dialog opens with. A page holds tens of
// lines, so the plan is counted by its bands, not by its lines. A size in
// units the dialog does not know is counted as if every line had a band of
// its own, which no page makes smaller.
std::int64_t openingPlanBytes(TableView* table, PrintSettings const& settings)
{
    TablePrinter probe(table, QPrinter::ScreenResolution);
    printing_support_loaded = true;
    QString const& units = settings.page_units;
    auto const custom_width = probe.toMillimetres(settings.custom_width, units);
    auto const custom_height = probe.toMillimetres(settings.custom_height, units);
    if (!custom_width || !custom_height)
        return TablePrinter::planBytesAtMost(table, settings.selected_rows_only, settings.selected_columns_only);
    QSizeF const custom_size(*custom_width, *custom_height);
    if (settings.page_size == QLatin1String("Custom") && (custom_size.width() <= 0 || custom_size.height() <= 0))
        return TablePrinter::planBytesAtMost(table, settings.selected_rows_only, settings.selected_columns_only);
    if (!probe.setNamedPageSize(settings.page_size, custom_size))
        probe.setNamedPageSize(QStringLiteral("Letter"));
    probe.setPageOrientation(settings.is_portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    probe.setPageMargins(QMarginsF(*probe.toMillimetres(settings.margin_left, units),
                                   *probe.toMillimetres(settings.margin_top, units),
                                   *probe.toMillimetres(settings.margin_right, units),
                                   *probe.toMillimetres(settings.margin_bottom, units)),
                         QPageLayout::Millimeter);
    probe.show_title = settings.show_title;
    probe.show_page_numbers = settings.show_page_numbers;
    probe.show_row_headers = settings.show_row_headers;
    probe.show_column_headers = settings.show_column_headers;
    probe.show_row_labels = settings.show_row_labels;
    probe.show_column_labels = settings.show_column_labels;
    probe.row_wise = settings.row_wise;
    probe.selected_rows_only = settings.selected_rows_only;
    probe.selected_columns_only = settings.selected_columns_only;
    probe.show_row_gridlines = settings.show_row_gridlines;
    probe.show_column_gridlines = settings.show_column_gridlines;
    return probe.laidOutPlanBytes();
}

// About what the print dialog takes once it is made and shown, its plan
// aside: its controls and printer, the pixels it is painted into (four bytes
// each, at its size in device pixels), and the images its first preview
// keeps of the pages in sight, about a page at the window's size and a third
// of the next, and the printing support the first time. Counted without a
// printer, so that a refusal here builds nothing.
std::int64_t printWindowBytes(double devicePixelRatio)
{
    constexpr std::int64_t controls = std::int64_t(1) << 20;
    double const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    std::int64_t const pixels = std::int64_t(kPrintWindowWidth * ratio * kPrintWindowHeight * ratio * 4);
    return controls + pixels + std::min(PagePreview::kKeptBytes, pixels * 4 / 3)
        + (printing_support_loaded ? 0 : kPrintingSupportBytes);
}

} // namespace

void MainWindow::openPrintWindow(bool export_to_pdf)
{
    TableView* table = current_pane_view ? current_pane_view->activeTable() : nullptr;
    TableModel* model = table ? table->getModel() : nullptr;
    if (!model)
        return;

    // Weighed before it is built: first what the dialog itself takes, then
    // that with the plan of its first preview. A dialog refused memory is
    // not made, and nothing is asked first.
    std::int64_t const window_bytes = printWindowBytes(devicePixelRatioF());
    if (!MemoryGuard::fits(window_bytes, MemoryGuard::availableBytes())
        || !MemoryGuard::fits(window_bytes + openingPlanBytes(table, print_settings), MemoryGuard::availableBytes())) {
        MemoryMessage::show(this, settings.getTheme(),
                            export_to_pdf ? QStringLiteral("open the export window")
                                          : QStringLiteral("open the print window"));
        return;
    }

    int const rows = model->rowCountModel();
    int const columns = model->columnCountModel();
    if (rows > kPrintQuestionRows || columns > kPrintQuestionColumns
        || (long long)rows * columns > kPrintQuestionCells) {
        MsgBox box(this);
        box.setTheme(settings.getTheme());
        QString text = tr("This is a large file.\n");
        if (export_to_pdf)
            text += tr("It might take a while to load.\n") + tr("Are you sure you want to open the export window?");
        else
            text += tr("It might take a while to load and it may take a lot of paper.\n")
                + tr("Are you sure you want to open the print window?");
        box.setText(text);
        QPushButton* open = box.addButton(tr("&Open"), QMessageBox::AcceptRole);
        QPushButton* dont_open = box.addButton(tr("Do&n't Open"), QMessageBox::DestructiveRole);
        box.conditionButtons();
        box.setDefaultButton(open);
        box.exec();
        if (box.clickedButton() == dont_open)
            return;
    }

    // A child window of this one, so that window modality blocks this
    // window while the dialog holds a pointer to one of its tables.
    auto* dialog = new PrintDialog(table, export_to_pdf, print_settings, this);
    dialog->setWindowFlag(Qt::Window);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->resize(kPrintWindowWidth, kPrintWindowHeight);
    dialog->setMinimumSize(900, 600);
    dialog->move(mainWinX() + (width() - dialog->width()) / 2, mainWinY() + (height() - dialog->height()) / 2);
    connect(dialog, &PrintDialog::printDialogClosingSignal, this, &MainWindow::onPrintDialogClosing);
    dialog->show();
}

void MainWindow::onPrintDialogClosing()
{
    auto* dialog = qobject_cast<PrintDialog*>(sender());
    if (!dialog)
        return;
    takePrintSettingsFromDialog(dialog->printSettings(), dialog->getExportToPdf());
}
