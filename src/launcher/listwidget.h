#pragma once

#include <QtWidgets/QWidget>

// The scrolled content of the launcher's option list: the rows stand on it
// at the places the list gives them. The application style sheet selects it
// by its class name. GUI thread only.
class ListWidget : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    ~ListWidget() override;

    // The height of the rows the list shows; the scroll area sizes the
    // widget by it.
    void setContentHeight(int height);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int content_height = 0;
};
