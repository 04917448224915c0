// The main window's side of the import window: opening it, handing it a
// file, taking its options back and opening the tables it wrote.

#include "importwindow.h"
#include "mainwindow.h"
#include "memoryguard.h"
#include "memorymessage.h"

namespace {

// About what the import window takes once it is made and shown: its panels
// and what the first one in the program sets up for them (its editor's
// fonts and highlighting: about 1.8 MiB measured), and the pixels it is
// painted into (four bytes each, at its size in device pixels).
constexpr int kImportWindowWidth = 850;
constexpr int kImportWindowHeight = 600;

std::int64_t importWindowBytes(double devicePixelRatio)
{
    constexpr std::int64_t panels = std::int64_t(2) << 20;
    double const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return panels + std::int64_t(kImportWindowWidth * ratio * kImportWindowHeight * ratio * 4);
}

} // namespace

bool MainWindow::openImportWindow()
{
    // Weighed before it is built: a window refused memory is not made.
    if (!MemoryGuard::fits(importWindowBytes(devicePixelRatioF()), MemoryGuard::availableBytes())) {
        MemoryMessage::show(this, settings.getTheme(), QStringLiteral("open the import window"));
        return false;
    }
    import_window = new ImportWindow(settings, last_directory, user_extensions, this);
    import_window->setWindowModality(Qt::WindowModal);
    import_window->resize(kImportWindowWidth, kImportWindowHeight);
    import_window->move(mainWinX() + (width() - import_window->width()) / 2,
                        mainWinY() + (height() - import_window->height()) / 2);
    import_window->show();
    import_window->setDefaultOptions(import_extension_data, import_save_local_in_originating_dir,
                                     import_open_files_after_import, import_preserve_structure);
    import_window->propagateSettings(settings);
    connect(import_window, SIGNAL(filesImportedSignal(QList<QString>, ExtensionData)), this,
            SLOT(onFilesImported(QList<QString>, ExtensionData)));
    connect(import_window, SIGNAL(importWindowClosingSignal()), this, SLOT(onImportWindowClosing()));
    connect(import_window, SIGNAL(destroyed()), this, SLOT(onImportWindowClosed()));
    return true;
}

void MainWindow::importFile(QString const& filepath)
{
    if (!import_window && !openImportWindow())
        return;
    import_window->openFile(filepath);
}

void MainWindow::onFilesImported(QList<QString> filepaths, ExtensionData parameters)
{
    if (import_window && import_window->getOpenFilesAfterImporting())
        openFiles(filepaths, parameters);
}

void MainWindow::onImportWindowClosing()
{
    auto* window = qobject_cast<ImportWindow*>(sender());
    if (!window)
        window = import_window;
    if (!window)
        return;
    import_extension_data = window->getExtensionData();
    import_save_local_in_originating_dir = window->getSaveLocalToOriginating();
    import_open_files_after_import = window->getOpenFilesAfterImporting();
    import_preserve_structure = window->getPreserveStructure();
    updateConfigFile();
}

void MainWindow::onImportWindowClosed()
{
    // Only the window now referenced: an older one may go later.
    if (sender() == import_window)
        import_window = nullptr;
}
