#pragma once

#include <QtWidgets/QWidget>

#include "settings.h"

// The changelog window: a frameless pop-up over the main window that made it.
// For now an empty shell with its title and window kind; the document and
// its button are not built yet. The application style sheet selects it by
// its class name. Owned by its parent main window; GUI thread only.
class ChangelogWindow : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    ChangelogWindow(Settings settings, QWidget* parent)
        : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    {
        Q_UNUSED(settings);
        setWindowTitle(QStringLiteral("Changelog - %1").arg(QStringLiteral("Gridlark")));
    }
};
