#pragma once

#include <vector>

#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include "elidedlabel.h"
#include "optiondata.h"
#include "settings.h"

class OptionListWidget;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The popup laid over the table that asks the user one question: a title, an
// optional description, a one-line prompt editor, an optional line of live
// feedback and an optional list of options ranked by fuzzy match. It does
// not interpret answers: it sends the chosen option's response or the typed
// text, reports the user's edits, and asks to go back a step.
//
// A prompt builds one launcher per question and hands it to the pane, which
// becomes its parent, places it and gives it the focus. The launcher deletes
// itself (deferred) when it answers or is closed, so the sender of an answer
// is still alive while the answer is handled. The application style sheet
// selects it by its class name. GUI thread only.
class Launcher : public QWidget {
    Q_OBJECT

public:
    explicit Launcher(Settings settings, QWidget* parent = nullptr);
    ~Launcher() override;

    void setQueryTitle(QString title);
    // Rich text; every "<b>" becomes the theme's highlight colour.
    void setQueryDescription(QString description);
    void setEditorText(QString text);
    void setEditorSelection(int start, int length);
    void setEditorCursorPosition(int position);
    void setCloseOnResponse(bool close);
    // Adds the feedback line and starts reporting the user's edits.
    void setupEntryFeedback();
    // Does nothing until setupEntryFeedback.
    void setEntryFeedbackText(QString text);
    // Adds the option list; an empty vector adds nothing.
    void setOptions(std::vector<OptionData> options);
    // Fixes the height to fit the parts plus `extra` px.
    void adjustHeight(int extra);
    void setFixedHeight(int height);
    // The selected option's response; empty without a list or a selection.
    QString getSelectedResponseString() const;

    void onPressEnter();
    void onPressUp();
    void onPressDown();
    void onPressPageUp();
    void onPressPageDown();
    // Sends the typed text with the editor's selection and cursor.
    void returnPromptString();
    // Deletes the launcher once the current event has been handled.
    void closeLauncher();
    // The pane's current table changed while the launcher is open.
    void onCurrentTableChanged(QString filepath);
    void propagateSettings(Settings new_settings);
    void setTheme(Theme theme);

    QLabel* getTitleLabel() const { return title_label; }
    QLabel* getDescriptionLabel() const { return description_label; }
    QLineEdit* getPromptEditor() const { return prompt_editor; }
    QLabel* getEntryFeedbackLabel() const { return entry_feedback_label; }
    OptionListWidget* getOptionList() const { return option_list; }
    QVBoxLayout* getLayout() const { return main_layout; }
    QString const& getBoldTag() const { return bold_tag; }
    bool closesOnResponse() const { return close_on_response; }

public slots:
    void returnOptionResponseString(QString option_response_string);
    void putFocusInPromptEditor();

signals:
    // The chosen option's response, or the typed text without a list.
    void launcherResponseSignal(QString response);
    // After launcherResponseSignal, for typed text only: the text, the
    // selection start (-1 for none), its length and the cursor position.
    void launcherResponseWithStateSignal(QString response, int selection_start, int selection_length,
                                         int cursor_position);
    void promptEditedSignal(QString text);
    void selectionChangedSignal(QString response);
    // Declared for the hosting pane; the launcher never sends it.
    void launcherClosedSignal();
    // Ctrl or Meta with "-" in the prompt editor.
    void goBackSignal();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* main_layout = nullptr;
    QLabel* title_label = nullptr;
    QLabel* description_label = nullptr;
    QLineEdit* prompt_editor = nullptr;
    ElidedLabel* entry_feedback_label = nullptr;
    OptionListWidget* option_list = nullptr;
    QFont title_font;
    QFont description_font;
    QFont editor_font;
    QFont feedback_font;
    Settings settings;
    QString bold_tag;
    bool close_on_response = true;
};
