#pragma once

#include <QtCore/QString>
#include <QtGui/QFont>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class Theme;

// What the settings and shortcuts pages share: the markup of their row
// labels, the fuzzy filter over the rows and the fitting of a table to its
// visible rows. GUI thread only.
namespace PreferencePage {

// The four tags a row label is built with. Empty until the first setTheme,
// so the labels show the bare names until then.
struct SearchTags {
    QString plain_open;
    QString plain_close;
    QString match_open;
    QString match_close;

    // The text colour around the whole name, the fuzzy-search highlight
    // colour around the matched letters.
    void setTheme(Theme const& theme);
    // The name between the plain tags.
    QString plainLabel(QString const& name) const;
};

// Filters one row by its name: an empty query shows the row with its plain
// label; a match shows it with the matched letters marked; no match hides it
// and leaves its label alone. The label is the row's column-0 widget.
void filterRow(QTableWidget* table, int row, QString const& name, QString const& query, SearchTags const& tags);

// Fixes the table (headers hidden) to the bottom of its last row plus 1 by
// the right edge of its last column plus 1; hidden rows count 0, so a table
// with every row hidden is 1 pixel high. The table never scrolls.
void fitTableToRows(QTableWidget* table);

// "Lucida Sans Unicode" at the scaled point size, weight 2, not italic: the
// headings and notes of the pages.
QFont lightFont(float points);

// The flat 200 × 25 "Restore Default …" button of a page, and a row that
// centres it.
QPushButton* makeRestoreDefaultsButton(QString const& text);
QHBoxLayout* centredRow(QPushButton* button);

} // namespace PreferencePage
