// The application-wide style sheet written from a theme's colour roles.
#include "theme.h"

#include <initializer_list>

#include "colors.h"

namespace {

// One declaration of a rule: a fixed text, or a template whose "%1" takes a
// colour name or another value.
struct Declaration {
    // Left implicit so that a bare string literal can stand in a braced list next to two-part
    // entries. The value stays a null QString, which is how SheetWriter::rule() knows to append
    // the text untouched.
    Declaration(char const* text)
        : text(text)
    {
    }
    // QColor::name() gives "#rrggbb" and drops any alpha, so the pattern must not bring its own
    // "#". With the colour (255, 128, 0), "color: %1;" ends up as "color: #ff8000;".
    Declaration(char const* pattern, QColor const& color)
        : text(pattern)
        , value(color.name())
    {
    }
    // For values that are not plain opaque colours: image name parts from sixDigits(), or alpha
    // colours from translucent(). The string goes in as it is, so any "#" it needs has to be in
    // the pattern.
    Declaration(char const* pattern, QString value)
        : text(pattern)
        , value(std::move(value))
    {
    }

    // A borrowed pointer, neither copied nor freed. The callers below pass string literals, which
    // live as long as the program.
    char const* text;
    // Null means "no placeholder to fill". An empty but non-null string is different: it still
    // goes through arg() and replaces "%1" with nothing.
    QString value;
};

// Appends rules exactly as written: the selector carries its own " {", the
// declarations follow one another without separators, and blank lines come
// only where a rule asks for them.
class SheetWriter {
public:
    // Reserves room for 24576 characters up front so that the many small appends rarely have to
    // move the buffer. It is no limit; a longer sheet simply grows the string.
    SheetWriter() { text.reserve(24 * 1024); }

    // Writes one complete rule at the end of the text. With the selector "QMenu::item {" and the
    // declaration {"color: %1;", #ffffff} it appends "QMenu::item {color: #ffffff;}". An empty
    // list gives just the selector and the closing brace. Nothing checks the syntax here, so a
    // missing " {" or ";" in an argument goes straight into the sheet.
    void rule(char const* selector, std::initializer_list<Declaration> declarations, int lineFeeds = 0)
    {
        // The literals are read as Latin-1, one byte per character, so selectors and declarations
        // should keep to ASCII.
        text += QLatin1StringView(selector);
        for (Declaration const& declaration : declarations) {
            const QLatin1StringView pattern(declaration.text);
            // Tests for null rather than for empty, because null is the mark set by the fixed-text
            // constructor. Fixed text never passes through arg(), so a percent sign in it has no
            // special meaning.
            if (declaration.value.isNull())
                text += pattern;
            else
                text += QString(pattern).arg(declaration.value);
        }
        text += QLatin1Char('}');
        // Zero line feeds give an empty string, and the next selector then follows the brace
        // directly, which style sheet syntax allows. Two end the line and leave one blank line, so
        // they only group the output for reading.
        text += QString(lineFeeds, QLatin1Char('\n'));
    }

    // The sheet built so far. It is read directly once the last rule has been written.
    QString text;
};

// The six hex digits of a colour, without "#": how images are named by colour.
QString sixDigits(QColor const& color)
{
    // name() returns seven characters, "#" and six lowercase hex digits, so the right six drop the
    // "#": "#4080c0" becomes "4080c0". Image resources named this way have to use the same
    // lowercase spelling.
    return color.name().right(6);
}

// An "aarrggbb" text: the colour's six digits behind a two-digit alpha. Qt
// reads the eight-digit form with a leading "#" as a colour with transparency.
QString translucent(int alpha, QColor const& color)
{
    // Theme files do not bound the launcher's alpha; two digits hold 0 to 255.
    alpha = std::clamp(alpha, 0, 255);
    // Width 2, base 16 and the fill character "0" keep the alpha at exactly two digits: 150 gives
    // "96" and 5 gives "05". Without the padding a small alpha would yield seven digits, which is
    // not the eight-digit form. For alpha 150 and the colour #202020 the result is "96202020"; the
    // pattern supplies the "#".
    return QStringLiteral("%1").arg(alpha, 2, 16, QLatin1Char('0')) + sixDigits(color);
}

} // namespace

// Builds the whole sheet anew on each call from the theme's current colour members and returns it;
// it neither stores nor applies the text. After a colour changes, the caller needs a new call to
// see it. Specificity decides first: a state such as :disabled or an extra ancestor class outranks
// a bare class name, whatever the order. Order decides only between equals.
QString Theme::getStyleSheet() const
{
    // Later rules win over earlier ones of equal specificity, so the order of
    // the rules is part of the look.
    SheetWriter sheet;

    // Base rule and check boxes.
    sheet.rule("QWidget {", {{"background-color: %1;", background1Color}, {"color: %1;", textColor}}, 2);
    // A class name in a selector also matches derived classes, so the QWidget rule above gives
    // every widget a background of its own. The transparent background here undoes that, letting a
    // check box show whatever lies behind it. Both selectors are a single class name, so this rule
    // has to come after the base rule.
    sheet.rule("QCheckBox {", {{"color: %1;", textColor}, "background: transparent;"});
    sheet.rule("QCheckBox:disabled {", {{"color: %1;", disabledTextColor}});
    sheet.rule("QCheckBox::indicator {",
               {{"background-color: %1;", checkBoxIndicatorColor}, "width: 15;", "height: 15;"});
    sheet.rule("QCheckBox::indicator:disabled {", {{"background-color: %1;", background3Color}});
    // The tick is a picture chosen by colour: a checked colour of #40a0ff asks for ":/images/Check
    // Box- 40a0ff.png". A new theme colour therefore needs an image resource with the matching
    // name. The declaration ends in a line feed instead of a semicolon, so it has to remain the
    // last one in its rule.
    sheet.rule("QCheckBox::indicator:checked {",
               {{"image: url(:/images/Check Box- %1.png)\n", sixDigits(checkBoxCheckedColor)}});
    // Two states outrank the single one in each of the rules above, so a box that is both checked
    // and disabled gets the picture in the disabled text colour.
    sheet.rule("QCheckBox::indicator:checked:disabled {",
               {{"image: url(:/images/Check Box- %1.png)\n", sixDigits(disabledTextColor)}}, 2);

    // Combo boxes.
    sheet.rule("QComboBox {",
               {{"background: %1;", inputBackgroundColor},
                {"color: %1;", textColor},
                {"selection-background-color: %1;", selectedTextColor},
                "border: none;",
                "border-radius: 3px;",
                "padding-left: 6px;"});
    sheet.rule("QComboBox:disabled {", {{"color: %1;", disabledTextColor}, "border-radius: 3px;"});
    // Styles the list that pops up, which is a descendant of the combo box and not one of its
    // sub-controls.
    sheet.rule("QComboBox QAbstractItemView {",
               {{"color: %1;", textColor},
                {"selection-background-color: %1;", selectedItemColor},
                "border: 0px;",
                "outline: 0px;"});
    sheet.rule("QComboBox:editable {", {});
    sheet.rule("QComboBox:!editable, QComboBox::drop-down:editable {", {});
    sheet.rule("QComboBox:!editable:on, QComboBox::drop-down:editable:on {", {});
    sheet.rule("QComboBox:on {", {{"selection-color: %1;", selectedItemColor}, "border: none;"});
    sheet.rule("QComboBox::drop-down {", {"border: none;", "margin-right: 4px;"});
    // The arrow takes its picture by the disabled text colour even when the box is enabled. That
    // colour thus also needs combo box, spin box and search images, besides the tick.
    sheet.rule("QComboBox::down-arrow {", {{"image: url(:/images/ComboBox- %1.png);", sixDigits(disabledTextColor)}});
    sheet.rule("QComboBox::down-arrow:on {", {});
    sheet.rule("QComboBox::item:selected {", {{"background-color: %1;", selectedTextColor}, {"color: %1;", textColor}},
               2);

    // Frames, group boxes, header views and labels.
    sheet.rule("QFrame {", {{"color: %1;", staticTextColor}}, 2);
    // The top margin keeps a strip free above the rounded panel, and the negative top padding of
    // the title rule shifts the title upwards. Change the two together, or the title moves
    // relative to the panel.
    sheet.rule("QGroupBox {",
               {{"background-color: %1;", background2Color},
                "font-size: 14px;",
                "border: none;",
                "padding: 0px 6px 5px 6px;",
                "margin-top: 20px;",
                "border-radius: 8px;"});
    sheet.rule("QGroupBox::title {", {{"color: %1;", staticTextColor}, "padding: -26px 6px 10px 6px;"}, 2);
    // Labels would otherwise keep the background of the base rule and show as patches on the
    // panel. For the check boxes, the added ancestor outranks the transparent background of the
    // plain QCheckBox rule.
    sheet.rule("QGroupBox QLabel, ImportWindow QCheckBox {", {{"background-color: %1;", background2Color}});
    sheet.rule("QHeaderView {", {{"color: %1;", staticTextColor}, {"background-color: %1;", background1Color}});
    sheet.rule("QHeaderView::section {", {{"color: %1;", staticTextColor}, {"background-color: %1;", headerColor}});
    // Colours come from the general section rule; only lines and padding are added here. There is
    // no left border, because the right border of the neighbouring section already draws that line
    // and a second one would double it.
    sheet.rule("QHeaderView::section:horizontal {",
               {{"border-top: 1px solid %1;", background4Color},
                {"border-bottom: 1px solid %1;", background4Color},
                {"border-right: 1px solid %1;", background4Color},
                "padding-top: 2px;",
                "padding-bottom: 2px;"});
    // The same idea turned by ninety degrees: no top border, since the section above already draws
    // its bottom line.
    sheet.rule("QHeaderView::section:vertical {",
               {"border-top: none;",
                {"border-bottom: 1px solid %1;", background4Color},
                {"border-left: 1px solid %1;", background4Color},
                {"border-right: 1px solid %1;", background4Color},
                "padding-left: 3px;",
                "padding-right: 3px;"},
               2);
    // QLabel derives from QFrame, as do Qt's item views and text edits, so the QFrame colour
    // reaches all of them. The rules that give these classes another text colour have equal weight
    // and must stay below the QFrame rule.
    sheet.rule("QLabel {", {{"color: %1;", staticTextColor}}, 2);

    // Line edits.
    sheet.rule("QLineEdit {",
               {{"background: %1;", inputBackgroundColor},
                {"color: %1;", textColor},
                {"selection-background-color: %1;", selectedTextColor},
                "border: none;",
                "border-radius: 3px;"},
               2);
    sheet.rule("QLineEdit:disabled {", {{"background: %1;", inputBackgroundColor}, {"color: %1;", disabledTextColor}},
               2);

    // Menus and the menu bar.
    sheet.rule("QMenu {", {{"background-color: %1;", background2Color}});
    sheet.rule("QMenu::item {", {{"color: %1;", textColor}});
    // The separator has no line of its own to colour; it is a strip 2 pixels high filled with its
    // background.
    sheet.rule(
        "QMenu::separator {",
        {"height: 2px;", "margin-left: 10px;", "margin-right: 5px;", {"background-color: %1;", background4Color}}, 2);
    // In a menu, "selected" is the entry currently highlighted. These three rules weigh the same,
    // so an entry that is highlighted and pressed takes the pressed background because that rule
    // comes later.
    sheet.rule("QMenu::item:selected {", {{"background: %1;", hoverItemColor}});
    sheet.rule("QMenu::item:pressed {", {{"background: %1;", selectedItemColor}});
    sheet.rule("QMenu::item:disabled {", {{"color: %1;", disabledTextColor}});
    sheet.rule("QMenuBar::item {", {"background: transparent;", {"color: %1;", textColor}}, 2);
    sheet.rule("QMenuBar::item:selected {", {{"background: %1;", hoverItemColor}});
    sheet.rule("QMenuBar::item:pressed {", {{"background: %1;", selectedItemColor}});
    sheet.rule("QMenuBar::item:disabled {", {{"color: %1;", disabledTextColor}});

    // Plain-text edits and progress bars.
    sheet.rule("QPlainTextEdit {",
               {{"background: %1;", inputBackgroundColor},
                {"color: %1;", textColor},
                {"selection-background-color: %1;", selectedTextColor},
                "border: 0px black;"});
    sheet.rule("QPlainTextEdit::handle:vertical {",
               {{"background: solid %1;", scrollBarHandleHoverColor}, "min-height: 15px;"}, 2);
    sheet.rule("QProgressBar {",
               {{"background: %1;", inputBackgroundColor},
                {"border: 1px solid %1;", background4Color},
                "border-radius: 3px;"});
    sheet.rule("QProgressBar::chunk {", {{"background: solid %1;", histogramBarColor}}, 2);

    // Push buttons, radio buttons, rubber band and scroll areas.
    sheet.rule("QPushButton:flat {",
               {{"color: %1;", buttonTextColor},
                {"background-color: %1;", background3Color},
                "border: none;",
                "border-radius: 3px;"});
    // Pressed, checked, disabled and hover each carry one state, as the flat rule does, so their
    // order settles overlaps. Hover comes last and its background wins while the pointer is over
    // the button, even if the button is also flat or checked.
    sheet.rule("QPushButton:pressed {", {{"background-color: %1;", highlightedButtonColor}, "border: none;"});
    sheet.rule("QPushButton:checked {", {{"background-color: %1;", highlightedButtonColor}, "border: none;"});
    // Sets no background, so a disabled flat button keeps the background of the flat rule and only
    // its text changes.
    sheet.rule("QPushButton:disabled {", {{"color: %1;", disabledTextColor}, "border: none;"});
    sheet.rule("QPushButton:hover {", {{"background: %1;", hoverItemColor}}, 2);
    sheet.rule("QRadioButton {", {{"color: %1;", staticTextColor}, "background: transparent;"});
    // A radius of 7px is just under half of the 15px side, which makes the square look round. If
    // the size changes, the radius has to follow.
    sheet.rule(
        "QRadioButton::indicator {",
        {{"background-color: %1;", checkBoxIndicatorColor}, "width: 15px;", "height: 15px;", "border-radius: 7px;"});
    // Unlike the check box, the checked state needs no picture: only the fill colour of the round
    // indicator changes.
    sheet.rule("QRadioButton::indicator:checked {", {{"background-color: %1;", toggleThumbTrueColor}}, 2);
    sheet.rule("QRubberBand {", {{"selection-background-color: %1;", mainCellColor}}, 2);
    sheet.rule("QScrollArea {", {"border: none;"}, 2);

    // Scroll bars.
    sheet.rule("QScrollBar:horizontal {", {{"background: solid %1;", background2Color}, "height: 12px;"});
    // The page areas are the track on both sides of the handle. Without a background of their own
    // they show the colour of the scroll bar itself.
    sheet.rule("QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal {", {"background: none;"});
    // Zero width removes the arrow buttons at both ends, leaving just track and handle.
    sheet.rule("QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal {", {"width: 0px;"});
    // The minimum keeps the handle large enough to grab when the content is very long and the
    // handle would shrink to a sliver.
    sheet.rule("QScrollBar::handle:horizontal {",
               {{"background: solid %1;", scrollBarHandleColor}, "min-width: 25px;"});
    sheet.rule("QScrollBar::handle:hover:horizontal {",
               {{"background: solid %1;", scrollBarHandleHoverColor}, "min-width: 25px;"});
    // The vertical bar repeats the horizontal rules with width and height exchanged. A change to
    // one direction usually needs its twin here.
    sheet.rule("QScrollBar:vertical {", {{"background: solid %1;", background2Color}, "width: 12px;"});
    sheet.rule("QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {", {"background: none;"});
    sheet.rule("QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {", {"height: 0px;"});
    sheet.rule("QScrollBar::handle:vertical {", {{"background: solid %1;", scrollBarHandleColor}, "min-height: 25px;"});
    sheet.rule("QScrollBar::handle:hover:vertical {",
               {{"background: solid %1;", scrollBarHandleHoverColor}, "min-height: 25px;"}, 2);

    // Spin boxes.
    sheet.rule("QSpinBox, QDoubleSpinBox {",
               {{"background: %1;", inputBackgroundColor},
                {"selection-background-color: %1;", selectedTextColor},
                {"color: %1;", textColor},
                "border: none;",
                "border-radius: 3px;"});
    sheet.rule("QSpinBox:disabled, QDoubleSpinBox:disabled {",
               {{"color: %1;", disabledTextColor}, {"background: %1;", background3Color}});
    // The margins of one pixel, below the up button and above the down button, keep the two
    // pictures apart.
    sheet.rule("QSpinBox::up-button, QDoubleSpinBox::up-button {",
               {{"image: url(:/images/SpinBox Up- %1.png);", sixDigits(disabledTextColor)}, "margin-bottom: 1px;"});
    sheet.rule("QSpinBox::up-button:pressed, QDoubleSpinBox::up-button:pressed {", {});
    sheet.rule("QSpinBox::up-arrow, QDoubleSpinBox::up-arrow {", {});
    // The compiler joins the two adjacent literals into one selector. The comma that separates the
    // selectors is the one inside the first literal; a comma between the literals would turn the
    // second into another argument.
    sheet.rule("QSpinBox::up-arrow:disabled, QSpinBox::up-arrow:off,"
               "QDoubleSpinBox::up-arrow:disabled, QDoubleSpinBox::up-arrow:off {",
               {});
    sheet.rule("QSpinBox::down-button, QDoubleSpinBox::down-button {",
               {{"image: url(:/images/SpinBox Down- %1.png);", sixDigits(disabledTextColor)}, "margin-top: 1px;"});
    sheet.rule("QSpinBox::down-button:hover, QDoubleSpinBox::down-button:hover {", {});
    sheet.rule("QSpinBox::down-button:pressed, QDoubleSpinBox::down-button:pressed {", {});
    sheet.rule("QSpinBox::down-arrow, QDoubleSpinBox::down-arrow {", {});
    sheet.rule("QSpinBox::down-arrow:disabled, QSpinBox::down-arrow:off,"
               "QDoubleSpinBox::down-arrow:disabled, QDoubleSpinBox::down-arrow:off {",
               {}, 2);

    // Splitters and the status bar.
    sheet.rule("QSplitter::handle {", {"border: none;"}, 2);
    sheet.rule("QSplitter::handle:vertical {", {{"background: %1;", inputBackgroundColor}}, 2);
    sheet.rule("QStatusBar::item {", {"border: none;"}, 2);

    // Tab bars.
    sheet.rule("QTabBar::tab {",
               {{"color: %1;", staticTextColor},
                {"border-color: %1;", selectedTabColor},
                "min-width: 75px;",
                "max-width: 350px;",
                "min-height: 25px;",
                "padding: 2px 8px 3px 4px;",
                "border-top: 1px;",
                "border-left: 1px;",
                "border-right: 1px;",
                "border-top-left-radius: 4px;",
                "border-top-right-radius: 4px;"});
    // The selected tab has the same colour as the border of QTabWidget::pane further down, which
    // ties the tab to its page. It drops the side borders that the unselected tabs use as
    // dividers.
    sheet.rule("QTabBar::tab:selected {",
               {{"color: %1;", textColor},
                {"background-color: %1;", selectedTabColor},
                "margin: 0px -1px 0px 0px;",
                "border-left: 0px;",
                "border-right: 0px;"});
    // The dividers are drawn in the window background colour, so they look like gaps between the
    // tabs. The right margin of -1px lets neighbouring tabs overlap by one pixel.
    sheet.rule("QTabBar::tab:!selected {",
               {{"color: %1;", inactiveTabTextColor},
                {"background-color: %1;", inactiveTabColor},
                "margin-left: 0px;",
                "margin-right: -1px;",
                "margin-top: 0px;",
                "margin-bottom: 0px;",
                {"border-left: 1px solid %1;", background1Color},
                {"border-right: 1px solid %1;", background1Color}});
    sheet.rule("QTabBar::tab QPushButton {", {"background-color: transparent;"});
    sheet.rule("QTabBar::tab QPushButton:hover {", {{"background: %1;", hoverItemColor}}, 2);

    // Table widgets, tab widgets, table views, text browsers and tree views.
    sheet.rule("QTableWidget {",
               {{"gridline-color: %1;", background4Color},
                {"background-color: %1;", background1Color},
                {"color: %1;", staticTextColor},
                "border: none;",
                "border-style: none;"});
    sheet.rule("QTableWidget::item {",
               {{"background-color: %1;", background1Color}, {"color: %1;", textColor}, "padding: 5px;"});
    sheet.rule("QTableWidget::pane{", {});
    sheet.rule("QTableWidget::item:selected {", {{"background-color: %1;", mainCellColor}, {"color: %1;", textColor}});
    // The corner button sits where the two headers meet, so it takes the fill of the header
    // sections and their line colour.
    sheet.rule("QTableWidget QTableCornerButton::section {",
               {{"background: %1;", headerColor}, {"border: 1px solid %1;", background4Color}}, 2);
    sheet.rule("QTabWidget {", {{"background-color: %1;", background1Color}});
    sheet.rule("QTabWidget::pane {", {{"border-color: %1;", selectedTabColor}}, 2);
    // QTableWidget derives from QTableView, so this later rule reaches table widgets too. Both
    // declarations repeat what the QTableWidget rule sets; a different value here would override
    // it there.
    sheet.rule("QTableView {", {{"gridline-color: %1;", background4Color}, "border-style: none;"});
    sheet.rule("QTableView QTableCornerButton::section {",
               {{"background: %1;", headerColor}, {"border: 1px solid %1;", background4Color}}, 2);
    sheet.rule("QTextBrowser {",
               {{"background: %1;", inputBackgroundColor},
                {"color: %1;", textColor},
                "border: 0px black;",
                {"selection-background-color: %1;", selectedTextColor}},
               2);
    sheet.rule("QTreeView::item {", {"border: none;"});
    sheet.rule("QTreeView::item:hover {", {{"background: %1;", hoverItemColor}, "border: none;"});
    // Comes after the hover rule of equal weight, so a selected entry keeps its selection colour
    // while the pointer is over it. Push buttons are ordered the other way round.
    sheet.rule("QTreeView::item:selected {", {{"background: %1;", selectedItemColor}, "border: none;"}, 2);

    // The table views of files and of analyses, and the changelog window.
    sheet.rule("AbstractTableView {",
               {{"qproperty-highlightedLineColor: %1;", highlightedLineColor},
                {"qproperty-cellBorderColor: %1;", cellBorderColor}});
    // The table ancestor outranks the general QPushButton:flat rule, so flat buttons inside these
    // tables get a thin border and square corners instead of no border and a 3px radius.
    sheet.rule("AbstractTableView QPushButton:flat {",
               {{"border: 1px solid %1;", background4Color}, "border-radius: 0px;"});
    // From here on many selectors name the application's own classes. Qt compares them with the
    // class name in the meta-object, so renaming such a class without changing its selector
    // silently loses the style. The rules for this class use the same colours, borders and item
    // padding as those for QTableWidget.
    sheet.rule("AnalysisTableView {",
               {{"gridline-color: %1;", background4Color},
                {"background-color: %1;", background1Color},
                {"color: %1;", staticTextColor},
                "border: none;",
                "border-style: none;"});
    sheet.rule("AnalysisTableView::item {",
               {{"background-color: %1;", background1Color}, {"color: %1;", textColor}, "padding: 5px;"});
    sheet.rule("AnalysisTableView::pane{", {});
    sheet.rule("AnalysisTableView::item:selected {",
               {{"background-color: %1;", mainCellColor}, {"color: %1;", textColor}});
    sheet.rule("AnalysisTableView QTableCornerButton::section {",
               {{"background: %1;", headerColor}, {"border: 1px solid %1;", background4Color}}, 2);
    sheet.rule("ChangelogWindow {", {{"background-color: %1;", background1Color}}, 2);

    // Pivot column lists.
    sheet.rule("ColumnListTableWidget {",
               {{"border-color: %1;", background4Color},
                "border: none;",
                {"background-color: %1;", inputBackgroundColor},
                {"color: %1;", staticTextColor},
                "border-style: none;"});
    sheet.rule("ColumnListTableWidget::item {",
               {{"background-color: %1;", inputBackgroundColor}, {"color: %1;", textColor}});
    // The same two colours as for unselected items, so selecting an entry does not change its
    // colours.
    sheet.rule("ColumnListTableWidget::item:selected {",
               {{"background-color: %1;", inputBackgroundColor}, {"color: %1;", textColor}});
    // Narrows the bar from the general 12px to 10px. The handle and the hidden arrow buttons still
    // come from the general scroll bar rules.
    sheet.rule("ColumnListTableWidget QScrollBar:vertical {",
               {{"background: solid %1;", background2Color}, "width: 10px;"});
    // The last declaration has no semicolon and is ended by the closing brace. Anything added
    // after it needs one in between. The checked and pressed rules weigh the same and follow, so
    // their backgrounds replace the transparent one.
    sheet.rule("DeleteButton:flat {", {{"color: %1;", buttonTextColor}, "background-color: transparent"});
    sheet.rule("DeleteButton:checked {", {{"background-color: %1;", highlightedButtonColor}, "border: none;"});
    sheet.rule("DeleteButton:pressed {", {{"background-color: %1;", highlightedButtonColor}, "border: none;"});
    sheet.rule("EnableCheckBox {", {{"background-color: %1;", cellColor}, {"color: %1;", textColor}});
    sheet.rule("EnableCheckBox::indicator {",
               {{"background-color: %1;", checkBoxIndicatorColor}, "width: 15;", "height: 15;"}, 2);

    // Find/replace bar, analysis window, find results, file-extension page and frameless group boxes.
    sheet.rule("FindReplaceWidget {", {{"background-color: %1;", background3Color}});
    sheet.rule("FindReplaceWidget QPushButton {", {{"background-color: %1;", background3Color}}, 2);
    sheet.rule("FileAnalysisWindow {", {{"background-color: %1;", background1Color}}, 2);
    // The extra ancestor removes the cell background of the plain QTableWidget::item rule.
    // Selected cells keep their colour, as the :selected state weighs more than an additional
    // class name.
    sheet.rule("FindResultsWidget QTableWidget::item {", {"background: none;"}, 2);
    sheet.rule("FileExtensionsWidget QHeaderView {",
               {{"color: %1;", staticTextColor}, {"background-color: %1;", background1Color}}, 2);
    // Overrides the general horizontal sections: no lines, and the fill of the header itself, so
    // the titles appear without visible cells.
    sheet.rule("FileExtensionsWidget QHeaderView::section:horizontal {",
               {{"color: %1;", staticTextColor},
                {"background-color: %1;", background1Color},
                "border-style: none;",
                "margin-bottom: 3px;"},
               2);
    // Shares the top margin, corner radius and title offsets of QGroupBox but has no panel colour,
    // so the title is placed the same way on a see-through box.
    sheet.rule("FramelessGroupBox {",
               {"background-color: transparent;", "font-size: 14px;", "border: none;", "padding: 5 0px 5 0px;",
                "margin-top: 20px;", "border-radius: 8px;"});
    sheet.rule("FramelessGroupBox::title {", {{"color: %1;", staticTextColor}, "padding: -26 6px 10 6px;"}, 2);

    // Launcher, option list, previous answers and search fields.
    sheet.rule(
        "Launcher, Launcher QLabel {",
        {{"background-color: #%1;", translucent(launcherBackgroundAlpha, background3Color)}, "border-radius: 8px;"});
    // translucent() returns digits only, hence "#%1" in these patterns. With alpha 200 and #303030
    // the value is "c8303030" and the declaration reads "background-color: #c8303030;". Passing
    // the colour itself would produce a double "#".
    sheet.rule("Launcher QLabel {",
               {{"background-color: #%1;", translucent(launcherBackgroundAlpha, background3Color)}}, 2);
    // The alpha is fixed here and does not follow launcherBackgroundAlpha: 150 of 255 leaves the
    // input field about 59 percent opaque.
    sheet.rule("Launcher QLineEdit {", {{"background: #%1;", translucent(150, cellColor)}});
    sheet.rule("ListWidget {", {"background-color: transparent;"}, 2);
    sheet.rule("OptionListWidget, OptionListWidget QLabel {", {"background-color: transparent;"}, 2);
    sheet.rule(
        "PrevOptionWidget {",
        {{"background-color: #%1;", translucent(launcherBackgroundAlpha, background3Color)}, "border-radius: 8px;"}, 2);
    // Without this, the base rule would paint an opaque box behind each label and hide the
    // translucent panel.
    sheet.rule("PrevOptionWidget QLabel {", {"background-color: transparent;"}, 2);
    // The picture sits at the left edge without repeating. Padding runs top, right, bottom, left,
    // so the 30 on the left keeps typed text clear of it; a wider picture needs a larger value.
    sheet.rule("SearchEdit {",
               {{"background: %1;", inputBackgroundColor},
                {"color: %1;", textColor},
                "border: none;",
                "border-radius: 3px;",
                {"background-image: url(:/images/Search- %1.png);", sixDigits(disabledTextColor)},
                "background-repeat: no-repeat;",
                "background-position: left;",
                "padding: 2 2 2 30;"},
               2);

    // Pivot tables.
    sheet.rule("PivotTable AnalysisHeaderWidget {",
               {{"gridline-color: %1;", background4Color},
                {"border: 1px solid %1;", background4Color},
                {"color: %1;", staticTextColor}});
    sheet.rule("PivotTable AnalysisHeaderWidget::item {",
               {{"background-color: %1;", headerColor}, {"color: %1;", textColor}});
    // Header cells look the same whether selected or not, in contrast to the value cells of the
    // pivot table below.
    sheet.rule("PivotTable AnalysisHeaderWidget::item:selected {",
               {{"background-color: %1;", headerColor}, {"color: %1;", textColor}}, 2);
    // The PivotTable ancestor outranks the plain AnalysisTableView rules, so inside a pivot table
    // the view has a border again and its cells use cellColor instead of the window background.
    sheet.rule("PivotTable AnalysisTableView {",
               {{"gridline-color: %1;", background4Color},
                {"border: 1px solid %1;", background4Color},
                {"color: %1;", staticTextColor}});
    sheet.rule("PivotTable AnalysisTableView::item {",
               {{"background-color: %1;", cellColor}, {"color: %1;", textColor}});
    sheet.rule("PivotTable AnalysisTableView::item:selected {",
               {{"background-color: %1;", mainCellColor}, {"color: %1;", textColor}}, 2);

    // Print preview, progress dialog, side bar and status-bar buttons.
    sheet.rule("PrintPreviewWidget {", {{"qproperty-navButtonColor: %1;", checkBoxCheckedColor}});
    sheet.rule("PrintPreviewWidget QPushButton:flat {", {"background: transparent;"});
    // Has the same weight as the flat rule before it and must follow it; otherwise a flat button
    // would stay transparent under the pointer.
    sheet.rule("PrintPreviewWidget QPushButton:hover {", {{"background: %1;", toggleTrackFalseColor}}, 2);
    sheet.rule("ProgressDialog {",
               {"border: none;", {"background-color: %1;", inputBackgroundColor}, "border-radius: 3px;"});
    // Gives labels the colour of the dialog, since the base rule would otherwise paint them in the
    // window background.
    sheet.rule("ProgressDialog QLabel {", {"border: none;", {"background-color: %1;", inputBackgroundColor}});
    sheet.rule("ProgressDialog QPushButton:flat {", {"border: none;", "width: 60;", "height: 20;"});
    sheet.rule("SideBar {", {"border: none;"});
    // Repeats the declarations of QPushButton:flat for this class name; keep the two alike if the
    // buttons should match.
    sheet.rule("SideButton:flat {",
               {{"color: %1;", buttonTextColor},
                {"background-color: %1;", background3Color},
                "border: none;",
                "border-radius: 3px;"});
    // The name part comes from Utilities::iconColorStr() rather than sixDigits(), so the branch
    // images follow the naming of that function, not the hex digits of the colour.
    sheet.rule("SideBar QTreeView::branch:closed:has-children {",
               {{"image: url(:/images/Branch- Closed, %1.png);", Utilities::iconColorStr(textColor)}});
    // As with the tick, there is no closing semicolon, so the picture has to stay the last
    // declaration.
    sheet.rule("SideBar QTreeView::branch:open:has-children {",
               {{"image: url(:/images/Branch- Open, %1.png)", Utilities::iconColorStr(textColor)}}, 2);

    // Titleless group boxes, corner button, toggle switches and unique values.
    sheet.rule("TitlelessGroupBox {",
               {{"background-color: %1;", background2Color},
                "font-size: 14px;",
                "border: none;",
                "padding: 5 6px 5 6px;",
                "margin-top: 0px;",
                "border-radius: 8px;"},
               2);
    sheet.rule("TLCornerButton:flat {", {{"background-color: %1;", headerColor}}, 2);
    // A "qproperty-" entry sets a Qt property on the widget instead of a drawing attribute, so the
    // class must declare properties with exactly these names. Qt assigns them when the style
    // polishes the widget, and the widget's own painting can then use them.
    sheet.rule("ToggleButton {",
               {{"qproperty-trackTrueColor: %1;", toggleTrackTrueColor},
                {"qproperty-trackFalseColor: %1;", toggleTrackFalseColor},
                {"qproperty-thumbTrueColor: %1;", toggleThumbTrueColor},
                {"qproperty-thumbFalseColor: %1;", toggleThumbFalseColor}},
               2);
    // Removes the 5px cell padding of the general AnalysisTableView rule; the ancestor gives this
    // one the greater weight.
    sheet.rule("UniqueValuesWidget AnalysisTableView::item {",
               {{"background-color: %1;", background1Color}, {"color: %1;", textColor}, "padding: 0px;"}, 2);

    // QString shares its data between copies, so returning the member does not duplicate the
    // characters.
    return sheet.text;
}
