#pragma once

#include <QtCore/QString>
#include <QtWidgets/QLabel>

// A one-line plain-text label that fits any width: when its text is wider
// than the label, it shows the start of the text and "…". Its minimum width
// is that of a few characters, so a layout may shrink it; its size hint is
// the whole text. text() is what is shown, fullText() what was set. GUI
// thread only.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    explicit ElidedLabel(QString const& text, QWidget* parent = nullptr);

    void setFullText(QString const& text);
    QString const& fullText() const { return full_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString full_text;
};
