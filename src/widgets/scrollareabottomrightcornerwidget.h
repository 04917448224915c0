#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class Theme;

// The filler of a scroll area's bottom-right corner, painted in the theme's
// corner colour. Owned by the scroll area it sits in. GUI thread only.
class ScrollAreaBottomRightCornerWidget : public QWidget {
    Q_OBJECT

public:
    explicit ScrollAreaBottomRightCornerWidget(QWidget* parent = nullptr);

    void setTheme(Theme const& theme);
    QColor getFillColor() const { return fill_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_color;
};
