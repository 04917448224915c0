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
    void setTheme(Theme const& theme);
    // Every "<b>" becomes the theme's bold tag ("</b>" stays), unless the box
    // shows plain text (setTextFormat(Qt::PlainText) before setText). Both
    // text setters elide overlong words and lines (elidedForBox).
    void setText(QString const& text);
    // One 14 px paragraph (an existing paragraph keeps its own style), with
    // bold tags and "<tab>" as four non-breaking spaces.
    void setInformativeText(QString const& text);
    // Styles the buttons the box holds now: flat, 100 x 25 px, scaled 9 pt.
    void conditionButtons();
    // Kept for callers with a check box: the check box keeps its look.
    void conditionCheckBox();

    int exec() override;

    enum class SaveChangesAnswer { SAVE, DONT_SAVE, CANCEL };
    // Asks "Do you want to save changes to <name>?" with "&Save" (the
    // default), "Do&n't Save" and "&Cancel"; Escape or closing the box is
    // CANCEL.
    static SaveChangesAnswer askToSaveChanges(QWidget* parent, Theme const& theme, QString const& table_name);
    // Asks whether to write over `count` existing files, named in
    // `paths_text` (rich text, escaped by the caller), with "&Overwrite" (the
    // default) and "Do&n't Overwrite"; true only when "&Overwrite" is chosen.
    // Escape or closing the box is "Do&n't Overwrite".
    static bool askToOverwriteFiles(QWidget* parent, Theme const& theme, qsizetype count, QString const& paths_text);

    // The answerer that stands in for the user; an empty function restores
    // the real dialog.
    static void setAnswerer(Answerer answerer);
    static bool hasAnswerer();
    // The first button whose text is exactly `text`, or null.
    QAbstractButton* buttonWithText(QString const& text) const;

    // The application tells every box which main window has the focus; a box
    // centres on that window before its parent's.
    static void setFocusedMainWindowGetter(HostGetter getter);

    // A file or folder name (or any text from outside) made safe to put into
    // a box's rich text: "<b>x</b>.csv" shows as written. The box must show
    // its text as rich text (setTextFormat(Qt::RichText)): an automatic
    // format may take a text with an escaped name for plain text and show
    // "&amp;".
    static QString escaped(QString const& name);

    // The text as a box shows it: a word (a file name, a link) longer than
    // kLongestWord characters keeps its start and end with "…" between, and
    // so does a line or a stretch of rich text between two tags longer than
    // kLongestLine, so that the box fits the screen. In rich text a tag is
    // left whole and an entity counts as one character.
    static QString elidedForBox(QString const& text, bool rich);
    static constexpr qsizetype kLongestWord = 200;
    static constexpr qsizetype kLongestLine = 2000;

    // Where a box of `box` size goes to be centred on `area`: halves are
    // truncated toward zero, so an area narrower than the box gives a
    // position left of (or above) the area's corner.
    static QPoint centredPosition(QRect const& area, QSize const& box);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString bold_tag;
};
