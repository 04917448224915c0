/*
 * Builds the window in which a table is set up for printing or PDF export, shows its pages, and
 * runs the job. The page, range and table controls write their choices into one shared
 * TablePrinter and ask for a refresh; a depth counter, a pending flag and a zero-length timer
 * gather such requests into one repaint. Copies, collation and page order wait for
 * preparePrintJob. applySettings fills the controls from stored settings and printSettings reads
 * them back. onPrintClicked paints the table on the same printer, a PDF going first to a temporary
 * file beside its target. The printer must exist before the controls are built and must outlive
 * the preview.
 */
#include "printdialog.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include <sys/stat.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QCloseEvent>
#include <QtGui/QDesktopServices>
#include <QtGui/QKeyEvent>
#include <QtGui/QPageLayout>
#include <QtGui/QPageRanges>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>

#include "filedialoghelper.h"
#include "invisiblewidget.h"
#include "memorymessage.h"
#include "msgbox.h"
#include "pagepreview.h"
#include "printpreviewwidget.h"
#include "settings.h"
#include "tablemodel.h"
#include "tableprinter.h"
#include "tableview.h"

namespace {

// These texts are shown in the lists and also serve as keys: the slots compare the current text
// with them, and PrintSettings carries them as the unit, page size and duplex mode. They are
// therefore not passed through tr(), and changing one would make settings stored under the old
// text match no entry.
QString const inches_text = QStringLiteral("Inches");
QString const millimeters_text = QStringLiteral("Millimeters");
QString const pixels_text = QStringLiteral("Pixels");
QString const custom_text = QStringLiteral("Custom");
QString const duplex_off_text = QStringLiteral("Off");
QString const duplex_long_text = QStringLiteral("Long Edge (Portrait)");
QString const duplex_short_text = QStringLiteral("Short Edge (Landscape)");

// Row labels of a form group: left-aligned, vertically centred and all as
// wide as the widest, so that the controls of the rows line up.
void alignRowLabels(QList<QLabel*> const& labels)
{
    int width = 0;
    for (QLabel* label : labels) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        width = std::max(width, label->sizeHint().width());
    }
    // A second pass is needed because the widest label is known only after all have been measured.
    for (QLabel* label : labels)
        label->setMinimumWidth(width);
}

// The box belongs to its parent and keeps QDoubleSpinBox's own range, 0 to 99.99, until
// updateMarginLimits gives it the printer's limits.
QDoubleSpinBox* lengthBox(QWidget* parent, double value)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setFixedWidth(80);
    box->setDecimals(2);
    box->setSingleStep(1);
    box->setValue(value);
    return box;
}

// A PDF that was written to the end: the writer puts its end-of-file marker
// last, so a file cut short (a full disk) lacks it.
bool isCompletePdf(QString const& path)
{
    QFile file(path);
    if (file.size() <= 0 || !file.open(QIODevice::ReadOnly))
        return false;
    // The marker stands at the very end, so the last 1024 bytes are enough: a file of 5000 bytes
    // is read from offset 3976, one of 300 bytes from its start.
    qint64 const tail = std::min<qint64>(file.size(), 1024);
    if (!file.seek(file.size() - tail))
        return false;
    return file.read(tail).contains("%%EOF");
}

// The permissions a new file gets here: read and write for all, less the
// process's file mode mask.
QFile::Permissions newFilePermissions()
{
    // The mask can be read only by setting another one, so it is put back at once. It belongs to
    // the whole process: a file created by another thread between the two calls would get the mask
    // of 0.
    mode_t const mask = ::umask(0);
    ::umask(mask);
    QFile::Permissions permissions;
    // A bit set in the mask is a permission withheld. With a mask of 022 the two write bits for
    // group and others are left out, which gives 0644.
    auto add = [&](mode_t bit, QFile::Permissions flags) {
        if (!(mask & bit))
            permissions |= flags;
    };
    add(S_IRUSR, QFile::ReadOwner | QFile::ReadUser);
    add(S_IWUSR, QFile::WriteOwner | QFile::WriteUser);
    add(S_IRGRP, QFile::ReadGroup);
    add(S_IWGRP, QFile::WriteGroup);
    add(S_IROTH, QFile::ReadOther);
    add(S_IWOTH, QFile::WriteOther);
    return permissions;
}

} // namespace

PrintDialog::PrintDialog(TableView* view, bool exporting, PrintSettings const& settings, QWidget* parent)
    : QWidget(parent)
    , table_view(view)
    , export_to_pdf(exporting)
{
    setup(settings);
}

// The base class deletes child widgets only after this body has run, when the printer would
// already be gone. Deleting the preview by hand takes it out of the dialog's children, so it is
// not deleted twice.
PrintDialog::~PrintDialog()
{
    // The preview paints on the printer: it goes first.
    delete preview_widget;
    preview_widget = nullptr;
    delete printer;
}

// ---- Building ---------------------------------------------------------------------------

void PrintDialog::setup(PrintSettings const& settings)
{
    // Everything below asks for repaints; the preview is painted once, when
    // the settings are in place.
    ++applying_depth;

    // An accepted close deletes the dialog, so it has to be created with new, and its creator must
    // not use the pointer after closing it.
    setAttribute(Qt::WA_DeleteOnClose);
    TableModel* model = table_view ? table_view->getModel() : nullptr;
    if (model)
        setWindowTitle(tr("Print - %1").arg(model->getTableName()));
    else
        setWindowTitle(tr("Print"));

    // Created before the groups below, because building them already calls slots that write to the
    // printer.
    printer = new TablePrinter(table_view, QPrinter::ScreenResolution);

    preview_timer = new QTimer(this);
    preview_timer->setSingleShot(true);
    // An interval of 0 fires as soon as the event loop is reached again, so that many changes made
    // within one handler lead to a single repaint.
    preview_timer->setInterval(0);
    connect(preview_timer, &QTimer::timeout, this, [this] {
        // The flag is down when paintPreview was called directly in the meantime; the pages are
        // then already up to date.
        if (preview_refresh_pending)
            paintPreview();
    });

    // Made without a parent; adding it to the dialog's layout further down makes it a child of the
    // dialog.
    preview_widget = new PrintPreviewWidget(printer);
    preview_widget->setMinimumSize(390, 400);

    auto* options_layout = new QVBoxLayout;
    options_layout->setSpacing(6);
    options_scroll_area = new QScrollArea(this);
    options_scroll_area->setMinimumSize(490, 600);
    options_scroll_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    options_scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    options_scroll_area->setWidgetResizable(true);
    options_widget = new QWidget(options_scroll_area);
    auto* content_layout = new QVBoxLayout(options_widget);
    content_layout->setSpacing(6);

    // The order of these calls matters. The printer group calls onPrinterChanged, which reads the
    // unit list and margin boxes of the page setup group, and the CSV group connects the two
    // selection boxes made by the print range group.
    page_setup_group = createPageSetupGroup();
    printer_group = createPrinterGroup();
    print_range_group = createPrintRangeGroup();
    csv_options_group = createCSVOptionsGroup();
    content_layout->addWidget(page_setup_group);
    content_layout->addWidget(printer_group);
    content_layout->addWidget(print_range_group);
    content_layout->addWidget(csv_options_group);
    content_layout->addStretch();
    options_scroll_area->setWidget(options_widget);
    options_layout->addWidget(options_scroll_area);

    auto* buttons_layout = new QHBoxLayout;
    buttons_layout->addStretch();
    cancel_button = new QPushButton(tr("Cancel"), this);
    print_button = new QPushButton(tr("Print"), this);
    for (QPushButton* button : {cancel_button, print_button}) {
        button->setFixedSize(65, 25);
        button->setFlat(true);
        buttons_layout->addWidget(button);
    }
    print_button->setDefault(true);
    options_layout->addLayout(buttons_layout);

    // The preview counts the pages on each refresh and paints only those it
    // shows: a plan of tens of thousands of pages costs no more to show than
    // one page.
    preview_widget->print_preview->setPageSource(
        [this] {
            // Runs once for each refresh, since the preview asks for its page count exactly then;
            // the count returned becomes the number of pages shown.
            ++preview_paints;
            return printer->planPreview(PagePreview::kKeptBytes);
        },
        [this](QPainter& painter, int page) { printer->paintPreviewPage(painter, page); });
    connect(preview_widget, &PrintPreviewWidget::pageChanged, this, &PrintDialog::onPreviewPageChanged);
    connect(cancel_button, &QPushButton::clicked, this, &QWidget::close);
    connect(print_button, &QPushButton::clicked, this, &PrintDialog::onPrintClicked);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(preview_widget, 5);
    layout->addLayout(options_layout, 3);

    // Runs inside this function's own applying_depth, so it leaves the repaint pending instead of
    // painting. The print button exists by now and gets its proper text here.
    applySettings(settings);

    // The duplex mode is set twice so that the printer takes the list's mode
    // even when its own starting mode is the same.
    printer->setDuplex(QPrinter::DuplexLongSide);
    printer->setDuplex(QPrinter::DuplexNone);
    // Puts back the mode chosen in the list, which the two calls above have overwritten.
    onDuplexModeChanged();

    if (table_view) {
        connect(table_view, SIGNAL(selectionChangedSignal(TableView*)), this, SLOT(onSelectionChanged()));
        // The view outlives the dialog; should it go first all the same, the
        // dialog closes instead of painting a table that no longer exists.
        connect(table_view, &QObject::destroyed, this, [this] {
            // The pointer is cleared before anything else, because close() and later slots test it
            // to learn whether there is still a table to work on.
            table_view = nullptr;
            preview_refresh_pending = false;
            preview_timer->stop();
            close();
        });
    }

    // Back at 0, the refreshes asked for while building are answered by one paint.
    --applying_depth;
    if (preview_refresh_pending)
        paintPreview();
}

// The controls get their starting values before any signal is connected, so that building the
// group does not write half-set choices to the printer. applySettings brings the printer in line
// afterwards.
QGroupBox* PrintDialog::createPageSetupGroup()
{
    auto* group = new QGroupBox(tr("Page Setup"), this);
    auto* group_layout = new QVBoxLayout(group);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    group_layout->addLayout(grid);

    auto* size_label = new QLabel(tr("Page Size:"), group);
    page_size_combo = new QComboBox(group);
    page_size_combo->addItems({QStringLiteral("Letter"), QStringLiteral("Legal"), QStringLiteral("A4"), custom_text});
    page_size_combo->setCurrentIndex(0);
    grid->addWidget(size_label, 0, 0);
    grid->addWidget(page_size_combo, 0, 1);

    default_custom_width = 210.0;
    default_custom_height = 297.0;
    custom_size_widget = new InvisibleWidget(group);
    auto* custom_layout = new QHBoxLayout(custom_size_widget);
    custom_layout->setContentsMargins(0, 0, 0, 0);
    custom_width_spin = new QDoubleSpinBox(custom_size_widget);
    custom_height_spin = new QDoubleSpinBox(custom_size_widget);
    for (QDoubleSpinBox* box : {custom_width_spin, custom_height_spin}) {
        box->setFixedWidth(80);
        box->setDecimals(2);
        // The range comes before the value: with the spin box's own maximum of 99.99, a width of
        // 210 would be cut to 99.99. The limits are those that onMarginUnitsChanged uses for
        // millimetres, the unit the list starts with.
        box->setRange(10.0, 1000.0);
        box->setSingleStep(1);
    }
    custom_width_spin->setValue(default_custom_width);
    custom_height_spin->setValue(default_custom_height);
    custom_layout->addWidget(new QLabel(tr("Width:"), custom_size_widget));
    custom_layout->addWidget(custom_width_spin);
    custom_layout->addStretch();
    custom_layout->addWidget(new QLabel(tr("Height:"), custom_size_widget));
    custom_layout->addWidget(custom_height_spin);
    custom_layout->addStretch();
    custom_size_widget->hide();
    grid->addWidget(custom_size_widget, 1, 1);

    auto* orientation_label = new QLabel(tr("Orientation:"), group);
    portrait_radio = new QRadioButton(tr("Portrait"), group);
    landscape_radio = new QRadioButton(tr("Landscape"), group);
    portrait_radio->setChecked(true);
    auto* orientation_layout = new QHBoxLayout;
    orientation_layout->setSpacing(20);
    orientation_layout->addWidget(portrait_radio);
    orientation_layout->addWidget(landscape_radio);
    orientation_layout->addStretch();
    grid->addWidget(orientation_label, 2, 0);
    grid->addLayout(orientation_layout, 2, 1);

    auto* margins_label = new QLabel(tr("Margins:"), group);
    auto* cross = new QGridLayout;
    cross->setSpacing(2);
    cross->setContentsMargins(6, 6, 6, 6);
    // The starting margins are in millimetres, like the unit selected below: 25.4 mm is one inch.
    margin_top_spin = lengthBox(group, 25.4);
    margin_left_spin = lengthBox(group, 25.4);
    margin_right_spin = lengthBox(group, 25.4);
    margin_bottom_spin = lengthBox(group, 25.4);
    cross->addWidget(new QLabel(tr("Top"), group), 0, 1, Qt::AlignHCenter);
    cross->addWidget(margin_top_spin, 1, 1, Qt::AlignHCenter);
    cross->addWidget(new QLabel(tr("Left"), group), 2, 0, Qt::AlignHCenter);
    cross->addWidget(margin_left_spin, 3, 0, Qt::AlignHCenter);
    cross->addItem(new QSpacerItem(20, 20), 3, 1);
    cross->addWidget(new QLabel(tr("Right"), group), 2, 2, Qt::AlignHCenter);
    cross->addWidget(margin_right_spin, 3, 2, Qt::AlignHCenter);
    cross->addWidget(new QLabel(tr("Bottom"), group), 4, 1, Qt::AlignHCenter);
    cross->addWidget(margin_bottom_spin, 5, 1, Qt::AlignHCenter);
    grid->addWidget(margins_label, 3, 0);
    grid->addLayout(cross, 3, 1);

    auto* units_label = new QLabel(tr("Units:"), group);
    margin_units_combo = new QComboBox(group);
    margin_units_combo->addItems({inches_text, millimeters_text, pixels_text});
    margin_units_combo->setCurrentText(millimeters_text);
    grid->addWidget(units_label, 4, 0);
    grid->addWidget(margin_units_combo, 4, 1);

    // The widest of the two longest labels sets the width of all four.
    alignRowLabels({size_label, orientation_label, margins_label, units_label});

    connect(page_size_combo, &QComboBox::currentTextChanged, this, &PrintDialog::onPageSizeChanged);
    // A change in either box applies the custom size, whatever the page size list shows. Code that
    // fills these boxes without meaning to choose a custom size must therefore block their
    // signals.
    for (QDoubleSpinBox* box : {custom_width_spin, custom_height_spin})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { onPageSizeChanged(custom_text); });
    // A click changes both buttons, so the slot runs twice with the same result; the two refreshes
    // it asks for end in one repaint.
    connect(portrait_radio, &QRadioButton::toggled, this, &PrintDialog::onOrientationChanged);
    connect(landscape_radio, &QRadioButton::toggled, this, &PrintDialog::onOrientationChanged);
    for (QDoubleSpinBox* box : {margin_left_spin, margin_right_spin, margin_top_spin, margin_bottom_spin})
        connect(box, &QDoubleSpinBox::valueChanged, this, &PrintDialog::onMarginsChanged);
    connect(margin_units_combo, &QComboBox::currentTextChanged, this, &PrintDialog::onMarginUnitsChanged);
    return group;
}

// Lists the system's printers followed by the PDF entry. Since nothing is connected while the
// controls are filled, the slot is called once by hand at the end to set the printer, the labels
// and the enabled controls for the entry selected.
QGroupBox* PrintDialog::createPrinterGroup()
{
    auto* group = new QGroupBox(tr("Printer"), this);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(10);
    grid->setColumnStretch(1, 1);

    auto* name_label = new QLabel(tr("Name:"), group);
    printer_combo = new QComboBox(group);
    printer_combo->addItems(QPrinterInfo::availablePrinterNames());
    printer_combo->addItem(pdfPrinterName());
    printer_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The PDF entry was added last: after three system printers it has index 3, which is count() -
    // 1.
    if (export_to_pdf)
        printer_combo->setCurrentIndex(printer_combo->count() - 1);
    grid->addWidget(name_label, 0, 0);
    grid->addWidget(printer_combo, 0, 1, 1, 2);

    auto* location_row_label = new QLabel(tr("Location:"), group);
    location_label = new QLabel(group);
    location_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(location_row_label, 1, 0);
    grid->addWidget(location_label, 1, 1, 1, 2);

    auto* type_row_label = new QLabel(tr("Type:"), group);
    type_label = new QLabel(group);
    type_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(type_row_label, 2, 0);
    grid->addWidget(type_label, 2, 1, 1, 2);

    auto* output_label = new QLabel(tr("Output File:"), group);
    // The text is set before its signal is connected, so the printer does not know this name yet;
    // onOutputFileChanged passes it on when the settings are applied.
    output_file_edit = new QLineEdit(defaultOutputPath(), group);
    browse_button = new QPushButton(QStringLiteral("..."), group);
    browse_button->setFixedWidth(30);
    browse_button->setFlat(true);
    // Disabled only as a starting state; onPrinterChanged enables both for the PDF entry.
    output_file_edit->setEnabled(false);
    browse_button->setEnabled(false);
    grid->addWidget(output_label, 3, 0);
    grid->addWidget(output_file_edit, 3, 1);
    grid->addWidget(browse_button, 3, 2);

    auto* copies_label = new QLabel(tr("Copies:"), group);
    copies_spin = new QSpinBox(group);
    copies_spin->setMinimum(1);
    collate_check = new QCheckBox(tr("Collate"), group);
    reverse_check = new QCheckBox(tr("Reverse"), group);
    auto* copies_layout = new QHBoxLayout;
    copies_layout->addWidget(copies_spin);
    copies_layout->addSpacing(20);
    copies_layout->addWidget(collate_check);
    copies_layout->addSpacing(10);
    copies_layout->addWidget(reverse_check);
    copies_layout->addStretch();
    grid->addWidget(copies_label, 4, 0);
    grid->addLayout(copies_layout, 4, 1, 1, 2);

    auto* duplex_label = new QLabel(tr("Double-sided:"), group);
    duplex_combo = new QComboBox(group);
    duplex_combo->addItems({duplex_off_text, duplex_long_text, duplex_short_text});
    grid->addWidget(duplex_label, 5, 0);
    grid->addWidget(duplex_combo, 5, 1, 1, 2);

    alignRowLabels({name_label, location_row_label, type_row_label, output_label, copies_label, duplex_label});

    connect(printer_combo, &QComboBox::currentTextChanged, this, &PrintDialog::onPrinterChanged);
    connect(output_file_edit, &QLineEdit::textChanged, this, &PrintDialog::onOutputFileChanged);
    connect(duplex_combo, &QComboBox::currentTextChanged, this, &PrintDialog::onDuplexModeChanged);
    connect(browse_button, &QPushButton::clicked, this, &PrintDialog::onBrowseClicked);
    // Needs the margin boxes and the unit list, since it ends by fitting the margins to the
    // printer's limits. The print button does not exist yet, and the slot allows for that.
    onPrinterChanged(printer_combo->currentText());
    return group;
}

// The three radio buttons share the group as their parent, which makes them exclude one another.
// Whichever is switched on writes its own range to the printer, so a button going off has nothing
// to undo there.
QGroupBox* PrintDialog::createPrintRangeGroup()
{
    auto* group = new QGroupBox(tr("Print Range"), this);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    // These rows hold no widget; they only keep the three choices apart.
    for (int row : {1, 3, 5})
        grid->setRowMinimumHeight(row, 4);

    print_all_radio = new QRadioButton(tr("Print All"), group);
    print_all_radio->setChecked(true);
    grid->addWidget(print_all_radio, 0, 0, 1, 2);

    page_range_radio = new QRadioButton(tr("Page Range:"), group);
    page_range_edit = new QLineEdit(group);
    page_range_edit->setPlaceholderText(tr("Example: 1-3, 5, 7-9"));
    page_range_edit->setEnabled(false);
    // Lets the dialog see clicks on the box while it is disabled; see eventFilter.
    page_range_edit->installEventFilter(this);
    grid->addWidget(page_range_radio, 2, 0);
    grid->addWidget(page_range_edit, 2, 1);

    current_page_radio = new QRadioButton(tr("Current Page"), group);
    grid->addWidget(current_page_radio, 4, 0, 1, 2);

    auto* selection_label = new QLabel(tr("Selection Only:"), group);
    selected_rows_check = new QCheckBox(tr("Selected Rows"), group);
    selected_columns_check = new QCheckBox(tr("Selected Columns"), group);
    auto* selection_layout = new QHBoxLayout;
    selection_layout->setSpacing(20);
    selection_layout->addWidget(selected_rows_check);
    selection_layout->addWidget(selected_columns_check);
    selection_layout->addStretch();
    grid->addWidget(selection_label, 6, 0);
    grid->addLayout(selection_layout, 6, 1);

    // toggled also reports the button going off, which happens when another choice is taken. That
    // choice sets its own range, so the printer is touched here only when the button goes on.
    connect(print_all_radio, &QRadioButton::toggled, this, [this](bool on) {
        page_range_edit->setEnabled(!on);
        if (!on)
            return;
        printer->setPrintRange(QPrinter::AllPages);
        printer->setPageRanges(QPageRanges());
        refreshPreview();
    });
    connect(page_range_radio, &QRadioButton::toggled, this, [this](bool on) {
        page_range_edit->setEnabled(on);
        if (!on)
            return;
        printer->setPrintRange(QPrinter::PageRange);
        // Takes up text typed earlier, which onPageRangeChanged ignores while this button is off.
        // If the text names no valid page, parsePageRanges sets the range back to all pages.
        parsePageRanges(page_range_edit->text());
    });
    connect(page_range_edit, &QLineEdit::textChanged, this, &PrintDialog::onPageRangeChanged);
    connect(current_page_radio, &QRadioButton::toggled, this, &PrintDialog::onCurrentPageToggled);
    return group;
}

// Besides its own boxes, this connects the "Selection Only" boxes of the print range group, which
// therefore has to be built first.
QGroupBox* PrintDialog::createCSVOptionsGroup()
{
    auto* group = new QGroupBox(tr("CSV Options"), this);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(20);
    grid->setColumnStretch(3, 1);

    QList<QLabel*> labels;
    auto addRow = [&](int row, QString const& label_text, QWidget* first, QWidget* second) {
        auto* label = new QLabel(label_text, group);
        labels.append(label);
        grid->addWidget(label, row, 0);
        grid->addWidget(first, row, 1);
        grid->addWidget(second, row, 2);
    };
    show_row_headers_check = new QCheckBox(tr("Header Rows"), group);
    show_column_headers_check = new QCheckBox(tr("Header Columns"), group);
    show_row_labels_check = new QCheckBox(tr("Row"), group);
    show_column_labels_check = new QCheckBox(tr("Column"), group);
    show_row_gridlines_check = new QCheckBox(tr("Row"), group);
    show_column_gridlines_check = new QCheckBox(tr("Column"), group);
    center_vertically_check = new QCheckBox(tr("Vertically"), group);
    center_horizontally_check = new QCheckBox(tr("Horizontally"), group);
    row_wise_radio = new QRadioButton(tr("Row-wise"), group);
    column_wise_radio = new QRadioButton(tr("Column-wise"), group);
    row_wise_radio->setChecked(true);
    show_title_check = new QCheckBox(tr("File Title"), group);
    show_page_numbers_check = new QCheckBox(tr("Page Numbers"), group);

    addRow(0, tr("Headers:"), show_row_headers_check, show_column_headers_check);
    addRow(1, tr("Labels:"), show_row_labels_check, show_column_labels_check);
    addRow(2, tr("Gridlines:"), show_row_gridlines_check, show_column_gridlines_check);
    addRow(3, tr("Center:"), center_vertically_check, center_horizontally_check);
    grid->setRowMinimumHeight(4, 0);
    addRow(5, tr("Page Order:"), row_wise_radio, column_wise_radio);
    addRow(6, tr("Misc:"), show_title_check, show_page_numbers_check);
    alignRowLabels(labels);

    // Each box writes its own option; the header options also need the table
    // to have header rows or columns at all.
    TableModel const* model = table_view ? table_view->getModel() : nullptr;
    // The pointer to member lets one handler serve all the options. An empty table_has sets no
    // condition; with one, a ticked "Header Rows" box still gives false for a table with
    // numVisibleHeaderRows of 0. The inner function captures copies, because the parameters are
    // gone by the time the box is clicked.
    auto connectOption = [this](QCheckBox* box, bool TablePrinter::*option, std::function<bool()> table_has) {
        connect(box, &QCheckBox::stateChanged, this, [this, option, table_has](int state) {
            printer->*option = state != Qt::Unchecked && (!table_has || table_has());
            refreshPreview();
        });
    };
    connectOption(show_title_check, &TablePrinter::show_title, {});
    connectOption(show_page_numbers_check, &TablePrinter::show_page_numbers, {});
    connectOption(show_row_headers_check, &TablePrinter::show_row_headers,
                  [model] { return model && model->numVisibleHeaderRows > 0; });
    connectOption(show_column_headers_check, &TablePrinter::show_column_headers,
                  [model] { return model && model->getNumHeaderCols() > 0; });
    connectOption(show_row_labels_check, &TablePrinter::show_row_labels, {});
    connectOption(show_column_labels_check, &TablePrinter::show_column_labels, {});
    connectOption(selected_rows_check, &TablePrinter::selected_rows_only, {});
    connectOption(selected_columns_check, &TablePrinter::selected_columns_only, {});
    connectOption(show_row_gridlines_check, &TablePrinter::show_row_gridlines, {});
    connectOption(show_column_gridlines_check, &TablePrinter::show_column_gridlines, {});
    connectOption(center_vertically_check, &TablePrinter::center_vertically, {});
    connectOption(center_horizontally_check, &TablePrinter::center_horizontally, {});
    // One connection is enough: the two buttons exclude each other, so this one changes whenever
    // the other does.
    connect(row_wise_radio, &QRadioButton::toggled, this, [this](bool on) {
        printer->row_wise = on;
        refreshPreview();
    });
    return group;
}

// ---- Lengths ----------------------------------------------------------------------------

bool PrintDialog::knownUnit(QString const& units)
{
    return TablePrinter::isLengthUnit(units);
}

// A unit the printer does not know counts as millimetres.
double PrintDialog::toMillimetres(double value, QString const& units) const
{
    return printer->toMillimetres(value, units).value_or(value);
}

// For an unknown unit the number passes through unchanged, so 25.4 stays 25.4. Callers that must
// not take this for a converted length ask knownUnit first.
double PrintDialog::fromMillimetres(double mm, QString const& units) const
{
    return printer->fromMillimetres(mm, units).value_or(mm);
}

// ---- Page setup -------------------------------------------------------------------------

void PrintDialog::onPageSizeChanged(QString const& size)
{
    // Handles both a choice in the list and a change in the custom size boxes, which pass "Custom"
    // themselves. The boxes are shown again at the end only for a custom size.
    custom_size_widget->hide();
    if (size == custom_text) {
        const QString units = margin_units_combo->currentText();
        // Zero in either length means that no custom size has been set yet. From the second time
        // on, the boxes are the source of the size instead of the printer's paper.
        if (custom_width_mm == 0 || custom_height_mm == 0) {
            // The first custom size is the paper in use.
            const QRectF paper = printer->paperRect(QPrinter::Millimeter);
            // Custom sizes are kept in whole millimetres with the fraction dropped, so a paper
            // 215.9 mm wide gives 215.
            custom_width_mm = int(paper.width());
            custom_height_mm = int(paper.height());
            if (knownUnit(units)) {
                // Without the blockers the first setValue would call this slot again, and it would
                // read the height box before that has its new value.
                QSignalBlocker const block_width(custom_width_spin);
                QSignalBlocker const block_height(custom_height_spin);
                custom_width_spin->setValue(fromMillimetres(custom_width_mm, units));
                custom_height_spin->setValue(fromMillimetres(custom_height_mm, units));
            }
        } else if (knownUnit(units)) {
            // The boxes are read in the unit shown: 8.5 with "Inches" is 215.9 mm and is kept as
            // 215. With an unknown unit the last size stays in force.
            custom_width_mm = int(toMillimetres(custom_width_spin->value(), units));
            custom_height_mm = int(toMillimetres(custom_height_spin->value(), units));
        }
    }
    printer->setNamedPageSize(size, QSizeF(custom_width_mm, custom_height_mm));
    if (size == custom_text)
        custom_size_widget->show();
    refreshPreview();
}

void PrintDialog::onOrientationChanged()
{
    // Reading one button suffices, as exactly one of the two is checked.
    printer->setPageOrientation(portrait_radio->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape);
    refreshPreview();
}

void PrintDialog::onMarginsChanged()
{
    const QString units = margin_units_combo->currentText();
    // QMarginsF takes left, top, right, bottom, in that order. The printer gets millimetres
    // whatever unit the boxes show, so changing the unit does not change what is stored there.
    const QMarginsF margins(
        toMillimetres(margin_left_spin->value(), units), toMillimetres(margin_top_spin->value(), units),
        toMillimetres(margin_right_spin->value(), units), toMillimetres(margin_bottom_spin->value(), units));
    printer->setPageMargins(margins, QPageLayout::Millimeter);
    refreshPreview();
}

// Takes the limits in millimetres and sets them on the boxes in the unit shown. The boxes' signals
// stay connected on purpose: a margin that has to move to fit its limits reaches the printer
// through onMarginsChanged.
void PrintDialog::updateMarginLimits(QMarginsF const& min, QMarginsF const& max)
{
    const QString units = margin_units_combo->currentText();
    if (!knownUnit(units))
        return;
    struct Side {
        QDoubleSpinBox* box;
        double min;
        double max;
    };
    for (Side const& side :
         {Side {margin_left_spin, min.left(), max.left()}, Side {margin_right_spin, min.right(), max.right()},
          Side {margin_top_spin, min.top(), max.top()}, Side {margin_bottom_spin, min.bottom(), max.bottom()}}) {
        // setRange itself moves a value lying outside: a margin of 0 with a minimum of 4 becomes
        // 4, and the change is reported like one typed by the user.
        side.box->setRange(fromMillimetres(side.min, units), fromMillimetres(side.max, units));
        double value = side.box->value();
        value = std::max(value, side.box->minimum());
        value = std::min(value, side.box->maximum());
        side.box->setValue(value);
    }
}

void PrintDialog::updateMarginLimitsFromPrinter()
{
    // The layout keeps its limits in its own units; the boxes take them in
    // millimetres.
    QPageLayout layout = printer->pageLayout();
    // pageLayout() returns a copy, so the change of units stays here and the printer's own layout
    // is untouched.
    layout.setUnits(QPageLayout::Millimeter);
    updateMarginLimits(layout.minimumMargins(), layout.maximumMargins());
}

void PrintDialog::onMarginUnitsChanged(QString const& units)
{
    // Margins and paper are read before anything else. The limits set next are in the new unit
    // while the boxes still hold numbers in the old one, so 25.4 mm may be cut to the maximum in
    // inches, and onMarginsChanged passes that on to the printer. The values saved here put every
    // margin right again below.
    const QMarginsF margins = printer->pageLayout().margins(QPageLayout::Millimeter);
    const QRectF paper = printer->paperRect(QPrinter::Millimeter);
    double const paper_width = int(paper.width());
    double const paper_height = int(paper.height());

    updateMarginLimitsFromPrinter();

    // The custom size boxes would apply "Custom" at every step; the margin
    // boxes stay connected, so the printer follows their new values.
    QSignalBlocker const block_width(custom_width_spin);
    QSignalBlocker const block_height(custom_height_spin);
    int margin_decimals = 0;
    int custom_decimals = 0;
    double custom_min = 0;
    double custom_max = 0;
    // The custom size limits cover about the same span in inches as in millimetres: 0.4 inch is
    // 10.16 mm and 40 inches are 1016 mm, against 10 and 1000 mm.
    if (units == inches_text) {
        margin_decimals = 2;
        custom_decimals = 2;
        custom_min = 0.4;
        custom_max = 40.0;
    } else if (units == millimeters_text) {
        margin_decimals = 1;
        custom_decimals = 1;
        custom_min = 10.0;
        custom_max = 1000.0;
    } else if (units == pixels_text) {
        margin_decimals = 0;
        custom_decimals = 0;
        custom_min = 40.0;
        custom_max = 10000.0;
    } else {
        // An unknown unit leaves the decimals and values of the boxes as they are.
        return;
    }
    struct Side {
        QDoubleSpinBox* box;
        double mm;
    };
    for (Side const& side : {Side {margin_left_spin, margins.left()}, Side {margin_right_spin, margins.right()},
                             Side {margin_top_spin, margins.top()}, Side {margin_bottom_spin, margins.bottom()}}) {
        // The decimals come first because the box rounds what it is given: coming from pixels,
        // with no decimals, a margin of 0.75 inch would otherwise be rounded to a whole number.
        // Margins not yet refilled may reach the printer wrongly for a moment; the last change
        // reported finds all four boxes right.
        side.box->setDecimals(margin_decimals);
        side.box->setValue(fromMillimetres(side.mm, units));
    }
    for (QDoubleSpinBox* box : {custom_width_spin, custom_height_spin}) {
        box->setDecimals(custom_decimals);
        box->setRange(custom_min, custom_max);
    }
    // The boxes show the paper in use, converted from whole millimetres: 210 by 297 mm becomes
    // 8.27 by 11.69 in inches. With their signals blocked this leaves the chosen page size alone.
    custom_width_spin->setValue(fromMillimetres(paper_width, units));
    custom_height_spin->setValue(fromMillimetres(paper_height, units));
}

// ---- Printer and output -----------------------------------------------------------------

QString PrintDialog::defaultOutputPath() const
{
    // A table without a file path, or no table at all, gets "untitled.pdf" in the home directory.
    TableModel const* model = table_view ? table_view->getModel() : nullptr;
    const QString path = model ? model->tableData.getFilepath() : QString();
    if (path.isEmpty())
        return QDir::homePath() + QStringLiteral("/untitled.pdf");
    const QFileInfo info(path);
    // completeBaseName drops only the last suffix, so "report.v2.csv" becomes "report.v2.pdf" in
    // the same directory.
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pdf");
}

// Switches the printer and the controls between PDF output and a real printer. The file controls
// belong to PDF, while copies, collation, order and duplex belong to a printer. It is called by
// hand as well as by the list, so calling it again with the same name must stay harmless.
void PrintDialog::onPrinterChanged(QString const& printer_text)
{
    bool const pdf = printer_text == pdfPrinterName();
    output_file_edit->setEnabled(pdf);
    browse_button->setEnabled(pdf);
    copies_spin->setEnabled(!pdf);
    collate_check->setEnabled(!pdf);
    reverse_check->setEnabled(!pdf);
    duplex_combo->setEnabled(!pdf);
    // Still null when the printer group is being built; applySettings calls this slot again once
    // the button is there.
    if (print_button)
        print_button->setText(pdf ? tr("Export") : tr("Print"));

    const QPrinterInfo info = QPrinterInfo::printerInfo(printer_text);
    if (pdf) {
        // The file name, which may have been cleared for a real printer, is not set here:
        // onPrintClicked sets it before the job.
        printer->setPrinterName(printer_text);
        printer->setOutputFormat(QPrinter::PdfFormat);
        location_label->clear();
        type_label->setText(QStringLiteral("PDF Document"));
    } else {
        // A file name left from PDF output would send the job to that file
        // instead of the printer.
        printer->setOutputFileName(QString());
        printer->setPrinterName(printer_text);
        location_label->setText(info.location());
        type_label->setText(info.makeAndModel());
    }
    // The allowed margins depend on the printer, so the boxes take the new limits, and margins
    // outside them move.
    updateMarginLimitsFromPrinter();
}

void PrintDialog::onOutputFileChanged()
{
    // A file name set for a real printer would send its job to a file, so the text is passed on
    // for the PDF entry only.
    if (printer_combo->currentText() == pdfPrinterName())
        printer->setOutputFileName(output_file_edit->text());
}

// Also called directly, after a change of printer and before each job, so that the printer has the
// list's mode even if the list reported no change. A text that is none of the three leaves the
// printer's mode alone.
void PrintDialog::onDuplexModeChanged()
{
    const QString mode = duplex_combo->currentText();
    if (mode == duplex_off_text)
        printer->setDuplex(QPrinter::DuplexNone);
    else if (mode == duplex_long_text)
        printer->setDuplex(QPrinter::DuplexLongSide);
    else if (mode == duplex_short_text)
        printer->setDuplex(QPrinter::DuplexShortSide);
}

void PrintDialog::onBrowseClicked()
{
    QString selected_filter = QStringLiteral("PDF Files (*.pdf)");
    // The question about an existing file comes once, when the file is
    // written.
    const QString path = FileDialogHelper::getSaveFileName(this, tr("Save PDF File"), QString(),
                                                           QStringLiteral("PDF Files (*.pdf);;All Files (*)"),
                                                           &selected_filter, QFileDialog::DontConfirmOverwrite);
    // The path is empty when the user cancels, and the old name then stays. Otherwise the changed
    // text passes the name on through onOutputFileChanged.
    if (!path.isEmpty())
        output_file_edit->setText(path);
}

// ---- Print range ------------------------------------------------------------------------

void PrintDialog::onPageRangeChanged()
{
    // Text typed while another choice is on must not replace that choice's range; it is read when
    // "Page Range:" is switched on.
    if (page_range_radio->isChecked())
        parsePageRanges(page_range_edit->text());
}

// Reads single pages and ranges parted by commas and skips what it cannot use: "1-3, 5, 9-7, x"
// gives pages 1 to 3 and 5, because 9-7 runs backwards and x is no number. This runs at each
// keystroke, so half-typed text is normal and brings no message. Whether the pages exist in the
// plan is not checked here.
void PrintDialog::parsePageRanges(QString const& range_text)
{
    QPageRanges ranges;
    for (QString const& raw_part : range_text.trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString part = raw_part.trimmed();
        if (!part.contains(QLatin1Char('-'))) {
            bool ok = false;
            int const page = part.toInt(&ok);
            if (ok && page >= 1)
                ranges.addPage(page);
            continue;
        }
        const QStringList pieces = part.split(QLatin1Char('-'));
        // "1-2-3" has three pieces and is skipped here. "-3" has two, but the first is empty and
        // fails as a number below.
        if (pieces.size() != 2)
            continue;
        bool first_ok = false;
        bool second_ok = false;
        int const first = pieces[0].trimmed().toInt(&first_ok);
        int const second = pieces[1].trimmed().toInt(&second_ok);
        if (first_ok && second_ok && first >= 1 && first <= second)
            ranges.addRange(first, second);
    }
    // With no valid page the printer goes back to all pages, so an empty or unfinished text
    // previews the whole table rather than nothing.
    printer->setPrintRange(ranges.isEmpty() ? QPrinter::AllPages : QPrinter::PageRange);
    printer->setPageRanges(ranges);
    refreshPreview();
}

// Turns a page number of the preview into the page number of the full plan. The two are the same
// unless a page range is in force; numbers below 1 count as 1.
int PrintDialog::planPageOfPreviewPage(int preview_page) const
{
    preview_page = std::max(preview_page, 1);
    const QPageRanges ranges = printer->pageRanges();
    if (printer->printRange() != QPrinter::PageRange || ranges.isEmpty())
        return preview_page;
    // The preview shows the selected pages in ascending order, so its n-th
    // page is the n-th page the ranges select.
    long long remaining = preview_page;
    int last = preview_page;
    for (QPageRanges::Range const& range : ranges.toRangeList()) {
        long long const size = (long long)range.to - range.from + 1;
        // With ranges 2-4 and 8, preview page 4 passes the first range, which holds three pages,
        // with 1 remaining, and so lands on page 8. Preview page 2 ends in the first range, at 2 +
        // 2 - 1 = 3.
        if (remaining <= size)
            return int(range.from + remaining - 1);
        remaining -= size;
        last = range.to;
    }
    // A number beyond the selected pages gives the last one selected: 8 in the example above for
    // preview page 9.
    return last;
}

void PrintDialog::onCurrentPageToggled(bool on)
{
    if (!on)
        return;
    // The preview's pages must be those of the range in force now.
    if (preview_refresh_pending)
        paintPreview();
    // The page has to be translated before the new range is set, since the translation reads the
    // range the preview was painted with. With ranges 2-4 and 8 in force, the preview's page 2 is
    // page 3 of the plan.
    int const page = planPageOfPreviewPage(preview_widget->print_preview->currentPage());
    QPageRanges ranges;
    ranges.addPage(page);
    printer->setPrintRange(QPrinter::PageRange);
    printer->setPageRanges(ranges);
    refreshPreview();
}

void PrintDialog::onPreviewPageChanged(int page)
{
    if (!current_page_radio->isChecked() || page < 1)
        return;
    QPageRanges ranges;
    ranges.addPage(page);
    printer->setPageRanges(ranges);
    refreshPreview();
}

bool PrintDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The box is disabled until "Page Range:" is on, but its presses still
    // reach this filter: a click on the greyed box chooses page ranges.
    if (watched == page_range_edit && event->type() == QEvent::MouseButtonPress) {
        // Switching the button on runs its handler at once, which enables the box. Only then can
        // the box take the focus, so the two calls must stay in this order.
        page_range_radio->setChecked(true);
        page_range_edit->setFocus(Qt::OtherFocusReason);
    }
    // The press is passed on rather than swallowed, so the box treats it as usual.
    return QWidget::eventFilter(watched, event);
}

// ---- Table options ----------------------------------------------------------------------

void PrintDialog::writeTableOptions()
{
    // Copies all table options at once. The boxes' own handlers are not enough after
    // applySettings, because a box already in the wanted state reports no change and the printer
    // would keep its own starting value. The conditions on header rows and columns must match
    // those given to connectOption.
    TableModel const* model = table_view ? table_view->getModel() : nullptr;
    printer->show_title = show_title_check->isChecked();
    printer->show_page_numbers = show_page_numbers_check->isChecked();
    printer->show_row_headers = show_row_headers_check->isChecked() && model && model->numVisibleHeaderRows > 0;
    printer->show_column_headers = show_column_headers_check->isChecked() && model && model->getNumHeaderCols() > 0;
    printer->show_row_labels = show_row_labels_check->isChecked();
    printer->show_column_labels = show_column_labels_check->isChecked();
    printer->row_wise = row_wise_radio->isChecked();
    printer->selected_rows_only = selected_rows_check->isChecked();
    printer->selected_columns_only = selected_columns_check->isChecked();
    printer->show_row_gridlines = show_row_gridlines_check->isChecked();
    printer->show_column_gridlines = show_column_gridlines_check->isChecked();
    printer->center_vertically = center_vertically_check->isChecked();
    printer->center_horizontally = center_horizontally_check->isChecked();
}

void PrintDialog::onSelectionChanged()
{
    // Without either box ticked the pages do not depend on the selection, so a new selection costs
    // no repaint.
    if (!selected_rows_check->isChecked() && !selected_columns_check->isChecked())
        return;
    printer->selected_rows_only = selected_rows_check->isChecked();
    printer->selected_columns_only = selected_columns_check->isChecked();
    refreshPreview();
}

// ---- Preview ----------------------------------------------------------------------------

void PrintDialog::refreshPreview()
{
    // The flag goes up even while changes are being held back; whoever brings applying_depth back
    // to 0 finds it and paints. Callers change the printer first and then call this, as the paint
    // reads the printer's state at that time.
    preview_refresh_pending = true;
    if (applying_depth > 0 || !table_view)
        return;
    // A timer already running will cover this request too.
    if (!preview_timer->isActive())
        preview_timer->start();
}

void PrintDialog::paintPreview()
{
    // The flag and the timer are cleared first, so that a direct call takes the place of the timed
    // one instead of adding to it, and a refresh asked for during the paint is not lost.
    preview_refresh_pending = false;
    preview_timer->stop();
    if (!table_view)
        return;
    // This makes the preview call the page source set up in setup(), and so plans the pages anew;
    // the memory check below refers to that plan.
    preview_widget->print_preview->updatePreview();
    if (!printer->previewRanOutOfMemory())
        return;
    // The plan of the pages would pass the memory the program can be given
    // (in a memory cgroup the system would end the program): the preview
    // shows no page, and the user is told once the dialog shows.
    QTimer::singleShot(0, this, [this] {
        // Tested again because the view may have been destroyed before the event loop came round
        // to this call.
        if (table_view)
            MemoryMessage::show(this, table_view->getSettings(true).getTheme(), QStringLiteral("preview these pages"));
    });
}

// ---- Settings ---------------------------------------------------------------------------

void PrintDialog::applySettings(PrintSettings const& s)
{
    // The counter holds the repaints back and may nest: called from setup() it goes from 1 to 2
    // and back, and setup() does the painting. The order below matters, since the unit and the
    // printer decide how the lengths set after them are read and limited. Slots are also called by
    // hand, because a control that already has the wanted value sends no signal.
    ++applying_depth;

    // These lists are not editable, so a text they do not hold, such as a printer since removed,
    // leaves the selection as it was.
    page_size_combo->setCurrentText(s.page_size);
    if (s.is_portrait)
        portrait_radio->setChecked(true);
    else
        landscape_radio->setChecked(true);
    // Must come before the custom size and the margins: the slot sets decimals and ranges for the
    // unit and refills the boxes from the printer, which would overwrite values set earlier.
    margin_units_combo->setCurrentText(s.page_units);
    {
        // Without the blockers, filling these boxes would apply the custom size even when the
        // settings name another page size.
        QSignalBlocker const block_width(custom_width_spin);
        QSignalBlocker const block_height(custom_height_spin);
        custom_width_spin->setValue(s.custom_width);
        custom_height_spin->setValue(s.custom_height);
    }
    onPageSizeChanged(page_size_combo->currentText());
    onOrientationChanged();

    // An export keeps the PDF entry chosen when the dialog was built, whatever printer the
    // settings name.
    if (!s.printer_name.isEmpty() && !export_to_pdf)
        printer_combo->setCurrentText(s.printer_name);
    copies_spin->setValue(s.copies);
    collate_check->setChecked(s.collate);
    reverse_check->setChecked(s.reverse);
    duplex_combo->setCurrentText(s.duplex_mode);
    onPrinterChanged(printer_combo->currentText());
    onDuplexModeChanged();
    onOutputFileChanged();

    // Set after the printer, so that the boxes already have that printer's limits; a stored margin
    // outside them is moved to the nearest one allowed.
    margin_left_spin->setValue(s.margin_left);
    margin_right_spin->setValue(s.margin_right);
    margin_top_spin->setValue(s.margin_top);
    margin_bottom_spin->setValue(s.margin_bottom);
    onMarginsChanged();

    selected_rows_check->setChecked(s.selected_rows_only);
    selected_columns_check->setChecked(s.selected_columns_only);
    show_title_check->setChecked(s.show_title);
    show_page_numbers_check->setChecked(s.show_page_numbers);
    show_row_headers_check->setChecked(s.show_row_headers);
    show_column_headers_check->setChecked(s.show_column_headers);
    show_row_labels_check->setChecked(s.show_row_labels);
    show_column_labels_check->setChecked(s.show_column_labels);
    row_wise_radio->setChecked(s.row_wise);
    // Qt does not let the checked button of an exclusive set be switched off directly, so for
    // column-wise order the line above has no effect and this one makes the change.
    column_wise_radio->setChecked(!s.row_wise);
    show_row_gridlines_check->setChecked(s.show_row_gridlines);
    show_column_gridlines_check->setChecked(s.show_column_gridlines);
    center_vertically_check->setChecked(s.center_vertically);
    center_horizontally_check->setChecked(s.center_horizontally);

    // Writes the options whose boxes did not change above and so sent no signal.
    writeTableOptions();
    refreshPreview();

    --applying_depth;
    if (applying_depth == 0 && preview_refresh_pending)
        paintPreview();
}

PrintSettings PrintDialog::printSettings() const
{
    // The reverse of applySettings; a new option needs its line in both. Lengths are taken as
    // shown, so they mean something only together with page_units: a margin of 1.00 is an inch or
    // a millimetre depending on it. The print range and the output file are not part of the
    // settings.
    PrintSettings s;
    s.page_size = page_size_combo->currentText();
    s.custom_width = custom_width_spin->value();
    s.custom_height = custom_height_spin->value();
    s.is_portrait = portrait_radio->isChecked();
    s.margin_left = margin_left_spin->value();
    s.margin_right = margin_right_spin->value();
    s.margin_top = margin_top_spin->value();
    s.margin_bottom = margin_bottom_spin->value();
    s.page_units = margin_units_combo->currentText();
    s.printer_name = printer_combo->currentText();
    s.copies = copies_spin->value();
    s.collate = collate_check->isChecked();
    s.reverse = reverse_check->isChecked();
    s.duplex_mode = duplex_combo->currentText();
    s.show_title = show_title_check->isChecked();
    s.show_page_numbers = show_page_numbers_check->isChecked();
    s.show_row_headers = show_row_headers_check->isChecked();
    s.show_column_headers = show_column_headers_check->isChecked();
    s.show_row_labels = show_row_labels_check->isChecked();
    s.show_column_labels = show_column_labels_check->isChecked();
    s.row_wise = row_wise_radio->isChecked();
    s.selected_rows_only = selected_rows_check->isChecked();
    s.selected_columns_only = selected_columns_check->isChecked();
    s.show_row_gridlines = show_row_gridlines_check->isChecked();
    s.show_column_gridlines = show_column_gridlines_check->isChecked();
    s.center_vertically = center_vertically_check->isChecked();
    s.center_horizontally = center_horizontally_check->isChecked();
    return s;
}

// ---- Printing ---------------------------------------------------------------------------

void PrintDialog::preparePrintJob(bool pdf)
{
    // Copies and collation have no slot of their own, so this is where the printer learns of them.
    printer->setCopyCount(copies_spin->value());
    printer->setCollateCopies(collate_check->isChecked());
    TableModel const* model = table_view ? table_view->getModel() : nullptr;
    printer->setDocName(model ? model->getTableName() : QString());
    // The duplex mode is written once more, so that the job has what the list shows.
    onDuplexModeChanged();
    // "Reverse" asks the printer for the last page first; a PDF file and the
    // preview keep the pages in their order.
    printer->setPageOrder(!pdf && reverse_check->isChecked() ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
}

// Runs the job in steps: settings, the question about an existing file, the memory check, the
// temporary file, painting, and for a PDF the check and the move into place. A step that fails or
// is refused returns early and leaves the dialog open, so the user can change something and try
// again; the dialog closes only at the end.
void PrintDialog::onPrintClicked()
{
    if (!table_view)
        return;
    bool const pdf = printer_combo->currentText() == pdfPrinterName();
    preparePrintJob(pdf);
    QString path;
    if (pdf) {
        path = output_file_edit->text();
        // Whatever stands at the chosen name is written over only when the
        // user says so; the dialog stays open otherwise.
        if (!path.isEmpty() && QFileInfo::exists(path)
            && !MsgBox::askToOverwriteFiles(this, table_view->getSettings(true).getTheme(), 1,
                                            MsgBox::escaped(QDir::toNativeSeparators(path))))
            return;
        printer->setOutputFileName(path);
        // An empty name would leave the job to the default printer.
        printer->setOutputFormat(QPrinter::PdfFormat);
    }

    auto showFailure = [this](QString const& title, QString const& text, QString const& informative) {
        MsgBox box(this);
        box.setWindowTitle(title);
        box.setText(text);
        box.setInformativeText(informative);
        box.setStandardButtons(QMessageBox::Ok);
        box.conditionButtons();
        box.exec();
    };

    // The plan of a selection's pages lists its lines: weighed before the
    // file or the job begins, so that a refusal leaves nothing behind.
    if (!printer->planFits()) {
        MemoryMessage::show(this, table_view->getSettings(true).getTheme(),
                            pdf ? QStringLiteral("export these pages") : QStringLiteral("print these pages"));
        return;
    }

    // A PDF is written beside its file and put in its place once whole: a
    // stopped or failed export leaves the file that was there. Only a file
    // (or no file yet) is replaced so; a device is written to directly.
    std::unique_ptr<QTemporaryFile> partial;
    // Stays empty unless a temporary file is used. The file object owned above removes its file
    // when the function returns, so each early return below cleans up after itself.
    QString final_path;
    bool partial_failed = false;
    if (pdf && !path.isEmpty()) {
        QFileInfo const info(path);
        if (!info.exists() || info.isFile()) {
            // For an existing file the canonical path follows symbolic links, so the file a link
            // points to is replaced and the link itself stays. A file not there yet has no
            // canonical path, hence the absolute one.
            final_path = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
            QFileInfo const final_info(final_path);
            // The temporary file stands in the target's own directory because a rename works only
            // within one file system. The X's are replaced by characters that make the name
            // unique.
            partial = std::make_unique<QTemporaryFile>(final_info.absolutePath() + QStringLiteral("/.")
                                                       + final_info.fileName() + QStringLiteral(".XXXXXX"));
            if (partial->open()) {
                // Opening has created the file and fixed its name; it is closed so that the
                // printer can write to it under that name.
                partial->close();
                // This name does not end in ".pdf", so Qt does not choose the format by it: the
                // PDF format set above must still be in force.
                printer->setOutputFileName(partial->fileName());
            } else {
                // The directory cannot take a new file. This is reported below as a failed export
                // rather than writing straight over the target.
                partial_failed = true;
            }
        }
    }
    // Puts the chosen name back, so that the printer does not keep the name of a temporary file
    // that is about to vanish.
    auto restoreOutput = [this, pdf, &path] {
        if (pdf)
            printer->setOutputFileName(path);
    };

    QPainter painter;
    // begin() starts the job or creates the file, so it is tried only when there is somewhere to
    // write; the tests before it cut the condition short.
    if ((pdf && (path.isEmpty() || partial_failed)) || !painter.begin(printer)) {
        restoreOutput();
        if (pdf)
            showFailure(tr("Export Failed"), tr("Failed to create a PDF file."),
                        tr("Please check the directory exists and you have write permissions there."));
        else
            showFailure(tr("Printing Failed"), tr("Failed to start printing."),
                        tr("Please check your printer connection and settings."));
        return;
    }
    // A large table is painted beside the window, where the user can stop
    // it; the dialog then stays open and the file as it was.
    // The file exists from the moment painting began, so only a painter that
    // ended well and a complete file mean the export worked.
    bool ended = false;
    // The preview shares the printer's plan: it shows what it has while the
    // pages are painted, and paints no new page meanwhile.
    preview_widget->print_preview->viewport()->setUpdatesEnabled(false);
    printer->printTable(painter, &ended);
    preview_widget->print_preview->viewport()->setUpdatesEnabled(true);
    bool const stopped = printer->paintingStopped();
    restoreOutput();
    // The user stopped the job, so no message is needed; the temporary file is removed on return.
    if (stopped)
        return;

    if (pdf) {
        // Without a temporary file the printer wrote to the chosen path directly, so that is what
        // gets checked.
        QString const written = partial ? partial->fileName() : path;
        bool complete = ended && isCompletePdf(written);
        if (complete && partial) {
            // A temporary file is readable by its owner alone. The target's permissions are copied
            // when it exists, and otherwise those of an ordinary new file are used, so the export
            // does not come out more private than expected.
            QFile::Permissions const permissions =
                QFileInfo::exists(final_path) ? QFile::permissions(final_path) : newFilePermissions();
            // The permissions come before the move, so the file appears under its final name with
            // the right ones. std::rename replaces an existing file in one step, whereas
            // QFile::rename refuses to when the target exists.
            complete = QFile::setPermissions(written, permissions)
                && std::rename(QFile::encodeName(written).constData(), QFile::encodeName(final_path).constData()) == 0;
            // After the move the temporary name stands for nothing, so the object has nothing left
            // to remove. If the move failed, removal stays on and the old target is untouched.
            if (complete)
                partial->setAutoRemove(false);
        }
        if (!complete) {
            showFailure(tr("Export Failed"), tr("Failed to create a PDF file."),
                        tr("An unknown error occurred while creating the PDF."));
            return;
        }
        MsgBox box(this);
        box.setWindowTitle(tr("PDF Created"));
        box.setText(tr("PDF file has been created successfully."));
        box.setInformativeText(tr("Would you like to open the file or its containing folder?"));
        QPushButton* open_file = box.addButton(tr("Open File"), QMessageBox::AcceptRole);
        QPushButton* open_folder = box.addButton(tr("Open Folder"), QMessageBox::AcceptRole);
        box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        box.conditionButtons();
        box.exec();
        // Opens the name the user chose, not the temporary one. With Cancel neither branch
        // applies, and the dialog simply closes, as the export is done.
        if (box.clickedButton() == open_file)
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        else if (box.clickedButton() == open_folder)
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    }

    emit printDialogClosingSignal();
    close();
}

void PrintDialog::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget does not close on Escape as a QDialog does, so the key is handled here.
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PrintDialog::closeEvent(QCloseEvent* event)
{
    emit printDialogClosingSignal();
    // Accepting the event lets the close go through, and with it the deletion set up by
    // WA_DeleteOnClose.
    event->accept();
}
