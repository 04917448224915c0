#pragma once

#include <vector>

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include "optiondata.h"

class HighlightLabel;
class PillLabel;
class QLabel;

// One row of the launcher's option list: the option's text with the matched
// characters of the last query in bold, its tags as pills at the right and,
// when it has one, a smaller line of description.
// A row is cheap until it is built: the labels and layouts are made once, by
// fillWidget, when the list needs the row. The list owns its rows (they are
// children of its list widget) and hands them their heights, style sheets
// and tags. GUI thread only.
class OptionWidget : public QWidget {
    Q_OBJECT

public:
    OptionWidget(OptionData option, QWidget* parent = nullptr);
    explicit OptionWidget(QWidget* parent = nullptr);
    ~OptionWidget() override;

    // In this order: the normal and the selected style sheet, the text-span
    // open and close tags, the match open and close tags.
    void setStyleSheetAndHTMLTagStrings(QString& normal_style_sheet, QString& selected_style_sheet,
                                        QString& text_span_open_tag, QString& text_span_close_tag,
                                        QString& match_open_tag, QString& match_close_tag);
    // The colours of the text and of its matched characters.
    void setHighlightColors(QColor const& text, QColor const& match);
    // Fixes the row to `total` px and keeps the label heights for the build.
    void setHeights(int total, int text, int description);
    // The row's total and the size-hint heights of its parts (0 for a part it
    // lacks); total = text + description + 5.
    void computeHeights(int& total, int& text, int& primary_pill, int& secondary_pill, int& description) const;
    // Builds the labels and layouts; does nothing once built.
    void fillWidget();
    // Takes the match positions of the last query (ascending positions in the
    // text). The label follows now when the row is on screen, else when the
    // list shows it (refreshLabel).
    void highlightOption(std::vector<int> matches);
    // Shows the current highlighted text in the built label now.
    void updateOptionLabel();
    // Shows a pending highlight in the label; does nothing when there is none
    // or the row is not built.
    void refreshLabel();
    void setDescription(QString new_description);
    // Sends selectedSignal when the row becomes selected and was not before.
    void setSelected(bool is_selected);
    void updateColors();

    // The current matches as rich text: the option's text escaped, each run
    // of matched characters in the match tags, the whole in the text-span
    // tags. The label draws the same without parsing it.
    QString getHighlightedText() const;

    bool isBuilt() const { return label_state == 2; }
    bool isSelected() const { return selected; }
    int getIndex() const { return index; }
    void setIndex(int new_index) { index = new_index; }
    int getScore() const { return score; }
    void setScore(int new_score) { score = new_score; }
    std::vector<int> const& getMatches() const { return matches; }
    QString const& getText() const { return text; }
    QString const& getResponse() const { return response; }
    QString const& getDescription() const { return description; }
    QString const& getPrimaryTag() const { return primary_tag; }
    QString const& getSecondaryTag() const { return secondary_tag; }
    HighlightLabel* getTextLabel() const { return text_label; }
    QLabel* getDescriptionLabel() const { return description_label; }
    PillLabel* getPrimaryPill() const { return primary_pill; }
    PillLabel* getSecondaryPill() const { return secondary_pill; }
    int getTextHeight() const { return text_height; }
    int getDescriptionHeight() const { return description_height; }

signals:
    void clickedSignal(QString response);
    void selectedSignal(QString response);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int index = 0;
    int score = 0;
    // 0: no labels yet; 2: built.
    int label_state = 0;
    bool selected = false;
    // The label does not show the current matches yet.
    bool label_stale = false;
    // The style sheet the row shows now: 0 none, 1 normal, 2 selected.
    int applied_sheet = 0;
    std::vector<int> matches;
    HighlightLabel* text_label = nullptr;
    QLabel* description_label = nullptr;
    PillLabel* primary_pill = nullptr;
    PillLabel* secondary_pill = nullptr;
    int text_height = 15;
    int description_height = 15;
    QString text;
    QString description;
    QString primary_tag;
    QString secondary_tag;
    QString response;
    bool has_description = false;
    bool has_primary_tag = false;
    bool has_secondary_tag = false;
    QString normal_style_sheet;
    QString selected_style_sheet;
    QString match_open_tag;
    QString match_close_tag;
    QString text_span_open_tag;
    QString text_span_close_tag;
    QColor text_color;
    QColor match_color;
};
