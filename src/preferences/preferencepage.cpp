/*
 * Filters and labels table rows, sizes a table to what the filter left visible, and builds the
 * fonts and buttons around it. SearchTags must have its theme set before labels are coloured, and
 * fitTableToRows has to run again after filterRow has hidden or shown rows, because the size is
 * fixed.
 */
#include "preferencepage.h"

#include <vector>

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include "fuzzymatch.h"
#include "scaledfont.h"
#include "theme.h"

namespace PreferencePage {

// Only the tags change; labels built earlier keep their old colours until their text is set again.
void SearchTags::setTheme(Theme const& theme)
{
    plain_open = QStringLiteral("<span style=\"color:%1;\">").arg(theme.textColor.name());
    plain_close = QStringLiteral("</span>");
    match_open = QStringLiteral("<b style=\"color:%1;\">").arg(theme.fuzzySearchHighlightedTextColor.name());
    match_close = QStringLiteral("</b>");
}

QString SearchTags::plainLabel(QString const& name) const
{
    return plain_open + name + plain_close;
}

void filterRow(QTableWidget* table, int row, QString const& name, QString const& query, SearchTags const& tags)
{
    // The cast gives null when the cell holds no QLabel; such a row is still shown or hidden.
    auto* label = qobject_cast<QLabel*>(table->cellWidget(row, 0));
    if (query.isEmpty()) {
        if (label)
            label->setText(tags.plainLabel(name));
        table->setRowHidden(row, false);
        return;
    }
    int score = -1;
    std::vector<int> positions;
    Utilities::fuzzySearchScoreAndMatch(score, positions, query, name);
    // A score of 0 counts as a match. A hidden row may keep marks from an earlier query, but
    // showing it again rewrites the label first.
    if (score < 0) {
        table->setRowHidden(row, true);
        return;
    }
    if (label)
        label->setText(Utilities::highlightOption(name, positions, tags.plain_open, tags.plain_close, tags.match_open,
                                                  tags.match_close));
    table->setRowHidden(row, false);
}

void fitTableToRows(QTableWidget* table)
{
    // With both headers hidden the bottom of the last row is the sum of the
    // visible rows' heights (a hidden row has none), and likewise the width.
    int height = 1;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!table->isRowHidden(row))
            height += table->rowHeight(row);
    }
    int width = 1;
    for (int column = 0; column < table->columnCount(); ++column) {
        if (!table->isColumnHidden(column))
            width += table->columnWidth(column);
    }
    // Equal minimum and maximum stop a layout from resizing the table. Visible rows of 30 and 30
    // pixels with a hidden one between them give a height of 61.
    table->setMinimumSize(width, height);
    table->setMaximumSize(width, height);
}

QFont lightFont(float points)
{
    QFont font(QStringLiteral("Lucida Sans Unicode"));
    int const size = Utilities::scaledPointSize(points);
    // Qt rejects point sizes of 0 or less, so the font then keeps its default size.
    if (size > 0)
        font.setPointSize(size);
    // No named weight has the value 2, hence the cast.
    font.setWeight(QFont::Weight(2));
    font.setItalic(false);
    return font;
}

QPushButton* makeRestoreDefaultsButton(QString const& text)
{
    auto* button = new QPushButton(text);
    button->setFlat(true);
    button->setFixedSize(200, 25);
    return button;
}

// The row and its button have no parent yet; they get an owner once the row is added to a layout
// installed on a widget.
QHBoxLayout* centredRow(QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    row->addStretch();
    return row;
}

} // namespace PreferencePage
