#include "paneview.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "tableview.h"

PaneView::PaneView(Commands const& commands, QWidget* parent)
    : QWidget(parent)
{
    Q_UNUSED(commands);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter = new QSplitter(Qt::Vertical, this);
    table_stack_widget = new QWidget(splitter);
    table_stack = new QStackedLayout(table_stack_widget);
    table_stack->setSpacing(0);
    table_stack->setContentsMargins(0, 0, 0, 0);
    table_stack_widget->setMinimumHeight(100);
    splitter->addWidget(table_stack_widget);
    layout->addWidget(splitter);
}

PaneView::~PaneView() = default;

bool PaneView::addTable(TableView* table)
{
    if (!table)
        return false;
    table_stack->addWidget(table);
    return true;
}

bool PaneView::removeTable(TableView* table)
{
    return table != nullptr;
}

bool PaneView::setActiveTable(TableView* table)
{
    return table != nullptr;
}

bool PaneView::setActiveTable(int index)
{
    return setActiveTable(qobject_cast<TableView*>(table_stack->widget(index)));
}

int PaneView::getTableIndex(TableView* table) const
{
    return table_stack->indexOf(table);
}

int PaneView::getNumTables() const
{
    return table_stack->count();
}

std::vector<TableView*> PaneView::getTableViews() const
{
    return {};
}

TableView* PaneView::getTableView(QString const& path) const
{
    Q_UNUSED(path);
    return nullptr;
}

bool PaneView::tableAlreadyOpen(QString const& path) const
{
    Q_UNUSED(path);
    return false;
}

void PaneView::setContext(Context new_context)
{
    context = new_context;
}

void PaneView::enableTabBar(bool enable)
{
    Q_UNUSED(enable);
}

bool PaneView::tabBarEnabled() const
{
    return false;
}

void PaneView::setLauncher(Launcher* new_launcher)
{
    Q_UNUSED(new_launcher);
}

void PaneView::closeLauncher() {}
void PaneView::moveAndResizeLauncher() {}

void PaneView::addPrevOption(PrevOptionWidget* row)
{
    Q_UNUSED(row);
}

void PaneView::propagateSettings(Settings new_settings)
{
    settings = new_settings;
    propagateSettings();
}

void PaneView::propagateSettings() {}

QLabel* PaneView::progressLabel(TableView* table) const
{
    auto it = load_progress_labels.find(table);
    return it == load_progress_labels.end() ? nullptr : it->second;
}

void PaneView::onTabIndexChanged(TableView* table)
{
    Q_UNUSED(table);
}

void PaneView::onLauncherDestroyed() {}
void PaneView::clearPrevOptionList() {}
void PaneView::onPrevOptionGoHere() {}
void PaneView::onStartProgressUpdate() {}

void PaneView::onLoadProgressUpdate(int curr_num_reports, int num_total_reports, int filesize_mb)
{
    Q_UNUSED(curr_num_reports);
    Q_UNUSED(num_total_reports);
    Q_UNUSED(filesize_mb);
}

void PaneView::onLoadFinished() {}

void PaneView::connectRelays(TableView* table)
{
    Q_UNUSED(table);
}

void PaneView::disconnectRelays(TableView* table)
{
    Q_UNUSED(table);
}

void PaneView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
}

void PaneView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}
