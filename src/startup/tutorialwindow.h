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

    QTextBrowser* browser() const { return m_textBrowser; }
    QPushButton* restoreButton() const { return m_restoreButton; }
    QPushButton* closeButton() const { return m_closeButton; }

signals:
    // The user asks for the tutorial file as it was first written.
    void restoreFileSignal();

private:
    QTextBrowser* m_textBrowser = nullptr;
    QPushButton* m_restoreButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};
