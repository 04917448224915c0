#pragma once

#include <QtWidgets/QWidget>

#include "settings.h"
#include "theme.h"

class QPushButton;
class QTextBrowser;

// The changelog window: a frameless pop-up over the main window that made it,
// showing the program's version history with an "OK" button. The application
// style sheet selects it by its class name. A new one is built for every
// request; it is a child of that main window, and closing only hides it. A
// later theme change does not reach it. GUI thread only.
class ChangelogWindow : public QWidget {
    Q_OBJECT

public:
    ChangelogWindow(Settings settings, QWidget* parent);

    // (Re)loads the history with the theme's html style in front.
    void loadChangelog(Theme theme);
    void propagateSettings(Settings settings);

    QTextBrowser* browser() const { return m_textBrowser; }
    QPushButton* okButton() const { return m_okButton; }

protected:
    // Return, and Enter without a modifier or with only the keypad's, close
    // the window; every key then goes on to the base class (Escape closes a
    // pop-up there).
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTextBrowser* m_textBrowser = nullptr;
    QPushButton* m_okButton = nullptr;
};
