#pragma once

#include <QtWidgets/QWidget>

#include "settings.h"
#include "theme.h"

class QPushButton;
class QTextBrowser;

// The tutorial window: a tool window beside the main window while the user
// works through the tutorial file, with "Restore File" and "Close Tutorial".
// Deletes itself when closed; the main window that made it follows it with a
// guarded pointer. GUI thread only.
class TutorialWindow : public QWidget {
    Q_OBJECT

public:
    TutorialWindow(Settings settings, QWidget* parent);

    // (Re)loads the instructions with the theme's html style in front.
    void loadTutorialInstructions(Theme theme);
    void propagateSettings(Settings settings);

    QTextBrowser* browser() const { return text_browser; }
    QPushButton* restoreButton() const { return restore_button; }
    QPushButton* closeButton() const { return close_button; }

signals:
    // The user asks for the tutorial file as it was first written.
    void restoreFileSignal();

private:
    QTextBrowser* text_browser = nullptr;
    QPushButton* restore_button = nullptr;
    QPushButton* close_button = nullptr;
};
