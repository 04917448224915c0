#pragma once

#include <set>
#include <vector>

#include <QtGui/QFont>
#include <QtWidgets/QScrollArea>

#include "extensiondata.h"
#include "settings.h"

class QComboBox;
class QPushButton;
class QTableWidget;

// The "File Extension Options" page of the preferences window: the
// delimiter, line ending, encoding and parsing standard of each file
// extension, one row of combo boxes per extension and always one trailing
// empty row in which a new extension is typed. apply() updates "File
// Extensions (User).csv" in place: the rows of the shown extensions get the
// page's texts, new extensions are appended, rows of extensions cleared from
// the page are removed, and every other row and the help text stay.
// The application style sheet selects it by its class name. Owned by the
// preferences window; GUI thread only.
class FileExtensionsWidget : public QScrollArea {
    Q_OBJECT

public:
    // The settings are not used; the page keeps those of propagateSettings.
    FileExtensionsWidget(Settings settings, std::vector<ExtensionData> extensions, QWidget* parent = nullptr);
    ~FileExtensionsWidget() override;

    void apply();
    void propagateSettings(Settings settings);

    // The delimiter, line ending, encoding and parsing standard texts of an
    // extension (compared exactly), or an empty list.
    static QStringList getDefaultValues(QString extension);
    // "(platform)", "Windows", "Unix" or "Record Separator" for the text of a
    // line-ending cell; an empty text for one that names no line ending.
    static QString convertLineEndingWidgetToFileString(QString text);

    void setRowToDefault(int row);
    void addRow(ExtensionData const& data, bool empty_row);
    void addEmptyRow();
    void setAsciiSeparatedValues(int row, bool set);
    void fitSizesToContents();

    // The page's parts, for tests.
    QTableWidget* table() const { return extensions_table; }
    QComboBox* comboAt(int row, int column) const;
    QPushButton* buttonAt(int row, int column) const;
    QPushButton* restoreDefaultsButton() const { return restore_defaults_button; }

    enum Column {
        EXTENSION_COLUMN = 0,
        DELIMITER_COLUMN = 1,
        LINE_ENDING_COLUMN = 2,
        ENCODING_COLUMN = 3,
        PARSING_STANDARD_COLUMN = 4,
        DEFAULT_COLUMN = 5,
        CLEAR_COLUMN = 6,
    };

signals:
    void updateSignal();
    void makeExtensionsFileSignal();

public slots:
    void onComboBoxChanged();
    void onDefaultButtonClicked();
    void onClearButtonClicked();
    void onRestoreDefaultsButtonClicked();

private:
    void makeExtensionsTable();
    void setupWidget();
    // Makes the page's minimum width that of its contents with the vertical
    // scroll bar.
    void fitWidthToContents();
    // The row of a cell widget in that column, or -1.
    int rowOfWidget(QObject const* widget, int column) const;

    QWidget* content_widget = nullptr;
    QTableWidget* extensions_table = nullptr;
    QPushButton* restore_defaults_button = nullptr;
    std::vector<ExtensionData> extension_list;
    QFont cell_font;
    Settings settings;
    // The sanitised extensions the page was built with: one the page no
    // longer shows at apply was cleared, and its row leaves the file.
    std::set<QString> initial_extensions;
};
