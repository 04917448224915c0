#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include "settings.h"

class QLabel;

// One answered step of a prompt chain, shown above the launcher: the step's
// title and the answer given. A press on it asks to pose that step again.
// The pane holds and places the rows; a row deletes itself when closed. The
// application style sheet selects it by its class name. GUI thread only.
class PrevOptionWidget : public QWidget {
    Q_OBJECT

public:
    PrevOptionWidget(QString title, QString answer, QWidget* parent = nullptr);
    ~PrevOptionWidget() override;

    // Fixes the height to 85 % of the two labels' size-hint heights plus
    // `extra`.
    void adjustHeight(int extra);
    // Accepts the settings; the row has nothing to apply them to.
    void propagateSettings(Settings settings);

    QLabel* getTitleLabel() const { return title_label; }
    QLabel* getAnswerLabel() const { return answer_label; }
    QString const& getTitle() const { return title; }
    QString const& getAnswer() const { return answer; }

signals:
    void goHereSignal();
    // Sent by the pane for the row the user goes back to.
    void expandThisSignal();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_label = nullptr;
    QLabel* answer_label = nullptr;
    QString title;
    QString answer;
};
