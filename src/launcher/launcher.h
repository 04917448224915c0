#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include "settings.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

// The prompt laid over the table: a title, a description and a one-line
// prompt editor. A prompt builds one, the current pane takes it over, places
// it and gives it the focus; it deletes itself when closed. The application
// style sheet selects it by its class name. GUI thread only.
// Only the prompt itself is built here: options, filtering and entry feedback
// are not, and no answer is sent yet.
class Launcher : public QWidget {
    Q_OBJECT

public:
    explicit Launcher(Settings settings, QWidget* parent = nullptr);

    void setQueryTitle(QString title);
    void setQueryDescription(QString description);
    void setEditorText(QString text);
    // Fixes the height from the size hints of the parts plus `extra`.
    void adjustHeight(int extra);
    // Closes the launcher, which deletes itself later.
    void closeLauncher();
    void propagateSettings(Settings new_settings);
    // The pane's active table changed; `path` is its file path or its name.
    void onCurrentTableChanged(QString path);

    QLabel* getTitleLabel() const { return title_label; }
    QLineEdit* getPromptEditor() const { return prompt_editor; }

signals:
    void launcherResponseSignal(QString response);
    void promptEditedSignal(QString text);
    // Ctrl or Meta with "-" in the prompt editor.
    void goBackSignal();
    // Declared for the pane's connection; never emitted.
    void launcherClosedSignal();

public slots:
    void putFocusInPromptEditor();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Settings settings;
    QVBoxLayout* main_layout = nullptr;
    QLabel* title_label = nullptr;
    QLabel* description_label = nullptr;
    QLineEdit* prompt_editor = nullptr;
};
