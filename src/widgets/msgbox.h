#pragma once

#include <functional>

#include <QtWidgets/QMessageBox>

class QAbstractButton;
class Theme;

// The themed message box through which the program asks and tells the user.
// Callers theme it, set its text, add buttons, condition them, pick a default
// button and run it with exec(), then read clickedButton(). Made and run on
// the GUI thread; owned by its caller (usually on the stack).
//
// Tests answer the boxes without showing them: while an answerer is set,
// exec() hands the fully built box to it and clicks the button it returns
// (none: the box is closed without a click).
class MsgBox : public QMessageBox {
    Q_OBJECT

public:
    using Answerer = std::function<QAbstractButton*(MsgBox& box)>;
    // Gives the main window that last had the focus, or null.
    using HostGetter = std::function<QWidget*()>;

    explicit MsgBox(QWidget* parent = nullptr);

    // The bold tag follows the theme's highlighted-text colour; the box's
    // font becomes the dialog font at scaled 10 pt.
    void setTheme(const Theme& theme);
    // Every "<b>" becomes the theme's bold tag ("</b>" stays), unless the box
    // shows plain text (setTextFormat(Qt::PlainText) before setText).
    void setText(const QString& text);
    // One 14 px paragraph (an existing paragraph keeps its own style), with
    // bold tags and "<tab>" as four non-breaking spaces.
    void setInformativeText(const QString& text);
    // Styles the buttons the box holds now: flat, 100 x 25 px, scaled 9 pt.
    void conditionButtons();
    // Kept for callers with a check box: the check box keeps its look.
    void conditionCheckBox();

    int exec() override;

    enum class SaveChangesAnswer { SAVE, DONT_SAVE, CANCEL };
    // Asks "Do you want to save changes to <name>?" with "&Save" (the
    // default), "Do&n't Save" and "&Cancel"; Escape or closing the box is
    // CANCEL.
    static SaveChangesAnswer askToSaveChanges(QWidget* parent, const Theme& theme, const QString& table_name);
    // Asks whether to write over `count` existing files, named in
    // `paths_text` (rich text, escaped by the caller), with "&Overwrite" (the
    // default) and "Do&n't Overwrite"; true unless "Do&n't Overwrite" is
    // chosen.
    static bool askToOverwriteFiles(QWidget* parent, const Theme& theme, qsizetype count, const QString& paths_text);

    // The answerer that stands in for the user; an empty function restores
    // the real dialog.
    static void setAnswerer(Answerer answerer);
    static bool hasAnswerer();
    // The first button whose text is exactly `text`, or null.
    QAbstractButton* buttonWithText(const QString& text) const;

    // The application tells every box which main window has the focus; a box
    // centres on that window before its parent's.
    static void setFocusedMainWindowGetter(HostGetter getter);

    // A file or folder name (or any text from outside) made safe to put into
    // a box's rich text: "<b>x</b>.csv" shows as written. The box must show
    // its text as rich text (setTextFormat(Qt::RichText)): an automatic
    // format may take a text with an escaped name for plain text and show
    // "&amp;".
    static QString escaped(const QString& name);

    // Where a box of `box` size goes to be centred on `area`: halves are
    // truncated toward zero, so an area narrower than the box gives a
    // position left of (or above) the area's corner.
    static QPoint centredPosition(const QRect& area, const QSize& box);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString bold_tag;
};
