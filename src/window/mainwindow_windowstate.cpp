/*
 * Gathers the window's lasting settings into one ConfigData value, which leaves through a signal,
 * and takes such values back one by one through setters. Three analysis options are held twice: in
 * a window member, the copy that gets stored, and in the current analysis window, to which their
 * setters pass the value on. None of the setters emits the signal itself, so a new value is handed
 * over at the next updateConfigFile call.
 */
#include "mainwindow.h"

#include <QtWidgets/QSplitter>

#include "configdata.h"
#include "paneview.h"
#include "sidebar.h"

// The window state kept in the configuration file between runs: the
// application reads the file into the window through the setters below and
// writes whatever updateConfigFile hands it.

namespace {

// Bounds the stored list only, not the one in memory: of 60 recent paths the first 50 are stored,
// of 3 all 3.
constexpr qsizetype max_recent_files_in_config = 50;

} // namespace

void MainWindow::updateConfigFile()
{
    ConfigData config;
    config.window_geometry = saveGeometry();
    config.window_state = static_cast<qint32>(windowState().toInt());
    // A hidden side bar is stored with the width it had when it was hidden.
    int const side_bar_shown_width = horizontal_splitter ? horizontal_splitter->sizes().value(0) : 0;
    // A width of 0 stands for a hidden side bar or a splitter not there yet, and both fall back to
    // the remembered width: 0 with 240 remembered stores 240, while 300 stores 300.
    config.side_bar_show_width = side_bar_shown_width != 0 ? side_bar_shown_width : side_bar_width;
    config.editor_pane_show_height = current_pane_view ? current_pane_view->editor_pane_show_height : 0;
    config.default_open_folderpath = default_open_folderpath;
    config.sidebar_folderpath_list = side_bar ? side_bar->getRootFolderpaths() : QStringList();
    // The smaller of the two counts is taken because first() must not be asked for more entries
    // than the list has.
    config.recent_filepath_list = recent_filepaths.first(std::min(recent_filepaths.size(), max_recent_files_in_config));
    config.settings = settings.copySettings();
    config.use_thousands_separator = use_thousands_separators;
    config.hide_cols_with_no_data = hide_cols_with_no_data;
    config.exclude_empty_cells = exclude_empty_cells;
    config.import_extension_data = import_extension_data;
    config.save_local_in_originating_dir = import_save_local_in_originating_dir;
    config.open_files_after_import = import_open_files_after_import;
    config.preserve_structure = import_preserve_structure;
    config.print_settings = print_settings;
    emit updateConfigFileSignal(config);
}

void MainWindow::setImportDefaults(ExtensionData extension_data, bool save_local_in_originating_dir,
                                   bool open_files_after_import, bool preserve_structure)
{
    import_extension_data = std::move(extension_data);
    import_save_local_in_originating_dir = save_local_in_originating_dir;
    import_open_files_after_import = open_files_after_import;
    import_preserve_structure = preserve_structure;
}

void MainWindow::setUseThousandsSeparators(bool use, bool refresh)
{
    // Set before the stack is tested, so a value that arrives before the analysis windows' stack
    // exists is still kept and stored.
    use_thousands_separators = use;
    if (file_analysis_stack)
        setCurrentAnalysisWindowOption(AnalysisOption::USE_THOUSANDS_SEPARATORS, use, refresh);
}

void MainWindow::setHideColsWithNoData(bool hide, bool refresh)
{
    hide_cols_with_no_data = hide;
    if (file_analysis_stack)
        setCurrentAnalysisWindowOption(AnalysisOption::HIDE_COLS_WITH_NO_DATA, hide, refresh);
}

void MainWindow::setExcludeEmptyCells(bool exclude, bool refresh)
{
    exclude_empty_cells = exclude;
    if (file_analysis_stack)
        setCurrentAnalysisWindowOption(AnalysisOption::EXCLUDE_EMPTY_CELLS, exclude, refresh);
}

// Call this once the side bar exists, as it is used here without a test.
void MainWindow::setSidebarTopFolderpathList(QList<QString> folderpaths)
{
    // The side bar skips folders that are gone or already open.
    for (QString const& folderpath : folderpaths)
        side_bar->openFolder(folderpath, -1, FolderFileInfo());
}

int MainWindow::mainWinX() const
{
    return x();
}

int MainWindow::mainWinY() const
{
    return y();
}

void MainWindow::takePrintSettingsFromDialog(PrintSettings const& dialog_settings, bool exporting_to_pdf)
{
    // An export to PDF names no printer; the one last printed to stays.
    const QString printer_name = print_settings.printer_name;
    // Replaces every print setting, the printer name included, so the old name has to be copied
    // out beforehand.
    print_settings = dialog_settings;
    if (exporting_to_pdf)
        print_settings.printer_name = printer_name;
}

// Sets the member alone and passes nothing on to the analysis window, unlike
// setUseThousandsSeparators.
void MainWindow::onUseThousandsSeparatedToggled(bool use)
{
    use_thousands_separators = use;
}

void MainWindow::onHideColsWithNoDataToggled(bool hide)
{
    hide_cols_with_no_data = hide;
}

void MainWindow::onExcludeEmptyCellsToggled(bool exclude)
{
    exclude_empty_cells = exclude;
}
