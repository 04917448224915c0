/*
 * Gives the field a scaled font and lets Escape empty it before the line edit handles the key.
 */
#include "searchedit.h"

#include <QtGui/QKeyEvent>

#include "scaledfont.h"

SearchEdit::SearchEdit(QWidget* parent)
    : QLineEdit(parent)
{
    QFont search_font = font();
    // Qt takes only point sizes above zero; otherwise the default size stays.
    if (int const size = Utilities::scaledPointSize(14.0f); size > 0)
        search_font.setPointSize(size);
    setFont(search_font);
}

void SearchEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        clear();
    QLineEdit::keyPressEvent(event);
}
