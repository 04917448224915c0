/*
 * Builds a page with one row per command, where a text field holds the command's shortcuts
 * separated by "|". The page keeps its own copy of the command list, and row i of the table stands
 * for command i of that list. Typing changes the field alone; apply() moves the texts into the
 * commands, updates their actions and writes the file. checkRedundantShortcuts() reads the fields,
 * so it can run ahead of apply() and let the user turn back.
 */
#include "shortcutswidget.h"
#include "preferencepage.h"

#include <map>
#include <vector>

#include <QtGui/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include "lineedit.h"
#include "msgbox.h"
#include "preferencefiles.h"
#include "searchedit.h"
#include "shortcuttext.h"

namespace {

// Serves both as the placeholder of an empty field and as the stored text of a command whose
// default shortcut the user removed. The duplicate check skips it, and its lower case matters
// there because keys are lower-cased before the comparison.
QString const noShortcut = QStringLiteral("(none)");

} // namespace

// The commands are copied, but a copied command still refers to the same action, so apply()
// changes the shortcuts of the real actions.
ShortcutsWidget::ShortcutsWidget(Settings const& settings, Commands const& commands, QWidget* parent)
    : QScrollArea(parent)
    , commands(commands)
    , settings(settings)
{
    setupWidget();
}

ShortcutsWidget::~ShortcutsWidget() = default;

void ShortcutsWidget::setupWidget()
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Made before the table, which is made inside it: a widget tree moved
    // into a new parent is styled anew, and the table holds many widgets.
    contents_widget = new QWidget(viewport());

    search_edit = new SearchEdit;
    search_edit->setPlaceholderText(QStringLiteral("Search"));
    connect(search_edit, &QLineEdit::textChanged, this, &ShortcutsWidget::onSearchTextChanged);

    // Needed before the layout below, which places the table, and before rest_height, which
    // subtracts its height.
    makeShortcutsTable();

    auto* heading = new QLabel(QStringLiteral("Shortcuts"));
    heading->setFont(PreferencePage::lightFont(12.0f));
    auto* note =
        new QLabel(QStringLiteral("You may apply several shortcuts to a command by separating with the | character."));
    note->setFont(PreferencePage::lightFont(9.0f));

    restore_defaults_button = PreferencePage::makeRestoreDefaultsButton(QStringLiteral("Restore Default Shortcuts"));
    connect(restore_defaults_button, &QPushButton::clicked, this, &ShortcutsWidget::onRestoreDefaultsButtonClicked);

    QHBoxLayout* restore_row = PreferencePage::centredRow(restore_defaults_button);

    auto* column = new QVBoxLayout;
    column->addSpacing(10);
    column->addWidget(search_edit);
    column->addSpacing(10);
    column->addWidget(heading);
    column->addWidget(note);
    column->addSpacing(20);
    column->addWidget(shortcuts_table);
    column->addStretch();
    column->addSpacing(10);
    column->addLayout(restore_row);

    auto* contents_layout = new QHBoxLayout(contents_widget);
    contents_layout->addLayout(column);
    contents_layout->addStretch();
    setWidget(contents_widget);

    // What the page needs besides the table, measured once setWidget() has sized the contents: 700
    // with a table of 500 leaves 200.
    rest_height = contents_widget->height() - shortcuts_table->minimumHeight();
}

void ShortcutsWidget::makeShortcutsTable()
{
    // Rows follow the order of the command list. The list must not be reordered or resized
    // afterwards, since the other methods use one index for both.
    std::vector<Command> const& list = commands.command_list;
    shortcuts_table = new QTableWidget(int(list.size()), 3, contents_widget);
    for (int row = 0; row < int(list.size()); ++row) {
        Command const& command = list[std::size_t(row)];
        // Rich text from the start: a label's first rich text is what costs,
        // and the first search would otherwise pay it for every row at once.
        auto* label = new QLabel;
        label->setTextFormat(Qt::RichText);
        label->setText(tags.plainLabel(command.name));
        shortcuts_table->setCellWidget(row, 0, label);
        auto* field = new LineEdit(command.shortcut);
        field->setPlaceholderText(noShortcut);
        // Connected once the field holds its text: building emits nothing.
        connect(field, &QLineEdit::textChanged, this, &ShortcutsWidget::updateSignal);
        shortcuts_table->setCellWidget(row, 1, field);
        auto* default_button = new QPushButton(QStringLiteral("Default"));
        default_button->setFlat(true);
        connect(default_button, &QPushButton::clicked, this, &ShortcutsWidget::onDefaultButtonClicked);
        shortcuts_table->setCellWidget(row, 2, default_button);
    }
    shortcuts_table->setShowGrid(false);
    shortcuts_table->horizontalHeader()->hide();
    shortcuts_table->verticalHeader()->hide();
    shortcuts_table->setSelectionMode(QAbstractItemView::NoSelection);
    shortcuts_table->setColumnWidth(0, 400);
    shortcuts_table->setColumnWidth(1, 200);
    shortcuts_table->setFocusPolicy(Qt::NoFocus);
    fitSizesToContents(shortcuts_table);
}

QString ShortcutsWidget::fieldText(int row) const
{
    // A cell without a line edit reads as empty, which userValue() treats like a field the user
    // cleared.
    auto const* field = qobject_cast<QLineEdit const*>(shortcuts_table->cellWidget(row, 1));
    return field ? field->text() : QString();
}

// Finds the first command with exactly this name and returns its field, which the table owns; an
// unknown name gives null.
LineEdit* ShortcutsWidget::fieldOf(QString const& name) const
{
    std::vector<Command> const& list = commands.command_list;
    for (int row = 0; row < int(list.size()); ++row) {
        if (list[std::size_t(row)].name == name)
            return qobject_cast<LineEdit*>(shortcuts_table->cellWidget(row, 1));
    }
    return nullptr;
}

void ShortcutsWidget::userValue(Command& command, QString const& text)
{
    // Clearing a command whose default is "Ctrl+S" stores "(none)", which keeps the removal
    // distinct from an empty text. A command without a default simply stores the empty text.
    if (text.isEmpty() && !command.default_shortcut.isEmpty())
        command.shortcut = noShortcut;
    else
        command.shortcut = text;
    // Not every command has an action. Where there is one, its shortcuts change immediately,
    // before the file is written.
    if (command.action)
        command.action->setShortcuts(getKeySequenceList(command.shortcut));
}

void ShortcutsWidget::setUserValue(Command const& command, int row)
{
    // Setting a different text emits textChanged, so restoring a default announces a change just
    // as typing does.
    if (auto* field = qobject_cast<QLineEdit*>(shortcuts_table->cellWidget(row, 1)))
        field->setText(command.shortcut);
}

void ShortcutsWidget::fitSizesToContents(QTableWidget* table)
{
    PreferencePage::fitTableToRows(table);
}

// Takes over the settings and their theme; the commands and the texts in the fields stay as they
// are.
void ShortcutsWidget::propagateSettings(Settings new_settings)
{
    settings = new_settings;
    setTheme(settings.getTheme());
}

void ShortcutsWidget::setTheme(Theme theme)
{
    tags.setTheme(theme);
}

void ShortcutsWidget::apply()
{
    std::vector<Command>& list = commands.command_list;
    // The fields are not rewritten: one whose command now stores "(none)" stays empty and shows
    // the placeholder.
    for (int row = 0; row < int(list.size()); ++row)
        userValue(list[std::size_t(row)], fieldText(row));
    PreferenceFiles::makeShortcutsFile(commands);
}

// Returns true when the caller may go ahead, either because no shortcut clashes or because the
// user chose to apply anyway. The closing flag changes the wording and not the check.
bool ShortcutsWidget::checkRedundantShortcuts(bool closing)
{
    // Keys are compared lower-cased and trimmed; the map walks them in
    // ascending order of their UTF-16 code units.
    std::map<QString, std::vector<Command const*>> commands_by_key;
    std::vector<Command> const& list = commands.command_list;
    for (int row = 0; row < int(list.size()); ++row) {
        QStringList const pieces = fieldText(row).split(QLatin1Char('|'), Qt::KeepEmptyParts);
        for (QString const& piece : pieces) {
            // "Ctrl+S| CTRL+P " gives the keys "ctrl+s" and "ctrl+p". Stray separators leave empty
            // pieces, which are skipped below.
            QString const key = piece.toLower().trimmed();
            if (key.isEmpty() || key == noShortcut)
                continue;
            // The map points into the command list, which therefore must stay unchanged until the
            // message is built.
            commands_by_key[key].push_back(&list[std::size_t(row)]);
        }
    }

    // Keys and names are the user's texts: escaped before they join the
    // markup, so a key such as "ctrl+<" shows as typed.
    QString list_text;
    for (auto const& [key, users] : commands_by_key) {
        bool overlap = false;
        // Compares each pair once and stops at the first overlap; three users need at most three
        // comparisons. A key shared by commands whose contexts do not overlap is no conflict.
        for (std::size_t i = 0; i < users.size() && !overlap; ++i) {
            for (std::size_t j = i + 1; j < users.size() && !overlap; ++j)
                overlap = doContextsOverlap(users[i]->required_context, users[j]->required_context);
        }
        if (!overlap)
            continue;
        list_text += QStringLiteral("<b>%1</b>:").arg(key.toHtmlEscaped());
        // One overlapping pair is enough to list all users of the key, including a command whose
        // own context clashes with none.
        for (Command const* command : users)
            list_text += QStringLiteral("<br>%1").arg(command->name.toHtmlEscaped());
        list_text += QStringLiteral("<br><br>");
    }
    if (list_text.isEmpty())
        return true;

    QString const message = QStringLiteral("The following shortcuts appear on multiple commands.")
        + QStringLiteral("<br><br>") + list_text
        + QStringLiteral("If left unresolved, these shortcuts won't work on any of the commands.")
        + (closing ? QStringLiteral("<br>Would you like to apply the changes and exit or stay and fix them?")
                   : QStringLiteral("<br>Would you still like to apply changes or fix them first?"));

    MsgBox box(this);
    box.setTheme(settings.getTheme());
    box.setTextFormat(Qt::RichText);
    box.setText(message);
    QPushButton* fix_button =
        box.addButton(closing ? QStringLiteral("&Stay and Fix") : QStringLiteral("&Fix"), QMessageBox::RejectRole);
    QPushButton* apply_button = box.addButton(closing ? QStringLiteral("&Apply and Exit") : QStringLiteral("&Apply"),
                                              QMessageBox::DestructiveRole);
    box.conditionButtons();
    // Enter applies and Escape goes back to fixing, so the two keys lead to opposite answers.
    box.setDefaultButton(apply_button);
    box.setEscapeButton(fix_button);
    box.exec();
    // Escape and a box closed without a click both mean fix.
    QAbstractButton const* clicked = box.clickedButton();
    return clicked != nullptr && clicked != fix_button;
}

void ShortcutsWidget::focusInEvent(QFocusEvent* event)
{
    QScrollArea::focusInEvent(event);
    search_edit->setFocus(Qt::OtherFocusReason);
}

void ShortcutsWidget::onDefaultButtonClicked()
{
    QObject const* button = sender();
    std::vector<Command>& list = commands.command_list;
    for (int row = 0; row < int(list.size()); ++row) {
        if (shortcuts_table->cellWidget(row, 2) != button)
            continue;
        Command& command = list[std::size_t(row)];
        // The command's record and field change here, while its action keeps the old shortcuts
        // until apply().
        command.shortcut = command.default_shortcut;
        setUserValue(command, row);
        return;
    }
}

void ShortcutsWidget::onRestoreDefaultsButtonClicked()
{
    std::vector<Command>& list = commands.command_list;
    // Covers the whole list, so commands hidden by the search are restored as well.
    for (int row = 0; row < int(list.size()); ++row) {
        Command& command = list[std::size_t(row)];
        command.shortcut = command.default_shortcut;
        setUserValue(command, row);
    }
}

void ShortcutsWidget::onSearchTextChanged(QString const& str)
{
    std::vector<Command> const& list = commands.command_list;
    for (int row = 0; row < int(list.size()); ++row)
        PreferencePage::filterRow(shortcuts_table, row, list[std::size_t(row)].name, str, tags);
    // The table is measured after filtering, and the contents are then fixed to the new total: a
    // table of 120 and a rest of 200 give 320.
    fitSizesToContents(shortcuts_table);
    contents_widget->setFixedHeight(shortcuts_table->minimumHeight() + rest_height);
}
