#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>

// The visible labels, buttons and titled group boxes under `root` that are drawn narrower than
// their text needs, or that reach past a visible ancestor's edge, and whose
// shown text does not end with the ellipsis. Each entry names the widget, its
// text and the widths, for the failure message.
inline QStringList clippedTextWidgets(QWidget const* root)
{
    QStringList clipped;
    QList<QWidget*> children = root->findChildren<QWidget*>();
    for (QWidget const* child : children) {
        if (!child->isVisibleTo(root) || child->width() <= 0)
            continue;
        QString text;
        if (auto const* label = qobject_cast<QLabel const*>(child))
            text = label->text();
        else if (auto const* button = qobject_cast<QAbstractButton const*>(child))
            text = button->text();
        else if (auto const* box = qobject_cast<QGroupBox const*>(child))
            text = box->title();
        else
            continue;
        if (text.isEmpty() || text.endsWith(QChar(0x2026)))
            continue;
        // A group box's size hint holds its contents' preferred sizes; only
        // its minimum says what its title and contents cannot do without.
        // A push button's size hint holds the style's least button width
        // too; its text needs only its own width and the button's margins.
        int needed = 0;
        if (qobject_cast<QGroupBox const*>(child))
            needed = child->minimumSizeHint().width();
        else if (qobject_cast<QPushButton const*>(child))
            needed = child->fontMetrics().horizontalAdvance(text)
                + 2 * child->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, child);
        else
            needed = qMax(child->minimumSizeHint().width(), child->sizeHint().width());
        // Word-wrapped labels fold their text instead of needing its width.
        auto const* label = qobject_cast<QLabel const*>(child);
        bool const narrow = !(label && label->wordWrap()) && child->width() < needed;
        // A child that reaches past an ancestor's right edge is cut there.
        bool cut = false;
        for (QWidget const* up = child; up != root && up->parentWidget(); up = up->parentWidget()) {
            QWidget const* parent = up->parentWidget();
            QRect const inParent(child->mapTo(parent, QPoint(0, 0)), child->size());
            if (inParent.right() > parent->rect().right() || inParent.left() < 0) {
                cut = true;
                break;
            }
            if (parent == root)
                break;
        }
        if (narrow || cut)
            clipped << QStringLiteral("%1 \"%2\": width %3, needs %4%5")
                           .arg(QString::fromLatin1(child->metaObject()->className()), text)
                           .arg(child->width())
                           .arg(needed)
                           .arg(cut ? QStringLiteral(", cut by its parent") : QString());
    }
    return clipped;
}
