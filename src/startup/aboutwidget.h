#pragma once

#include <QtWidgets/QWidget>

#include "settings.h"

class QLabel;

// The About window: a frameless pop-up over the main window with the logo, a
// link to the project's site, the version and the acknowledgements. The
// application builds a new one for every request; it is a child of the main
// window it covers, and closing only hides it. GUI thread only.
class AboutWidget : public QWidget {
    Q_OBJECT

public:
    AboutWidget(Settings settings, QWidget* parent);

    // Builds the logo, the text and the layout, in the stored settings'
    // theme.
    void setupContents();

    // The rich text of the window for a theme's html style (the label's text).
    static QString aboutText(QString const& html_style);
    // ":images/Gridlark Logo- Black.png" or "…- White.png", whichever suits
    // text of this colour.
    static QString logoPath(QColor const& text_color);

    QLabel* logoLabel() const { return m_logoLabel; }
    QLabel* textLabel() const { return m_textLabel; }

public slots:
    // Hands a link of the text to the desktop; the label opens nothing.
    void onLinkActivated(QString link);

private:
    Settings settings;
    QLabel* m_logoLabel = nullptr;
    QLabel* m_textLabel = nullptr;
};
