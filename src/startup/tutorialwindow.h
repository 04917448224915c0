#pragma once

#include <QtWidgets/QWidget>

#include "settings.h"
#include "theme.h"

// The tutorial window: a tool window beside the main window while the user
// works through the tutorial file. For now an empty shell with its title,
// window kind and signal; the instructions and buttons are not built yet.
// Deletes itself when closed; the main window that made it keeps a pointer
// until then. GUI thread only.
class TutorialWindow : public QWidget {
    Q_OBJECT

public:
    TutorialWindow(Settings settings, QWidget* parent)
        : QWidget(parent, Qt::Tool)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("Tutorial - %1").arg(QStringLiteral("Gridlark")));
        loadTutorialInstructions(settings.getTheme());
    }

    void loadTutorialInstructions(Theme theme) { Q_UNUSED(theme); }
    void propagateSettings(Settings settings) { loadTutorialInstructions(settings.getTheme()); }

signals:
    // The user asks for the tutorial file as it was first written.
    void restoreFileSignal();
};
