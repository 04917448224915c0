#include "paneview.h"

#include <algorithm>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "colors.h"
#include "launcher.h"
#include "prevoptionwidget.h"
#include "tabbar.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

// The file behind the table's model; empty for a table without one.
QString tableFilepath(TableView const* table)
{
    TableModel const* model = table->getModel();
    if (!model || !model->tableData.getDataContainer())
        return {};
    return model->tableData.getFilepath();
}

// What two paths are compared by to tell whether they name the same file:
// the canonical path of a file that exists, the cleaned absolute path of one
// that does not, empty only for an empty path. A missing file must not fall
// back to the empty canonical path, or it would match every other table
// whose file is missing, untitled tables included.
QString fileIdentity(QString const& path)
{
    if (path.isEmpty())
        return {};
    QFileInfo const info(path);
    QString const canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    return QDir::cleanPath(info.absoluteFilePath());
}

} // namespace

PaneView::PaneView(Commands const& commands, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    tab_bar = new TabBar(commands, this);
    tab_bar->setFixedHeight(28);
    layout->addWidget(tab_bar);

    splitter = new QSplitter(Qt::Vertical, this);
    table_stack_widget = new QWidget(splitter);
    table_stack = new QStackedLayout(table_stack_widget);
    table_stack->setSpacing(0);
    table_stack->setContentsMargins(0, 0, 0, 0);
    table_stack_widget->setMinimumHeight(100);
    splitter->addWidget(table_stack_widget);
    setupEditorPane();
    layout->addWidget(splitter);

    connect(tab_bar, &TabBar::tabBarIndexChangedSignal, this, &PaneView::onTabIndexChanged);
}

PaneView::~PaneView()
{
    // The children (tables, launcher, rows) die after this part of the pane:
    // nothing they send on the way, such as the launcher's destroyed(), may
    // reach a half-destroyed pane.
    for (TableView* table : getTableViews())
        disconnect(table, nullptr, this, nullptr);
    if (QAbstractItemModel* model = followed_model.data())
        disconnect(model, nullptr, this, nullptr);
    if (launcher)
        disconnect(launcher, nullptr, this, nullptr);
    for (PrevOptionWidget* row : prev_options)
        disconnect(row, nullptr, this, nullptr);
}

// ---- Tables -------------------------------------------------------------------------------------

bool PaneView::addTable(TableView* table)
{
    if (!table)
        return false;
    table_stack->addWidget(table);
    // Made when the table joins the stack and never undone: a table whose
    // load runs on its own thread may be added behind the current one and
    // never be chosen while it loads, and only the pane ends its load (the
    // view shown again, its columns fitted, the window told). A unique
    // connection needs member functions: it cannot tell lambdas apart.
    connect(table, &TableView::startProgressUpdateSignal, this, &PaneView::onStartProgressUpdate, Qt::UniqueConnection);
    connect(table, &TableView::loadProgressUpdateSignal, this, &PaneView::onLoadProgressUpdate, Qt::UniqueConnection);
    connect(table, &TableView::loadFinishedSignal, this, &PaneView::onLoadFinished, Qt::UniqueConnection);
    connect(table, &TableView::loadFailedSignal, this, &PaneView::onLoadFailed, Qt::UniqueConnection);
    return true;
}

bool PaneView::removeTable(TableView* table)
{
    if (!table)
        return false;
    table_stack->removeWidget(table);
    tab_bar->removeTable(table);
    if (table == active_table) {
        // A removed table is shown nowhere: whatever it still sends (it may
        // live on until the window deletes it) must not reach the window as
        // the active table's.
        disconnectRelays(table);
        active_table = nullptr;
    }
    removeProgressLabel(table);
    return true;
}

bool PaneView::setActiveTable(TableView* table)
{
    if (!table)
        return false;
    if (table == active_table)
        return true;
    // Showing a table that is not in the stack would show nothing.
    if (table_stack->indexOf(table) < 0)
        return false;

    if (active_table)
        disconnectRelays(active_table);

    table_stack->setCurrentWidget(table);
    active_table = table;
    tab_bar->selectTable(table);

    if (current_progress_label)
        current_progress_label->hide();
    if (QLabel* label = progressLabel(table)) {
        current_progress_label = label;
        if (!waiting_progress_labels.count(label)) {
            label->show();
            label->raise();
        }
        emit removeContextSignal(Context::TABLE);
    } else {
        current_progress_label = nullptr;
        emit addContextSignal(Context::TABLE | Context::TABLE_FOCUSED);
    }

    connectRelays(table);

    onMainCellChanged(table->getMainCell(true));
    TableModel* model = table->getModel();
    if (model) {
        emit tableSizeChangedSignal(model->rowCountRaw(), model->columnCountRaw(), model->rowCountModel(),
                                    model->columnCountModel());
        emit selectionSizeChangedSignal(model->getSelectionSize());
    }
    return true;
}

bool PaneView::setActiveTable(int index)
{
    return setActiveTable(qobject_cast<TableView*>(table_stack->widget(index)));
}

void PaneView::connectRelays(TableView* table)
{
    connect(table, &TableView::addContextSignal, this, &PaneView::addContextSignal);
    connect(table, &TableView::removeContextSignal, this, &PaneView::removeContextSignal);
    connect(table, &TableView::selectionChangedSignal, this, &PaneView::selectionChangedSignal);
    connect(table, &TableView::selectionExpandingSignal, this, &PaneView::selectionExpandingSignal);
    connect(table, &TableView::mainCellLengthChangedSignal, this, &PaneView::mainCellLengthChangedSignal);
    connect(table, &TableView::selectionSizeChangedSignal, this, &PaneView::selectionSizeChangedSignal);
    connect(table, &TableView::mainCellChangedSignal, this, &PaneView::onMainCellChanged);
    connect(table, qOverload<bool, bool>(&TableView::startOffCellEditSignal), this,
            qOverload<bool, bool>(&PaneView::onStartOffCellEdit));
    connect(table, qOverload<bool, QKeyEvent*>(&TableView::startOffCellEditSignal), this,
            qOverload<bool, QKeyEvent*>(&PaneView::onStartOffCellEdit));
    // A sort, an undo or any other change of the cells may give the main
    // cell another text without moving it: the editor pane follows.
    followed_model = table->getModel();
    if (QAbstractItemModel* model = followed_model.data()) {
        connect(model, &QAbstractItemModel::dataChanged, this, &PaneView::onActiveTableDataChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, &PaneView::onActiveTableDataChanged);
        connect(model, &QAbstractItemModel::modelReset, this, &PaneView::onActiveTableDataChanged);
        connect(model, &QAbstractItemModel::rowsInserted, this, &PaneView::onActiveTableDataChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &PaneView::onActiveTableDataChanged);
        connect(model, &QAbstractItemModel::columnsInserted, this, &PaneView::onActiveTableDataChanged);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &PaneView::onActiveTableDataChanged);
    }
}

void PaneView::disconnectRelays(TableView* table)
{
    disconnect(table, &TableView::addContextSignal, this, &PaneView::addContextSignal);
    disconnect(table, &TableView::removeContextSignal, this, &PaneView::removeContextSignal);
    disconnect(table, &TableView::selectionChangedSignal, this, &PaneView::selectionChangedSignal);
    disconnect(table, &TableView::selectionExpandingSignal, this, &PaneView::selectionExpandingSignal);
    disconnect(table, &TableView::mainCellLengthChangedSignal, this, &PaneView::mainCellLengthChangedSignal);
    disconnect(table, &TableView::selectionSizeChangedSignal, this, &PaneView::selectionSizeChangedSignal);
    disconnect(table, &TableView::mainCellChangedSignal, this, &PaneView::onMainCellChanged);
    disconnect(table, qOverload<bool, bool>(&TableView::startOffCellEditSignal), this,
               qOverload<bool, bool>(&PaneView::onStartOffCellEdit));
    disconnect(table, qOverload<bool, QKeyEvent*>(&TableView::startOffCellEditSignal), this,
               qOverload<bool, QKeyEvent*>(&PaneView::onStartOffCellEdit));
    if (QAbstractItemModel* model = followed_model.data())
        disconnect(model, nullptr, this, nullptr);
    followed_model = nullptr;
}

int PaneView::getTableIndex(TableView* table) const
{
    return table ? table_stack->indexOf(table) : -1;
}

int PaneView::getNumTables() const
{
    return table_stack->count();
}

std::vector<TableView*> PaneView::getTableViews() const
{
    std::vector<TableView*> tables;
    tables.reserve(table_stack->count());
    for (int i = 0; i < table_stack->count(); ++i) {
        if (auto* table = qobject_cast<TableView*>(table_stack->widget(i)))
            tables.push_back(table);
    }
    return tables;
}

TableView* PaneView::getTableView(QString const& path) const
{
    QString const wanted = fileIdentity(path);
    if (wanted.isEmpty())
        return nullptr;
    for (TableView* table : getTableViews()) {
        if (fileIdentity(tableFilepath(table)) == wanted)
            return table;
    }
    return nullptr;
}

bool PaneView::tableAlreadyOpen(QString const& path) const
{
    // An empty path names no file, not the untitled tables.
    if (path.isEmpty())
        return false;
    for (TableView* table : getTableViews()) {
        if (tableFilepath(table) == path)
            return true;
    }
    return false;
}

void PaneView::setContext(Context new_context)
{
    context = new_context;
    if (active_table)
        active_table->setContext(context);
}

void PaneView::enableTabBar(bool enable)
{
    tab_bar->setVisible(enable);
}

bool PaneView::tabBarEnabled() const
{
    return tab_bar->isVisibleTo(this);
}

// ---- Launcher and earlier answers ---------------------------------------------------------------

void PaneView::moveAndResizeLauncher()
{
    if (!launcher)
        return;
    int const pane_width = width();
    int const launcher_width = std::clamp(int(pane_width * 0.8), 400, 750);
    // Integer division truncates toward zero: a pane narrower than the
    // launcher gives a negative left edge, centring it all the same.
    int const x = (pane_width - launcher_width) / 2;
    // Just below the column labels of the shown table.
    int y = splitter->y();
    if (active_table)
        y += active_table->horizontalHeader()->height();

    for (PrevOptionWidget* row : prev_options) {
        row->adjustHeight(20);
        row->move(x, y);
        row->resize(launcher_width, row->height());
        row->raise();
        row->show();
        y += row->height() + 10;
    }
    launcher->move(x, y);
    launcher->resize(launcher_width, launcher->height());
    launcher->raise();
    launcher->show();
}

void PaneView::setLauncher(Launcher* new_launcher)
{
    if (!new_launcher)
        return;
    // The one it replaces deletes itself later; onLauncherDestroyed ignores it.
    if (launcher && launcher != new_launcher)
        launcher->closeLauncher();
    emit addContextSignal(Context::LAUNCHER);
    launcher = new_launcher;
    launcher->setParent(this);
    moveAndResizeLauncher();

    // Again after the pending events: showing and raising widgets can move
    // the focus once more.
    launcher->putFocusInPromptEditor();
    QTimer::singleShot(0, launcher, &Launcher::putFocusInPromptEditor);

    connect(launcher, &QObject::destroyed, this, &PaneView::onLauncherDestroyed);
    connect(launcher, &Launcher::launcherClosedSignal, this, &PaneView::clearPrevOptionList);
    if (!prev_options.empty())
        connect(launcher, &Launcher::goBackSignal, prev_options.back(), &PrevOptionWidget::goHereSignal);
}

void PaneView::closeLauncher()
{
    if (launcher)
        launcher->closeLauncher();
    launcher_wants_selection = false;
}

void PaneView::onLauncherDestroyed()
{
    // The object is being destroyed: compare its address, touch nothing.
    if (!launcher || sender() != static_cast<QObject*>(launcher))
        return;
    launcher = nullptr;
    emit removeContextSignal(Context::LAUNCHER);
    if (active_table)
        active_table->setFocus(Qt::OtherFocusReason);
    emit launcherDestroyedSignal();
}

void PaneView::onTabIndexChanged(TableView* table)
{
    if (!launcher || !table)
        return;
    QString path = tableFilepath(table);
    if (path.isEmpty() && table->getModel())
        path = table->getModel()->getTableName();
    launcher->onCurrentTableChanged(path);
}

void PaneView::addPrevOption(PrevOptionWidget* row)
{
    if (!row)
        return;
    prev_options.push_back(row);
    row->setParent(this);
    row->propagateSettings(settings);
    connect(row, &PrevOptionWidget::goHereSignal, this, &PaneView::onPrevOptionGoHere);
}

void PaneView::clearPrevOptionList()
{
    for (PrevOptionWidget* row : prev_options)
        row->close();
    prev_options.clear();
}

void PaneView::onPrevOptionGoHere()
{
    auto* row = qobject_cast<PrevOptionWidget*>(sender());
    auto const it = std::find(prev_options.begin(), prev_options.end(), row);
    if (it == prev_options.end())
        return;
    std::for_each(it + 1, prev_options.end(), [](PrevOptionWidget* later) { later->close(); });
    prev_options.erase(it, prev_options.end());
    // The chain poses this row's step again, through setLauncher.
    emit row->expandThisSignal();
    row->close();
    moveAndResizeLauncher();
}

// ---- Settings -----------------------------------------------------------------------------------

void PaneView::propagateSettings(Settings new_settings)
{
    settings = new_settings;
    propagateSettings();
}

void PaneView::propagateSettings()
{
    showEditorPane(settings.getValueBool(SettingType::SHOW_EDITOR_PANE), true);
    QFont font = settings.getFont();
    font.setPointSize(settings.getValueInt(SettingType::TEXT_SIZE));
    // The editor pane is the splitter's lower widget.
    if (QWidget* editor = splitter->widget(1))
        editor->setFont(font);
    setLetEditorPaneConsumeNavigationKeystrokes(
        settings.getValueBool(SettingType::LET_EDITOR_PANE_CONSUME_NAVIGATION_KEYSTROKES));
    if (launcher)
        launcher->propagateSettings(settings);
    for (TableView* table : getTableViews())
        table->propagateSettings(settings);
}

// ---- Load progress ------------------------------------------------------------------------------

QLabel* PaneView::progressLabel(TableView* table) const
{
    auto const it = load_progress_labels.find(table);
    return it == load_progress_labels.end() ? nullptr : it->second;
}

void PaneView::onStartProgressUpdate()
{
    auto* table = qobject_cast<TableView*>(sender());
    if (!table)
        return;
    // A load that starts again replaces the label of the one before.
    if (QLabel* old_label = progressLabel(table)) {
        if (current_progress_label == old_label)
            current_progress_label = nullptr;
        waiting_progress_labels.erase(old_label);
        old_label->deleteLater();
    }
    auto* label = new QLabel(QStringLiteral("0%"), this);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(QFont(QStringLiteral("Lucida Sans Unicode"), int(75 / Utilities::getDpiScalingFactor())));
    label->setGeometry(splitter->geometry());
    label->hide();
    load_progress_labels[table] = label;
    // A load that ends within the delay shows no label at all: it would
    // only flash. The loader does not wait for the label either way.
    waiting_progress_labels.insert(label);
    QTimer::singleShot(kProgressLabelDelayMs, label, [this, label] {
        waiting_progress_labels.erase(label);
        if (label == current_progress_label) {
            label->show();
            label->raise();
        }
    });
    // Over the table area only while its table is the one shown there;
    // otherwise activating the table shows it.
    if (table == active_table || !active_table) {
        if (current_progress_label)
            current_progress_label->hide();
        current_progress_label = label;
    }
    if (table == active_table)
        emit removeContextSignal(Context::TABLE);
    // Last: the loader thread waits for this before it goes on.
    table->onStartProgressUpdate();
}

void PaneView::onLoadProgressUpdate(int curr_num_reports, int num_total_reports, int filesize_mb)
{
    auto* table = qobject_cast<TableView*>(sender());
    if (!table)
        return;
    if (QLabel* label = progressLabel(table)) {
        if (curr_num_reports > num_total_reports) {
            // The file is read; the table takes in its rows, on this thread,
            // before the label can be painted again: painted now.
            label->setText(tr("Preparing rows..."));
            if (label->isVisible())
                label->repaint();
        } else {
            qint64 const percent = num_total_reports > 0 ? qint64(curr_num_reports) * 100 / num_total_reports : 0;
            label->setText(QStringLiteral("%1%").arg(percent));
        }
    }
    // Last: the loader thread waits for this before it goes on.
    table->onLoadProgressUpdate(curr_num_reports, num_total_reports, filesize_mb);
}

void PaneView::removeProgressLabel(TableView* table)
{
    auto const it = load_progress_labels.find(table);
    if (it == load_progress_labels.end())
        return;
    if (current_progress_label == it->second)
        current_progress_label = nullptr;
    waiting_progress_labels.erase(it->second);
    it->second->hide();
    it->second->deleteLater();
    load_progress_labels.erase(it);
}

void PaneView::onLoadFinished()
{
    auto* table = qobject_cast<TableView*>(sender());
    if (!table)
        return;
    removeProgressLabel(table);
    table->onLoadFinished();
    if (table == active_table)
        emit addContextSignal(Context::TABLE | Context::TABLE_FOCUSED | Context::FILE_BACKED);
    emit loadFinishedSignal(table);
}

void PaneView::onLoadFailed(QString, QString reason)
{
    auto* table = qobject_cast<TableView*>(sender());
    if (!table)
        return;
    // Ended as a finished load is: the table stays, empty, standing for the
    // file it could not read, and takes its commands again (a save refuses
    // to write over that file; the table closes as any other).
    removeProgressLabel(table);
    table->onLoadFailed();
    if (table == active_table)
        emit addContextSignal(Context::TABLE | Context::TABLE_FOCUSED | Context::FILE_BACKED);
    emit loadFailedSignal(table, reason);
}

// ---- Events -------------------------------------------------------------------------------------

void PaneView::focusInEvent(QFocusEvent* event)
{
    if (launcher)
        launcher->putFocusInPromptEditor();
    else if (active_table)
        active_table->setFocus(Qt::OtherFocusReason);
    QWidget::focusInEvent(event);
}

void PaneView::resizeEvent(QResizeEvent* event)
{
    // The layout has already placed the splitter for the new size.
    if (current_progress_label)
        current_progress_label->setGeometry(splitter->geometry());
    if (event->size().width() != event->oldSize().width())
        moveAndResizeLauncher();
    QWidget::resizeEvent(event);
}
