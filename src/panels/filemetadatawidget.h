#pragma once

#include <vector>

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include "context.h"
#include "encodings.h"
#include "fileformats.h"
#include "settings.h"

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TableModel;
class ToggleButton;

// The side panel at the right of the main window: the facts of the active
// table's file, its view settings and its load and save parameters. It keeps
// no document state: it reads `table_model` and reports every user edit as a
// signal, which the window forwards to the active table view. While it fills
// itself from a table it sends nothing. Owned by the window's scroll area;
// GUI thread only.
class FileMetadataWidget : public QWidget {
    Q_OBJECT

public:
    explicit FileMetadataWidget(QWidget* parent = nullptr);

    // Refreshes every control from `table_model`; without a model it does
    // nothing.
    void populateWithData();
    // Enabled with Context::TABLE; the saved-file parts follow
    // Context::FILE_BACKED.
    void setContext(Context context);
    // Enables the controls that need a file behind the table; without one the
    // file's facts show as "(unsaved)" and "-".
    void setSavedFileOpen(bool open);
    void propagateSettings(Settings new_settings);
    void adjustSize();

    // "%L1 bytes" below 1 KiB, else "%L1 KB (%L2 bytes)" and so on up to TB,
    // in the current locale.
    static QString sizeText(qint64 bytes);

    // The encodings, line endings and parsing standards the combo boxes
    // offer, entry i of a box standing for element i.
    std::vector<EncodingType> const& encodingList() const { return encoding_list; }
    std::vector<LineEndingType> const& lineEndingList() const { return line_ending_list; }
    std::vector<ParsingStandard> const& parsingStandardList() const { return parsing_standard_list; }

    // The active table's model; not owned. The window sets it before each
    // populateWithData.
    TableModel* table_model = nullptr;

signals:
    void readOnlyChangedSignal(bool read_only);
    void numHeaderRowsChangedSignal(int num_rows);
    void numHeaderColsChangedSignal(int num_cols);
    void headerRowsFrozenChangedSignal(bool frozen);
    void headerColsFrozenChangedSignal(bool frozen);
    void headerRowsHighlightedChangedSignal(bool highlighted);
    void headerColsHighlightedChangedSignal(bool highlighted);
    void autoFitRowsSignal(bool auto_fit);
    void autoFitColsSignal(bool auto_fit);
    void maxRowSizeSignal(int size);
    void maxColSizeSignal(int size);
    void firstRowIndexSignal(int index);
    void firstColIndexSignal(int index);
    void delimiterSaveChangedSignal(QString delimiter);
    void encodingSavedChangedSignal(EncodingType encoding);
    void lineEndingSaveChangedSignal(LineEndingType line_ending);
    void parsingStandardSaveChangedSignal(ParsingStandard parsing_standard);
    void renameFileSignal(QString filepath);
    void moveFileSignal();
    void reloadFileSignal(QString delimiter, EncodingType encoding, ParsingStandard parsing_standard);
    void saveFileSignal();

private slots:
    void onRenameFileButtonClicked();
    void onMoveFileButtonClicked();
    void onReadOnlyChanged(bool read_only);
    void onNumHeaderRowsSpinChanged(int value);
    void onNumHeaderColsSpinChanged(int value);
    void onHeaderRowsFrozenCheckChanged(bool checked);
    void onHeaderColsFrozenCheckChanged(bool checked);
    void onHeaderRowsHighlightedCheckChanged(bool checked);
    void onHeaderColsHighlightedCheckChanged(bool checked);
    void onAutoFitRowsChanged(bool checked);
    void onAutoFitColsChanged(bool checked);
    void onMaxRowSizeChanged(int value);
    void onMaxColSizeChanged(int value);
    void onFirstRowIndexChanged(int value);
    void onFirstColIndexChanged(int value);
    void onDelimiterSaveComboChanged(QString text);
    void onEncodingSaveComboChanged(int index);
    void onLineEndingSaveComboChanged(int index);
    void onParsingStandardSaveComboChanged(int index);
    void onReloadFileButtonClicked();
    void onSaveFileButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setupWidget();
    void handleEncodings();
    void handleLineEndings();
    void handleParsingStandards();
    QGroupBox* makeFileGroup();
    QGroupBox* makeLoadGroup();
    QGroupBox* makeSaveGroup();
    void addParameterNames(QGridLayout* grid);
    void connectChildren();

    void setSavedFileValues();
    void setTableSettings();
    void setDelimiterValues();
    void setLineEndingValues();
    void setEncodingValues();
    void setParsingStandardValues();
    // Keeps the save delimiter, line ending and parsing standard of the ASCII
    // separated values convention together (see the .cpp).
    void setAsciiSeparatedValues(bool on);

    QString tableFilepath() const;
    // Asks what to do with an existing file at `target` and, when the user
    // overwrites it, removes it unless it is the table's own file.
    enum class OverwriteAnswer { RENAME, ASK_AGAIN, STOP };
    OverwriteAnswer askToOverwrite(QString const& target, QString const& own_path);
    void showMessage(QString const& text);

    Settings settings;
    std::vector<EncodingType> encoding_list;
    std::vector<LineEndingType> line_ending_list;
    std::vector<ParsingStandard> parsing_standard_list;

    QLabel* file_name_label = nullptr;
    QLabel* folder_label = nullptr;
    QLabel* size_label = nullptr;
    QLabel* dimensions_label = nullptr;
    QPushButton* rename_button = nullptr;
    QPushButton* move_button = nullptr;
    ToggleButton* read_only_toggle = nullptr;
    QSpinBox* header_rows_spin = nullptr;
    ToggleButton* header_rows_frozen_toggle = nullptr;
    ToggleButton* header_rows_highlighted_toggle = nullptr;
    QSpinBox* header_cols_spin = nullptr;
    ToggleButton* header_cols_frozen_toggle = nullptr;
    ToggleButton* header_cols_highlighted_toggle = nullptr;
    ToggleButton* auto_fit_rows_toggle = nullptr;
    ToggleButton* auto_fit_cols_toggle = nullptr;
    QSpinBox* max_row_size_spin = nullptr;
    QSpinBox* max_col_size_spin = nullptr;
    QSpinBox* first_row_index_spin = nullptr;
    QSpinBox* first_col_index_spin = nullptr;

    QComboBox* delimiter_load_combo = nullptr;
    QComboBox* encoding_load_combo = nullptr;
    QComboBox* parsing_standard_load_combo = nullptr;
    QPushButton* reload_button = nullptr;

    QComboBox* delimiter_save_combo = nullptr;
    QComboBox* line_ending_save_combo = nullptr;
    QComboBox* encoding_save_combo = nullptr;
    QComboBox* parsing_standard_save_combo = nullptr;
    QPushButton* save_button = nullptr;

    std::vector<QLabel*> name_labels;
};
