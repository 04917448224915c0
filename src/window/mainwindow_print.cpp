// The print dialog of a main window: the print and export-to-PDF commands
// open it on the active table, and its choices come back as the window's
// print settings when it closes.

#include "mainwindow.h"

#include <QtWidgets/QPushButton>

#include "memoryguard.h"
#include "memorymessage.h"
#include "msgbox.h"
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

// About what the print dialog takes once it is made and shown: its controls
// and printer, the pixels it is painted into (four bytes each, at its size in
// device pixels), and the plan of the pages with the settings it opens with.
// The images its preview keeps of the pages it shows are weighed with the
// plan as the preview is painted.
std::int64_t printWindowBytes(TableView* table, PrintSettings const& settings, double devicePixelRatio)
{
    constexpr std::int64_t controls = std::int64_t(1) << 20;
    double const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return controls + std::int64_t(kPrintWindowWidth * ratio * kPrintWindowHeight * ratio * 4)
        + TablePrinter::planBytesAtMost(table, settings.selected_rows_only, settings.selected_columns_only);
}

} // namespace

void MainWindow::openPrintWindow(bool export_to_pdf)
{
    TableView* table = current_pane_view ? current_pane_view->activeTable() : nullptr;
    TableModel* model = table ? table->getModel() : nullptr;
    if (!model)
        return;

    // Weighed before it is built, with the plan of its first preview: a
    // dialog refused memory is not made, and nothing is asked first.
    if (!MemoryGuard::fits(printWindowBytes(table, print_settings, devicePixelRatioF()),
                           MemoryGuard::availableBytes())) {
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
