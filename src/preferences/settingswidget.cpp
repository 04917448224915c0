/*
 * Builds a page of two tables whose rows edit a private copy of the settings records. Row i of a
 * table belongs to entry i of global_rows or table_rows, and the methods depend on that match, so
 * fillRows() has to run before the tables are made. Values go from record to editor when the page
 * is built or a default is restored, and from editor to record in apply(), which then writes the
 * file. Between the two, shown_states remembers what the page itself put into each editor, so that
 * a fallback on display is not mistaken for the user's choice.
 */
#include "settingswidget.h"
#include "preferencepage.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include "colors.h"
#include "enumtexts.h"
#include "filedialoghelper.h"
#include "preferencefiles.h"
#include "searchedit.h"
#include "textcase.h"
#include "togglebutton.h"
#include "togglebuttonbase.h"
#include "uuids.h"

namespace {

// The upper limit of the spin boxes and, negated, the lower limit for settings that may be
// negative.
constexpr int kSpinBoxMaximum = 1000000;

// An independent set of records with the given set's values and defaults:
// what the page changes stays on the page until the file is applied.
Settings independentSettings(Settings const& source)
{
    Settings copy = source.copySettings();
    for (Setting const* setting : source.setting_list) {
        // Records are paired by type and not by position, so the order of the copy's list does not
        // matter. A type the copy lacks is skipped.
        auto const found = copy.settings_by_type.find(setting->type);
        if (found != copy.settings_by_type.end())
            found->second->default_value = setting->default_value;
    }
    return copy;
}

QComboBox* makeCenteredComboBox(QStringList const& items, bool editable)
{
    auto* combo = new QComboBox;
    combo->setEditable(editable);
    combo->addItems(items);
    // A combo box has no alignment property for its list, so each entry carries its own. Entries
    // added after this loop would not be centred.
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemData(i, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    return combo;
}

// The value's text, or the default's when the value's is empty.
QString textOrDefault(Setting const* setting)
{
    QString const text = setting->value.toString();
    return text.isEmpty() ? setting->default_value.toString() : text;
}

int intOrDefault(Setting const* setting)
{
    bool ok = false;
    // A text such as "abc" or an empty one fails to convert and gives way to the default; a stored
    // "0" converts and is kept, which testing the number alone could not tell apart.
    int const value = setting->value.toInt(&ok);
    return ok ? value : setting->default_value.toInt();
}

QString refreshText(QVariant const& value)
{
    return Utilities::convertRefreshBehaviorTypeToString(RefreshBehavior(value.toInt()), false);
}

QString themeName(QVariant const& value)
{
    return value.value<Theme>().name;
}

// The family part of a font text: what comes before the first ",".
QString fontFamily(QVariant const& value)
{
    // "Arial,10,-1" gives "Arial", and a text without a comma comes back whole.
    return value.toString().section(QLatin1Char(','), 0, 0);
}

bool isIntegerType(SettingDataType type)
{
    return type == SettingDataType::NON_NEGATIVE_INTEGER || type == SettingDataType::POSITIVE_INTEGER
        || type == SettingDataType::INTEGER;
}

} // namespace

SettingsWidget::SettingsWidget(Settings const& settings, QWidget* parent)
    : QScrollArea(parent)
    , settings(independentSettings(settings))
{
    // The constructor's parameter hides the member of the same name in this body, while
    // setupWidget() sees the member, which is the page's independent copy.
    setupWidget();
}

SettingsWidget::~SettingsWidget() = default;

std::vector<Setting*>& SettingsWidget::rowsOf(ScopeType scope)
{
    return scope == ScopeType::GLOBAL ? global_rows : table_rows;
}

// Splits the records by scope while keeping their list order. The vectors hold pointers into the
// page's own records, so they have to be redirected whenever those records are replaced, as
// propagateSettings() does.
void SettingsWidget::fillRows()
{
    global_rows.clear();
    table_rows.clear();
    for (Setting* setting : settings.setting_list) {
        // Settings that are not part of the file get no row, so rowOf() does not find them and
        // "Restore Default Settings" leaves them alone.
        if (!setting->in_settings_file)
            continue;
        if (setting->scope == ScopeType::GLOBAL)
            global_rows.push_back(setting);
        else if (setting->scope == ScopeType::TABLE)
            table_rows.push_back(setting);
    }
}

void SettingsWidget::setupWidget()
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Both tables take their row count and their editors from these lists, so the lists must be
    // filled first.
    fillRows();

    // Made before the tables, which are made inside it: a widget tree moved
    // into a new parent is styled anew, and these tables hold many widgets.
    contents_widget = new QWidget(viewport());

    search_edit = new SearchEdit;
    search_edit->setPlaceholderText(QStringLiteral("Search"));
    connect(search_edit, &QLineEdit::textChanged, this, &SettingsWidget::onSearchTextChanged);

    global_table = makeSettingsTable(ScopeType::GLOBAL);
    table_settings_table = makeSettingsTable(ScopeType::TABLE);

    QFont const heading_font = PreferencePage::lightFont(12.0f);
    QFont const note_font = PreferencePage::lightFont(9.0f);

    auto* global_heading = new QLabel(QStringLiteral("Global Settings"));
    global_heading->setFont(heading_font);
    auto* global_note = new QLabel(QStringLiteral("Global settings apply immediately to all files."));
    global_note->setFont(note_font);
    auto* table_heading = new QLabel(QStringLiteral("Default Table Settings"));
    table_heading->setFont(heading_font);
    auto* table_note = new QLabel(QStringLiteral("Default table settings apply only to newly opened files.")
                                  + QStringLiteral("<br>To change settings in the current file, use the File "
                                                   "Metadata pane."));
    table_note->setFont(note_font);

    auto* metadata_button = new QPushButton(QStringLiteral("File Metadata"));
    metadata_button->setFlat(true);
    metadata_button->setFixedSize(100, 30);
    connect(metadata_button, &QPushButton::clicked, this, &SettingsWidget::openFileMetadataSignal);

    auto* note_row = new QHBoxLayout;
    note_row->addWidget(table_note);
    note_row->addSpacing(20);
    note_row->addWidget(metadata_button, 128);
    note_row->addStretch();

    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);

    restore_defaults_button = PreferencePage::makeRestoreDefaultsButton(QStringLiteral("Restore Default Settings"));
    connect(restore_defaults_button, &QPushButton::clicked, this, &SettingsWidget::onRestoreDefaultsButtonClicked);

    QHBoxLayout* restore_row = PreferencePage::centredRow(restore_defaults_button);

    auto* column = new QVBoxLayout;
    column->addSpacing(10);
    column->addWidget(search_edit);
    column->addSpacing(10);
    column->addWidget(global_heading);
    column->addWidget(global_note);
    column->addSpacing(20);
    column->addWidget(global_table);
    column->addSpacing(10);
    column->addWidget(separator);
    column->addSpacing(10);
    column->addWidget(table_heading);
    column->addLayout(note_row);
    column->addSpacing(20);
    column->addWidget(table_settings_table);
    column->addStretch();
    column->addSpacing(10);
    column->addLayout(restore_row);

    auto* contents_layout = new QHBoxLayout(contents_widget);
    contents_layout->addLayout(column);
    contents_layout->addStretch();
    setWidget(contents_widget);

    // The height of everything except the two tables, taken after setWidget() has sized the
    // contents. With contents of 900 and tables of 400 and 300 it is 200, to which
    // onSearchTextChanged() adds the tables' new heights.
    rest_height = contents_widget->height() - global_table->minimumHeight() - table_settings_table->minimumHeight();
}

// Builds one row per setting of the scope: the name in column 0, the editor in column 1 and the
// default button in column 2. Other methods fetch the widgets by these column numbers, so the
// columns cannot be moved here alone.
QTableWidget* SettingsWidget::makeSettingsTable(ScopeType scope)
{
    std::vector<Setting*> const& rows = rowsOf(scope);
    auto* table = new QTableWidget(int(rows.size()), 3, contents_widget);
    for (int row = 0; row < int(rows.size()); ++row) {
        Setting const* setting = rows[std::size_t(row)];
        table->setCellWidget(row, 0, new QLabel(tags.plainLabel(setting->name)));
        QWidget* editor = makeUserValueWidget(setting);
        table->setCellWidget(row, 1, editor);
        // Taken while the editor still shows its first value, before the user can touch it; this
        // is the state that apply() later compares against.
        rememberShownState(setting, editor);
        auto* default_button = new QPushButton(QStringLiteral("Default"));
        default_button->setFlat(true);
        connect(default_button, &QPushButton::clicked, this, &SettingsWidget::onDefaultButtonClicked);
        table->setCellWidget(row, 2, default_button);
    }
    table->setShowGrid(false);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setColumnWidth(0, 420);
    table->setColumnWidth(1, 200);
    table->setFocusPolicy(Qt::NoFocus);
    fitSizesToContents(table);
    return table;
}

// Picks the editor by data type and fills it from the record, with a fallback where the value
// cannot be shown. userValue(), editorState() and setUserValue() cast the cell widget back to the
// class made here, so a new kind of editor needs a matching branch in each of them.
QWidget* SettingsWidget::makeUserValueWidget(Setting const* setting)
{
    // Every editor shows its first value before its change signal is
    // connected, so building the page announces no change.
    switch (setting->data_type) {
    case SettingDataType::BOOL: {
        auto* toggle = new ToggleButton;
        toggle->setMinimumHeight(25);
        toggle->setAlignment(Qt::AlignHCenter);
        toggle->toggle_switch->setChecked(setting->value.toBool());
        connect(toggle, &ToggleButton::toggled, this, &SettingsWidget::updateSignal);
        return toggle;
    }
    case SettingDataType::NON_NEGATIVE_INTEGER:
    case SettingDataType::POSITIVE_INTEGER:
    case SettingDataType::INTEGER: {
        auto* spin = new QSpinBox;
        int const minimum = setting->data_type == SettingDataType::NON_NEGATIVE_INTEGER ? 0
            : setting->data_type == SettingDataType::POSITIVE_INTEGER                   ? 1
                                                                                        : -kSpinBoxMaximum;
        // The range has to come before the value: a new spin box ends at 99, so a value of 500 set
        // first would be cut to 99. A value beyond the range is clamped, so 2000000 shows as
        // 1000000.
        spin->setRange(minimum, kSpinBoxMaximum);
        spin->setAlignment(Qt::AlignHCenter);
        spin->setValue(intOrDefault(setting));
        connect(spin, &QSpinBox::valueChanged, this, &SettingsWidget::updateSignal);
        return spin;
    }
    case SettingDataType::FONT: {
        QStringList const families = QFontDatabase::families();
        auto* combo = makeCenteredComboBox(families, false);
        QString const family = fontFamily(setting->value);
        QString const default_family = fontFamily(setting->default_value);
        // Setting a text that is not in the list leaves a non-editable combo box as it was, so
        // membership is checked first. The order is the setting's family, the default's family,
        // then the first installed one, or no selection when there are no families.
        if (families.contains(family, Qt::CaseSensitive))
            combo->setCurrentText(family);
        else if (families.contains(default_family, Qt::CaseSensitive))
            combo->setCurrentText(default_family);
        else
            combo->setCurrentIndex(families.isEmpty() ? -1 : 0);
        connect(combo, &QComboBox::currentTextChanged, this, &SettingsWidget::updateSignal);
        return combo;
    }
    case SettingDataType::REFRESH_BEHAVIOR: {
        QStringList const entries = {QStringLiteral("Refresh"), QStringLiteral("Ask"), QStringLiteral("Ignore")};
        auto* combo = makeCenteredComboBox(entries, false);
        QString const text = refreshText(setting->value);
        // A stored number whose text is not among the three entries shows the default's text
        // instead; the record keeps its number until the user picks another entry.
        combo->setCurrentText(entries.contains(text) ? text : refreshText(setting->default_value));
        connect(combo, &QComboBox::currentTextChanged, this, &SettingsWidget::updateSignal);
        return combo;
    }
    case SettingDataType::THEME: {
        QStringList entries;
        for (QString const& name : settings.getTheme().getNamesList())
            entries << name;
        auto* combo = makeCenteredComboBox(entries, false);
        QString const name = themeName(setting->value);
        // A theme name missing from the list shows the first entry. This changes the display and
        // not the record, because storeIfChanged() sees the same text at apply().
        combo->setCurrentIndex(entries.contains(name) ? int(entries.indexOf(name)) : 0);
        connect(combo, &QComboBox::currentTextChanged, this, &SettingsWidget::updateSignal);
        return combo;
    }
    case SettingDataType::DOMAIN: {
        QStringList entries;
        // The suggestions depend on the setting's name, so renaming either setting would leave its
        // list empty. The box is editable, and a text outside the suggestions is accepted as well.
        if (setting->name == QLatin1String("Search Engine"))
            entries = Utilities::getSearchEngineOptions();
        else if (setting->name == QLatin1String("Online Map"))
            entries = Utilities::getOnlineMapOptions();
        auto* combo = makeCenteredComboBox(entries, true);
        combo->setEditText(textOrDefault(setting));
        connect(combo, &QComboBox::currentTextChanged, this, &SettingsWidget::updateSignal);
        return combo;
    }
    case SettingDataType::FILEPATH: {
        auto* editor = new QWidget;
        auto* layout = new QHBoxLayout(editor);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* line_edit = new QLineEdit(textOrDefault(setting));
        auto* browse = new QPushButton(QStringLiteral("..."));
        browse->setFlat(true);
        browse->setFixedWidth(30);
        layout->addWidget(line_edit);
        layout->addWidget(browse);
        // The cell widget is the container around the field, so the browse button's slot and
        // setUserValue() reach the field through this pointer.
        file_path_edit = line_edit;
        connect(browse, &QPushButton::clicked, this, &SettingsWidget::onTextEditorButtonPressed);
        connect(line_edit, &QLineEdit::textChanged, this, &SettingsWidget::updateSignal);
        return editor;
    }
    case SettingDataType::UUID_TYPE: {
        QStringList const entries = {Utilities::convertUuidTypeToString(UuidType::RANDOM_V4),
                                     Utilities::convertUuidTypeToString(UuidType::TIME_ORDERED_V7)};
        auto* combo = makeCenteredComboBox(entries, false);
        QString const text = Utilities::convertUuidTypeToString(UuidType(setting->value.toInt()));
        combo->setCurrentText(entries.contains(text)
                                  ? text
                                  : Utilities::convertUuidTypeToString(UuidType(setting->default_value.toInt())));
        connect(combo, &QComboBox::currentTextChanged, this, &SettingsWidget::updateSignal);
        return combo;
    }
    default: {
        auto* line_edit = new QLineEdit(textOrDefault(setting));
        connect(line_edit, &QLineEdit::textChanged, this, &SettingsWidget::updateSignal);
        return line_edit;
    }
    }
}

// Copies the editor's content into the record without checking whether it changed;
// storeIfChanged() decides that beforehand. An editor of an unexpected class leaves the record as
// it was.
void SettingsWidget::userValue(Setting* setting, QWidget* editor)
{
    if (setting->data_type == SettingDataType::BOOL) {
        if (auto* toggle = qobject_cast<ToggleButton*>(editor))
            setting->value = toggle->toggle_switch->isChecked();
    } else if (isIntegerType(setting->data_type)) {
        // The number is stored as text, so 25 becomes "25"; intOrDefault() converts it back when
        // the editor is filled.
        if (auto* spin = qobject_cast<QSpinBox*>(editor))
            setting->value = QString::number(spin->value());
    } else if (setting->data_type == SettingDataType::FILEPATH) {
        if (auto* line_edit = editor->findChild<QLineEdit*>())
            setting->value = line_edit->text();
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        QString const text = combo->currentText();
        switch (setting->data_type) {
        case SettingDataType::REFRESH_BEHAVIOR:
            setting->value = int(Utilities::convertRefreshBehaviorStringToType(text));
            break;
        case SettingDataType::THEME: {
            // Resolved from the page's own theme, which knows the user themes.
            Theme theme = settings.getTheme();
            theme.convertStringToTheme(text);
            setting->value = QVariant::fromValue(theme);
            break;
        }
        case SettingDataType::UUID_TYPE:
            setting->value = int(Utilities::convertUuidStringToType(text, UuidType::RANDOM_V4));
            break;
        default:
            // Fonts and domains are stored as the plain text of the box. For a font this replaces
            // the whole value: picking "Verdana" over "Arial,10" stores "Verdana" with no further
            // fields.
            setting->value = text;
            break;
        }
    } else if (auto* line_edit = qobject_cast<QLineEdit*>(editor)) {
        setting->value = line_edit->text();
    }
}

// Reduces each kind of editor to a text that can be compared for equality. The text is not meant
// to be stored: a toggle gives "1" or "0" here, while userValue() stores a bool.
QString SettingsWidget::editorState(Setting const* setting, QWidget const* editor) const
{
    if (!editor)
        return {};
    if (setting->data_type == SettingDataType::BOOL) {
        auto const* toggle = qobject_cast<ToggleButton const*>(editor);
        return toggle && toggle->toggle_switch->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    }
    // No data type is needed here, since the integer settings are the ones edited in a spin box.
    if (auto const* spin = qobject_cast<QSpinBox const*>(editor))
        return QString::number(spin->value());
    if (setting->data_type == SettingDataType::FILEPATH) {
        auto const* line_edit = editor->findChild<QLineEdit const*>();
        return line_edit ? line_edit->text() : QString();
    }
    if (auto const* combo = qobject_cast<QComboBox const*>(editor))
        return combo->currentText();
    if (auto const* line_edit = qobject_cast<QLineEdit const*>(editor))
        return line_edit->text();
    return {};
}

void SettingsWidget::rememberShownState(Setting const* setting, QWidget const* editor)
{
    // The widget's address is the key, so an entry belongs to one editor for as long as that
    // editor exists, and remembering again overwrites the earlier state.
    if (editor)
        shown_states[editor] = editorState(setting, editor);
}

void SettingsWidget::storeIfChanged(Setting* setting, QWidget* editor)
{
    if (!editor)
        return;
    auto const shown = shown_states.find(editor);
    // An editor with no remembered state counts as changed, so its content is stored and not
    // silently dropped. As an example, a font "Foo" that is not installed may show as "Arial": the
    // remembered and current texts are both "Arial", and the record keeps "Foo".
    bool const changed = shown == shown_states.end() || shown->second != editorState(setting, editor);
    if (changed || isIntegerType(setting->data_type))
        userValue(setting, editor);
    // The state just handled becomes the new baseline, so a second apply() without further edits
    // finds no change.
    rememberShownState(setting, editor);
}

// Puts the record's value into the editor of an existing row. The row must be the setting's index
// in the list of its own scope, because the table is chosen from that scope. The change signals
// are connected by now, so a display that really changes also emits updateSignal().
void SettingsWidget::setUserValue(Setting const* setting, int row)
{
    QTableWidget* table = setting->scope == ScopeType::GLOBAL ? global_table : table_settings_table;
    QWidget* editor = table->cellWidget(row, 1);
    if (!editor)
        return;
    if (setting->data_type == SettingDataType::BOOL) {
        if (auto* toggle = qobject_cast<ToggleButton*>(editor))
            toggle->toggle_switch->setChecked(setting->value.toBool());
    } else if (isIntegerType(setting->data_type)) {
        if (auto* spin = qobject_cast<QSpinBox*>(editor))
            spin->setValue(intOrDefault(setting));
    } else if (setting->data_type == SettingDataType::FILEPATH) {
        if (file_path_edit)
            file_path_edit->setText(textOrDefault(setting));
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        switch (setting->data_type) {
        case SettingDataType::FONT: {
            QString family = Utilities::convertToTitleCase(setting->value.toString());
            // A family that is not valid gives way to the default's, much as when the editor was
            // first made.
            if (!Utilities::isFontValid(family))
                family = Utilities::convertToTitleCase(setting->default_value.toString());
            combo->setCurrentText(family);
            break;
        }
        case SettingDataType::REFRESH_BEHAVIOR: {
            // The invalid marker has no entry of its own in the box, so the default's text is
            // shown in its place.
            bool const invalid = RefreshBehavior(setting->value.toInt()) == RefreshBehavior::INVALID;
            combo->setCurrentText(refreshText(invalid ? setting->default_value : setting->value));
            break;
        }
        case SettingDataType::THEME: {
            QString const name = themeName(setting->value);
            // A theme without a name could not select any entry, so the default's name is used.
            combo->setCurrentText(name.isEmpty() ? themeName(setting->default_value) : name);
            break;
        }
        case SettingDataType::UUID_TYPE:
            combo->setCurrentText(Utilities::convertUuidTypeToString(UuidType(setting->value.toInt())));
            break;
        default:
            combo->setCurrentText(setting->value.toString());
            break;
        }
    } else if (auto* line_edit = qobject_cast<QLineEdit*>(editor)) {
        line_edit->setText(setting->value.toString());
    }
    // The record already holds this value, so the new display must count as the page's own.
    // Otherwise the next apply() would take it for an edit and could write a displayed fallback
    // over the record.
    rememberShownState(setting, editor);
}

void SettingsWidget::fitSizesToContents(QTableWidget* table)
{
    PreferencePage::fitTableToRows(table);
}

// Replaces the records under the existing rows. The remembered states stay as well, so at the next
// apply() an editor the user left alone does not overwrite the new value; integer settings are the
// exception, as their spin boxes are stored each time.
void SettingsWidget::propagateSettings(Settings new_settings)
{
    // The rows move over to the new records before the old ones go.
    Settings fresh = independentSettings(new_settings);
    for (std::vector<Setting*>* rows : {&global_rows, &table_rows}) {
        for (Setting*& row : *rows) {
            // Rows are matched by type, so the tables keep their row order even if the new list is
            // sorted differently.
            auto const found = fresh.settings_by_type.find(row->type);
            if (found != fresh.settings_by_type.end())
                row = found->second;
        }
    }
    settings = fresh;
    setTheme(settings.getTheme());
}

void SettingsWidget::setTheme(Theme theme)
{
    // The tags supply the labels' markup for plain and filtered names. Labels already on display
    // are not rebuilt here.
    tags.setTheme(theme);
}

// Stores both tables first and writes the file last, so that the file holds the values of a single
// moment. Rows hidden by the search are included, since the loops run over the lists.
void SettingsWidget::apply()
{
    for (int row = 0; row < int(global_rows.size()); ++row)
        storeIfChanged(global_rows[std::size_t(row)], global_table->cellWidget(row, 1));
    for (int row = 0; row < int(table_rows.size()); ++row)
        storeIfChanged(table_rows[std::size_t(row)], table_settings_table->cellWidget(row, 1));
    PreferenceFiles::makeSettingsFile(settings);
}

// Searches the global rows first and returns the first exact, case-sensitive match. The index is
// relative to the table handed back, so row 3 can exist in both tables; a caller that needs no
// table may pass null.
int SettingsWidget::rowOf(QString const& name, QTableWidget** table) const
{
    for (auto [rows, owner] : {std::pair(&global_rows, global_table), std::pair(&table_rows, table_settings_table)}) {
        for (std::size_t i = 0; i < rows->size(); ++i) {
            if ((*rows)[i]->name == name) {
                if (table)
                    *table = owner;
                return int(i);
            }
        }
    }
    if (table)
        *table = nullptr;
    return -1;
}

void SettingsWidget::focusInEvent(QFocusEvent* event)
{
    QScrollArea::focusInEvent(event);
    // The page has nothing to type into by itself, so focus given to it moves on to the search
    // box.
    search_edit->setFocus(Qt::OtherFocusReason);
}

void SettingsWidget::onTextEditorButtonPressed()
{
    bool accepted = false;
    QString const path = Utilities::textEditorFilepathDialog(&accepted);
    // A cancelled dialog or an empty path keeps the old text. A new path goes through the field,
    // so it emits updateSignal() like typing and reaches the record in apply().
    if (accepted && !path.isEmpty() && file_path_edit)
        file_path_edit->setText(path);
}

void SettingsWidget::onDefaultButtonClicked()
{
    // The slot serves the buttons of all rows and finds the row by comparing widget addresses.
    // Called directly, sender() is null, which matches no button, and nothing changes.
    QObject const* button = sender();
    for (auto [rows, table] : {std::pair(&global_rows, global_table), std::pair(&table_rows, table_settings_table)}) {
        for (int row = 0; row < int(rows->size()); ++row) {
            if (table->cellWidget(row, 2) != button)
                continue;
            Setting* setting = (*rows)[std::size_t(row)];
            // This changes the page's copy at once, so pageSettings() shows the default before
            // apply() has written it to the file.
            setting->value = setting->default_value;
            setUserValue(setting, row);
            return;
        }
    }
}

void SettingsWidget::onRestoreDefaultsButtonClicked()
{
    // Walks the lists and not the visible rows, so settings filtered out by the search are reset
    // too.
    for (std::vector<Setting*>* rows : {&global_rows, &table_rows}) {
        for (int row = 0; row < int(rows->size()); ++row) {
            Setting* setting = (*rows)[std::size_t(row)];
            setting->value = setting->default_value;
            setUserValue(setting, row);
        }
    }
}

void SettingsWidget::onSearchTextChanged(QString const& str)
{
    for (int row = 0; row < int(global_rows.size()); ++row)
        PreferencePage::filterRow(global_table, row, global_rows[std::size_t(row)]->name, str, tags);
    for (int row = 0; row < int(table_rows.size()); ++row)
        PreferencePage::filterRow(table_settings_table, row, table_rows[std::size_t(row)]->name, str, tags);
    // Row visibility has to be settled before the tables are measured, and the tables before the
    // contents. With a rest of 200 and tables now 100 and 50 high, the contents become 350 high.
    fitSizesToContents(global_table);
    fitSizesToContents(table_settings_table);
    contents_widget->setFixedHeight(global_table->minimumHeight() + rest_height
                                    + table_settings_table->minimumHeight());
}
