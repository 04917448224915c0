#include "msgbox.h"

#include <QtGui/QCursor>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include "colors.h"
#include "fuzzymatch.h"
#include "theme.h"

namespace {

MsgBox::Answerer& msgBoxAnswerer()
{
    static MsgBox::Answerer answerer;
    return answerer;
}

// The dialog font at a point size divided by the screen scaling, truncated.
QFont scaledDialogFont(const QFont& base, float points)
{
    QFont font(base);
    font.setFamily(QStringLiteral("Lucida Sans Unicode"));
    int const size = static_cast<int>(points / Utilities::getDpiScalingFactor());
    if (size > 0)
        font.setPointSize(size);
    return font;
}

} // namespace

MsgBox::MsgBox(QWidget* parent) : QMessageBox(parent) { }

void MsgBox::setTheme(const Theme& theme)
{
    bold_tag = Utilities::getBoldColorTag(theme.fuzzySearchHighlightedTextColor.name());
    setFont(scaledDialogFont(font(), 10.0f));
}

void MsgBox::setText(const QString& text)
{
    QString themed = text;
    themed.replace(QStringLiteral("<b>"), bold_tag);
    QMessageBox::setText(themed);
}

void MsgBox::setInformativeText(const QString& text)
{
    QString t = text;
    if (!t.startsWith(QStringLiteral("<p")))
        t.prepend(QStringLiteral("<p>"));
    if (!t.endsWith(QStringLiteral("</p>")))
        t.append(QStringLiteral("</p>"));
    // A paragraph with a style of its own gains the size first, so that the
    // plain-paragraph replacement below cannot add it a second time.
    t.replace(QStringLiteral("<p style=\""), QStringLiteral("<p style=\"font-size: 14px;"));
    t.replace(QStringLiteral("<p>"), QStringLiteral("<p style=\"font-size: 14px;\">"));
    t.replace(QStringLiteral("<b>"), bold_tag);
    t.replace(QStringLiteral("<tab>"), QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
    QMessageBox::setInformativeText(t);
}

void MsgBox::conditionButtons()
{
    QFont const button_font = scaledDialogFont(font(), 9.0f);
    for (QAbstractButton* button : buttons()) {
        button->setFixedSize(100, 25);
        button->setFont(button_font);
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setFlat(true);
    }
}

void MsgBox::conditionCheckBox() { }

int MsgBox::exec()
{
    Answerer& answerer = msgBoxAnswerer();
    if (!answerer)
        return QMessageBox::exec();
    if (QAbstractButton* button = answerer(*this)) {
        // A click records clickedButton() and ends the box as the user's
        // click would.
        button->click();
        return result();
    }
    done(QDialog::Rejected);
    return result();
}

void MsgBox::setAnswerer(Answerer answerer) { msgBoxAnswerer() = std::move(answerer); }

bool MsgBox::hasAnswerer() { return static_cast<bool>(msgBoxAnswerer()); }

QAbstractButton* MsgBox::buttonWithText(const QString& text) const
{
    for (QAbstractButton* button : buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

void MsgBox::showEvent(QShowEvent* event)
{
    QMessageBox::showEvent(event);

    QWidget* host = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    if (host && host != this && host->isVisible()) {
        QPoint const origin = host->mapToGlobal(QPoint(0, 0));
        move(origin.x() + (host->width() - width()) / 2, origin.y() + (host->height() - height()) / 2);
        return;
    }
    QScreen* screen = host ? host->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect const area = screen->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

MsgBox::SaveChangesAnswer MsgBox::askToSaveChanges(QWidget* parent, const Theme& theme, const QString& table_name)
{
    MsgBox box(parent);
    box.setTheme(theme);
    box.setText(tr("Do you want to save changes to %1?").arg(table_name));
    QPushButton* save = box.addButton(tr("&Save"), QMessageBox::AcceptRole);
    QPushButton* dont_save = box.addButton(tr("Do&n't Save"), QMessageBox::DestructiveRole);
    box.addButton(tr("&Cancel"), QMessageBox::RejectRole);
    box.conditionButtons();
    box.setDefaultButton(save);
    box.exec();
    QAbstractButton* const answer = box.clickedButton();
    if (answer == save)
        return SaveChangesAnswer::SAVE;
    if (answer == dont_save)
        return SaveChangesAnswer::DONT_SAVE;
    return SaveChangesAnswer::CANCEL;
}
