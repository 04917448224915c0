#pragma once

#include <QtGui/QWheelEvent>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>

// The content widget of the side bar's scroll area; a class of its own so
// that the style sheet can name it. Owned by the side bar. GUI thread only.
class SideBarWidget : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};

// The class of both side-bar trees. A tree never scrolls (the side bar sizes
// it to show every row), so it leaves the wheel to the side bar's scroll
// area. Owned by the side bar's content widget. GUI thread only.
class SideBarTreeWidget : public QTreeWidget {
    Q_OBJECT

public:
    using QTreeWidget::QTreeWidget;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};
