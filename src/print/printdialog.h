#pragma once

#include <QtCore/QMarginsF>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include "printsettings.h"

class InvisibleWidget;
class PrintPreviewWidget;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QEvent;
class QCloseEvent;
class QKeyEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class TablePrinter;
class TableView;

// The window in which the user prints one table or writes it to a PDF file:
// page setup, printer choice, print range and the table options on the right,
// a live preview of the pages on the left. Every control acts on the dialog's
// own TablePrinter at once; the preview is painted again after each change.
//
// Made by the main window on one of its table views, which must outlive the
// dialog (the main window is its parent and the dialog is modal to it). The
// dialog deletes itself when closed and tells its owner through
// printDialogClosingSignal, after which the owner reads printSettings().
// GUI thread only.
class PrintDialog : public QWidget {
    Q_OBJECT

public:
    PrintDialog(TableView* table_view, bool export_to_pdf, PrintSettings const& settings, QWidget* parent = nullptr);
    ~PrintDialog() override;

    // The choices the dialog shows now; lengths in the unit of page_units.
    PrintSettings printSettings() const;
    void applySettings(PrintSettings const& settings);
    bool getExportToPdf() const { return export_to_pdf; }

    // The fixed item texts of the lists, which the stored settings compare.
    static QString pdfPrinterName() { return QStringLiteral("Print to File (PDF)"); }

signals:
    void printDialogClosingSignal();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the dialog as its Cancel button does.
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onPageSizeChanged(QString const& size);
    void onOrientationChanged();
    void onMarginsChanged();
    void onMarginUnitsChanged(QString const& units);
    void onPrinterChanged(QString const& printer_text);
    void onOutputFileChanged();
    void onDuplexModeChanged();
    void onPageRangeChanged();
    void onBrowseClicked();
    void onPrintClicked();
    void onSelectionChanged();
    void parsePageRanges(QString const& range_text);

private:
    friend class PrintDialogTestAccess;

    void setup(PrintSettings const& settings);
    QGroupBox* createPageSetupGroup();
    QGroupBox* createPrinterGroup();
    QGroupBox* createPrintRangeGroup();
    QGroupBox* createCSVOptionsGroup();
    void updateMarginLimits(QMarginsF const& min, QMarginsF const& max);

    // Asks for the preview to be painted again. Requests made while settings
    // are applied, or before control returns to the event loop, are merged
    // into one repaint: a single user action often runs several handlers.
    void refreshPreview();
    void paintPreview();
    // Writes all thirteen table options from the controls to the printer.
    void writeTableOptions();
    // The page of the whole page plan that the preview shows: the preview
    // counts only the pages that the present print range selects.
    int planPageOfPreviewPage(int preview_page) const;
    // Copy count, collation, document name, duplex mode and page order of
    // the job about to be printed.
    void preparePrintJob(bool pdf);
    // The margin limits of the printer's page layout, in millimetres.
    void updateMarginLimitsFromPrinter();
    double toMillimetres(double value, QString const& units) const;
    double fromMillimetres(double mm, QString const& units) const;
    static bool knownUnit(QString const& units);
    QString defaultOutputPath() const;
    void onCurrentPageToggled(bool on);
    void onPreviewPageChanged(int page);

    TableView* table_view = nullptr;
    TablePrinter* printer = nullptr;
    bool export_to_pdf = false;
    int custom_width_mm = 0;
    int custom_height_mm = 0;

    PrintPreviewWidget* preview_widget = nullptr;
    QScrollArea* options_scroll_area = nullptr;
    QWidget* options_widget = nullptr;
    QPushButton* print_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QGroupBox* page_setup_group = nullptr;
    QComboBox* page_size_combo = nullptr;
    QRadioButton* portrait_radio = nullptr;
    QRadioButton* landscape_radio = nullptr;
    QDoubleSpinBox* margin_left_spin = nullptr;
    QDoubleSpinBox* margin_right_spin = nullptr;
    QDoubleSpinBox* margin_top_spin = nullptr;
    QDoubleSpinBox* margin_bottom_spin = nullptr;
    QComboBox* margin_units_combo = nullptr;
    InvisibleWidget* custom_size_widget = nullptr;
    QDoubleSpinBox* custom_width_spin = nullptr;
    QDoubleSpinBox* custom_height_spin = nullptr;
    double default_custom_width = -1;
    double default_custom_height = -1;

    QGroupBox* printer_group = nullptr;
    QComboBox* printer_combo = nullptr;
    QLabel* location_label = nullptr;
    QLabel* type_label = nullptr;
    QLineEdit* output_file_edit = nullptr;
    QSpinBox* copies_spin = nullptr;
    QCheckBox* collate_check = nullptr;
    QCheckBox* reverse_check = nullptr;
    QComboBox* duplex_combo = nullptr;
    QPushButton* browse_button = nullptr;

    QGroupBox* print_range_group = nullptr;
    QRadioButton* print_all_radio = nullptr;
    QRadioButton* page_range_radio = nullptr;
    QRadioButton* current_page_radio = nullptr;
    QLineEdit* page_range_edit = nullptr;
    QCheckBox* selected_rows_check = nullptr;
    QCheckBox* selected_columns_check = nullptr;

    QGroupBox* csv_options_group = nullptr;
    QCheckBox* show_title_check = nullptr;
    QCheckBox* show_page_numbers_check = nullptr;
    QCheckBox* show_row_headers_check = nullptr;
    QCheckBox* show_column_headers_check = nullptr;
    QCheckBox* show_row_labels_check = nullptr;
    QCheckBox* show_column_labels_check = nullptr;
    QRadioButton* row_wise_radio = nullptr;
    QRadioButton* column_wise_radio = nullptr;
    QCheckBox* show_row_gridlines_check = nullptr;
    QCheckBox* show_column_gridlines_check = nullptr;
    QCheckBox* center_vertically_check = nullptr;
    QCheckBox* center_horizontally_check = nullptr;

    // The merged preview repaint: a zero-time single shot, and while
    // applySettings runs only a flag.
    QTimer* preview_timer = nullptr;
    int applying_depth = 0;
    bool preview_refresh_pending = false;
    // Repaints of the preview so far (the benchmark and tests read it).
    int preview_paints = 0;
};
