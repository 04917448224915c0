#pragma once

#include <initializer_list>

#include <QtCore/QString>
#include <QtCore/Qt>

class QBoxLayout;
class QHBoxLayout;
class QLayout;
class QObject;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The row of titled button boxes above an analysis panel's grid: the
// statistics, column analysis and unique values panels build theirs alike.
class AnalysisButtonBar {
public:
    // A bar of the given width, 125 px high, owned by parent.
    AnalysisButtonBar(QWidget* parent, int width);

    // A flat 130 x 24 px button in scaled 9 pt Helvetica that takes the focus
    // only by clicks; its clicked() goes to slot of receiver.
    QPushButton* button(QObject* receiver, QString const& text, char const* slot) const;
    // A frameless box titled title with the widgets stacked 6 px apart, added
    // to the row; returns the box's layout.
    QVBoxLayout* addBox(QString const& title, std::initializer_list<QWidget*> widgets,
                        Qt::Alignment title_alignment = Qt::AlignHCenter);
    // A frameless box titled title around a layout of the caller's.
    void addBox(QString const& title, QLayout* layout, Qt::Alignment title_alignment = Qt::AlignHCenter);
    // The widget a box's children are made in before they are added.
    QWidget* widget() const { return m_bar; }
    // Ends the row with a stretch and returns the bar.
    QWidget* finish();

private:
    QWidget* m_bar;
    QHBoxLayout* m_layout;
};
