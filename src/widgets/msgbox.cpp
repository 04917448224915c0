#include "msgbox.h"

#include <QtGui/QCursor>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include "colors.h"
#include "fuzzymatch.h"
#include "scaledfont.h"
#include "theme.h"

namespace {

MsgBox::Answerer& msgBoxAnswerer()
{
    static MsgBox::Answerer answerer;
    return answerer;
}

MsgBox::HostGetter& focusedMainWindowGetter()
{
    static MsgBox::HostGetter getter;
    return getter;
}

} // namespace

MsgBox::MsgBox(QWidget* parent) : QMessageBox(parent) { }

void MsgBox::setTheme(const Theme& theme)
{
    bold_tag = Utilities::getBoldColorTag(theme.fuzzySearchHighlightedTextColor.name());
    setFont(Utilities::scaledDialogFont(font(), 10.0f));
}

void MsgBox::setText(const QString& text)
{
    // A plain-text box shows its text as written, tags in file names included.
    if (textFormat() == Qt::PlainText) {
        QMessageBox::setText(text);
        return;
    }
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
    QFont const button_font = Utilities::scaledDialogFont(font(), 9.0f);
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

    QWidget* host = nullptr;
    if (HostGetter& getter = focusedMainWindowGetter())
        host = getter();
    if (!host && parentWidget())
        host = parentWidget()->window();
    if (!host)
        host = QApplication::activeWindow();
    if (host && host != this && host->isVisible()) {
        move(centredPosition(QRect(host->mapToGlobal(QPoint(0, 0)), host->size()), size()));
        return;
    }
    QScreen* screen = host ? host->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    move(centredPosition(screen->availableGeometry(), size()));
}

void MsgBox::setFocusedMainWindowGetter(HostGetter getter) { focusedMainWindowGetter() = std::move(getter); }

QString MsgBox::escaped(const QString& name) { return name.toHtmlEscaped(); }

QPoint MsgBox::centredPosition(const QRect& area, const QSize& box)
{
    return QPoint(area.x() + (area.width() - box.width()) / 2, area.y() + (area.height() - box.height()) / 2);
}

bool MsgBox::askToOverwriteFiles(QWidget* parent, const Theme& theme, qsizetype count, const QString& paths_text)
{
    MsgBox box(parent);
    box.setTheme(theme);
    box.setTextFormat(Qt::RichText);
    box.setText(count == 1 ? QStringLiteral("The following file already exists. Do you want to overwrite it?")
                           : QStringLiteral("The following files already exist. Do you want to overwrite them?"));
    box.setInformativeText(paths_text);
    QPushButton* overwrite = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::AcceptRole);
    QPushButton* dont_overwrite = box.addButton(QStringLiteral("Do&n't Overwrite"), QMessageBox::DestructiveRole);
    box.conditionButtons();
    box.setDefaultButton(overwrite);
    box.exec();
    return box.clickedButton() != dont_overwrite;
}

MsgBox::SaveChangesAnswer MsgBox::askToSaveChanges(QWidget* parent, const Theme& theme, const QString& table_name)
{
    MsgBox box(parent);
    box.setTheme(theme);
    box.setTextFormat(Qt::RichText);
    box.setText(tr("Do you want to save changes to %1?").arg(escaped(table_name)));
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
