/*
 * Drives the settings page as a user would: it builds the page from a set of records, finds a row
 * by setting name, works its editor or default button, and then reads the page's own records, the
 * update signal and, after apply, the settings file. Edits stay in the page until apply writes
 * them; the records passed in keep their values. The search box is checked against labels computed
 * by calling the fuzzy matcher directly. Each test starts without a settings file, and a file
 * dialog is answered by a callback that is removed after each test.
 */
#include <QtGui/QFontDatabase>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>

#include "emissioncounter.h"
#include "filedialoghelper.h"
#include "fuzzymatch.h"
#include "pagetestutil.h"
#include "searchedit.h"
#include "settingswidget.h"
#include "togglebutton.h"
#include "togglebuttonbase.h"

namespace {

// The expected order of rows on the page. These 34 names and the 13 below add up to the 47 setting
// rows of the settings file. A new setting shown on the page has to be entered in its sorted
// place, or rowsInNameOrder fails.
QStringList const globalNames = {
    "Behavior When File Is Changed Externally",
    "Case Sensitive Sorting",
    "Default Column Width",
    "Default Row Height",
    "Detect Imported File Type Upon Opening File",
    "Enable Check for Updates",
    "Font",
    "Highlight Main Selected Cell's Column",
    "Highlight Main Selected Cell's Row",
    "Let Editor Pane Consume Navigation Keystrokes",
    "Minimum File Size for Read-Only Mode Query (MB)",
    "Minimum Number of Table Columns",
    "Minimum Number of Table Rows",
    "Number of Buffer Columns",
    "Number of Buffer Rows",
    "Online Map",
    "Remove Extraneous Rows/Columns on File Save",
    "Represent Columns as Letters",
    "Retain Sort and Filters Upon File Refresh",
    "Save After Each Edit",
    "Save With Trailing Delimiters",
    "Search Engine",
    "Shade Every Other Column",
    "Shade Every Other Row",
    "Show Column Labels",
    "Show Row Labels",
    "Show Tab Bar",
    "Snap to Column After Scrolling",
    "Snap to Row After Scrolling",
    "Suppress Auto-Fit Warnings",
    "Text Editor",
    "Text Size",
    "Theme",
    "UUID Type",
};

QStringList const tableNames = {
    "Auto-Fit Column Width",
    "Auto-Fit Row Height",
    "First Column Index",
    "First Row Index",
    "Freeze Header Columns",
    "Freeze Header Rows",
    "Highlight Header Columns",
    "Highlight Header Rows",
    "Maximum Column Width for Auto-Fit",
    "Maximum Row Height for Auto-Fit",
    "Number of Header Columns",
    "Number of Header Rows",
    "Read-Only",
};

// The names of `names` that the fuzzy matcher accepts for the query, in order.
QStringList matching(QStringList const& names, QString const& query)
{
    QStringList out;
    for (QString const& name : names) {
        // A negative score means no match. The positions are not used here.
        int score = -1;
        std::vector<int> positions;
        Utilities::fuzzySearchScoreAndMatch(score, positions, query, name);
        if (score >= 0)
            out << name;
    }
    return out;
}

QWidget* editorOf(SettingsWidget& page, QString const& name)
{
    // rowOf also reports which of the two tables holds the row, so the pointer is used only when
    // the row is valid. Column 1 holds the editor, column 2 the default button.
    QTableWidget* table = nullptr;
    int const row = page.rowOf(name, &table);
    return row < 0 ? nullptr : table->cellWidget(row, 1);
}

QPushButton* defaultButtonOf(SettingsWidget& page, QString const& name)
{
    QTableWidget* table = nullptr;
    int const row = page.rowOf(name, &table);
    return row < 0 ? nullptr : qobject_cast<QPushButton*>(table->cellWidget(row, 2));
}

QSpinBox* spinOf(SettingsWidget& page, QString const& name)
{
    // Gives null when the row is missing or its editor is of another kind; callers pass names
    // known to have a spin box.
    return qobject_cast<QSpinBox*>(editorOf(page, name));
}

bool toggleOf(SettingsWidget& page, QString const& name)
{
    auto* toggle = qobject_cast<ToggleButton*>(editorOf(page, name));
    // False stands for a switch that is off as well as for a missing one, so this helper proves
    // something just when true is expected.
    return toggle && toggle->toggle_switch->isChecked();
}

} // namespace

class TestSettingsPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(PrefTest::useTestAppData()); }
    void init() { QFile::remove(Utilities::getSettingsFilepath()); }
    // The callback set in textEditorButton refers to that function's local variables, so it must
    // be gone before another test runs.
    void cleanup() { FileDialogHelper::setAnswerer({}); }

    void rowsInNameOrder()
    {
        // The braces matter: with parentheses around Settings() the line would declare a function,
        // not build a page.
        SettingsWidget page {Settings()};
        QCOMPARE(PageTest::visibleLabels(page.globalTable()), globalNames);
        QCOMPARE(PageTest::visibleLabels(page.tableSettingsTable()), tableNames);
    }

    void buildingEmitsNoUpdate()
    {
        // Values that differ from what every kind of editor starts with.
        Settings settings;
        settings.setValue(SettingType::TEXT_SIZE, 20);
        settings.setValue(SettingType::SHOW_TAB_BAR, true);
        settings.setValue(SettingType::FILE_CHANGED_EXTERNALLY_BEHAVIOR, int(RefreshBehavior::IGNORE));
        settings.setValue(SettingType::UUID_TYPE, int(UuidType::TIME_ORDERED_V7));
        settings.setTheme(Theme(QStringLiteral("Solarized Light")));

        SettingsWidget sample {Settings()};
        // A QSignalSpy needs a finished object and would miss signals sent by the constructor, so
        // the counter works on the class. The emission from sample proves first that it recognises
        // the signal; otherwise a count of 0 would say nothing.
        EmissionCounter counter(&SettingsWidget::staticMetaObject);
        QVERIFY(counter.calibrate([&] { emit sample.updateSignal(); }));
        SettingsWidget page(settings);
        QCOMPARE(counter.count(), 0);
        // The counter does see the page's changes once it is built.
        spinOf(page, QStringLiteral("Text Size"))->setValue(21);
        QCOMPARE(counter.count(), 1);
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("no match") << QStringLiteral("qqqzzz");
        QTest::newRow("partial") << QStringLiteral("row");
        QTest::newRow("blanks and capitals") << QStringLiteral(" TEXT  si ZE");
        QTest::newRow("one table only") << QStringLiteral("freeze");
    }
    void search()
    {
        QFETCH(QString, query);
        SettingsWidget page {Settings()};
        // The same raw query goes to the page and to the matcher, blanks and capitals included, so
        // both must treat them alike.
        page.searchEdit()->setText(query);
        QCOMPARE(PageTest::visibleLabels(page.globalTable()), matching(globalNames, query));
        QCOMPARE(PageTest::visibleLabels(page.tableSettingsTable()), matching(tableNames, query));
        for (QTableWidget* table : {page.globalTable(), page.tableSettingsTable()}) {
            QCOMPARE(table->minimumHeight(), PageTest::fittedHeight(table));
            QCOMPARE(table->maximumHeight(), table->minimumHeight());
        }
        if (query == QLatin1String("qqqzzz")) {
            // A table without visible rows keeps a height of 1, not 0.
            QCOMPARE(page.globalTable()->minimumHeight(), 1);
            QCOMPARE(page.tableSettingsTable()->minimumHeight(), 1);
        }
        // The page shrinks with its tables: the rest stays as it was built.
        int const rest =
            page.widget()->height() - page.globalTable()->minimumHeight() - page.tableSettingsTable()->minimumHeight();
        // A second query gives the tables other heights; subtracting them again must leave the
        // same remainder for the rest of the page.
        page.searchEdit()->setText(QStringLiteral("a"));
        QCOMPARE(page.widget()->height() - page.globalTable()->minimumHeight()
                     - page.tableSettingsTable()->minimumHeight(),
                 rest);
    }

    void blanksAndCaseAreIgnored()
    {
        SettingsWidget page {Settings()};
        page.searchEdit()->setText(QStringLiteral("textsize"));
        QStringList const plain = PageTest::visibleLabels(page.globalTable());
        page.searchEdit()->setText(QStringLiteral(" Text SIZE "));
        QCOMPARE(PageTest::visibleLabels(page.globalTable()), plain);
        // Two empty lists would compare equal as well, so a known match has to be among the rows.
        QVERIFY(plain.contains(QStringLiteral("Text Size")));
    }

    void labelsTakeTheThemeTags()
    {
        SettingsWidget page {Settings()};
        Theme const theme(QStringLiteral("Light"));
        page.setTheme(theme);
        // Until the search text changes the labels keep the bare names.
        QCOMPARE(PageTest::visibleLabels(page.globalTable()).first(), globalNames.first());

        page.searchEdit()->setText(QStringLiteral("txs"));
        // The expected label wraps the whole name in the text colour and each matched letter in
        // its own bold highlight. For txs and Text Size these are the T, the x and the S; the
        // letters e, t and ize stay plain.
        QString const plain_open = QStringLiteral("<span style=\"color:%1;\">").arg(theme.textColor.name());
        QString const match_open =
            QStringLiteral("<b style=\"color:%1;\">").arg(theme.fuzzySearchHighlightedTextColor.name());
        QVERIFY(PageTest::visibleLabels(page.globalTable())
                    .contains(plain_open + match_open + "T" + "</b>" + "e" + match_open + "x" + "</b>" + "t "
                              + match_open + "S" + "</b>" + "ize</span>"));

        // Escape clears the search: every row again, with its plain label.
        page.searchEdit()->setFocus();
        QTest::keyClick(page.searchEdit(), Qt::Key_Escape);
        QVERIFY(page.searchEdit()->text().isEmpty());
        QStringList expected;
        for (QString const& name : globalNames)
            expected << plain_open + name + "</span>";
        // After a cleared search the labels keep the theme's text colour; they do not return to
        // the bare names they had when the page was built.
        QCOMPARE(PageTest::visibleLabels(page.globalTable()), expected);
    }

    void defaultButton()
    {
        Settings shared;
        shared.setValue(SettingType::TEXT_SIZE, 20);
        SettingsWidget page(shared);
        QSignalSpy updates(&page, &SettingsWidget::updateSignal);

        // Already at its default: nothing to announce.
        defaultButtonOf(page, QStringLiteral("Default Row Height"))->click();
        QCOMPARE(updates.count(), 0);

        defaultButtonOf(page, QStringLiteral("Text Size"))->click();
        QCOMPARE(updates.count(), 1);
        QCOMPARE(spinOf(page, QStringLiteral("Text Size"))->value(), 13);
        // The main window's records are not the page's: until a file is
        // applied the main window keeps its value.
        QCOMPARE(shared.getValueInt(SettingType::TEXT_SIZE), 20);
    }

    void restoreDefaultsResetsHiddenRows()
    {
        Settings shared;
        shared.setValue(SettingType::TEXT_SIZE, 20);
        shared.setValue(SettingType::SHOW_TAB_BAR, false);
        shared.setValue(SettingType::HEADER_ROWS, 3);
        SettingsWidget page(shared);
        QSignalSpy updates(&page, &SettingsWidget::updateSignal);

        // The query matches no name, so all rows are hidden when the button is clicked; the reset
        // must reach them all the same.
        page.searchEdit()->setText(QStringLiteral("qqqzzz"));
        page.restoreDefaultsButton()->click();
        // One signal for each of the three settings that differed from their defaults; rows
        // already at the default stay silent.
        QCOMPARE(updates.count(), 3);
        QCOMPARE(spinOf(page, QStringLiteral("Text Size"))->value(), 13);
        QVERIFY(toggleOf(page, QStringLiteral("Show Tab Bar")));
        QCOMPARE(spinOf(page, QStringLiteral("Number of Header Rows"))->value(), 1);
        QCOMPARE(shared.getValueInt(SettingType::TEXT_SIZE), 20);
        QCOMPARE(shared.getValueBool(SettingType::SHOW_TAB_BAR), false);

        page.apply();
        // Defaults are written as blank cells, so the restored 13 and 1 read back as empty text.
        QCOMPARE(PageTest::settingInFile(QStringLiteral("Text Size")), QString());
        QCOMPARE(PageTest::settingInFile(QStringLiteral("Number of Header Rows")), QString());
    }

    void spinBoxLimits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<SettingType>("type");
        QTest::addColumn<int>("minimum");
        QTest::newRow("positive") << QStringLiteral("Text Size") << SettingType::TEXT_SIZE << 1;
        QTest::newRow("non-negative") << QStringLiteral("Number of Buffer Rows") << SettingType::BUFFER_ROWS << 0;
        QTest::newRow("any integer") << QStringLiteral("First Row Index") << SettingType::FIRST_ROW_INDEX << -1000000;
    }
    void spinBoxLimits()
    {
        QFETCH(QString, name);
        QFETCH(SettingType, type);
        QFETCH(int, minimum);

        // One value below the lower limit and one above the upper. For Text Size, 0 is shown as 1
        // and 1000001 as 1000000.
        for (int const stored : {minimum - 1, 1000001}) {
            Settings settings;
            settings.setValue(type, stored);
            SettingsWidget page(settings);
            QSpinBox* spin = spinOf(page, name);
            QCOMPARE(spin->minimum(), minimum);
            QCOMPARE(spin->maximum(), 1000000);
            int const clamped = std::clamp(stored, minimum, 1000000);
            QCOMPARE(spin->value(), clamped);

            // Typing past the limits is refused too.
            spin->setValue(minimum - 10);
            QCOMPARE(spin->value(), minimum);
            // Puts back the clamped value before apply. In the first pass that is the minimum
            // already shown, so the editor has not changed since it was built, yet apply writes
            // the clamped number and not the stored one: 1 instead of 0 for Text Size.
            spin->setValue(clamped);

            page.apply();
            Setting const* setting = page.pageSettings().find(name);
            QCOMPARE(setting->value.typeId(), QMetaType::QString);
            QCOMPARE(setting->value.toString(), QString::number(clamped));
            // This works because no clamped value is the default of its setting; a default would
            // be a blank cell.
            QCOMPARE(PageTest::settingInFile(name), QString::number(clamped));
        }
    }

    void integersAreStoredAsDecimalText()
    {
        SettingsWidget page {Settings()};
        spinOf(page, QStringLiteral("Text Size"))->setValue(14);
        spinOf(page, QStringLiteral("First Column Index"))->setValue(-3);
        page.apply();
        for (auto [name, text] : {std::pair("Text Size", "14"), std::pair("First Column Index", "-3")}) {
            Setting const* setting = page.pageSettings().find(QString::fromLatin1(name));
            QCOMPARE(setting->value.typeId(), QMetaType::QString);
            QCOMPARE(setting->value.toString(), QString::fromLatin1(text));
            QCOMPARE(PageTest::settingInFile(QString::fromLatin1(name)), QString::fromLatin1(text));
        }
    }

    void fontFallbacks_data()
    {
        QTest::addColumn<int>("value_family");   // index into the families, -1: not installed
        QTest::addColumn<int>("default_family"); // the same
        QTest::addColumn<int>("shown");
        // The part before the first comma is the family. It is installed here, so the different
        // default family plays no role.
        QTest::newRow("installed value with fields") << 1 << 0 << 1;
        QTest::newRow("default when the value is missing") << -1 << 1 << 1;
        QTest::newRow("first family when both are missing") << -1 << -1 << 0;
    }
    void fontFallbacks()
    {
        QFETCH(int, value_family);
        QFETCH(int, default_family);
        QFETCH(int, shown);
        QStringList const families = QFontDatabase::families();
        if (families.size() < 2)
            QSKIP("needs two installed font families");
        // An index of -1 yields a name taken to be missing on the machine, which forces the next
        // fallback.
        auto family = [&](int index) { return index < 0 ? QStringLiteral("No Such Family Here") : families[index]; };

        Settings settings;
        Setting* font = settings.find(QStringLiteral("Font"));
        font->value = family(value_family) + QStringLiteral(",12,-1,5,50,0,0,0,0,0");
        font->default_value = family(default_family);
        SettingsWidget page(settings);
        auto* combo = qobject_cast<QComboBox*>(editorOf(page, QStringLiteral("Font")));
        QCOMPARE(combo->currentText(), families[shown]);
        QCOMPARE(combo->count(), families.size());
        QCOMPARE(combo->itemData(0, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }

    // The font box falls back to another family when the stored one is not
    // installed, and shows only the family of a value with further fields;
    // applying a change of another setting writes the font as it was. Only a
    // family the user picks replaces it.
    void untouchedFontIsWrittenAsItWas_data()
    {
        QTest::addColumn<QString>("value");    // "%1": the first installed family
        QTest::addColumn<QString>("touch");    // "theme", "text size" or "font"
        QTest::addColumn<QString>("expected"); // "%1": the first family, "%2": the second
        QString const missing = QStringLiteral("No Such Family Here");
        QTest::newRow("missing family, theme changed") << missing << "theme" << missing;
        QTest::newRow("missing family, text size changed") << missing << "text size" << missing;
        QString const with_fields = QStringLiteral("%1,12,-1,5,50,0,0,0,0,0");
        QTest::newRow("installed family with fields, theme changed") << with_fields << "theme" << with_fields;
        QTest::newRow("missing family, another family chosen") << missing << "font" << QStringLiteral("%2");
    }
    void untouchedFontIsWrittenAsItWas()
    {
        QFETCH(QString, value);
        QFETCH(QString, touch);
        QFETCH(QString, expected);
        QStringList const families = QFontDatabase::families();
        if (families.size() < 2)
            QSKIP("needs two installed font families");
        // A value without a placeholder comes back from arg unchanged. The expected %2 needs its
        // own branch, because arg fills the lowest number present and would put the first family
        // there.
        value = value.arg(families[0]);
        expected = expected == QLatin1String("%2") ? families[1] : expected.arg(families[0]);

        Settings settings;
        Setting* font = settings.find(QStringLiteral("Font"));
        font->value = value;
        // With value and default both missing, the box shows the first installed family, so
        // choosing the second is a real change that sends a signal.
        font->default_value = QStringLiteral("Another Missing Sans");
        SettingsWidget page(settings);
        auto* combo = qobject_cast<QComboBox*>(editorOf(page, QStringLiteral("Font")));
        QVERIFY(combo);
        QSignalSpy updates(&page, &SettingsWidget::updateSignal);
        if (touch == QLatin1String("theme"))
            qobject_cast<QComboBox*>(editorOf(page, QStringLiteral("Theme")))->setCurrentText(QStringLiteral("Light"));
        else if (touch == QLatin1String("text size"))
            spinOf(page, QStringLiteral("Text Size"))->setValue(17);
        else
            combo->setCurrentText(families[1]);
        // Exactly one signal shows that the touch changed its editor; a choice that was already
        // shown would send none.
        QCOMPARE(updates.count(), 1);

        page.apply();
        // The record keeps the further fields of an untouched font, while the file gets the part
        // before the first comma.
        QCOMPARE(page.pageSettings().find(QStringLiteral("Font"))->value.toString(), expected);
        // The file holds a font by its family.
        QCOMPARE(PageTest::settingInFile(QStringLiteral("Font")), expected.section(QLatin1Char(','), 0, 0));
        if (touch == QLatin1String("theme"))
            QCOMPARE(PageTest::settingInFile(QStringLiteral("Theme")), QStringLiteral("Light"));
        else if (touch == QLatin1String("text size"))
            QCOMPARE(PageTest::settingInFile(QStringLiteral("Text Size")), QStringLiteral("17"));
    }

    void userThemeIsWrittenByName()
    {
        Settings settings;
        Theme theme = settings.getTheme();
        // Adding a theme does not select it, so Dark stays current. The box then lists six names,
        // Harbour and the five already known.
        theme.addOrReplaceTheme(QStringLiteral("Harbour"), {});
        settings.setTheme(theme);
        SettingsWidget page(settings);
        auto* combo = qobject_cast<QComboBox*>(editorOf(page, QStringLiteral("Theme")));
        QCOMPARE(combo->count(), 6);
        QCOMPARE(combo->currentText(), QStringLiteral("Dark"));
        QSignalSpy updates(&page, &SettingsWidget::updateSignal);
        combo->setCurrentText(QStringLiteral("Harbour"));
        QCOMPARE(updates.count(), 1);

        page.apply();
        QCOMPARE(page.pageSettings().getTheme().name, QStringLiteral("Harbour"));
        QCOMPARE(PageTest::settingInFile(QStringLiteral("Theme")), QStringLiteral("Harbour"));
    }

    void textEditorButton_data()
    {
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("updates");
        QTest::newRow("chosen") << QStringList {QStringLiteral("/usr/bin/vi")} << QStringLiteral("/usr/bin/vi") << 1;
        // An empty answer means the dialog was cancelled: the editor keeps the path it showed and
        // no signal is sent.
        QTest::newRow("cancelled") << QStringList() << QStringLiteral("/usr/bin/gedit") << 0;
    }
    void textEditorButton()
    {
        QFETCH(QStringList, answer);
        QFETCH(QString, shown);
        QFETCH(int, updates);
        FileDialogHelper::Request asked;
        // Answers in place of a real dialog, which would block the test, and keeps the request so
        // that its caption, folder and filter can be checked.
        FileDialogHelper::setAnswerer([&](FileDialogHelper::Request const& request) {
            asked = request;
            return answer;
        });
        SettingsWidget page {Settings()};
        QWidget* editor = editorOf(page, QStringLiteral("Text Editor"));
        QSignalSpy spy(&page, &SettingsWidget::updateSignal);
        // The editor is a container holding a line edit and a button, so both are looked up as its
        // children.
        editor->findChild<QPushButton*>()->click();
        QCOMPARE(asked.caption, QStringLiteral("Select a text editor."));
        QCOMPARE(asked.dir, QStringLiteral("/bin/"));
        QCOMPARE(asked.filter, QStringLiteral("Any files(*)"));
        QCOMPARE(editor->findChild<QLineEdit*>()->text(), shown);
        QCOMPARE(spy.count(), updates);
    }

    void propagatedSettingsKeepTheEdits()
    {
        // A new set of records arrives after construction (the window hands
        // over the main window's settings); the rows follow it and apply
        // writes what the editors show.
        SettingsWidget page {Settings()};
        // The page is edited before the new records arrive. They carry 11, the spin box still
        // shows 17, and apply must write the 17 without touching the 11 in the records passed in.
        spinOf(page, QStringLiteral("Text Size"))->setValue(17);
        Settings arriving;
        arriving.setValue(SettingType::TEXT_SIZE, 11);
        page.propagateSettings(arriving);
        page.apply();
        QCOMPARE(PageTest::settingInFile(QStringLiteral("Text Size")), QStringLiteral("17"));
        QCOMPARE(arriving.getValueInt(SettingType::TEXT_SIZE), 11);
    }
};

// The page consists of widgets, which need a QApplication; QTEST_MAIN creates one when Qt Widgets
// is linked. The moc output follows because the class is defined in a .cpp file.
QTEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
