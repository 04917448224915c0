#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include "context.h"
#include "encodings.h"
#include "fileformats.h"
#include "settings.h"

class TableModel;

// The side panel at the right of the main window: the facts of the active
// table's file, its view settings and its load and save parameters. It keeps
// no document state: it reads `table_model` and reports every user edit as a
// signal, which the window forwards to the active table view. Owned by the
// window's scroll area; GUI thread only.
// Not built yet: the panel has no controls and every operation only keeps
// what it is given.
class FileMetadataWidget : public QWidget {
    Q_OBJECT

public:
    explicit FileMetadataWidget(QWidget* parent = nullptr);

    // Refreshes every control from `table_model`, which must be set.
    void populateWithData();
    // Enabled with Context::TABLE; the saved-file parts follow
    // Context::FILE_BACKED.
    void setContext(Context context);
    void setSavedFileOpen(bool open);
    void propagateSettings(Settings new_settings);
    void adjustSize();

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

private:
    Settings settings;
};
