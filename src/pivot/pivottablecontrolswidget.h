#pragma once

#include <vector>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include "configuration.h"
#include "settings.h"
#include "theme.h"

class ColumnListTableWidget;
class OverlayWidget;
class QCheckBox;
class QDropEvent;
class QMimeData;
class QPushButton;
class TableModel;
class ToggleButton;

// The strip of controls above the pivot tables: four buttons, the column
// lists "Left Headers", "Top Headers" and "Data", six measure boxes and the
// thousands-separator switch. It computes nothing: it reads its state out as
// a Configuration, shows one again, and reports every change by a signal.
// Entries move between the lists by drag and drop. Owned by the pivot page;
// the table model is not owned. GUI thread only.
class PivotTableControlsWidget : public QWidget {
    Q_OBJECT

public:
    explicit PivotTableControlsWidget(QWidget* parent = nullptr);
    PivotTableControlsWidget(TableModel* model, QWidget* parent = nullptr);

    Configuration getConfigurationBasedOnState();
    void setConfiguration(Configuration config);
    void setColumns(std::vector<int> const& left, std::vector<int> const& top, std::vector<int> const& data);
    void addItems(ColumnListTableWidget* list, QList<QString> const& labels, std::vector<int> const& columns);
    void addItem(ColumnListTableWidget* list, QString const& label, int const& column);
    void insertItem(ColumnListTableWidget* list, int row, QString const& label, int const& column, bool const& enabled);
    void moveItems(ColumnListTableWidget* from, int from_row, ColumnListTableWidget* to, int to_row);
    void swapLeftAndTop();
    void clear();
    void setUseThousandsSeparators(bool use);
    bool getUseThousandsSeparators();
    void propagateSettings(Settings settings);
    void setTheme(Theme theme);

    // Whether a drop of the list data from source with this payload may move
    // an entry: the source must be one of this strip's lists and the payload
    // the decimal row of one of its entries. Drags from elsewhere (another
    // window's strip, another program) are ignored.
    bool acceptsDrop(QObject* source, QByteArray const& payload) const;
    // The move a drop makes, at y in target's viewport. False, and nothing
    // moved, for a drop that acceptsDrop refuses.
    bool handleDrop(QObject* source, QByteArray const& payload, ColumnListTableWidget* target, int y);

    QPushButton* add_button = nullptr;
    QPushButton* refresh_button = nullptr;
    QPushButton* clear_button = nullptr;
    QPushButton* swap_button = nullptr;
    ColumnListTableWidget* left_list = nullptr;
    ColumnListTableWidget* top_list = nullptr;
    ColumnListTableWidget* data_list = nullptr;
    QList<QCheckBox*> measure_boxes;
    ToggleButton* thousands_switch = nullptr;
    OverlayWidget* overlay = nullptr;

public slots:
    void onDragStarted(QString str);
    void onDragMoved(QPoint pos, QPoint line_start_pos, int line_width);
    void onItemDropped(QDropEvent* event);
    void onClearButtonClicked();
    void onSwapLeftAndTopClicked();

signals:
    void addSelectedColsSignal();
    void refreshSignal();
    void clearSignal();
    void itemEnabledChangedSignal(int row);
    void itemDeletedSignal(int row);
    void colsChangedSignal();
    void configChangedSignal();
    void thousandsSeparatorsToggledSignal(bool use);

private:
    void setup();
    void setupButtons();
    void setupTables();
    void setupCheckBoxes();
    void onDragEnded();
    ColumnListTableWidget* listOf(QObject* object) const;

    TableModel* model = nullptr;
    Settings settings;
    QString icon_color = QStringLiteral("Black");
};
