/*
 * Builds the strip of controls, fills its lists and turns their rows into a Configuration and
 * back. An entry is one table row: an enable box in column 0, the label with the model's column
 * number under Qt::UserRole in column 1, and a delete button in column 2. insertItem makes the
 * rows, and additions, moves and swaps all go through it. A drop travels from a list's signal
 * through onItemDropped, handleDrop and moveItems to colsChangedSignal. clear, setConfiguration
 * and the swap block the widget's own signals while they work.
 */
#include "pivottablecontrolswidget.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QMimeData>
#include <QtCore/QSignalBlocker>
#include <QtGui/QDropEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "colors.h"
#include "columnlisttablewidget.h"
#include "deletebutton.h"
#include "enablecheckbox.h"
#include "framelessgroupbox.h"
#include "overlaywidget.h"
#include "pivotdragdata.h"
#include "tablemodel.h"
#include "titlelessgroupbox.h"
#include "togglebutton.h"
#include "togglebuttonbase.h"

namespace {

// The row of the entry whose check box or delete button this is, at this
// moment; -1 once it is in no list.
int pivotEntryRow(QTableWidget const* list, QWidget const* widget, int column)
{
    if (!list)
        return -1;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->cellWidget(row, column) == widget)
            return row;
    }
    return -1;
}

bool pivotEntryEnabled(QTableWidget const* list, int row)
{
    // qobject_cast gives null both for a missing cell widget and for one of another type, so such
    // a row counts as disabled.
    auto const* box = qobject_cast<EnableCheckBox const*>(list->cellWidget(row, 0));
    return box && box->checkState() == Qt::Checked;
}

// A button of the strip: 135 x 24, which fits each name in Helvetica; where
// the font falls back to a wider face it takes the width its name needs.
class NamedButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override
    {
        // A text 120 wide with a margin of 5 needs 130 and keeps the 135; one 150 wide needs 160
        // and gets it.
        int const margin = style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this);
        return {std::max(135, fontMetrics().horizontalAdvance(text()) + 2 * margin), 24};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

PivotTableControlsWidget::PivotTableControlsWidget(QWidget* parent)
    : QWidget(parent)
{
    setup();
}

PivotTableControlsWidget::PivotTableControlsWidget(TableModel* model, QWidget* parent)
    : QWidget(parent)
    , model(model)
{
    setup();
}

void PivotTableControlsWidget::setup()
{
    setupButtons();
    setupTables();
    setupCheckBoxes();

    auto* buttons = new TitlelessGroupBox(this);
    buttons->setFlat(true);
    buttons->setAlignment(Qt::AlignHCenter);
    auto* buttons_layout = new QVBoxLayout(buttons);
    buttons_layout->setSpacing(6);
    buttons_layout->setContentsMargins(3, 0, 3, 0);
    for (QPushButton* button : {add_button, refresh_button, clear_button, swap_button})
        buttons_layout->addWidget(button);

    auto list_group = [this](QString const& title, ColumnListTableWidget* list) {
        auto* group = new FramelessGroupBox(title, this);
        group->setFlat(true);
        group->setAlignment(Qt::AlignHCenter);
        auto* layout = new QVBoxLayout(group);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        list->setParent(group);
        layout->addWidget(list);
        return group;
    };
    QGroupBox* left_group = list_group(QStringLiteral("Left Headers"), left_list);
    QGroupBox* top_group = list_group(QStringLiteral("Top Headers"), top_list);
    QGroupBox* data_group = list_group(QStringLiteral("Data"), data_list);

    auto* measures = new QGroupBox(QStringLiteral("Measures"), this);
    measures->setFlat(true);
    measures->setAlignment(Qt::AlignHCenter);
    auto* measures_layout = new QGridLayout(measures);
    // Fills the grid column by column, three boxes to a column: box 1 (Mean) goes to row 1, column
    // 0, and box 4 (Variance) to row 1, column 1.
    for (int i = 0; i < measure_boxes.size(); ++i)
        measures_layout->addWidget(measure_boxes[i], i % 3, i / 3);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    options->setFlat(true);
    options->setAlignment(Qt::AlignHCenter);
    auto* options_layout = new QVBoxLayout(options);
    options_layout->setSpacing(6);
    thousands_switch = new ToggleButton(QStringLiteral("Use Thousands Separators"), options);
    thousands_switch->setFixedHeight(25);
    options_layout->addWidget(thousands_switch);
    options_layout->addStretch();
    connect(thousands_switch, &ToggleButton::toggled, this,
            &PivotTableControlsWidget::thousandsSeparatorsToggledSignal);

    auto* row = new QHBoxLayout(this);
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget :
         std::initializer_list<QWidget*> {buttons, left_group, top_group, data_group, measures, options})
        row->addWidget(widget);
    row->addStretch();

    // Made last, so that it lies above its siblings, and kept out of the layout, so its geometry
    // has to be set by hand. onDragStarted sets it again because the strip may have changed size
    // by then.
    overlay = new OverlayWidget(this);
    overlay->setGeometry(rect());
    overlay->hide();
}

void PivotTableControlsWidget::setupButtons()
{
    QFont font(QStringLiteral("Helvetica"));
    // Divides the scaling out of the point size: a factor of 1.5 gives 6 points, a factor of 2
    // gives 4 after truncation. The lower bound is there because QFont takes no point size of zero
    // or less.
    font.setPointSize(std::max(1, int(9.0 / double(Utilities::getDpiScalingFactor()))));
    auto make = [this, &font](QString const& text) {
        auto* button = new NamedButton(text, this);
        button->setFlat(true);
        button->setFont(font);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFocusPolicy(Qt::ClickFocus);
        return button;
    };
    add_button = make(QStringLiteral("Add Selected Columns"));
    refresh_button = make(QStringLiteral("Refresh Data"));
    clear_button = make(QStringLiteral("Clear Data"));
    swap_button = make(QStringLiteral("Swap Left and Top"));
    connect(add_button, &QPushButton::clicked, this, &PivotTableControlsWidget::addSelectedColsSignal);
    connect(refresh_button, &QPushButton::clicked, this, &PivotTableControlsWidget::refreshSignal);
    connect(clear_button, &QPushButton::clicked, this, &PivotTableControlsWidget::onClearButtonClicked);
    connect(swap_button, &QPushButton::clicked, this, &PivotTableControlsWidget::onSwapLeftAndTopClicked);
}

void PivotTableControlsWidget::setupTables()
{
    for (ColumnListTableWidget** list : {&left_list, &top_list, &data_list}) {
        *list = new ColumnListTableWidget(170, this);
        connect(*list, SIGNAL(dragStartedSignal(QString)), this, SLOT(onDragStarted(QString)));
        connect(*list, SIGNAL(dragMoveSignal(QPoint, QPoint, int)), this, SLOT(onDragMoved(QPoint, QPoint, int)));
        connect(*list, SIGNAL(itemDroppedSignal(QDropEvent*)), this, SLOT(onItemDropped(QDropEvent*)));
        connect(*list, &ColumnListTableWidget::dragEndedSignal, this, &PivotTableControlsWidget::onDragEnded);
        (*list)->drop_filter = [this](QMimeData const* data, QObject* source) {
            return acceptsDrop(source, data->data(PivotDragData::mime_type));
        };
    }
}

void PivotTableControlsWidget::setupCheckBoxes()
{
    // This order is a contract: getConfigurationBasedOnState and setConfiguration match boxes to
    // flags by index alone. A measure added or moved here must be added or moved in both flag
    // arrays too, or the boxes would set the wrong flags.
    const QString names[] = {QStringLiteral("Sum"),   QStringLiteral("Mean"),     QStringLiteral("Median"),
                             QStringLiteral("Count"), QStringLiteral("Variance"), QStringLiteral("Std Dev")};
    for (QString const& name : names) {
        auto* box = new QCheckBox(name, this);
        // No fixed width: the layout gives each box the width its name needs
        // in the style the window shows it with (a style sheet widens it).
        connect(box, &QCheckBox::stateChanged, this, &PivotTableControlsWidget::configChangedSignal);
        measure_boxes.append(box);
    }
}

// ---- Entries -------------------------------------------------------------------

void PivotTableControlsWidget::setColumns(std::vector<int> const& left, std::vector<int> const& top,
                                          std::vector<int> const& data)
{
    // Appends to the lists and does not empty them first; setConfiguration calls clear before it.
    // Without a model there are no labels, and since addItems stops at the shorter of labels and
    // columns, nothing is added then.
    const std::pair<ColumnListTableWidget*, std::vector<int> const*> lists[] = {
        {left_list, &left}, {top_list, &top}, {data_list, &data}};
    for (auto const& [list, columns] : lists) {
        QList<QString> const labels = model ? model->getColumnLabels(*columns) : QList<QString>();
        addItems(list, labels, *columns);
    }
}

void PivotTableControlsWidget::addItems(ColumnListTableWidget* list, QList<QString> const& labels,
                                        std::vector<int> const& columns)
{
    int const n = int(std::min<std::size_t>(std::size_t(labels.size()), columns.size()));
    for (int i = 0; i < n; ++i)
        addItem(list, labels[i], columns[std::size_t(i)]);
}

void PivotTableControlsWidget::addItem(ColumnListTableWidget* list, QString const& label, int const& column)
{
    if (list)
        insertItem(list, list->rowCount(), label, column, true);
}

void PivotTableControlsWidget::insertItem(ColumnListTableWidget* list, int row, QString const& label, int const& column,
                                          bool const& enabled)
{
    if (!list)
        return;
    row = std::clamp(row, 0, list->rowCount());
    list->insertRow(row);

    auto* box = new EnableCheckBox;
    box->setFixedSize(15, 15);
    // Set before the connect below, so that creating an entry does not report a change of its
    // state.
    box->setChecked(enabled);
    list->setCellWidget(row, 0, box);

    auto* item = new QTableWidgetItem(label);
    item->setData(Qt::UserRole, column);
    list->setItem(row, 1, item);

    auto* button = new DeleteButton;
    button->setFlat(true);
    button->setIcon(QIcon(QStringLiteral(":images/Close File X- Windows- %1.png").arg(icon_color)));
    list->setCellWidget(row, 2, button);

    // The rows are looked up when the signal comes: moves and deletions of
    // other entries shift them after the insert.
    connect(box, &QCheckBox::stateChanged, this,
            [this, list, box](int) { emit itemEnabledChangedSignal(pivotEntryRow(list, box, 0)); });
    connect(button, &QPushButton::clicked, this, [this, list, button] {
        // The row is looked up before the removal, since the button is in no row afterwards. The
        // signal thus carries the row the entry had, or -1 if it was already gone.
        const int r = pivotEntryRow(list, button, 2);
        if (r >= 0)
            list->removeRow(r);
        list->clearSelection();
        emit itemDeletedSignal(r);
    });
}

// Moves one entry by building a copy at the target and removing the original. A negative row
// stands for the row count, which appends on the target side but names no entry on the source
// side, so nothing moves then. to_row counts positions as they are before the move. The new row
// gets new widgets from insertItem, connected for the list it is now in.
void PivotTableControlsWidget::moveItems(ColumnListTableWidget* from, int from_row, ColumnListTableWidget* to,
                                         int to_row)
{
    if (!from || !to)
        return;
    if (from_row < 0)
        from_row = from->rowCount();
    if (to_row < 0)
        to_row = to->rowCount();
    from_row = std::min(from_row, from->rowCount());
    to_row = std::min(to_row, to->rowCount());
    if (from == to && from_row == to_row)
        return;
    // Only an existing entry can move: the row past the end names none.
    QTableWidgetItem const* item = from->item(from_row, 1);
    if (!item)
        return;
    // Read out before either list changes, because removing the row deletes the item.
    const QString label = item->text();
    int const column = item->data(Qt::UserRole).toInt();
    bool const enabled = pivotEntryEnabled(from, from_row);
    // Within one list the higher position is changed first, so that the lower index stays valid.
    // Moving row 0 to 2 in A B C inserts to get A B A C, then removes row 0 and leaves B A C.
    // Moving row 2 to 0 removes C first and inserts it at the top, giving C A B.
    if (from == to && from_row < to_row) {
        insertItem(to, to_row, label, column, enabled);
        from->removeRow(from_row);
    } else {
        from->removeRow(from_row);
        insertItem(to, to_row, label, column, enabled);
    }
    emit colsChangedSignal();
}

void PivotTableControlsWidget::swapLeftAndTop()
{
    {
        // Holds back the colsChangedSignal of each single move. The block ends before the emit
        // below, which would otherwise be swallowed as well, so listeners hear of the swap once.
        const QSignalBlocker blocker(this);
        // Both counts are taken before the lists change. With A B on the left and C on top, the
        // first loop takes row 0 each time and places it at i, giving A B C on top. The second
        // takes row 2, the first of the old top entries, and puts C on the left. Its index stays
        // at left_rows because each removal moves the next old entry up to it.
        int const left_rows = left_list->rowCount();
        int const top_rows = top_list->rowCount();
        for (int i = 0; i < left_rows; ++i)
            moveItems(left_list, 0, top_list, i);
        for (int i = 0; i < top_rows; ++i)
            moveItems(top_list, left_rows, left_list, i);
    }
    emit configChangedSignal();
}

void PivotTableControlsWidget::clear()
{
    // The boxes still emit stateChanged, but that is forwarded as a signal of this widget, which
    // is blocked here. The thousands switch keeps its state.
    const QSignalBlocker blocker(this);
    for (ColumnListTableWidget* list : {left_list, top_list, data_list}) {
        list->clearContents();
        list->setRowCount(0);
    }
    for (QCheckBox* box : std::as_const(measure_boxes))
        box->setChecked(false);
}

// ---- Configuration ---------------------------------------------------------------

Configuration PivotTableControlsWidget::getConfigurationBasedOnState()
{
    // Only enabled entries are read. The first vector of each list gets model columns, the second
    // a position that runs on across left, top and data. With columns 7 and 3 on the left, 3
    // switched off, 5 on top and 2 as data, the columns are 7, 5 and 2 and the positions 0, 1 and
    // 2.
    Configuration config;
    int position = 0;
    const std::pair<ColumnListTableWidget*, std::pair<std::vector<int>*, std::vector<int>*>> lists[] = {
        {left_list, {&config.left_cols, &config.left_relevant_cols}},
        {top_list, {&config.top_cols, &config.top_relevant_cols}},
        {data_list, {&config.data_cols, &config.data_relevant_cols}}};
    for (auto const& [list, vectors] : lists) {
        for (int row = 0; row < list->rowCount(); ++row) {
            QTableWidgetItem const* item = list->item(row, 1);
            if (!item || !pivotEntryEnabled(list, row))
                continue;
            vectors.first->push_back(item->data(Qt::UserRole).toInt());
            vectors.second->push_back(position++);
        }
    }
    bool* flags[] = {&config.show_sum,   &config.show_mean,     &config.show_median,
                     &config.show_count, &config.show_variance, &config.show_std_dev};
    for (int i = 0; i < measure_boxes.size(); ++i)
        *flags[i] = measure_boxes[i]->checkState() == Qt::Checked;
    return config;
}

void PivotTableControlsWidget::setConfiguration(Configuration config)
{
    // Clearing first lets the code below merely append entries and tick boxes. The entries come
    // back enabled, as addItem makes them, and the relevant column vectors are not read here.
    clear();
    const QSignalBlocker blocker(this);
    setColumns(config.left_cols, config.top_cols, config.data_cols);
    bool const flags[] = {config.show_sum,   config.show_mean,     config.show_median,
                          config.show_count, config.show_variance, config.show_std_dev};
    for (int i = 0; i < measure_boxes.size(); ++i) {
        if (flags[i])
            measure_boxes[i]->setChecked(true);
    }
}

// ---- Options, settings and theme --------------------------------------------------

void PivotTableControlsWidget::setUseThousandsSeparators(bool use)
{
    const QSignalBlocker blocker(this);
    if (thousands_switch)
        thousands_switch->toggle_switch->setChecked(use);
}

bool PivotTableControlsWidget::getUseThousandsSeparators()
{
    return thousands_switch ? thousands_switch->toggle_switch->isChecked() : true;
}

void PivotTableControlsWidget::propagateSettings(Settings new_settings)
{
    settings = std::move(new_settings);
    QFont font = settings.getFont();
    font.setPointSize(8);
    for (ColumnListTableWidget* list : {left_list, top_list, data_list})
        list->setFont(font);
    setTheme(settings.getTheme());
}

void PivotTableControlsWidget::setTheme(Theme theme)
{
    icon_color = Utilities::iconColorStr(theme.textColor);
    for (ColumnListTableWidget* list : {left_list, top_list, data_list})
        list->setDeleteButtonColors(icon_color);
    overlay->box_color = theme.staticTextColor;
    overlay->line_color = theme.highlightedLineColor;
}

// ---- Drag and drop ------------------------------------------------------------------

ColumnListTableWidget* PivotTableControlsWidget::listOf(QObject* object) const
{
    for (ColumnListTableWidget* list : {left_list, top_list, data_list}) {
        if (object && object == list)
            return list;
    }
    return nullptr;
}

bool PivotTableControlsWidget::acceptsDrop(QObject* source, QByteArray const& payload) const
{
    ColumnListTableWidget const* list = listOf(source);
    // An empty optional refuses the drop, and so does a row at or past the end: in a list of 3
    // entries row 3 is refused.
    const std::optional<int> row = PivotDragData::rowOf(payload);
    return list && row && *row < list->rowCount();
}

bool PivotTableControlsWidget::handleDrop(QObject* source, QByteArray const& payload, ColumnListTableWidget* target,
                                          int y)
{
    // Both checks come before the move: target must be a list of this strip, and acceptsDrop must
    // have found a row before the optional is dereferenced below.
    if (!listOf(target) || !acceptsDrop(source, payload))
        return false;
    moveItems(listOf(source), *PivotDragData::rowOf(payload), target, target->rowAtDropPosition(y));
    return true;
}

void PivotTableControlsWidget::onDragStarted(QString str)
{
    overlay->drag_text = std::move(str);
    overlay->dragging = true;
    overlay->mouse_pos = QPoint();
    overlay->line_start = QPoint();
    overlay->line_end = QPoint();
    overlay->setGeometry(rect());
    overlay->raise();
    overlay->show();
}

void PivotTableControlsWidget::onDragMoved(QPoint pos, QPoint line_start_pos, int line_width)
{
    overlay->onDragMoved(pos, line_start_pos, line_width);
}

void PivotTableControlsWidget::onDragEnded()
{
    overlay->dragging = false;
    overlay->hide();
}

void PivotTableControlsWidget::onItemDropped(QDropEvent* event)
{
    // The overlay goes away first, whatever becomes of the drop, since the early returns below
    // would otherwise leave it shown.
    onDragEnded();
    if (!event)
        return;
    QMimeData const* data = event->mimeData();
    if (!data || !data->hasFormat(PivotDragData::mime_type)) {
        event->ignore();
        return;
    }
    // sender() names the list whose signal is being handled. In a direct call there is none,
    // listOf then gives null and handleDrop refuses.
    auto* target = listOf(sender());
    int const y = int(std::lround(event->position().y()));
    if (!handleDrop(event->source(), data->data(PivotDragData::mime_type), target, y)) {
        event->ignore();
        return;
    }
    event->setDropAction(event->proposedAction());
    event->accept();
}

void PivotTableControlsWidget::onClearButtonClicked()
{
    // clear itself is silent, so clearSignal is the one signal for this click and arrives when the
    // lists are already empty.
    clear();
    emit clearSignal();
}

void PivotTableControlsWidget::onSwapLeftAndTopClicked()
{
    swapLeftAndTop();
}
