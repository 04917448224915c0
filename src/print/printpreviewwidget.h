#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

// The print preview with page navigation. The application style sheet sets
// the colour of its page-navigation buttons through a colour property.
// GUI thread only.
class PrintPreviewWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor navButtonColor READ getNavButtonColor WRITE setNavButtonColor NOTIFY navButtonColorChanged)

public:
    using QWidget::QWidget;

    QColor getNavButtonColor() const { return nav_button_color; }
    void setNavButtonColor(QColor const& color)
    {
        if (color == nav_button_color)
            return;
        nav_button_color = color;
        emit navButtonColorChanged();
        update();
    }

signals:
    void navButtonColorChanged();

private:
    QColor nav_button_color;
};
