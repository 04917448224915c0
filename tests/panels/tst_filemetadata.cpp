/*
 * Drives a FileMetadataWidget through its child widgets and compares what it shows, what it sends
 * and what it leaves on disk with the table behind it. Before each test or data row, init() makes
 * a new temporary folder and panel; openTable() then opens a view over a file there, points the
 * panel at its model and fills it. A test usually changes the model through access(), calls
 * populateWithData() again, works a control found by object name, and reads widget texts, signal
 * spies or files. Apart from the read-only test, no signal is connected to a table, so the tests
 * see the panel's requests and not their effect. A spy counts only from its creation, so it stands
 * after any setup whose signals must not count.
 */
#include <functional>
#include <memory>

#include <QtCore/QLocale>
#include <QtCore/QMetaMethod>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>

#include "../view/viewtestutil.h"
#include "clippedwidgets.h"
#include "coremetatypes.h"
#include "filemetadatawidget.h"
#include "inputdialog.h"
#include "modeltestaccess.h"
#include "msgbox.h"
#include "togglebutton.h"
#include "togglebuttonbase.h"

// The file metadata panel: what it shows of a table, that filling it sends
// nothing to any table, the signals of the save side with the ASCII
// separated values convention, reloading, and the rename flow through the
// dialog seams.

using ModelChange = std::function<void(TableModel&)>;
// Lets QVariant hold a ModelChange, which the test table needs: addColumn<ModelChange>() and
// QFETCH(ModelChange, ...) store and read each cell by its metatype. The macro has to stand
// outside any namespace and before the first use.
Q_DECLARE_METATYPE(ModelChange)

namespace {

// The character a table holds as its save delimiter under the ASCII separated values convention.
// The panel shows it as "Unit Separator", and visible() writes it as "<us>".
const QString kUs = QString(QChar(0x1F));

// Searches the panel's whole widget tree, so nesting inside group boxes or layouts doesn't matter.
// The result is null unless a descendant has both this object name and a type that casts to T; a
// widget renamed in the panel therefore has to be renamed in the tests too.
template <typename T> T* child(FileMetadataWidget& panel, QString const& name)
{
    return panel.findChild<T*>(name);
}

QComboBox* combo(FileMetadataWidget& panel, QString const& name)
{
    return child<QComboBox>(panel, name);
}
QSpinBox* spin(FileMetadataWidget& panel, QString const& name)
{
    return child<QSpinBox>(panel, name);
}
QLabel* label(FileMetadataWidget& panel, QString const& name)
{
    return child<QLabel>(panel, name);
}
QPushButton* button(FileMetadataWidget& panel, QString const& name)
{
    return child<QPushButton>(panel, name);
}
// The object name belongs to the outer ToggleButton, while the checked state and the mouse clicks
// belong to its inner toggle_switch, so the tests need the inner one. Null passes through when no
// such button exists.
ToggleButtonBase* toggle(FileMetadataWidget& panel, QString const& name)
{
    ToggleButton* button = child<ToggleButton>(panel, name);
    return button ? button->toggle_switch : nullptr;
}

// Makes control characters readable in logs and failure messages: a tab becomes "<tab>" and 0x1F
// becomes "<us>", anything else stays as it is. The text comes by value, so the caller's string
// isn't changed.
QString visible(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1String("<tab>"));
    text.replace(QChar(0x1F), QLatin1String("<us>"));
    return text;
}

// Every signal the panel declares, each with its own spy.
struct AllSignals {
    // Finds the signals through the meta object instead of a written list, so a signal added to
    // the panel is watched without a change here.
    explicit AllSignals(FileMetadataWidget* panel)
    {
        QMetaObject const* meta = panel->metaObject();
        // methodOffset() is the index of the first method the panel's own class declares; starting
        // there leaves out what it inherits, such as QObject::destroyed. The range still holds
        // slots and other invokable methods, hence the test of the method type.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                spies.push_back(std::make_unique<QSignalSpy>(panel, meta->method(i)));
        }
    }
    // Adds up the emissions of all spies since they were made. Zero means that the panel has sent
    // none of its own signals in that time.
    int total() const
    {
        int sum = 0;
        for (auto const& spy : spies)
            sum += spy->count();
        return sum;
    }
    // QSignalSpy is a QObject and can't be copied or moved, so the vector holds pointers to the
    // spies.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

// The four save signals, in the order they came.
struct SaveSignals {
    // The lambdas keep this pointer, and the connections last as long as the panel. The object
    // must therefore stay where it was built, and the panel must send no save signal once it is
    // gone.
    explicit SaveSignals(FileMetadataWidget* panel)
    {
        // The four connections are direct and write to one list, which is how the order across
        // different signals can be compared. Separate spies would give only a count for each.
        QObject::connect(panel, &FileMetadataWidget::delimiterSaveChangedSignal,
                         [this](QString d) { log << QStringLiteral("delimiter ") + visible(d); });
        // Enum values are logged as plain numbers. They are the values of LineEndingType and not
        // the indexes of the combo box: the record separator is logged as 4 but sits at index 2.
        QObject::connect(panel, &FileMetadataWidget::lineEndingSaveChangedSignal,
                         [this](LineEndingType l) { log << QStringLiteral("line ending %1").arg(int(l)); });
        QObject::connect(panel, &FileMetadataWidget::parsingStandardSaveChangedSignal,
                         [this](ParsingStandard p) { log << QStringLiteral("standard %1").arg(int(p)); });
        QObject::connect(panel, &FileMetadataWidget::encodingSavedChangedSignal,
                         [this](EncodingType e) { log << QStringLiteral("encoding %1").arg(int(e)); });
    }
    QStringList log;
};

// What the panel shows of the table settings and save parameters.
QStringList shown(FileMetadataWidget& panel)
{
    // Each entry is "object name=value", so a failed comparison tells which control is wrong. The
    // entries must come in the same order as in expected(), because the two lists are compared
    // position by position.
    QStringList out;
    for (QString const name :
         {"readOnlyToggle", "headerRowsFrozenToggle", "headerRowsHighlightedToggle", "headerColsFrozenToggle",
          "headerColsHighlightedToggle", "autoFitRowsToggle", "autoFitColsToggle"})
        out << name + QStringLiteral("=") + (toggle(panel, name)->isChecked() ? "on" : "off");
    for (QString const name : {"headerRowsSpin", "headerColsSpin", "maxRowSizeSpin", "maxColSizeSpin",
                               "firstRowIndexSpin", "firstColIndexSpin"})
        out << name + QStringLiteral("=") + QString::number(spin(panel, name)->value());
    // Combo boxes are compared by the text the user sees and not by index, so a wrong label fails
    // as well as a wrong choice.
    for (QString const name : {"loadDelimiterCombo", "saveDelimiterCombo", "saveLineEndingCombo", "loadEncodingCombo",
                               "saveEncodingCombo", "loadParsingStandardCombo", "saveParsingStandardCombo"})
        out << name + QStringLiteral("=") + visible(combo(panel, name)->currentText());
    return out;
}

// The same, as the table's own values give them.
QStringList expected(TableModel const& m)
{
    auto onOff = [](bool b) { return QString(b ? "on" : "off"); };
    QStringList out;
    // Reads the table directly and never the panel, which makes it usable in two ways: as the
    // values shown() must match, and as a snapshot to prove that a table was left alone.
    out << "readOnlyToggle=" + onOff(access(m).readOnly())
        << "headerRowsFrozenToggle=" + onOff(access(m).freezeHeaderRows())
        << "headerRowsHighlightedToggle=" + onOff(access(m).highlightHeaderRows())
        << "headerColsFrozenToggle=" + onOff(access(m).freezeHeaderColumns())
        << "headerColsHighlightedToggle=" + onOff(access(m).highlightHeaderColumns())
        << "autoFitRowsToggle=" + onOff(access(m).autoFitRowHeight())
        << "autoFitColsToggle=" + onOff(access(m).autoFitColumnWidth());
    out << QStringLiteral("headerRowsSpin=%1").arg(m.numVisibleHeaderRows)
        << QStringLiteral("headerColsSpin=%1").arg(access(m).numHeaderCols())
        << QStringLiteral("maxRowSizeSpin=%1").arg(access(m).maxRowHeight())
        << QStringLiteral("maxColSizeSpin=%1").arg(access(m).maxColumnWidth())
        << QStringLiteral("firstRowIndexSpin=%1").arg(access(m).firstRowIndex())
        << QStringLiteral("firstColIndexSpin=%1").arg(access(m).firstColIndex());
    // The save delimiter is asked first: with the unit separator the box must show "Record
    // Separator", whatever line ending the table holds. Otherwise WINDOWS gives CRLF and any other
    // value gives LF. A table with ";" and WINDOWS, for example, gives "CRLF (Windows)".
    const QString line_ending = access(m).saveDelimiter() == kUs ? QStringLiteral("Record Separator")
        : access(m).lineEnding() == LineEndingType::WINDOWS      ? QStringLiteral("CRLF (Windows)")
                                                                 : QStringLiteral("LF (Mac/Linux)");
    // The table keeps separate delimiters for loading and saving, but one encoding and one parsing
    // standard, so those two appear on both sides with the same value.
    out << "loadDelimiterCombo=" + visible(Utilities::convertDelimiterFromActualToShortReadable(access(m).delimiter()))
        << "saveDelimiterCombo="
            + visible(Utilities::convertDelimiterFromActualToShortReadable(access(m).saveDelimiter()))
        << "saveLineEndingCombo=" + line_ending
        << "loadEncodingCombo=" + Utilities::convertEncodingTypeToString(access(m).encoding())
        << "saveEncodingCombo=" + Utilities::convertEncodingTypeToString(access(m).encoding())
        << "loadParsingStandardCombo=" + Utilities::convertParsingStandardToString(access(m).parsingStandard())
        << "saveParsingStandardCombo=" + Utilities::convertParsingStandardToString(access(m).parsingStandard());
    return out;
}

// Sets the three values that make up the convention straight on the table, with no panel control
// involved. They belong together: with only some of them set, the table would be in a mixed state.
void saveAsAsciiSeparatedValues(TableModel& m)
{
    access(m).saveDelimiter() = kUs;
    access(m).lineEnding() = LineEndingType::RECORD_SEPARATOR;
    access(m).parsingStandard() = ParsingStandard::ASCII_SEPARATED_VALUES;
}

// Stands in for the user at the rename dialog and the message boxes: each
// dialog gets the next scripted name (none left: cancelled), each box the
// next scripted button text.
struct Seams {
    // Both answerers are set for the classes as a whole, not for one dialog, and they keep this
    // pointer. Use one Seams at a time, and create it before the click that opens a dialog.
    Seams()
    {
        InputDialog::setAnswerer([this](InputDialog& dialog) {
            // Noted before the answer is filled in, so the third part is the text the dialog
            // opened with and not the scripted name.
            dialogs << dialog.windowTitle() + QStringLiteral(" | ") + dialog.labelText() + QStringLiteral(" | ")
                    + dialog.textValue();
            if (names.isEmpty())
                return false;
            dialog.setTextValue(names.takeFirst());
            return true;
        });
        MsgBox::setAnswerer([this](MsgBox& box) -> QAbstractButton* {
            boxes << box.text();
            informative << box.informativeText();
            QStringList texts;
            for (QAbstractButton* b : box.buttons())
                texts << b->text();
            buttons << texts;
            defaults << (box.defaultButton() ? box.defaultButton()->text() : QString());
            // A box with a single button only informs, so it is answered at once and uses up no
            // scripted click. The clicks list thus holds answers to real questions only.
            if (box.buttons().size() == 1)
                return box.buttons().front();
            // With no click left the answer is null, which stands for closing the box without
            // choosing a button, as Escape does.
            return clicks.isEmpty() ? nullptr : box.buttonWithText(clicks.takeFirst());
        });
    }
    // Takes the answerers away again, since they would otherwise point to a destroyed object when
    // the next dialog opens.
    ~Seams()
    {
        InputDialog::setAnswerer({});
        MsgBox::setAnswerer({});
    }
    QStringList names;
    QStringList clicks;
    QStringList dialogs;
    QStringList boxes;
    QStringList informative;
    QList<QStringList> buttons;
    QStringList defaults;
};

} // namespace

// Qt Test runs the private slots as tests in the order of declaration. A slot ending in _data
// fills the table of rows for the test of the same name, and init() and cleanup() run around every
// single row. A new test must be declared among the private slots or it won't run.
class TestFileMetadata : public QObject {
    Q_OBJECT

private slots:
    // The expected sizes, such as "1,023 bytes" and "1.0 KB", need a comma between groups and a
    // decimal point. Fixing the default locale before any panel exists keeps the results the same
    // on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init();
    void cleanup();

    void optionLists();
    void controlLimits_data();
    void controlLimits();
    void populatingSendsNothing();
    void outOfRangeValuesShowClamped_data();
    void outOfRangeValuesShowClamped();
    void encodingOutsideTheList_data();
    void encodingOutsideTheList();
    void sizeText_data();
    void sizeText();
    void sizeLabelShowsTheFileSize_data();
    void sizeLabelShowsTheFileSize();
    void dimensionsChangeOnlyOnSave();
    void namesShowAsPlainText();
    void unsavedTableAndContext();
    void asciiSeparatedValuesChain();
    void typedUnitSeparator_data();
    void typedUnitSeparator();
    void saveDelimiterItems_data();
    void saveDelimiterItems();
    void userControlsEmit();
    void refusedReadOnlySpringsBack_data();
    void refusedReadOnlySpringsBack();
    void reload_data();
    void reload();
    void rename_data();
    void rename();
    void overwriteNeverRemovesTheTablesOwnFile();
    void overwriteOfAFolderIsRefused();
    void textsFitTheDefaultWidth();

private:
    // A table over `name` in the temporary folder ("a,b,c\n1,2,3\n" unless
    // the file exists), shown in the panel.
    TableView* openTable(QString const& name);

    // Declared before the panel and the tables and so destroyed after them, should cleanup() not
    // have run. The tables' files lie in this folder.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FileMetadataWidget> panel;
    // Owns every view opened during a test. The views are held by pointer, so the TableView* that
    // openTable() gave out stays valid when a later call makes the vector grow.
    std::vector<std::unique_ptr<TableView>> tables;
};

void TestFileMetadata::textsFitTheDefaultWidth()
{
    // The panel as the main window holds it: in a scroll area that never
    // scrolls sideways, 380 px wide unless the panel needs more.
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Filled before it is measured, because the long file name is one of the texts that might not
    // fit.
    QVERIFY(openTable(QStringLiteral("a rather long file name for the panel.csv")));
    FileMetadataWidget* shown = panel.get();
    // The scroll area owns its widget from here on. Without the takeWidget() at the end, both the
    // area and the fixture's unique_ptr would delete the panel.
    area.setWidget(shown);
    // The panel's own minimum wins over 380 when it is larger. A minimum of 410, for instance,
    // gives an area 410 wide, so the test asks whether the texts fit in the width the panel claims
    // to need.
    int const width = std::max(380, shown->minimumSizeHint().width());
    area.resize(width, 2000);
    // Takes the width of the viewport and not of the area, since a vertical scroll bar or a frame
    // would use up part of it. With the width fixed, adjustSize() can then only settle the height.
    shown->setFixedWidth(area.viewport()->width());
    shown->adjustSize();
    area.show();
    // Layouts get their final geometry when the window is shown, so nothing is measured before
    // that.
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QStringList const clipped = clippedTextWidgets(shown);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    // These two buttons are also checked against their own size hints, which cover the margins
    // around the text as well as the text itself.
    QStringList const names = {QStringLiteral("renameButton"), QStringLiteral("moveButton")};
    for (QString const& name : names) {
        auto const* button = shown->findChild<QPushButton*>(name);
        QVERIFY(button);
        QVERIFY2(
            button->width() >= button->sizeHint().width(),
            qPrintable(QStringLiteral("%1: %2 < %3").arg(name).arg(button->width()).arg(button->sizeHint().width())));
    }
    // The fixture deletes the panel.
    area.takeWidget();
}

// Makes a new folder and panel for each row, so no file, setting or connection carries over from
// one row to the next.
void TestFileMetadata::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    panel = std::make_unique<FileMetadataWidget>();
}

// The order counts: the panel refers to the model of a table and goes first, then the views, and
// last the folder that holds their files.
void TestFileMetadata::cleanup()
{
    panel.reset();
    tables.clear();
    dir.reset();
}

// Each call makes the new table the panel's current one, while the earlier tables stay open. An
// empty name gives a table without a file. The result is null when the view can't be made, and the
// panel then keeps its former table.
TableView* TestFileMetadata::openTable(QString const& name)
{
    auto view = ViewTestUtil::fileView(dir->path(), name);
    if (!view)
        return nullptr;
    tables.push_back(std::move(view));
    TableView* table = tables.back().get();
    // Setting the model alone changes nothing on screen; populateWithData() must follow each time
    // the model or its settings change.
    panel->table_model = table->getModel();
    panel->populateWithData();
    return table;
}

void TestFileMetadata::optionLists()
{
    // The order is part of the test, as a position in this list is also the index in both encoding
    // boxes. There are 5 named entries, 28 from the values 11 to 38, and 5 more below, 38 in all.
    std::vector<EncodingType> encodings {EncodingType::UTF_8, EncodingType::UTF_16BE, EncodingType::UTF_16LE,
                                         EncodingType::UTF_32LE, EncodingType::UTF_32BE};
    for (int value = 11; value <= 38; ++value)
        encodings.push_back(EncodingType(value));
    // 40 comes before 39 on purpose. The 33 entries so far fill the indexes 0 to 32, so 40 lands
    // at 33 as "Big5 (Chinese)", 39 at 34 as "Big5-HKSCS (Chinese)", and 43 at 37 as "KOI8-R
    // (Russian)".
    for (int value : {40, 39, 41, 42, 43})
        encodings.push_back(EncodingType(value));
    QCOMPARE(panel->encodingList(), encodings);
    QCOMPARE(int(encodings.size()), 38);

    for (QString const name : {"loadEncodingCombo", "saveEncodingCombo"}) {
        QComboBox* box = combo(*panel, name);
        QVERIFY(box);
        QCOMPARE(box->count(), 38);
        QCOMPARE(box->itemText(0), QStringLiteral("UTF-8"));
        QCOMPARE(box->itemText(33), QStringLiteral("Big5 (Chinese)"));
        QCOMPARE(box->itemText(34), QStringLiteral("Big5-HKSCS (Chinese)"));
        QCOMPARE(box->itemText(37), QStringLiteral("KOI8-R (Russian)"));
    }
    QCOMPARE(combo(*panel, "loadDelimiterCombo")->itemText(0), QStringLiteral("(auto)"));
    // One entry more than the save list below, which has seven and offers no "(auto)": detection
    // makes sense only when reading.
    QCOMPARE(combo(*panel, "loadDelimiterCombo")->count(), 8);
    QStringList save_delimiters;
    for (int i = 0; i < combo(*panel, "saveDelimiterCombo")->count(); ++i)
        save_delimiters << combo(*panel, "saveDelimiterCombo")->itemText(i);
    QCOMPARE(save_delimiters, (QStringList {",", "tab", ";", "|", "space", "Unit Separator", "(none)"}));
    QCOMPARE(combo(*panel, "saveLineEndingCombo")->itemText(2), QStringLiteral("Record Separator"));
    QCOMPARE(combo(*panel, "saveParsingStandardCombo")->itemText(4), QStringLiteral("ASCII Separated Values"));
    // Both delimiter boxes take typed text, so a delimiter need not be in the list. The encoding
    // has to be one of the entries.
    QVERIFY(combo(*panel, "loadDelimiterCombo")->isEditable());
    QVERIFY(combo(*panel, "saveDelimiterCombo")->isEditable());
    QVERIFY(!combo(*panel, "saveEncodingCombo")->isEditable());
    for (QComboBox* box : panel->findChildren<QComboBox*>())
        QCOMPARE(box->size(), QSize(190, 22));

    // The initial values, before any table.
    QCOMPARE(label(*panel, "fileNameLabel")->text(), QStringLiteral("(untitled)"));
    QCOMPARE(label(*panel, "sizeLabel")->text(), QStringLiteral("-"));
    // Starts at 1 because that is the lowest value this box allows; the index boxes reach below
    // zero and can start at 0.
    QCOMPARE(spin(*panel, "maxRowSizeSpin")->value(), 1);
    QCOMPARE(spin(*panel, "firstRowIndexSpin")->value(), 0);
    QVERIFY(!toggle(*panel, "readOnlyToggle")->isChecked());
    QCOMPARE(combo(*panel, "saveEncodingCombo")->currentIndex(), 0);
}

void TestFileMetadata::controlLimits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::newRow("header rows") << "headerRowsSpin" << 0 << 100;
    QTest::newRow("header columns") << "headerColsSpin" << 0 << 100;
    QTest::newRow("max row size") << "maxRowSizeSpin" << 1 << 10000;
    QTest::newRow("max column size") << "maxColSizeSpin" << 1 << 10000;
    QTest::newRow("first row") << "firstRowIndexSpin" << -1000 << 1000;
    QTest::newRow("first column") << "firstColIndexSpin" << -1000 << 1000;
}

// Opens no table: the limits belong to the panel from its construction and don't depend on what it
// shows.
void TestFileMetadata::controlLimits()
{
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QSpinBox* box = spin(*panel, name);
    QVERIFY(box);
    QCOMPARE(box->minimum(), minimum);
    QCOMPARE(box->maximum(), maximum);
    QCOMPARE(box->size(), QSize(50, 20));
}

void TestFileMetadata::populatingSendsNothing()
{
    AllSignals all(panel.get());
    // Guards the helper as much as the panel. If the spies were not found, a total of 0 would
    // prove nothing. The number has to be changed whenever the panel gains or loses a signal.
    QCOMPARE(int(all.spies.size()), 21);

    TableView* a = openTable(QStringLiteral("a.csv"));
    TableView* b = openTable(QStringLiteral("b.csv"));
    QVERIFY(a && b);
    TableModel& ma = *a->getModel();
    TableModel& mb = *b->getModel();
    // A: saved as ASCII separated values, read-only, every flag on.
    saveAsAsciiSeparatedValues(ma);
    // Differs from the save delimiter set just before, so a panel that mixed up its load and save
    // boxes would fail.
    access(ma).delimiter() = QStringLiteral("\t");
    access(ma).encoding() = EncodingType::WINDOWS_1252;
    access(ma).readOnly() = true;
    // The accessors return references, so one chained assignment sets all four flags.
    access(ma).freezeHeaderRows() = access(ma).freezeHeaderColumns() = access(ma).autoFitRowHeight() =
        access(ma).autoFitColumnWidth() = true;
    access(ma).highlightHeaderRows() = access(ma).highlightHeaderColumns() = true;
    // The numbers differ from those of the second table, and from one control to the next where it
    // matters, so a value left over from the other table or shown in the wrong box is noticed.
    ma.numVisibleHeaderRows = 3;
    access(ma).numHeaderCols() = 2;
    access(ma).maxRowHeight() = 90;
    access(ma).maxColumnWidth() = 400;
    access(ma).firstRowIndex() = -5;
    access(ma).firstColIndex() = 7;
    // B: a plain comma file with CRLF, every flag off.
    access(mb).saveDelimiter() = access(mb).delimiter() = QStringLiteral(";");
    // The opposite of the first table in each respect: an ordinary line ending, another standard
    // and encoding, and the flags off. A switch between the two has to move every control.
    access(mb).lineEnding() = LineEndingType::WINDOWS;
    access(mb).parsingStandard() = ParsingStandard::SPARSE_QUOTES;
    access(mb).encoding() = EncodingType::BIG5;
    access(mb).readOnly() = false;
    access(mb).freezeHeaderRows() = access(mb).freezeHeaderColumns() = access(mb).autoFitRowHeight() =
        access(mb).autoFitColumnWidth() = false;
    access(mb).highlightHeaderRows() = access(mb).highlightHeaderColumns() = false;
    mb.numVisibleHeaderRows = 0;
    access(mb).numHeaderCols() = 0;
    access(mb).maxRowHeight() = 20;
    access(mb).maxColumnWidth() = 30;
    access(mb).firstRowIndex() = 1;
    access(mb).firstColIndex() = 1;
    // Taken before the panel is filled from either table again, to compare with at the end.
    const QStringList a_values = expected(ma);
    const QStringList b_values = expected(mb);

    // Goes back and forth so that each table is shown after the other, in both directions and more
    // than once. A control that is updated only the first time, or only towards one of the two,
    // would keep a wrong value.
    for (TableView* table : {a, b, a, b, a}) {
        panel->table_model = table->getModel();
        panel->populateWithData();
        QCOMPARE(shown(*panel), expected(*table->getModel()));
    }
    // Setting a spin box or combo box from code makes Qt send its change signals just as a user's
    // edit does. A total of 0 therefore shows that the panel holds its own signals back while it
    // fills itself.
    QCOMPARE(all.total(), 0);
    // Neither table took a value of the other.
    QCOMPARE(expected(ma), a_values);
    QCOMPARE(expected(mb), b_values);
}

void TestFileMetadata::outOfRangeValuesShowClamped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ModelChange>("change");
    QTest::addColumn<int>("shown_value");
    // Kept apart from the shown value because the two must differ: the box stops at its limit
    // while the table keeps the number it had.
    QTest::addColumn<ModelChange>("check"); // verifies the table kept its value

    // Shown as the nearest limit from controlLimits_data(): 150 becomes 100, 0 becomes 1, 20000
    // becomes 10000 and -5000 becomes -1000.
    QTest::newRow("150 header rows") << "headerRowsSpin"
                                     << ModelChange([](TableModel& m) { m.numVisibleHeaderRows = 150; }) << 100
                                     << ModelChange([](TableModel& m) { QCOMPARE(m.numVisibleHeaderRows, 150); });
    QTest::newRow("150 header columns") << "headerColsSpin"
                                        << ModelChange([](TableModel& m) { access(m).numHeaderCols() = 150; }) << 100
                                        << ModelChange([](TableModel& m) { QCOMPARE(access(m).numHeaderCols(), 150); });
    QTest::newRow("max row size 0") << "maxRowSizeSpin"
                                    << ModelChange([](TableModel& m) { access(m).maxRowHeight() = 0; }) << 1
                                    << ModelChange([](TableModel& m) { QCOMPARE(access(m).maxRowHeight(), 0); });
    QTest::newRow("max column size 20000")
        << "maxColSizeSpin" << ModelChange([](TableModel& m) { access(m).maxColumnWidth() = 20000; }) << 10000
        << ModelChange([](TableModel& m) { QCOMPARE(access(m).maxColumnWidth(), 20000); });
    QTest::newRow("first row -5000") << "firstRowIndexSpin"
                                     << ModelChange([](TableModel& m) { access(m).firstRowIndex() = -5000; }) << -1000
                                     << ModelChange([](TableModel& m) { QCOMPARE(access(m).firstRowIndex(), -5000); });
}

void TestFileMetadata::outOfRangeValuesShowClamped()
{
    QFETCH(QString, name);
    QFETCH(ModelChange, change);
    QFETCH(int, shown_value);
    QFETCH(ModelChange, check);
    TableView* table = openTable(QStringLiteral("a.csv"));
    QVERIFY(table);
    // Created after openTable(), so it counts only the refill with the value outside the range.
    AllSignals all(panel.get());
    change(*table->getModel());
    panel->populateWithData();
    QCOMPARE(spin(*panel, name)->value(), shown_value);
    QCOMPARE(all.total(), 0);
    // A QCOMPARE that fails inside the lambda leaves only the lambda, but Qt Test still records
    // the test as failed. It is the last statement, so nothing runs on after such a failure.
    check(*table->getModel());
}

// The encodings that encodingList() doesn't offer. A table can hold them, yet neither box has an
// entry for them. The rows are named by the number of the enum value.
void TestFileMetadata::encodingOutsideTheList_data()
{
    QTest::addColumn<EncodingType>("encoding");
    for (EncodingType e : {EncodingType::UTF_16, EncodingType::UTF_16_DETECTED_BE, EncodingType::UTF_16_DETECTED_LE,
                           EncodingType::UTF_32, EncodingType::UTF_32_DETECTED_BE, EncodingType::UTF_32_DETECTED_LE})
        QTest::addRow("%d", int(e)) << e;
}

void TestFileMetadata::encodingOutsideTheList()
{
    QFETCH(EncodingType, encoding);
    TableView* table = openTable(QStringLiteral("a.csv"));
    QVERIFY(table);
    // Another entry first, so that falling back moves both boxes.
    access(*table->getModel()).encoding() = EncodingType::KOI8_R;
    panel->populateWithData();
    // Makes sure that the boxes have really left the first entry. Otherwise the "UTF-8" expected
    // below might just be the start value that nobody touched.
    QCOMPARE(combo(*panel, "saveEncodingCombo")->currentText(), QStringLiteral("KOI8-R (Russian)"));

    AllSignals all(panel.get());
    access(*table->getModel()).encoding() = encoding;
    panel->populateWithData();
    // An encoding with no entry shows as the first one in both boxes, but only on screen: the last
    // check reads the table's own value, which must be the unlisted one.
    QCOMPARE(combo(*panel, "loadEncodingCombo")->currentText(), QStringLiteral("UTF-8"));
    QCOMPARE(combo(*panel, "saveEncodingCombo")->currentText(), QStringLiteral("UTF-8"));
    QCOMPARE(all.total(), 0);
    QCOMPARE(access(*table->getModel()).encoding(), encoding);
}

// Each unit is 1024 of the one before, and the rows sit on both sides of the steps: 1023 stays in
// bytes, 1024 becomes 1.0 KB.
void TestFileMetadata::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0 bytes";
    QTest::newRow("1023") << qint64(1023) << "1,023 bytes";
    QTest::newRow("1024") << qint64(1024) << "1.0 KB (1,024 bytes)";
    // The unit is chosen from the exact byte count and the rounding comes after. 1048575 is one
    // byte short of a megabyte, so it stays in KB, and 1048575 / 1024 = 1023.999 is then rounded
    // to 1,024.0.
    QTest::newRow("1048575") << qint64(1048575) << "1,024.0 KB (1,048,575 bytes)";
    QTest::newRow("1048576") << qint64(1048576) << "1.0 MB (1,048,576 bytes)";
    QTest::newRow("1.5 GB") << qint64(1610612736) << "1.5 GB (1,610,612,736 bytes)";
    QTest::newRow("1 TB") << Q_INT64_C(1099511627776) << "1.0 TB (1,099,511,627,776 bytes)";
    // TB is the largest unit: 2048 times 1099511627776 bytes shows as 2,048.0 TB and doesn't move
    // on to a further one. Numbers this large need the 64-bit constant macro.
    QTest::newRow("2048 TB") << Q_INT64_C(2251799813685248) << "2,048.0 TB (2,251,799,813,685,248 bytes)";
}

void TestFileMetadata::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(FileMetadataWidget::sizeText(bytes), text);
}

void TestFileMetadata::sizeLabelShowsTheFileSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("1023") << qint64(1023) << "1,023 bytes";
    QTest::newRow("1024") << qint64(1024) << "1.0 KB (1,024 bytes)";
    QTest::newRow("1048575") << qint64(1048575) << "1,024.0 KB (1,048,575 bytes)";
    QTest::newRow("1048576") << qint64(1048576) << "1.0 MB (1,048,576 bytes)";
}

void TestFileMetadata::sizeLabelShowsTheFileSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    TableView* table = openTable(QStringLiteral("a.csv"));
    QVERIFY(table);
    // Changes the file on disk behind the open table. The label must follow at the next fill, so
    // the size has to be read from the file each time and not remembered from loading.
    QVERIFY(QFile::resize(dir->filePath(QStringLiteral("a.csv")), bytes));
    panel->populateWithData();
    QCOMPARE(label(*panel, "sizeLabel")->text(), text);
    QCOMPARE(label(*panel, "fileNameLabel")->text(), QStringLiteral("a.csv"));
    // The folder is shown as an absolute path, without the file name.
    QCOMPARE(label(*panel, "folderLabel")->text(), QFileInfo(dir->path()).absoluteFilePath());
}

void TestFileMetadata::dimensionsChangeOnlyOnSave()
{
    TableView* table = openTable(QStringLiteral("a.csv"));
    QVERIFY(table);
    QCOMPARE(label(*panel, "dimensionsLabel")->text(), QStringLiteral("2 rows x 3 columns"));
    TableModel* model = table->getModel();
    // The rows exist only in memory at this point. The label describes the file, so another fill
    // must still give the old two rows.
    QVERIFY(model->insertRows(0, 2));
    panel->populateWithData();
    QCOMPARE(label(*panel, "dimensionsLabel")->text(), QStringLiteral("2 rows x 3 columns"));
    QVERIFY(model->saveCSV(false, false));
    panel->populateWithData();
    // Takes the row count from the model instead of a fixed number. The check after it makes sure
    // that this count really grew, since otherwise the old label would pass too.
    QCOMPARE(label(*panel, "dimensionsLabel")->text(), QStringLiteral("%1 rows x 3 columns").arg(model->rowCountRaw()));
    QVERIFY(model->rowCountRaw() > 2);
}

void TestFileMetadata::namesShowAsPlainText()
{
    // Names cannot hold "/": unclosed tags, which rich text would still
    // take for markup.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("<i>folder")));
    // The folder must exist already, because the name given here has a folder part. As rich text,
    // "<b>" would vanish and "&amp;" would show as "&"; both must appear exactly as in the file
    // name.
    TableView* table = openTable(QStringLiteral("<i>folder/<b>bold &amp; x.csv"));
    QVERIFY(table);
    QCOMPARE(label(*panel, "fileNameLabel")->textFormat(), Qt::PlainText);
    QCOMPARE(label(*panel, "folderLabel")->textFormat(), Qt::PlainText);
    QCOMPARE(label(*panel, "fileNameLabel")->text(), QStringLiteral("<b>bold &amp; x.csv"));
    // Only the end is compared, as the temporary folder has a different name in each run.
    QVERIFY(label(*panel, "folderLabel")->text().endsWith(QStringLiteral("/<i>folder")));
}

void TestFileMetadata::unsavedTableAndContext()
{
    TableView* saved = openTable(QStringLiteral("a.csv"));
    QVERIFY(saved);
    // The flags add up: TABLE switches the panel on as a whole, and FILE_BACKED adds the controls
    // that need a file on disk.
    panel->setContext(Context::TABLE | Context::FILE_BACKED);
    QVERIFY(button(*panel, "renameButton")->isEnabled());

    // The context still says FILE_BACKED here, so it is the filling from a table without a file
    // that must switch off the buttons and the load boxes.
    TableView* unsaved = openTable(QString());
    QVERIFY(unsaved);
    QCOMPARE(label(*panel, "fileNameLabel")->text(), QStringLiteral("(unsaved)"));
    for (QString const name : {"folderLabel", "sizeLabel", "dimensionsLabel"})
        QCOMPARE(label(*panel, name)->text(), QStringLiteral("-"));
    for (QString const name : {"renameButton", "moveButton", "reloadButton"})
        QVERIFY2(!button(*panel, name)->isEnabled(), qPrintable(name));
    for (QString const name : {"loadDelimiterCombo", "loadEncodingCombo", "loadParsingStandardCombo"})
        QVERIFY2(!combo(*panel, name)->isEnabled(), qPrintable(name));
    // Saving and the table settings work without a file, so these controls stay usable.
    QVERIFY(button(*panel, "saveButton")->isEnabled());
    QVERIFY(combo(*panel, "saveDelimiterCombo")->isEnabled());
    QVERIFY(toggle(*panel, "readOnlyToggle")->isEnabled());

    // The window's context: no table disables the whole panel.
    panel->setContext(Context::NONE);
    QVERIFY(!panel->isEnabled());
    panel->setContext(Context::TABLE);
    QVERIFY(panel->isEnabled());
    QVERIFY(!button(*panel, "renameButton")->isEnabled());
    // The panel still holds the unsaved table. The buttons come on all the same, since
    // setContext() goes by the flags it is given and not by the table.
    panel->setContext(Context::TABLE | Context::FILE_BACKED);
    QVERIFY(button(*panel, "renameButton")->isEnabled());
    QVERIFY(button(*panel, "reloadButton")->isEnabled());
}

void TestFileMetadata::asciiSeparatedValuesChain()
{
    TableView* table = openTable(QStringLiteral("a.csv"));
    QVERIFY(table);
    SaveSignals save(panel.get());
    QComboBox* standard = combo(*panel, "saveParsingStandardCombo");
    QComboBox* line_ending = combo(*panel, "saveLineEndingCombo");
    QComboBox* delimiter = combo(*panel, "saveDelimiterCombo");

    // Choosing the standard by hand pulls the other two values along. The control that was changed
    // reports first, then the ones that follow from it, and each reports once.
    standard->setCurrentIndex(4);
    QCOMPARE(save.log, (QStringList {"standard 4", "delimiter <us>", "line ending 4"}));
    QCOMPARE(delimiter->currentText(), QStringLiteral("Unit Separator"));
    QCOMPARE(line_ending->currentIndex(), 2);

    save.log.clear();
    // Leaving through the line ending takes the delimiter to "," and the standard to 0. The line
    // ending just chosen is kept.
    line_ending->setCurrentIndex(1);
    QCOMPARE(save.log, (QStringList {"line ending 1", "delimiter ,", "standard 0"}));
    QCOMPARE(delimiter->currentText(), QStringLiteral(","));
    QCOMPARE(standard->currentIndex(), 0);

    // Leaving the convention resets only what still shows it: the typed
    // delimiter stays.
    standard->setCurrentIndex(4);
    save.log.clear();
    delimiter->setCurrentText(QStringLiteral(";"));
    // No second delimiter entry appears: ";" was the user's choice, so only the line ending and
    // the standard go back.
    QCOMPARE(save.log, (QStringList {"delimiter ;", "line ending 1", "standard 0"}));
    QCOMPARE(delimiter->currentText(), QStringLiteral(";"));

    // A table saved with CRLF gets CRLF back.
    access(*table->getModel()).lineEnding() = LineEndingType::WINDOWS;
    // Enters the convention from the line ending side, which must work as well as choosing the
    // standard or the delimiter.
    line_ending->setCurrentIndex(2);
    save.log.clear();
    // The table's line ending was changed above with no new fill, and the log ends in "line ending
    // 0", not 1. The panel must therefore ask the table for the value to return to at the moment
    // the convention is left. Standard 1 is the user's choice and stays.
    standard->setCurrentIndex(1);
    QCOMPARE(save.log, (QStringList {"standard 1", "delimiter ,", "line ending 0"}));
}

void TestFileMetadata::typedUnitSeparator_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("lower case") << "unit separator";
    QTest::newRow("upper case") << "UNIT SEPARATOR";
    QTest::newRow("mixed case") << "uNiT sEpArAtOr";
}

void TestFileMetadata::typedUnitSeparator()
{
    QFETCH(QString, typed);
    TableView* table = openTable(QStringLiteral("a.csv"));
    QVERIFY(table);
    QComboBox* delimiter = combo(*panel, "saveDelimiterCombo");
    // Emptied before the log is connected, so that the signal for clearing the box isn't counted
    // among the keystrokes.
    delimiter->lineEdit()->clear();
    SaveSignals save(panel.get());
    QTest::keyClicks(delimiter->lineEdit(), typed);
    // One value per keystroke, then the convention's other two.
    QVERIFY(save.log.size() >= typed.size());
    // Leaves out the last keystroke, which completes the name and sets off the convention. "unit
    // separator" has 14 letters, so the first 13 entries are checked: "u", "un", "uni" and so on,
    // each sent in the form the conversion gives it.
    for (int i = 0; i < typed.size() - 1; ++i)
        QCOMPARE(save.log.at(i),
                 QStringLiteral("delimiter ")
                     + Utilities::convertDelimiterFromShortReadableToActual(typed.left(i + 1)));
    // Checks only that the three values were sent, not at which position, since the completed name
    // also makes the panel rewrite the text of the box.
    QVERIFY(save.log.contains(QStringLiteral("delimiter <us>")));
    QVERIFY(save.log.contains(QStringLiteral("line ending 4")));
    QVERIFY(save.log.contains(QStringLiteral("standard 4")));
    // However the name was typed, the box ends up with the spelling of the list.
    QCOMPARE(delimiter->currentText(), QStringLiteral("Unit Separator"));
    QCOMPARE(combo(*panel, "saveLineEndingCombo")->currentIndex(), 2);
    QCOMPARE(combo(*panel, "saveParsingStandardCombo")->currentIndex(), 4);
}

// The second column is in the form that visible() gives, so a tab is written as "<tab>" while a
// space stays a real space.
void TestFileMetadata::saveDelimiterItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("sent");
    QTest::newRow("(none)") << "(none)"
                            << "";
    QTest::newRow("tab") << "tab"
                         << "<tab>";
    QTest::newRow("space") << "space"
                           << " ";
    QTest::newRow("pipe") << "|"
                          << "|";
}

void TestFileMetadata::saveDelimiterItems()
{
    QFETCH(QString, item);
    QFETCH(QString, sent);
    TableView* table = openTable(QStringLiteral("a.csv"));
    QVERIFY(table);
    QComboBox* delimiter = combo(*panel, "saveDelimiterCombo");
    QSignalSpy spy(panel.get(), &FileMetadataWidget::delimiterSaveChangedSignal);
    delimiter->setCurrentIndex(delimiter->findText(item));
    // The box can be edited, so picking an entry changes both its index and its text. The panel
    // must still send the delimiter only once.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(visible(spy.at(0).at(0).toString()), sent);
}

void TestFileMetadata::userControlsEmit()
{
    TableView* table = openTable(QStringLiteral("a.csv"));
    QVERIFY(table);
    panel->show();
    // Keyboard focus and mouse clicks need a window that is really on screen, unlike the tests
    // that set values from code.
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));

    QSignalSpy header_rows(panel.get(), &FileMetadataWidget::numHeaderRowsChangedSignal);
    QSpinBox* rows = spin(*panel, "headerRowsSpin");
    rows->setFocus();
    // Typing replaces the selected value. Without the selection, the digits would be added to the
    // number already there and give other values than 3 and 34.
    rows->selectAll();
    QTest::keyClicks(rows, QStringLiteral("34"));
    // One value per keystroke.
    QCOMPARE(header_rows.count(), 2);
    QCOMPARE(header_rows.at(0).at(0).toInt(), 3);
    QCOMPARE(header_rows.at(1).at(0).toInt(), 34);

    QSignalSpy frozen(panel.get(), &FileMetadataWidget::headerColsFrozenChangedSignal);
    // Clicks at a given point of the switch and not at its centre, which is where mouseClick()
    // goes when no point is named.
    QTest::mouseClick(toggle(*panel, "headerColsFrozenToggle"), Qt::LeftButton, {}, QPoint(14, 8));
    QCOMPARE(frozen.count(), 1);
    // No connection writes the new state to the table here, so the table still has the old one and
    // the signal must carry its opposite.
    QCOMPARE(frozen.at(0).at(0).toBool(), !access(*table->getModel()).freezeHeaderColumns());

    QSignalSpy first_col(panel.get(), &FileMetadataWidget::firstColIndexSignal);
    // A value set from code counts as a change like any other; only a fill by populateWithData()
    // is silent.
    spin(*panel, "firstColIndexSpin")->setValue(-3);
    QCOMPARE(first_col.count(), 1);
    QCOMPARE(first_col.at(0).at(0).toInt(), -3);

    QSignalSpy moves(panel.get(), &FileMetadataWidget::moveFileSignal);
    QSignalSpy saves(panel.get(), &FileMetadataWidget::saveFileSignal);
    button(*panel, "moveButton")->click();
    button(*panel, "saveButton")->click();
    QCOMPARE(moves.count(), 1);
    QCOMPARE(saves.count(), 1);
}

void TestFileMetadata::refusedReadOnlySpringsBack_data()
{
    QTest::addColumn<bool>("table_takes_it");
    QTest::newRow("refused") << false;
    QTest::newRow("taken") << true;
}

void TestFileMetadata::refusedReadOnlySpringsBack()
{
    QFETCH(bool, table_takes_it);
    TableView* table = openTable(QStringLiteral("a.csv"));
    QVERIFY(table);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    TableModel* model = table->getModel();
    QList<bool> sent;
    // Plays the part of whoever owns the table. The connection is direct, so the table has taken
    // or refused the change by the time the signal returns, and the panel can then look at the
    // result.
    connect(panel.get(), &FileMetadataWidget::readOnlyChangedSignal, this, [&](bool read_only) {
        sent << read_only;
        if (table_takes_it)
            access(*model).readOnly() = read_only;
    });
    ToggleButtonBase* read_only = toggle(*panel, "readOnlyToggle");
    QTest::mouseClick(read_only, Qt::LeftButton, {}, QPoint(14, 8));
    QCOMPARE(sent, QList<bool> {true});
    // The switch must show the state of the table and not that of the click. Refused, it has sent
    // true once and is off again; taken, it stays on.
    QCOMPARE(read_only->isChecked(), table_takes_it);
    QCOMPARE(access(*model).readOnly(), table_takes_it);
}

void TestFileMetadata::reload_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");
    // The file is separated by ";", so detection finds ";".
    QTest::newRow("(auto)") << "(auto)"
                            << ";";
    // Only the exact text "(auto)" asks for detection. In capitals it is treated as typed text, so
    // ";" is not sent, although the unit separator's name is accepted in any case.
    QTest::newRow("(AUTO)") << "(AUTO)"
                            << "";
    QTest::newRow("tab") << "tab"
                         << "<tab>";
    QTest::newRow("typed") << "::"
                           << "::";
}

void TestFileMetadata::reload()
{
    QFETCH(QString, text);
    QFETCH(QString, sent);
    // Written before openTable(), which uses a file that exists and would otherwise create one
    // with commas.
    QVERIFY(TestUtil::writeFile(dir->filePath(QStringLiteral("s.csv")), "a;b;c\n1;2;3\n"));
    TableView* table = openTable(QStringLiteral("s.csv"));
    QVERIFY(table);
    combo(*panel, "loadDelimiterCombo")->setCurrentText(text);
    // Index 33 is Big5, as optionLists() shows. Index 3 in the next line is the sparse quotes
    // standard.
    combo(*panel, "loadEncodingCombo")->setCurrentIndex(33);
    combo(*panel, "loadParsingStandardCombo")->setCurrentIndex(3);
    QSignalSpy reloads(panel.get(), &FileMetadataWidget::reloadFileSignal);
    button(*panel, "reloadButton")->click();
    // The three choices travel together in one signal, in the order delimiter, encoding, parsing
    // standard.
    QCOMPARE(reloads.count(), 1);
    QCOMPARE(visible(reloads.at(0).at(0).toString()), sent);
    QCOMPARE(reloads.at(0).at(1).value<EncodingType>(), EncodingType::BIG5);
    QCOMPARE(reloads.at(0).at(2).value<ParsingStandard>(), ParsingStandard::SPARSE_QUOTES);
}

void TestFileMetadata::rename_data()
{
    QTest::addColumn<QStringList>("names");  // typed into the dialogs in turn
    QTest::addColumn<QStringList>("clicks"); // buttons of the overwrite boxes in turn
    QTest::addColumn<QString>("renamed_to"); // relative to the folder; empty: no signal
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("b_remains");

    const QString exists = QStringLiteral("A file already exists there. Do you want to overwrite it?");
    // Keeping the current name ends the flow without a question and without a signal, though a
    // file of that name does exist.
    QTest::newRow("same name") << QStringList {"a.csv"} << QStringList() << "" << 1 << QStringList() << true;
    QTest::newRow("cancelled") << QStringList() << QStringList() << "" << 1 << QStringList() << true;
    QTest::newRow("new name") << QStringList {"c.csv"} << QStringList() << "c.csv" << 1 << QStringList() << true;
    QTest::newRow("empty, then cancelled")
        << QStringList {""} << QStringList() << "" << 2 << QStringList {"File name cannot be empty."} << true;
    // An empty name brings up a message and then the dialog again, hence two dialogs for one
    // rename.
    QTest::newRow("empty, then a name") << QStringList {"", "c.csv"} << QStringList() << "c.csv" << 2
                                        << QStringList {"File name cannot be empty."} << true;
    QTest::newRow("existing, overwrite") << QStringList {"b.csv"} << QStringList {"&Overwrite"} << "b.csv" << 1
                                         << QStringList {exists} << false;
    // "Don't Overwrite" leads back to the dialog for another name and leaves the existing file
    // alone.
    QTest::newRow("existing, don't overwrite, another")
        << QStringList {"b.csv", "c.csv"} << QStringList {"Do&n't Overwrite"} << "c.csv" << 2 << QStringList {exists}
        << true;
    // "Cancel" ends the whole flow. The second name is there to be left unused: asking again would
    // make two dialogs and send "c.csv".
    QTest::newRow("existing, cancel") << QStringList {"b.csv", "c.csv"} << QStringList {"&Cancel"} << "" << 1
                                      << QStringList {exists} << true;
    QTest::newRow("existing, escape") << QStringList {"b.csv"} << QStringList() << "" << 1 << QStringList {exists}
                                      << true;
    QTest::newRow("folder part") << QStringList {"sub/c.csv"} << QStringList() << "sub/c.csv" << 1 << QStringList()
                                 << true;
    QTest::newRow("dot-dot") << QStringList {"../c.csv"} << QStringList() << "../c.csv" << 1 << QStringList() << true;
    QTest::newRow("absolute") << QStringList {"(absolute)/c.csv"} << QStringList() << "(absolute)/c.csv" << 1
                              << QStringList() << true;
    // Existing files are found outside the table's own folder too, so an absolute target gets the
    // same question.
    QTest::newRow("absolute, existing, overwrite") << QStringList {"(absolute)/b.csv"} << QStringList {"&Overwrite"}
                                                   << "(absolute)/b.csv" << 1 << QStringList {exists} << false;
}

void TestFileMetadata::rename()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, clicks);
    QFETCH(QString, renamed_to);
    QFETCH(int, dialogs);
    QFETCH(QStringList, boxes);
    QFETCH(bool, b_remains);

    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("sub")));
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("other")));
    // The table's file lives in sub/ so that "../" leads somewhere in the
    // temporary folder; "(absolute)" stands for the folder other/.
    const QString folder = dir->filePath(QStringLiteral("sub"));
    const QString absolute = dir->filePath(QStringLiteral("other"));
    // The path of the temporary folder isn't known when the rows are built, so the placeholder is
    // replaced here, in the typed names and in the expected target alike.
    auto resolve = [&](QString text) {
        text.replace(QStringLiteral("(absolute)"), absolute);
        return text;
    };
    for (QString& name : names)
        name = resolve(name);
    bool const absolute_target = renamed_to.contains(QStringLiteral("(absolute)"));
    renamed_to = resolve(renamed_to);
    // The existing b.csv goes into the folder that the row aims at: other/ for absolute names,
    // sub/ for the rest. value(0) gives an empty string when no name is scripted, as in the
    // "cancelled" row, where at(0) would be out of range.
    const QString b_path = absolute_target || names.value(0).startsWith(absolute) ? absolute + QStringLiteral("/b.csv")
                                                                                  : folder + QStringLiteral("/b.csv");
    QVERIFY(TestUtil::writeFile(b_path, "keep me\n"));
    TableView* table = openTable(QStringLiteral("sub/a.csv"));
    QVERIFY(table);

    Seams seams;
    seams.names = names;
    seams.clicks = clicks;
    QSignalSpy renames(panel.get(), &FileMetadataWidget::renameFileSignal);
    // click() returns only when the flow is over, because the answerers reply in place of the
    // user. All results can be read straight afterwards.
    button(*panel, "renameButton")->click();

    QCOMPARE(seams.dialogs.size(), dialogs);
    // Each dialog starts from the current name.
    for (QString const& shown_dialog : seams.dialogs)
        QCOMPARE(shown_dialog, QStringLiteral("Rename File | New file name: | a.csv"));
    QCOMPARE(seams.boxes, boxes);
    if (boxes.contains(QStringLiteral("A file already exists there. Do you want to overwrite it?"))) {
        int const i =
            int(seams.boxes.indexOf(QStringLiteral("A file already exists there. Do you want to overwrite it?")));
        // Sorted first, since the order of buttons in a message box depends on the platform. "&"
        // sorts before "D", which gives the order expected below.
        QStringList offered = seams.buttons.at(i);
        offered.sort();
        QCOMPARE(offered, (QStringList {"&Cancel", "&Overwrite", "Do&n't Overwrite"}));
        // The default button is the one that keeps the file, so pressing Enter too early
        // overwrites nothing.
        QCOMPARE(seams.defaults.at(i), QStringLiteral("Do&n't Overwrite"));
        // The question names where the file would go.
        QVERIFY2(seams.informative.at(i).contains(b_path.toHtmlEscaped()), qPrintable(seams.informative.at(i)));
    }
    if (renamed_to.isEmpty()) {
        QCOMPARE(renames.count(), 0);
    } else {
        QCOMPARE(renames.count(), 1);
        // filePath() joins a relative name to the folder and returns an absolute one unchanged.
        // "../c.csv" becomes "<folder>/../c.csv", so the panel must send the path as it was
        // joined, without resolving the dots.
        const QString expected_path = QDir(folder).filePath(renamed_to);
        QCOMPARE(renames.at(0).at(0).toString(), expected_path);
    }
    // After "Overwrite" the existing file is gone by the time the signal has been sent: removing
    // it is the panel's part, renaming is left to the receiver. In all other rows it must still be
    // there.
    QCOMPARE(QFile::exists(b_path), b_remains);
    // The panel never renames by itself.
    QVERIFY(QFile::exists(folder + QStringLiteral("/a.csv")));
}

void TestFileMetadata::overwriteNeverRemovesTheTablesOwnFile()
{
    TableView* table = openTable(QStringLiteral("a.csv"));
    QVERIFY(table);
    const QString own = dir->filePath(QStringLiteral("a.csv"));
    // Another spelling of the table's own file, and a name differing only in
    // letter case (another file here, the same one where case is ignored).
    QVERIFY(QFile::link(own, dir->filePath(QStringLiteral("link.csv"))));
    QVERIFY(TestUtil::writeFile(dir->filePath(QStringLiteral("A.csv")), "other\n"));
    for (QString const& name : {QStringLiteral("A.csv"), QStringLiteral("./a.csv"), QStringLiteral("link.csv")}) {
        Seams seams;
        seams.names = {name};
        seams.clicks = {QStringLiteral("&Overwrite")};
        // A new spy and a new Seams for each name, so the counts below start from zero each round.
        QSignalSpy renames(panel.get(), &FileMetadataWidget::renameFileSignal);
        button(*panel, "renameButton")->click();
        // Just the overwrite question: these names count as existing, and no further message
        // follows.
        QCOMPARE(seams.boxes.size(), 1);
        // Nothing was removed: the window's rename decides, and reports a
        // failure.
        QCOMPARE(renames.count(), 1);
        // Compares the contents and not only the existence, so a file that was emptied or replaced
        // fails too. All the files are checked each round, whichever name was typed.
        QCOMPARE(TestUtil::readFile(own), QByteArray("a,b,c\n1,2,3\n"));
        QCOMPARE(TestUtil::readFile(dir->filePath(QStringLiteral("A.csv"))), QByteArray("other\n"));
        QVERIFY(QFileInfo(dir->filePath(QStringLiteral("link.csv"))).isSymLink());
    }
}

void TestFileMetadata::overwriteOfAFolderIsRefused()
{
    TableView* table = openTable(QStringLiteral("a.csv"));
    QVERIFY(table);
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("taken")));
    // The file inside shows at the end that the folder was left with its contents.
    QVERIFY(TestUtil::writeFile(dir->filePath(QStringLiteral("taken/inside.csv")), "x\n"));
    Seams seams;
    seams.names = {QStringLiteral("taken")};
    seams.clicks = {QStringLiteral("&Overwrite")};
    QSignalSpy renames(panel.get(), &FileMetadataWidget::renameFileSignal);
    button(*panel, "renameButton")->click();
    // Even with "Overwrite" chosen, no rename is requested for a name taken by a folder.
    QCOMPARE(renames.count(), 0);
    // The overwrite question comes first, as for a file, and the refusal follows as a second box.
    // Only the start of its text is compared.
    QCOMPARE(seams.boxes.size(), 2);
    QVERIFY(seams.boxes.at(1).startsWith(QStringLiteral("The existing item is not a file")));
    QVERIFY(QFile::exists(dir->filePath(QStringLiteral("taken/inside.csv"))));
}

// Supplies main() with a QApplication, which widgets need, and runs the class. The moc file is
// included after it because a class with Q_OBJECT defined in a .cpp file needs its generated code
// in the same file.
QTEST_MAIN(TestFileMetadata)
#include "tst_filemetadata.moc"
