#include "tabbar.h"

#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QTabBar>

#include "commands.h"
#include "settings.h"
#include "tableview.h"
#include "theme.h"

TabBar::TabBar(Commands const& commands, QWidget* parent)
    : QWidget(parent)
{
    Q_UNUSED(commands);
}

void TabBar::addTable(TableView*) { }
void TabBar::removeTable(TableView*) { }
void TabBar::renameTable(TableView*) { }
void TabBar::selectTable(TableView*) { }
void TabBar::selectTabOnly(int) { }
void TabBar::selectTabByIndex(int) { }
void TabBar::selectNextTab() { }
void TabBar::selectPrevTab() { }
int TabBar::getIndexFromTable(TableView*) const { return -1; }
void TabBar::setTabCloseButton(int) { }
void TabBar::setTheme(Theme) { }
void TabBar::propagateSettings(Settings) { }
void TabBar::setTabBackgroundColor(QColor) { }
void TabBar::setupContextMenus(Commands const&) { }
int TabBar::count() const { return 0; }
TableView* TabBar::tableAt(int) const { return nullptr; }
int TabBar::currentIndex() const { return -1; }
QString TabBar::closeIconName(int) const { return {}; }
std::vector<QAction*> TabBar::contextMenuEntries(QPoint) { return {}; }
void TabBar::onIndexChanged(int) { }
void TabBar::onSavedStatusChanged(bool, TableView*) { }
void TabBar::onTabMoved(int, int) { }
void TabBar::onCloseButtonClicked() { }
void TabBar::onTabCloseRequested(int) { }
void TabBar::onTabsCloseRequested(std::vector<int>) { }
void TabBar::onCustomContextMenu(QPoint) { }
void TabBar::onCloseFilesLeftCommand() { }
void TabBar::onCloseFilesRightCommand() { }
void TabBar::onCloseFileCommand() { }
void TabBar::onCloseAllFilesCommand() { }
void TabBar::onCopyFilePathToClipboardCommand() { }
void TabBar::onCopyFolderPathToClipboardCommand() { }
void TabBar::onCopyFileNameToClipboardCommand() { }
void TabBar::onRenameFileCommand() { }
void TabBar::onDuplicateFileCommand() { }
void TabBar::onMoveFileCommand() { }
void TabBar::onDeleteFileCommand() { }
void TabBar::onShowFileInFileSystemCommand() { }
void TabBar::onOpenTerminalToFilesDirectoryCommand() { }
void TabBar::onOpenFileInTextEditorCommand() { }
void TabBar::onNewFileCommand() { }
void TabBar::onHideTabBarCommand() { }
void TabBar::mousePressEvent(QMouseEvent* event) { QWidget::mousePressEvent(event); }
void TabBar::mouseReleaseEvent(QMouseEvent* event) { QWidget::mouseReleaseEvent(event); }
void TabBar::focusInEvent(QFocusEvent*) { }
QString TabBar::commandPath() { return context_menu_path; }
QIcon TabBar::closeIcon(int) const { return {}; }
int TabBar::tabAtWrapperPos(QPoint) const { return -1; }
