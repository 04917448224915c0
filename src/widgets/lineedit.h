#pragma once

#include <QtGui/QPen>
#include <QtGui/QStaticText>
#include <QtWidgets/QLineEdit>

// A line edit that paints its own grey placeholder, also while it has the
// focus (the base class hides its placeholder then). Callers must hold a
// LineEdit* for setPlaceholderText to reach this class. GUI thread only.
class LineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit LineEdit(QWidget* parent = nullptr);
    // `contents` is the initial text, not a placeholder.
    explicit LineEdit(QString const& contents, QWidget* parent = nullptr);

    // Hides QLineEdit::setPlaceholderText: the base class's placeholder
    // stays empty and this one is painted instead.
    void setPlaceholderText(QString const& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStaticText placeholder;
    QPen placeholder_pen {Qt::gray};
};
