/*
 * Hosts three preference pages and decides when each one writes its edits. A page's update signal
 * only sets that page's changed flag; OK and Apply both go through apply, which runs the
 * duplicate-shortcut check, calls the changed pages and resets the flags. A failed check holds
 * back the shortcuts alone and keeps the window open after OK. Settings arriving from outside are
 * handed on to the three pages without touching the flags.
 */
#include "preferenceswindow.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include "fileextensionswidget.h"
#include "settingswidget.h"
#include "shortcutswidget.h"

PreferencesWindow::PreferencesWindow(Settings const& settings, Commands const& commands,
                                     std::vector<ExtensionData> const& extensions, QWidget* parent)
    : QWidget(parent)
{
    // arg fills the lowest-numbered marker present, so the lone %2 takes the program name.
    setWindowTitle(QStringLiteral("Preferences - %2").arg(QStringLiteral("Gridlark")));
    // Without a window flag, a widget with a parent would be embedded in it instead of being a
    // window of its own.
    setWindowFlags(Qt::Tool);

    // The pages are made inside the tab widget's page stack, where addTab
    // puts them: a widget tree moved into a new parent is styled anew, and
    // the shortcuts page alone holds about a thousand widgets.
    tab_widget = new QTabWidget;
    auto* stack = tab_widget->findChild<QStackedWidget*>();
    settings_widget = new SettingsWidget(settings, stack);
    shortcuts_widget = new ShortcutsWidget(settings, commands, stack);
    file_extensions_widget = new FileExtensionsWidget(settings, extensions, stack);

    // The order must match TabType, whose values openTab uses as tab indexes.
    tab_widget->addTab(settings_widget, QStringLiteral("Settings"));
    tab_widget->addTab(shortcuts_widget, QStringLiteral("Keyboard Shortcuts"));
    tab_widget->addTab(file_extensions_widget, QStringLiteral("File Extension Options"));

    auto makeButton = [](QString const& text) {
        auto* button = new QPushButton(text);
        button->setFixedSize(80, 25);
        button->setFlat(true);
        return button;
    };
    cancel_button = makeButton(QStringLiteral("Cancel"));
    apply_button = makeButton(QStringLiteral("Apply"));
    ok_button = makeButton(QStringLiteral("OK"));

    auto* button_row = new QHBoxLayout;
    button_row->setContentsMargins(6, 6, 6, 6);
    button_row->addStretch();
    button_row->addWidget(cancel_button);
    button_row->addWidget(apply_button);
    button_row->addWidget(ok_button);

    // Installing the layout on this window makes it the parent of the tab widget and the buttons,
    // so Qt deletes them with it and the destructor has nothing to do.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tab_widget);
    layout->addLayout(button_row);

    // These string-based connections are checked only at run time: renaming a signal or slot still
    // compiles, but the connection is then not made.
    connect(settings_widget, SIGNAL(updateSignal()), this, SLOT(onSettingsUpdated()));
    connect(settings_widget, SIGNAL(openFileMetadataSignal()), this, SIGNAL(openFileMetadataSignal()));
    connect(shortcuts_widget, SIGNAL(updateSignal()), this, SLOT(onShortcutsUpdated()));
    connect(file_extensions_widget, SIGNAL(updateSignal()), this, SLOT(onPreferencesUpdated()));
    connect(cancel_button, SIGNAL(clicked()), this, SLOT(onCancelClicked()));
    connect(ok_button, SIGNAL(clicked()), this, SLOT(onOkClicked()));
    connect(apply_button, SIGNAL(clicked()), this, SLOT(onApplyClicked()));
}

PreferencesWindow::~PreferencesWindow() = default;

void PreferencesWindow::openTab(PreferencesWindow::TabType tab)
{
    tab_widget->setCurrentIndex(int(tab));
    if (tab == SETTINGS_TAB || tab == SHORTCUTS_TAB || tab == FILE_EXTENSIONS_TAB) {
        if (QWidget* page = tab_widget->widget(int(tab)))
            page->setFocus(Qt::OtherFocusReason);
    }
}

// Settings and extensions are written whatever the check says. If settings changed and a duplicate
// is refused, the settings are saved, the shortcuts are not, shortcutsChanged ends up true and the
// result is false.
bool PreferencesWindow::apply(bool closing)
{
    // The check runs even when nothing changed: the shortcuts in force may
    // hold a duplicate.
    bool const passed = shortcuts_widget->checkRedundantShortcuts(closing);
    if (settingsChanged)
        settings_widget->apply();
    if (shortcutsChanged && passed)
        shortcuts_widget->apply();
    if (extensionsChanged)
        file_extensions_widget->apply();
    settingsChanged = false;
    extensionsChanged = false;
    // After "Fix" the next apply writes the shortcuts even without a new
    // edit.
    shortcutsChanged = !passed;
    return passed;
}

// Hides QWidget::activateWindow, which is not virtual, so a call through a QWidget pointer skips
// the scrolling and the focus.
void PreferencesWindow::activateWindow()
{
    QWidget::activateWindow();
    settings_widget->verticalScrollBar()->setValue(0);
    shortcuts_widget->verticalScrollBar()->setValue(0);
    giveFocusToActiveTab();
}

void PreferencesWindow::giveFocusToActiveTab()
{
    if (QWidget* page = tab_widget->currentWidget())
        page->setFocus(Qt::OtherFocusReason);
}

void PreferencesWindow::propagateSettings(Settings settings)
{
    settings_widget->propagateSettings(settings);
    shortcuts_widget->propagateSettings(settings);
    file_extensions_widget->propagateSettings(settings);
}

void PreferencesWindow::onSettingsUpdated()
{
    settingsChanged = true;
}

void PreferencesWindow::onShortcutsUpdated()
{
    shortcutsChanged = true;
}

// Despite its general name, this slot is connected to the file extensions page alone.
void PreferencesWindow::onPreferencesUpdated()
{
    extensionsChanged = true;
}

void PreferencesWindow::onOkClicked()
{
    // A refused check leaves the window open, so the user can still correct the shortcuts.
    if (apply(true))
        close();
}

void PreferencesWindow::onApplyClicked()
{
    // The result is not needed, as the window stays open either way.
    apply(false);
}

void PreferencesWindow::onCancelClicked()
{
    // Pending edits are not written, but whatever an earlier Apply wrote stays in force.
    close();
}
