#pragma once

#include <vector>

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QTextLayout>
#include <QtWidgets/QWidget>

// One line of text with some of its characters drawn in bold in a colour of
// their own: an option's text with the characters the query matched. It lays
// out the text itself instead of parsing rich text, so a new highlight on
// every keystroke costs a string and a list of positions, and the text is
// laid out again only when the label is painted. The text is shown as it is:
// no markup is read from it; when it is wider than the label, its start is
// shown with "…". GUI thread only.
class HighlightLabel : public QWidget {
    Q_OBJECT

public:
    explicit HighlightLabel(QWidget* parent = nullptr);

    void setText(QString new_text);
    // Positions in the text, ascending; positions outside it are ignored.
    void setMatches(std::vector<int> new_matches);
    void setColors(QColor const& text, QColor const& match);

    QString const& text() const { return label_text; }
    std::vector<int> const& matches() const { return match_positions; }
    QColor const& textColor() const { return text_color; }
    QColor const& matchColor() const { return match_color; }
    // The text as drawn at the label's width: the whole text, or its start
    // and "…".
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    // Lays `text` out on one line with the match formats that fall inside it.
    void layOutLine(QTextLayout& layout, QString const& text, QColor const& plain, QColor const& marked) const;
    // How many characters of the text fit before "…", or -1 when it fits whole.
    int elisionLength() const;

    QString label_text;
    std::vector<int> match_positions;
    QColor text_color;
    QColor match_color;
    QTextLayout text_layout;
    bool layout_stale = true;
};
