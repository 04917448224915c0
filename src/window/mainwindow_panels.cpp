#include "mainwindow.h"

#include <algorithm>

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>

#include "filemetadatawidget.h"
#include "paneview.h"
#include "sidebar.h"
#include "tabbar.h"

// The panels around the tables. The side bar and the metadata panel are the
// first and third widgets of horizontal_splitter: a width of 0 hides them.
// The tab bar is hidden by a fixed height of 0; the editor pane belongs to
// the pane. Every show operation records the visibility in `settings` only.

namespace {

// The metadata panel's scroll area keeps this minimum width while the panel
// stands still; during an animation it must be free to shrink.
constexpr int metadata_min_width = 380;
// A tab bar measured taller than this was stretched by a layout, not sized by
// the user: it comes back at the default height.
constexpr int tab_bar_max_remembered_height = 100;
constexpr int tab_bar_default_height = 21;

// The scroll area's resting minimum: 380 px, or the panel's own minimum with
// the vertical scroll bar when its texts and controls need more, so that
// nothing of the panel is cut at the right (the area never scrolls sideways).
int metadataMinimumWidth(QScrollArea const* area, QWidget const* panel)
{
    if (!panel)
        return metadata_min_width;
    int const bar = area->verticalScrollBar()->sizeHint().width();
    return std::max(metadata_min_width, panel->minimumSizeHint().width() + bar + 2 * area->frameWidth());
}

// A panel may take at most two thirds of the window.
int capToWindow(int target, int window_width)
{
    return std::min(target, (2 * window_width) / 3);
}

} // namespace

void MainWindow::startPanelAnimation(QVariantAnimation* animation, int from, int to)
{
    animation->stop();
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
}

void MainWindow::showSideBar(bool show, bool animate)
{
    settings.setValue(SettingType::SHOW_SIDE_BAR, show);
    int const current = horizontal_splitter->sizes().value(0);
    int target = 0;
    if (current > 0) {
        side_bar_width = current;
        if (show)
            return;
    } else if (show) {
        target = side_bar_width;
    }
    target = capToWindow(target, width());

    if (animate)
        startPanelAnimation(side_bar_animation, current, target);
    else
        setSidebarWidthSlot(target);
}

void MainWindow::showMetadata(bool show, bool animate)
{
    settings.setValue(SettingType::SHOW_FILE_METADATA, show);
    if (show && file_metadata_widget) {
        TableView* active = current_pane_view ? current_pane_view->activeTable() : nullptr;
        if (active) {
            file_metadata_widget->table_model = active->getModel();
            file_metadata_widget->populateWithData();
        }
    }

    int const current = horizontal_splitter->sizes().value(2);
    int target = 0;
    if (current > 0) {
        metadata_width = current;
        if (show)
            return;
    } else if (show) {
        target = metadata_width;
    }
    target = capToWindow(target, width());

    metadata_scroll_area->setMinimumWidth(0);
    if (animate) {
        startPanelAnimation(metadata_animation, current, target);
    } else {
        setMetadataWidthSlot(target);
        settleMetadataPane();
    }
}

void MainWindow::settleMetadataPane()
{
    metadata_scroll_area->setMinimumWidth(metadataMinimumWidth(metadata_scroll_area, file_metadata_widget));
    // An open panel narrower than that minimum (its first width came from
    // the splitter, before the panel was ever shown) widens to it now: the
    // splitter would widen it only at its next layout, after the panel has
    // been fitted to the narrower width and cut at the right.
    int const open_width = horizontal_splitter->sizes().value(2);
    if (open_width > 0 && open_width < metadata_scroll_area->minimumWidth())
        setMetadataWidthSlot(metadata_scroll_area->minimumWidth());
    adjustMetadataPaneSize();
}

void MainWindow::showTabBar(bool show, bool animate)
{
    settings.setValue(SettingType::SHOW_TAB_BAR, show);
    int const height = current_tab_bar->height();
    int target = 0;
    if (height > 0) {
        tab_bar_height = height <= tab_bar_max_remembered_height ? height : tab_bar_default_height;
        if (show)
            return;
    } else if (show) {
        target = tab_bar_height;
    }

    if (animate)
        startPanelAnimation(tab_bar_animation, height, target);
    else
        setTabbarHeightSlot(target);
}

void MainWindow::showEditorPane(bool show, bool animate)
{
    // The pane's height change would close the cell editor; the edit is kept.
    if ((window_context & Context::CELL_EDITING) != Context::NONE && current_table_view)
        current_table_view->stopEditing(true);
    settings.setValue(SettingType::SHOW_EDITOR_PANE, show);
    current_pane_view->showEditorPane(show, animate);
}

void MainWindow::showSideBarOpenFiles(bool show)
{
    settings.setValue(SettingType::SHOW_SIDE_BAR_OPEN_FILES, show);
    side_bar->showOpenFiles(show);
}

void MainWindow::showSideBarFolders(bool show)
{
    settings.setValue(SettingType::SHOW_SIDE_BAR_FOLDERS, show);
    side_bar->showFolders(show);
}

void MainWindow::initializeSidebarWidth()
{
    side_bar_width = default_side_bar_width;
    if (horizontal_splitter->sizes().value(0) != 0)
        setSidebarWidthSlot(side_bar_width);
}

void MainWindow::adjustMetadataPaneSize()
{
    QList<int> const sizes = horizontal_splitter->sizes();
    if (sizes.size() > 2 && file_metadata_widget) {
        file_metadata_widget->setFixedWidth(sizes[2]);
        file_metadata_widget->adjustSize();
    }
}

void MainWindow::setEditorPaneShowHeight(int height)
{
    current_pane_view->setEditorPaneShowHeight(height);
}

void MainWindow::setSidebarWidthSlot(QVariant const& value)
{
    int const width = value.toInt();
    QList<int> const sizes = horizontal_splitter->sizes();
    // The pane gives or takes the difference; the metadata panel keeps its
    // width.
    QList<int> new_sizes {width, sizes.value(1) - (width - sizes.value(0))};
    if (file_metadata_widget)
        new_sizes.append(sizes.value(2));
    horizontal_splitter->setSizes(new_sizes);
}

void MainWindow::setMetadataWidthSlot(QVariant const& value)
{
    if (!file_metadata_widget)
        return;
    int const width = value.toInt();
    QList<int> const sizes = horizontal_splitter->sizes();
    horizontal_splitter->setSizes({sizes.value(0), sizes.value(1) - (width - sizes.value(2)), width});
}

void MainWindow::setTabbarHeightSlot(QVariant const& value)
{
    current_tab_bar->setFixedHeight(value.toInt());
}

void MainWindow::onFinishedMetadataAnimation()
{
    settleMetadataPane();
}

void MainWindow::onHorizontalSplitterMoved(int pos, int index)
{
    Q_UNUSED(pos);
    // Only the handle between the pane and the metadata panel resizes it.
    if (index == 2)
        adjustMetadataPaneSize();
}

// ---- Toggle commands ----
// They change the window's settings in memory only: nothing is written to the
// settings file.

bool MainWindow::commandToggleShowSideBar()
{
    showSideBar(!settings.getValueBool(SettingType::SHOW_SIDE_BAR), true);
    return true;
}

bool MainWindow::commandToggleShowFileMetadata()
{
    showMetadata(!settings.getValueBool(SettingType::SHOW_FILE_METADATA), true);
    return true;
}

bool MainWindow::commandToggleShowTabBar()
{
    showTabBar(!settings.getValueBool(SettingType::SHOW_TAB_BAR), true);
    return true;
}

bool MainWindow::commandToggleShowEditorPane()
{
    showEditorPane(!settings.getValueBool(SettingType::SHOW_EDITOR_PANE), true);
    return true;
}

bool MainWindow::commandToggleShowSideBarOpenFiles()
{
    showSideBarOpenFiles(!settings.getValueBool(SettingType::SHOW_SIDE_BAR_OPEN_FILES));
    return true;
}

bool MainWindow::commandToggleShowSideBarFolders()
{
    showSideBarFolders(!settings.getValueBool(SettingType::SHOW_SIDE_BAR_FOLDERS));
    return true;
}
