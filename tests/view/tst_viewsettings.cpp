/*
 * Checks how a table view takes up settings: what a first propagateSettings applies, what later
 * ones apply, and what getSettings reports back. It also follows theme, font and text size to the
 * model, the delegates, the frozen strips and the scroll bars. Most tests build a view through
 * ViewTestUtil, drive it with a whole Settings object or with single setters, and read the outcome
 * from the model through access(). Several tests first put a wrong value into the model's copy: if
 * the value is still there afterwards, the setter was skipped, and if it is gone, the setter ran.
 */
#include <memory>

#include <QtGui/QFontMetrics>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableWidget>

#include "frozentableview.h"
#include "modeltestaccess.h"
#include "scrollareabottomrightcornerwidget.h"
#include "settings.h"
#include "viewtestutil.h"

namespace {

using ST = SettingType;

// Counts the paint events of the main vertical scroll bar that reach the
// view's event filter.
class ProbeView : public TableView {
public:
    // The bar is looked up again for each event, so after a theme change has replaced it, paints
    // of the new bar are counted and those of the old one are not.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == verticalScrollBar() && event->type() == QEvent::Paint)
            ++scroll_bar_paints;
        // The event still goes to the base filter with its result passed back, so counting does
        // not change how the view behaves.
        return TableView::eventFilter(watched, event);
    }
    // Showing the view and changing its theme can paint the bar too, so a test sets this to 0
    // right before the repaint it wants to measure.
    int scroll_bar_paints = 0;
};

// Stands in for a table's analysis window, which takes every propagation.
class SettingsRecordingAnalysisWindow : public QWidget {
    Q_OBJECT

public slots:
    // Appends one entry per call in order of arrival, so a test can check both how many
    // propagations came and what a given one held.
    void propagateSettings(Settings settings) { received.push_back(settings); }

public:
    std::vector<Settings> received;
};

// A full settings set whose values differ from a new view's construction
// values and from the defaults, so that what reaches the view shows which
// setter ran.
Settings changedSettings()
{
    Settings s;
    s.setValue(ST::DEFAULT_ROW_HEIGHT, 30);
    s.setValue(ST::DEFAULT_COLUMN_WIDTH, 90);
    s.setValue(ST::SHADE_EVERY_OTHER_ROW, true);
    s.setValue(ST::SHADE_EVERY_OTHER_COLUMN, true);
    s.setValue(ST::HIGHLIGHT_MAIN_CELL_ROW, true);
    s.setValue(ST::HIGHLIGHT_MAIN_CELL_COLUMN, true);
    s.setValue(ST::CASE_SENSITIVE_SORTING, false);
    s.setValue(ST::TEXT_SIZE, 17);
    s.setValue(ST::MIN_TABLE_ROWS, 40);
    s.setValue(ST::MIN_TABLE_COLUMNS, 9);
    s.setValue(ST::SAVE_WITH_TRAILING_DELIMITERS, false);
    s.setValue(ST::MAX_ROW_HEIGHT_FOR_AUTO_FIT, 150);
    s.setValue(ST::MAX_COLUMN_WIDTH_FOR_AUTO_FIT, 500);
    // With fitted rows on, a view given these settings takes its row heights from fitting and not
    // from the 30 set above. The repeated propagation test relies on that when it resizes a row by
    // hand.
    s.setValue(ST::AUTO_FIT_ROW_HEIGHT, true);
    s.setValue(ST::AUTO_FIT_COLUMN_WIDTH, false);
    // Letters and a first index of 5 are set together on purpose: letters put 0 in effect, so only
    // a view that remembers the user's number can report 5.
    s.setValue(ST::COLUMNS_AS_LETTERS, true);
    s.setValue(ST::FIRST_COLUMN_INDEX, 5);
    s.setValue(ST::FIRST_ROW_INDEX, 1);
    s.setValue(ST::HEADER_ROWS, 2);
    s.setValue(ST::FREEZE_HEADER_ROWS, true);
    s.setValue(ST::HIGHLIGHT_HEADER_COLUMNS, true);
    s.setTheme(Theme(QStringLiteral("light")));
    // The search engine and font are written straight into their stored entries, so those entries
    // must exist already. The font entry takes a family name as here, or a whole QFont as in
    // fontComparedByFamily.
    s.settings_by_type.at(ST::SEARCH_ENGINE)->value = QStringLiteral("https://search.example/?q=");
    s.settings_by_type.at(ST::FONT)->value = QStringLiteral("DejaVu Serif");
    return s;
}

// Tells the measuring tables apart by shape alone: one column, and 1 or 5 rows in the tests below.
// The first match among all descendants of the view is returned.
QTableWidget* measuringTable(TableView& view, int rows)
{
    for (QTableWidget* table : view.findChildren<QTableWidget*>()) {
        if (table->rowCount() == rows && table->columnCount() == 1)
            return table;
    }
    // Reached when the tables have not been made yet, so callers must check the result before
    // using it.
    return nullptr;
}

// Repeats the calculation that the view's estimates are compared with for equality, so the factor
// and the truncation both have to match. An average width of 8 gives 8.8 and so 8, while 12 gives
// 13.2 and so 13.
int estimate(QFont const& font)
{
    return int(QFontMetrics(font).averageCharWidth() * 1.1);
}

} // namespace

// Settings and theme of a view: what the first and later propagations apply,
// the settings a view reports, and the theme, font and text size.
class TestViewSettings : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void firstCallAppliesEverything();
    void unchangedSecondCallReappliesOnlyTheTheme();
    void laterCallsApplyChangedGlobalsOnly();
    void fontComparedByFamily();
    void suppressWarningsTakenOnFirstPropagation();
    void settingsRoundTripToNewView();
    void reportedSettings();
    // Measuring tables made before the font changes follow them; tables made
    // later start in the cell font.
    void fontSetsEstimatesAndMeasuringCells_data();
    void fontSetsEstimatesAndMeasuringCells();
    void textSizeKeepsEstimates_data();
    void textSizeKeepsEstimates();
    void stripEditorsFollowFontAndZoom();
    void readOnlyTakenOnce();
    void themeReachesModelDelegateAndCorner();
    void newScrollBarsStillSnap();
    void newScrollBarsKeepTheFilter();
    void newScrollBarsSyncTheStrips();
    void simpleSetters();
    void analysisWindowReceivesEveryPropagation();
};

// Qt Test runs this after each test function and each data row, even after a failure. The flag is
// static, so a true left behind by one test would otherwise still be in force for the views of the
// next.
void TestViewSettings::cleanup()
{
    TableView::suppress_auto_fit_warnings = false;
}

void TestViewSettings::firstCallAppliesEverything()
{
    auto view = ViewTestUtil::makeView();
    TableModel* model = view->getModel();
    // Values equal to the view's own copy are applied too on the first call:
    // the model's flags say otherwise, and the setters put them right.
    access(*model).shadeEveryOtherRow() = true;
    access(*model).highlightMainCellColumn() = true;
    // Apart from the one limit set below, these are plain defaults, which makes this the case
    // where a comparison with the view's own values would find almost nothing to apply.
    Settings s;
    s.setValue(ST::MAX_ROW_HEIGHT_FOR_AUTO_FIT, 150);
    // The spy has to exist before the propagation, since it records only what is emitted after its
    // construction.
    QSignalSpy metadata(view.get(), &TableView::fileMetadataChangedSignal);

    view->propagateSettings(s);

    QVERIFY(!access(*model).shadeEveryOtherRow());
    QVERIFY(!access(*model).highlightMainCellColumn());
    QCOMPARE(access(*model).font().family(), s.getFont().family());
    QCOMPARE(access(*model).font().pixelSize(), s.getValueInt(ST::TEXT_SIZE));
    QCOMPARE(access(*model).theme().name, s.getTheme().name);
    // Checks a colour as well as the name, so that a theme which arrived by name alone would not
    // pass.
    QVERIFY(access(*model).theme().mainCellColor.isValid());
    // The table-scope settings arrive with their notify flag set.
    QCOMPARE(access(*model).maxRowHeight(), 150);
    QCOMPARE(access(*model).autoFitColumnWidth(), s.getValueBool(ST::AUTO_FIT_COLUMN_WIDTH));
    // A lower bound, so further announcements during the first call do not fail the test.
    QVERIFY(metadata.count() >= 4);
    QCOMPARE(view->getSettings(false).getValueInt(ST::MAX_ROW_HEIGHT_FOR_AUTO_FIT), 150);
}

// Passes the same settings twice and alters the model's copies in between. Whatever is still
// altered after the second call was skipped, and the theme is the one copy expected to be put
// back.
void TestViewSettings::unchangedSecondCallReappliesOnlyTheTheme()
{
    auto view = ViewTestUtil::makeView();
    TableModel* model = view->getModel();
    const Settings s = changedSettings();
    view->propagateSettings(s);

    // Tampered model copies show whether a setter ran again.
    access(*model).shadeEveryOtherRow() = false;
    access(*model).font() = QFont(QStringLiteral("Tampered"));
    access(*model).font().setPixelSize(40);
    access(*model).theme() = Theme();
    QSignalSpy metadata(view.get(), &TableView::fileMetadataChangedSignal);
    // Rows are fitted here: a new fitting pass would take this height back.
    QVERIFY(view->rowHeight(3) < 77);
    view->resizeRow(3, 77);
    QCOMPARE(view->rowHeight(3), 77);

    view->propagateSettings(s);

    // The settings say true, so a false here means that the shading setter did not run again.
    QVERIFY(!access(*model).shadeEveryOtherRow());
    QCOMPARE(access(*model).font().family(), QStringLiteral("Tampered"));
    QCOMPARE(access(*model).font().pixelSize(), 40);
    QCOMPARE(metadata.count(), 0);
    // Auto-fit did not run again.
    QCOMPARE(view->rowHeight(3), 77);
    // The copy was overwritten with Theme() above, so finding the right name and colour again
    // shows that the theme is applied even when it has not changed.
    QCOMPARE(access(*model).theme().name, s.getTheme().name);
    QCOMPARE(access(*model).theme().cellColor, s.getTheme().cellColor);
}

// Separates global settings, which a later call applies to an open view, from table-scope ones,
// which are taken from the first call and then left alone.
void TestViewSettings::laterCallsApplyChangedGlobalsOnly()
{
    auto view = ViewTestUtil::makeView();
    TableModel* model = view->getModel();
    Settings s;
    view->propagateSettings(s);
    // Read from the model and not assumed, so that the request for two more header rows below is
    // certain to differ from what is in effect.
    int const header_rows = model->numVisibleHeaderRows;

    Settings changed = changedSettings();
    changed.setValue(ST::HEADER_ROWS, header_rows + 2);
    // Switching letters re-applies the first column index, which announces
    // itself; nothing else applied here may.
    changed.setValue(ST::COLUMNS_AS_LETTERS, false);
    QSignalSpy metadata(view.get(), &TableView::fileMetadataChangedSignal);
    view->propagateSettings(changed);

    QVERIFY(access(*model).shadeEveryOtherRow());
    QVERIFY(access(*model).highlightMainCellRow());
    QCOMPARE(access(*model).font().pixelSize(), 17);
    QCOMPARE(access(*model).font().family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(!model->tableData.getCaseSensitiveSorting());
    // The minimum is a lower bound: the model may show more rows than this, for example because of
    // buffer rows.
    QVERIFY(model->rowCount() >= 40);
    QCOMPARE(access(*model).theme().name, changed.getTheme().name);
    // The new default height shows in the grid because the request for fitted rows in the same
    // settings is not taken up.
    QCOMPARE(view->rowHeight(5), 30);
    // The files already open keep their table-scope values.
    QCOMPARE(access(*model).maxRowHeight(), s.getValueInt(ST::MAX_ROW_HEIGHT_FOR_AUTO_FIT));
    QCOMPARE(access(*model).autoFitRowHeight(), s.getValueBool(ST::AUTO_FIT_ROW_HEIGHT));
    QCOMPARE(model->numVisibleHeaderRows, header_rows);
    // The changed settings also ask for new header rows, freezing and fitting limits, so a count
    // of 0 shows that none of those was announced as a change to the open file.
    QCOMPARE(metadata.count(), 0);
}

// A font of the same family counts as unchanged whatever its style, so the bold italic variant
// leaves the tampered font in place. A new family is applied. The default family must differ from
// DejaVu Serif, or the last step would see no change.
void TestViewSettings::fontComparedByFamily()
{
    auto view = ViewTestUtil::makeView();
    TableModel* model = view->getModel();
    Settings s;
    view->propagateSettings(s);
    const QString family = s.getFont().family();

    QFont styled(family);
    styled.setItalic(true);
    styled.setWeight(QFont::Bold);
    s.settings_by_type.at(ST::FONT)->value = QVariant::fromValue(styled);
    access(*model).font() = QFont(QStringLiteral("Tampered"));
    view->propagateSettings(s);
    QCOMPARE(access(*model).font().family(), QStringLiteral("Tampered"));

    s.settings_by_type.at(ST::FONT)->value = QStringLiteral("DejaVu Serif");
    view->propagateSettings(s);
    QCOMPARE(access(*model).font().family(), QStringLiteral("DejaVu Serif"));
    // The tampered font had no pixel size of its own, so this size can only have come from the
    // text size setting when the new family was applied.
    QCOMPARE(access(*model).font().pixelSize(), s.getValueInt(ST::TEXT_SIZE));
}

// Each view writes the static flag on its first propagation only. The first view's second call
// with false therefore leaves true in place, while a new view's first call with false clears it
// for all views.
void TestViewSettings::suppressWarningsTakenOnFirstPropagation()
{
    Settings s;
    s.setValue(ST::SUPPRESS_AUTO_FIT_WARNINGS, true);
    auto first = ViewTestUtil::makeView();
    first->propagateSettings(s);
    QVERIFY(TableView::suppress_auto_fit_warnings);

    s.setValue(ST::SUPPRESS_AUTO_FIT_WARNINGS, false);
    first->propagateSettings(s);
    QVERIFY(TableView::suppress_auto_fit_warnings);

    auto second = ViewTestUtil::makeView();
    second->propagateSettings(s);
    QVERIFY(!TableView::suppress_auto_fit_warnings);
}

// Sends one view's reported settings through a second view's first propagation and compares the
// two reports. Table-scope values can be carried over only because the copy has had no propagation
// before.
void TestViewSettings::settingsRoundTripToNewView()
{
    auto view = ViewTestUtil::makeView();
    view->propagateSettings(changedSettings());
    // Changed through their own commands after the file was opened.
    view->setMaximumColumnWidth(420, false);
    // This and the limit of 420 replace the false and the 500 that were propagated, so the report
    // has to come from the view's current state and not from the settings it was given.
    view->setAutoFitColWidth(true, false);
    view->setOnlineMap(QStringLiteral("https://maps.example/?q="));
    view->setTextEditor(QStringLiteral("/opt/editor"));
    view->setMinimumFileSizeAskAboutReadOnlyMb(7);
    // The snap and buffer values are changed only to show, at the end of the test, that the report
    // does not pick them up.
    view->setSnapToRowAfterScrolling(false);
    view->setNumBufferRows(12);
    const Settings reported = view->getSettings(false);

    auto copy = ViewTestUtil::makeView();
    copy->propagateSettings(reported);
    const Settings again = copy->getSettings(false);

    const ST table_scope_bools[] = {
        ST::AUTO_FIT_ROW_HEIGHT,   ST::AUTO_FIT_COLUMN_WIDTH,    ST::FREEZE_HEADER_ROWS, ST::FREEZE_HEADER_COLUMNS,
        ST::HIGHLIGHT_HEADER_ROWS, ST::HIGHLIGHT_HEADER_COLUMNS, ST::READ_ONLY};
    for (ST type : table_scope_bools)
        QCOMPARE(again.getValueBool(type), reported.getValueBool(type));
    const ST table_scope_ints[] = {ST::MAX_ROW_HEIGHT_FOR_AUTO_FIT,
                                   ST::MAX_COLUMN_WIDTH_FOR_AUTO_FIT,
                                   ST::HEADER_ROWS,
                                   ST::HEADER_COLUMNS,
                                   ST::FIRST_ROW_INDEX,
                                   ST::FIRST_COLUMN_INDEX,
                                   ST::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY};
    for (ST type : table_scope_ints)
        QCOMPARE(again.getValueInt(type), reported.getValueInt(type));
    // Fixed values are checked in addition to the comparison of the two reports, because two views
    // that both fell back to the defaults would also agree with each other.
    QCOMPARE(again.getValueInt(ST::MAX_COLUMN_WIDTH_FOR_AUTO_FIT), 420);
    QCOMPARE(again.getValueInt(ST::MAX_ROW_HEIGHT_FOR_AUTO_FIT), 150);
    QVERIFY(again.getValueBool(ST::AUTO_FIT_COLUMN_WIDTH));
    QVERIFY(again.getValueBool(ST::AUTO_FIT_ROW_HEIGHT));
    QCOMPARE(again.getValueInt(ST::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY), 7);
    QCOMPARE(again.getValueInt(ST::HEADER_ROWS), 2);
    QCOMPARE(again.getValueInt(ST::FIRST_ROW_INDEX), 1);
    QVERIFY(again.getValueBool(ST::FREEZE_HEADER_ROWS));
    QVERIFY(again.getValueBool(ST::HIGHLIGHT_HEADER_COLUMNS));
    // Letters put 0 in effect; the user's number is what is reported.
    QCOMPARE(reported.getValueInt(ST::FIRST_COLUMN_INDEX), 5);
    QCOMPARE(again.getValueInt(ST::FIRST_COLUMN_INDEX), 5);
    QCOMPARE(again.getValueString(ST::SEARCH_ENGINE), QStringLiteral("https://search.example/?q="));
    QCOMPARE(again.getValueString(ST::ONLINE_MAP), QStringLiteral("https://maps.example/?q="));
    QCOMPARE(again.getValueString(ST::TEXT_EDITOR), QStringLiteral("/opt/editor"));
    QCOMPARE(again.getFont().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(again.getValueInt(ST::TEXT_SIZE), 17);
    QVERIFY(again.getValueBool(ST::SHADE_EVERY_OTHER_ROW));
    // Global settings that a view does not report come back at their defaults.
    const Settings defaults;
    QCOMPARE(reported.getValueBool(ST::SNAP_TO_ROW_AFTER_SCROLLING),
             defaults.getValueBool(ST::SNAP_TO_ROW_AFTER_SCROLLING));
    QCOMPARE(reported.getValueInt(ST::BUFFER_ROWS), defaults.getValueInt(ST::BUFFER_ROWS));
    QCOMPARE(reported.getValueBool(ST::CASE_SENSITIVE_SORTING), defaults.getValueBool(ST::CASE_SENSITIVE_SORTING));
}

// The argument of getSettings decides whether the view's theme is reported: with false the theme
// stays at the default, with true it is the one in use.
void TestViewSettings::reportedSettings()
{
    auto view = ViewTestUtil::makeView();
    view->propagateSettings(changedSettings());
    const Settings defaults;

    const Settings without = view->getSettings(false);
    QCOMPARE(without.getTheme().name, defaults.getTheme().name);
    const Settings with = view->getSettings(true);
    QCOMPARE(with.getTheme().name, Theme(QStringLiteral("light")).name);
    // Guards the check on the report without a theme: if light were the default, both reports
    // would look the same and prove nothing.
    QVERIFY(with.getTheme().name != defaults.getTheme().name);

    // The file options read back through their typed getters.
    QCOMPARE(without.getValueString(ST::LOAD_DELIMITER), QStringLiteral(","));
    QCOMPARE(without.getValueString(ST::SAVE_DELIMITER), QStringLiteral(","));
    QCOMPARE(without.getValueLineEnding(ST::SAVE_LINE_ENDING), LineEndingType::UNIX);
    QCOMPARE(without.getValueEncoding(ST::LOAD_ENCODING), EncodingType::UTF_8);
    QCOMPARE(without.getValueParsingStandard(ST::SAVE_PARSING_STANDARD), ParsingStandard::RFC_4180);
    QCOMPARE(without.getValueInt(ST::DEFAULT_ROW_HEIGHT), 30);
    QCOMPARE(without.getValueInt(ST::DEFAULT_COLUMN_WIDTH), 90);
    QVERIFY(without.getValueBool(ST::HIGHLIGHT_MAIN_CELL_COLUMN));
}

void TestViewSettings::fontSetsEstimatesAndMeasuringCells_data()
{
    QTest::addColumn<bool>("tables_first");
    QTest::newRow("tables made first") << true;
    QTest::newRow("tables made later") << false;
}

void TestViewSettings::fontSetsEstimatesAndMeasuringCells()
{
    QFETCH(bool, tables_first);
    auto view = ViewTestUtil::makeView();
    if (tables_first)
        ViewTestAccess::makeMeasuringTables(*view);
    // The text size is set first and the font below asks for 40 pixels. The result must still be
    // 15, because setFont takes the family and keeps the view's own size.
    view->setTextSize(15);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    view->setFont(font);
    // For the second data row this is the first creation, so the tables must start in the current
    // cell font. For the first row they exist already and must have followed both changes.
    ViewTestAccess::makeMeasuringTables(*view);

    QFont expected = font;
    expected.setPixelSize(15);
    QCOMPARE(access(*view->getModel()).font().pixelSize(), 15);
    QVERIFY(access(*view->getModel()).headerFont().bold());
    QCOMPARE(ViewTestAccess::charWidthEstimate(*view), estimate(expected));
    // The bold estimate is measured with a bold font of the same 15 pixels, not derived from the
    // normal width.
    QFont bold = expected;
    bold.setWeight(QFont::Bold);
    QCOMPARE(ViewTestAccess::boldCharWidthEstimate(*view), estimate(bold));
    // Two estimates of 0 would also be equal, so this makes sure that something was measured.
    QVERIFY(ViewTestAccess::charWidthEstimate(*view) > 0);

    for (int rows : {1, 5}) {
        QTableWidget* table = measuringTable(*view, rows);
        QVERIFY(table);
        for (int row = 0; row < rows; ++row)
            QCOMPARE(table->item(row, 0)->data(Qt::FontRole).value<QFont>(), expected);
    }
}

void TestViewSettings::textSizeKeepsEstimates_data()
{
    QTest::addColumn<bool>("tables_first");
    QTest::newRow("tables made first") << true;
    QTest::newRow("tables made later") << false;
}

// setFont recomputes the width estimates at the current text size, while setTextSize leaves them
// as they are. The order of the two calls therefore matters: after setFont and then
// setTextSize(30), cells are drawn at 30 pixels but the estimates still belong to the earlier
// size.
void TestViewSettings::textSizeKeepsEstimates()
{
    QFETCH(bool, tables_first);
    auto view = ViewTestUtil::makeView();
    if (tables_first)
        ViewTestAccess::makeMeasuringTables(*view);
    view->setFont(QFont(QStringLiteral("DejaVu Sans")));
    // Taken after setFont and before the size change, as these are the values that have to survive
    // it.
    int const width = ViewTestAccess::charWidthEstimate(*view);
    int const bold_width = ViewTestAccess::boldCharWidthEstimate(*view);

    view->setTextSize(30);
    ViewTestAccess::makeMeasuringTables(*view);

    QCOMPARE(access(*view->getModel()).font().pixelSize(), 30);
    QCOMPARE(access(*view->getModel()).headerFont().pixelSize(), 30);
    QCOMPARE(ViewTestAccess::charWidthEstimate(*view), width);
    QCOMPARE(ViewTestAccess::boldCharWidthEstimate(*view), bold_width);
    for (int rows : {1, 5}) {
        QTableWidget* table = measuringTable(*view, rows);
        QVERIFY(table);
        for (int row = 0; row < rows; ++row)
            QCOMPARE(table->item(row, 0)->data(Qt::FontRole).value<QFont>().pixelSize(), 30);
    }
    // Fitted rows are measured at the new size, as the cells are painted.
    view->setTextSize(12);
    view->setAutoFitRowHeight(true, false);
    int const small_height = view->rowHeight(1);
    // No fitting is asked for after this call, so the taller row below shows that setTextSize fits
    // the rows again by itself when auto-fit is on.
    view->setTextSize(40);
    QVERIFY(view->rowHeight(1) > small_height);
    // The reported font keeps its family; its size is reported apart.
    QCOMPARE(view->getSettings(false).getFont().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(view->getSettings(false).getValueInt(ST::TEXT_SIZE), 40);
}

// Changes the size after the font, so the editors of the three frozen strips must follow both
// setters.
void TestViewSettings::stripEditorsFollowFontAndZoom()
{
    auto view = ViewTestUtil::makeView();
    view->setFont(QFont(QStringLiteral("DejaVu Serif")));
    view->setTextSize(21);

    const QFont main_font = view->getItemDelegate()->getFont();
    // The main font is checked against fixed values first, since strips and main view would also
    // match if neither had changed.
    QCOMPARE(main_font.pixelSize(), 21);
    QCOMPARE(main_font.family(), QStringLiteral("DejaVu Serif"));
    for (FrozenTableView* strip :
         {view->getHorizontalFrozenTable(), view->getVerticalFrozenTable(), view->getCornerFrozenTable()}) {
        auto* delegate = qobject_cast<TableDelegate*>(strip->itemDelegate());
        QVERIFY(delegate);
        QCOMPARE(delegate->getFont(), main_font);
    }
}

// The mode is fixed by the first propagation. The view then reports its own mode and not the
// latest setting, so the copy made at the end is read-only although the last settings passed said
// false.
void TestViewSettings::readOnlyTakenOnce()
{
    auto view = ViewTestUtil::makeView();
    Settings s;
    s.setValue(ST::READ_ONLY, true);
    view->propagateSettings(s);
    QVERIFY(view->isReadOnly());
    QVERIFY(view->getSettings(false).getValueBool(ST::READ_ONLY));

    // Later changes of the setting leave the open file's mode alone.
    s.setValue(ST::READ_ONLY, false);
    view->propagateSettings(s);
    QVERIFY(view->isReadOnly());

    auto copy = ViewTestUtil::makeView();
    copy->propagateSettings(view->getSettings(false));
    QVERIFY(copy->isReadOnly());
}

void TestViewSettings::themeReachesModelDelegateAndCorner()
{
    auto view = ViewTestUtil::makeView();
    const Theme light(QStringLiteral("light"));
    view->setTheme(light);

    QCOMPARE(access(*view->getModel()).theme().name, light.name);
    QCOMPARE(access(*view->getModel()).theme().cellColor, light.cellColor);
    QCOMPARE(view->getItemDelegate()->getEditorBackgroundColor(), light.mainCellColor);
    QCOMPARE(view->getItemDelegate()->getTextColor(), light.textColor);
    for (FrozenTableView* strip :
         {view->getHorizontalFrozenTable(), view->getVerticalFrozenTable(), view->getCornerFrozenTable()}) {
        auto* delegate = qobject_cast<TableDelegate*>(strip->itemDelegate());
        QVERIFY(delegate);
        QCOMPARE(delegate->getEditorBackgroundColor(), light.mainCellColor);
        QCOMPARE(delegate->getTextColor(), light.textColor);
    }
    // The cast gives null if the view has some other corner widget, so it is checked before the
    // colour is read.
    auto* corner = qobject_cast<ScrollAreaBottomRightCornerWidget*>(view->cornerWidget());
    QVERIFY(corner);
    QCOMPARE(corner->getFillColor(), light.background3Color);

    const Theme dark(QStringLiteral("dark"));
    // A second theme shows that later changes get through as well, not just the first one.
    view->setTheme(dark);
    QCOMPARE(view->getItemDelegate()->getEditorBackgroundColor(), dark.mainCellColor);
    // A theme change gives the view new scroll bars, so their connections have to be made again.
    // The list must be empty after two such changes.
    QVERIFY(view->getUnmadeConnections().isEmpty());
}

void TestViewSettings::newScrollBarsStillSnap()
{
    auto view = ViewTestUtil::makeView(400, 60, QSize(500, 500));
    // Fixed sizes make the scroll positions predictable: with rows of 24 pixels, 240 is the top of
    // row 10, and with columns of 80 pixels, 160 is the left edge of column 2.
    view->setDefaultRowHeight(24);
    view->setDefaultColumnWidth(80);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    view->verticalScrollBar()->setValue(240);
    QScrollBar* const old_bar = view->verticalScrollBar();

    view->setTheme(Theme(QStringLiteral("light")));

    QScrollBar* const bar = view->verticalScrollBar();
    // The old pointer is only compared, never followed, because the bar it points to may be gone
    // by now.
    QVERIFY(bar != old_bar);
    QCOMPARE(bar->value(), 240);
    // Scrolling the new bar still scrolls the grid.
    bar->setValue(480);
    // 480 / 24 = 20, so row 20 is at the top of the viewport. A pixel position of 1 lies inside
    // that row.
    QCOMPARE(view->rowAt(1), 20);

    view->setSnapToRowAfterScrolling(true);
    view->setSnapToColumnAfterScrolling(true);
    // 250 lies 10 pixels into row 10, which starts at 240, so releasing the slider goes back to
    // 240. In the same way, 170 goes back to 160 for columns of 80 pixels.
    bar->setValue(250);
    // setValue does not emit sliderReleased, so the signal is raised by hand to stand for the end
    // of a drag.
    emit bar->sliderReleased();
    QCOMPARE(bar->value(), 240);
    QScrollBar* const hbar = view->horizontalScrollBar();
    hbar->setValue(170);
    emit hbar->sliderReleased();
    QCOMPARE(hbar->value(), 160);
}

void TestViewSettings::newScrollBarsKeepTheFilter()
{
    // Built by hand and not by makeView, because the counting override needs this subclass.
    ProbeView view;
    view.resize(500, 500);
    view.setModel(FilledModel::grid(400, 60).release());
    view.setItemDelegate(new TableDelegate);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Two changes in a row, so that the counted bar has come after more than one replacement.
    view.setTheme(Theme(QStringLiteral("dracula")));
    view.setTheme(Theme(QStringLiteral("light")));
    // Handles the paints and layout changes still waiting, so that they do not fall into the count
    // below.
    QCoreApplication::processEvents();
    // A hidden widget is not painted by repaint(), so without this check a count of 0 could have
    // another cause than a lost filter.
    QVERIFY(view.verticalScrollBar()->isVisible());

    view.scroll_bar_paints = 0;
    // repaint() paints before it returns, unlike update(), so the counter can be read on the next
    // line. A count of 0 would mean that the new bar has no filter.
    view.verticalScrollBar()->repaint();
    // Exactly one: the filter is on the new bar once, however often the
    // theme changes.
    QCOMPARE(view.scroll_bar_paints, 1);
}

void TestViewSettings::newScrollBarsSyncTheStrips()
{
    auto view = ViewTestUtil::makeView(400, 60, QSize(500, 500));
    view->setDefaultRowHeight(24);
    // One frozen header column gives the vertical strip something to show, and its bar has to
    // follow the main one.
    view->setNumberOfHeaderColumns(1, false);
    view->setFreezeHeaderColumns(true, false);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));

    view->setTheme(Theme(QStringLiteral("light")));

    QScrollBar* const strip_bar = view->getVerticalFrozenTable()->verticalScrollBar();
    QCoreApplication::processEvents();
    view->verticalScrollBar()->setValue(240);
    // Forces the paint at once, so the strip's position can be compared directly. The second
    // scroll below leaves the paint to the event loop, which is why QTRY_COMPARE waits for it.
    view->verticalScrollBar()->repaint();
    QCOMPARE(strip_bar->value(), 240);
    // Scrolling through a repaint, as the bar does when it moves on screen.
    view->verticalScrollBar()->setValue(480);
    QTRY_COMPARE(strip_bar->value(), 480);
}

void TestViewSettings::simpleSetters()
{
    auto view = ViewTestUtil::makeView(20, 6);
    TableModel* model = view->getModel();

    // The table has 20 rows and 6 columns, so minimums of 50 and 12 are what decides the size
    // here.
    view->setMinNumTableRows(50);
    view->setMinNumTableCols(12);
    QVERIFY(model->rowCount() >= 50);
    QVERIFY(model->columnCount() >= 12);
    // The minimums go down to 1 before the buffers are set, or they would hide the effect. The
    // size is then content plus buffer: 20 + 5 = 25 rows and 6 + 3 = 9 columns.
    view->setMinNumTableRows(1);
    view->setMinNumTableCols(1);
    view->setNumBufferRows(5);
    view->setNumBufferCols(3);
    QCOMPARE(model->rowCount(), 20 + 5);
    QCOMPARE(model->columnCount(), 6 + 3);

    // These setters are read back from the model and its table data, which shows that the view
    // passes the values on and does not just keep them.
    view->setCaseSensitiveSorting(false);
    QVERIFY(!model->tableData.getCaseSensitiveSorting());
    view->setSaveWithTrailingDelimiters(false);
    QVERIFY(!model->tableData.getSaveWithTrailingDelimiters());
    view->setHighlightMainCellColumn(true);
    QVERIFY(access(*model).highlightMainCellColumn());
    view->setShadeEveryOtherColumn(true);
    QVERIFY(access(*model).shadeEveryOtherColumn());
}

void TestViewSettings::analysisWindowReceivesEveryPropagation()
{
    auto view = ViewTestUtil::makeView();
    SettingsRecordingAnalysisWindow window;
    view->setFileAnalysisWindow(&window);
    Settings s;
    s.setValue(ST::TEXT_SIZE, 19);
    view->propagateSettings(s);
    // Nothing has changed since the first call, yet the window must be told again, unlike the
    // view's own setters, which skip unchanged values.
    view->propagateSettings(s);

    // The size is cast because QCOMPARE needs both sides to have the same type.
    QCOMPARE(int(window.received.size()), 2);
    QCOMPARE(window.received[1].getValueInt(ST::TEXT_SIZE), 19);
    // A copy: the window cannot change the caller's settings.
    window.received[1].setValue(ST::TEXT_SIZE, 30);
    QCOMPARE(s.getValueInt(ST::TEXT_SIZE), 19);
}

// Creates the application object that widgets need and runs the private slots as tests. The
// include after it is required because the Q_OBJECT classes are declared in this source file and
// not in a header.
QTEST_MAIN(TestViewSettings)
#include "tst_viewsettings.moc"
