#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include "settings.h"

class QLabel;

// One row of an earlier answer of a prompt chain, shown above the launcher:
// the step's title and the answer given. A press on it asks to pose that step
// again. The pane holds and places the rows; a row deletes itself when
// closed. The application style sheet selects it by its class name.
// GUI thread only.
class PrevOptionWidget : public QWidget {
    Q_OBJECT

public:
    PrevOptionWidget(QString title, QString answer, QWidget* parent = nullptr);

    // Fixes the height to 85 % of the two labels' heights plus `extra`.
    void adjustHeight(int extra);
    // Accepts the settings; the row has nothing to apply them to.
    void propagateSettings(Settings settings);

signals:
    void goHereSignal();
    // Emitted by the pane for the row the user goes back to.
    void expandThisSignal();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* title_label = nullptr;
    QLabel* answer_label = nullptr;
};
