/*
 * Feeds small CSV tables through a table view, applies one cell edit to a selection and compares
 * the stored texts with the expected ones. In the data-driven tests a function ending in _data
 * fills rows, QFETCH reads one row back, and runTransform turns the operation name into a call on
 * the view. A test builds its own fixture, so no table, selection or undo history passes from one
 * to the next. The order inside a test is load, then any filter, buffer or sort state, then
 * select, then edit, because the edits act on the current selection. CHECK_ONE_STEP wraps the edit
 * and leaves it applied, so the comparisons after it see the edited table.
 */
#include <QtTest/QtTest>

#include "tableopsfixture.h"

// The seventeen cell transforms and the frame they share: what each makes of
// a cell, that every call is one undo step over every covered cell, that all
// old texts are read before anything is written, and what undo brings back.
class TestCellTransforms : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in declaration order. A slot named like another plus _data is
    // not a test itself: it runs first and builds the rows, and the test of that name then runs
    // once for each row, so the two names must stay in step.
    void transforms_data();
    void transforms();
    void emptyCellIsOneStep_data();
    void emptyCellIsOneStep();
    void wholeRowKeepsStoredColumnCount();
    void wholeColumnLeavesFilteredOutRows();
    void cellCoveredTwiceChangesOnce();
    void sortMarksGoAndComeBack();
    void excludedCellsKeepTheirTexts_data();
    void excludedCellsKeepTheirTexts();
    void unreadableDatesStayWhileOthersConvert();
    void numberFormatOfAColumn();
};

namespace {

// A CSV field holding the text.
QByteArray csvField(QString const& text)
{
    // The text is quoted when a comma, quote or newline would break the field, or when a space at
    // either end might be lost in parsing. Quotes inside are doubled: 42,137.24 goes out as
    // "42,137.24" in quotes, while 007 stays bare. An empty text stays an empty field.
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.startsWith(' ')
        || bytes.endsWith(' '))
        bytes = '"' + bytes.replace("\"", "\"\"") + '"';
    return bytes;
}

// Runs the transform named op with its arguments.
void runTransform(TableView& view, QString const& op, int a, int b, QString const& custom)
{
    // The meaning of a and b depends on the operation: a count for left, right, zeroFill and
    // decimals, an index and a count for middle, and enum values cast from int for number and
    // date. Operations without arguments ignore them. An unknown name ends in QFAIL, which records
    // the failure but returns from this helper alone, so the calling test carries on.
    if (op == QLatin1String("upper"))
        view.upperCase();
    else if (op == QLatin1String("lower"))
        view.lowerCase();
    else if (op == QLatin1String("title"))
        view.titleCase();
    else if (op == QLatin1String("upperCamel"))
        view.upperCamelCase();
    else if (op == QLatin1String("lowerCamel"))
        view.lowerCamelCase();
    else if (op == QLatin1String("upperSnake"))
        view.upperSnakeCase();
    else if (op == QLatin1String("lowerSnake"))
        view.lowerSnakeCase();
    else if (op == QLatin1String("acronym"))
        view.convertToAcronym();
    else if (op == QLatin1String("trim"))
        view.trimSelectedCells();
    else if (op == QLatin1String("leadingZeros"))
        view.removeLeadingZeros();
    else if (op == QLatin1String("left"))
        view.keepOnlyLeftPartOfCells(a);
    else if (op == QLatin1String("right"))
        view.keepOnlyRightPartOfCells(a);
    else if (op == QLatin1String("middle"))
        view.keepOnlyMiddlePartOfCells(a, b);
    else if (op == QLatin1String("zeroFill"))
        view.setNumDigitsForZeroFill(a);
    else if (op == QLatin1String("decimals"))
        view.setNumDecimals(a);
    else if (op == QLatin1String("number"))
        view.convertNumberFormat(NumberFormatType(a), NumberFormatType(b));
    else if (op == QLatin1String("date"))
        view.convertDateTimeFormat(DateTimeFormatType(a), DateTimeFormatType(b), QString(), custom);
    else
        QFAIL(qPrintable(QStringLiteral("unknown transform ") + op));
}

// Each name must have a branch in runTransform, since emptyCellIsOneStep_data makes a row from
// every entry. A new transform has to be added in both places to get the empty-cell test.
const QStringList all_transforms {
    QStringLiteral("upper"),        QStringLiteral("lower"),      QStringLiteral("title"),
    QStringLiteral("upperCamel"),   QStringLiteral("lowerCamel"), QStringLiteral("upperSnake"),
    QStringLiteral("lowerSnake"),   QStringLiteral("acronym"),    QStringLiteral("trim"),
    QStringLiteral("leadingZeros"), QStringLiteral("left"),       QStringLiteral("right"),
    QStringLiteral("middle"),       QStringLiteral("zeroFill"),   QStringLiteral("decimals"),
    QStringLiteral("number"),       QStringLiteral("date")};

// Held as int because the data columns a and b are int; runTransform casts them back to
// NumberFormatType.
constexpr int dot = int(NumberFormatType::DOT_DECIMAL);
constexpr int comma = int(NumberFormatType::COMMA_DECIMAL);

} // namespace

void TestCellTransforms::transforms_data()
{
    // The columns fix the order and types that the << chains below must follow, and QFETCH finds
    // them again by name and type.
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    const QString lorem = QStringLiteral("Lorem Ipsum");
    // Shortens the rows that need no custom format by passing an empty one. The date rows do need
    // it and are therefore written out in full.
    auto row = [](char const* name, char const* op, int a, int b, QString const& text, QString const& result) {
        QTest::newRow(name) << QString::fromLatin1(op) << a << b << QString() << text << result;
    };
    row("upper", "upper", 0, 0, QStringLiteral("Lorem ipsum 1"), QStringLiteral("LOREM IPSUM 1"));
    row("lower", "lower", 0, 0, lorem, QStringLiteral("lorem ipsum"));
    row("title", "title", 0, 0, QStringLiteral("the lord of the rings"), QStringLiteral("The Lord of the Rings"));
    row("upper camel", "upperCamel", 0, 0, QStringLiteral("hello big world"), QStringLiteral("HelloBigWorld"));
    row("lower camel", "lowerCamel", 0, 0, QStringLiteral("hello big world"), QStringLiteral("helloBigWorld"));
    row("upper snake", "upperSnake", 0, 0, QStringLiteral("hello big world"), QStringLiteral("HELLO_BIG_WORLD"));
    row("lower snake", "lowerSnake", 0, 0, QStringLiteral("Hello Big World"), QStringLiteral("hello_big_world"));
    row("acronym", "acronym", 0, 0, QStringLiteral("portable network graphics"), QStringLiteral("PNG"));
    row("trim keeps inner spaces", "trim", 0, 0, QStringLiteral("  two  words  "), QStringLiteral("two  words"));
    row("leading zeros", "leadingZeros", 0, 0, QStringLiteral("007"), QStringLiteral("7"));

    // The text has 11 characters, and a negative count means the length less that many: -3 keeps
    // 11 - 3 = 8, "Lorem Ip". At -11 nothing is left, and -40 is held at nothing rather than going
    // below it. For right, -6 drops the first six and keeps "Ipsum".
    row("left 5", "left", 5, 0, lorem, QStringLiteral("Lorem"));
    row("left 0 empties", "left", 0, 0, lorem, QString());
    row("left -3", "left", -3, 0, lorem, QStringLiteral("Lorem Ip"));
    row("left minus length empties", "left", -11, 0, lorem, QString());
    row("left below minus length empties", "left", -40, 0, lorem, QString());
    row("left length keeps all", "left", 11, 0, lorem, lorem);
    row("left past length keeps all", "left", 40, 0, lorem, lorem);
    row("right 5", "right", 5, 0, lorem, QStringLiteral("Ipsum"));
    row("right -6", "right", -6, 0, lorem, QStringLiteral("Ipsum"));
    row("right 0 empties", "right", 0, 0, lorem, QString());
    row("right past length keeps all", "right", 40, 0, lorem, lorem);

    // A negative index counts from the right, so -5 is 11 - 5 = 6 and three characters from there
    // are "Ips". A negative count takes the characters before the index: (7, -4) covers 3 to 6,
    // "em I". The span is cut at both ends, so (2, -5) would run from -3 up to 2 and gives "Lo".
    row("middle (2, 5)", "middle", 2, 5, lorem, QStringLiteral("rem I"));
    row("middle (-5, 3)", "middle", -5, 3, lorem, QStringLiteral("Ips"));
    row("middle (7, -4)", "middle", 7, -4, lorem, QStringLiteral("em I"));
    row("middle past the right end", "middle", 8, 10, lorem, QStringLiteral("sum"));
    row("middle past the left end", "middle", 2, -5, lorem, QStringLiteral("Lo"));
    row("middle count 0", "middle", 3, 0, lorem, QString());
    row("middle from past the end", "middle", 20, 3, lorem, QString());
    // An index at or below minus the length counts on from the right past
    // the text's start, and the span is cut to the text.
    row("middle index minus length", "middle", -11, 3, lorem, QStringLiteral("Lor"));
    // Index -13 starts at 11 - 13 = -2, so five characters reach up to 3 and the part inside the
    // text is "Lor". With -40 the span lies wholly before the text and the result is empty.
    row("middle index below minus length", "middle", -13, 5, lorem, QStringLiteral("Lor"));
    row("middle index far below minus length", "middle", -40, 5, lorem, QString());

    // Filling applies to plain digits: 42 is padded to five places, while -42 is left alone and
    // gets no zeros before or after the sign.
    row("zero-fill", "zeroFill", 5, 0, QStringLiteral("42"), QStringLiteral("00042"));
    row("zero-fill leaves a signed number", "zeroFill", 5, 0, QStringLiteral("-42"), QStringLiteral("-42"));
    row("decimals cut", "decimals", 2, 0, QStringLiteral("3.14159"), QStringLiteral("3.14"));
    row("decimals added", "decimals", 2, 0, QStringLiteral("2"), QStringLiteral("2.00"));

    // Grouping is carried over, not added: 42,137.24 swaps both separators, but 42137.24 gets a
    // new decimal mark and no grouping. A whole number and a word come back unchanged.
    row("number grouped decimal", "number", dot, comma, QStringLiteral("42,137.24"), QStringLiteral("42.137,24"));
    row("number decimal", "number", dot, comma, QStringLiteral("42137.24"), QStringLiteral("42137,24"));
    row("number whole stays", "number", dot, comma, QStringLiteral("42"), QStringLiteral("42"));
    row("number word stays", "number", dot, comma, QStringLiteral("word"), QStringLiteral("word"));
    row("number comma to dot", "number", comma, dot, QStringLiteral("1.234,5"), QStringLiteral("1,234.5"));

    QTest::newRow("date to custom") << QStringLiteral("date") << int(DateTimeFormatType::ISO_8601_DATE_ONLY)
                                    << int(DateTimeFormatType::CUSTOM) << QStringLiteral("dd.MM.yyyy")
                                    << QStringLiteral("2020-01-02") << QStringLiteral("02.01.2020");
    QTest::newRow("date unreadable stays")
        << QStringLiteral("date") << int(DateTimeFormatType::ISO_8601_DATE_ONLY) << int(DateTimeFormatType::CUSTOM)
        << QStringLiteral("dd.MM.yyyy") << QStringLiteral("soon") << QStringLiteral("soon");
}

void TestCellTransforms::transforms()
{
    QFETCH(QString, op);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QString, custom);
    QFETCH(QString, text);
    QFETCH(QString, result);

    TableOpsFixture fx;
    QVERIFY(fx.load("x," + csvField(text) + "\n"));
    // Confirms that the text survived CSV quoting and loading, spaces included, so a later
    // mismatch comes from the transform and not from the setup.
    QCOMPARE(fx.cell(0, 1), text);
    fx.select(QStringLiteral("c0.1*"));
    CHECK_ONE_STEP(fx, 1, runTransform(fx.view(), op, a, b, custom));
    QCOMPARE(fx.cell(0, 1), result);
    // The neighbour outside the selection must be untouched, and the selection itself must outlast
    // the edit.
    QCOMPARE(fx.cell(0, 0), QStringLiteral("x"));
    QCOMPARE(fx.selection(), QStringLiteral("c0.1*"));
}

void TestCellTransforms::emptyCellIsOneStep_data()
{
    QTest::addColumn<QString>("op");
    for (QString const& op : all_transforms)
        QTest::newRow(qPrintable(op)) << op;
}

// Nothing changes, and still the step is there and the table counts as
// edited.
void TestCellTransforms::emptyCellIsOneStep()
{
    QFETCH(QString, op);
    TableOpsFixture fx;
    QVERIFY(fx.load("a,\n"));
    fx.select(QStringLiteral("c0.1*"));
    // The stack has to be clean here, otherwise the unclean state checked below would prove
    // nothing about the transform.
    QVERIFY(fx.stack().isClean());
    // The arguments 3 and 2 are large enough to matter: filling to three digits or adding three
    // decimals must still leave an empty cell empty, not turn it into zeros.
    CHECK_ONE_STEP(fx, 1, runTransform(fx.view(), op, 3, 2, QStringLiteral("yyyy")));
    QCOMPARE(fx.cells(), QStringList {QStringLiteral("a|")});
    QVERIFY(!fx.stack().isClean());
    QVERIFY(fx.view().hasUnsavedEdits());
}

// The buffer cells are transformed too; an empty text written past the
// stored data does not grow it.
void TestCellTransforms::wholeRowKeepsStoredColumnCount()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    fx.view().setNumBufferCols(2);
    // Two stored columns plus two buffer columns. The selected row spans all four, yet
    // columnCountRaw must still be 2 after the edit.
    QCOMPARE(fx.model().columnCount(), 4);
    fx.select(QStringLiteral("r0.0*0"));
    CHECK_ONE_STEP(fx, 1, fx.view().upperCase());
    // The extra parentheses around the list are needed because the preprocessor does not treat
    // braces as grouping: without them the comma between the elements would split the macro's
    // arguments.
    QCOMPARE(fx.cells(), (QStringList {QStringLiteral("A|B"), QStringLiteral("c|d")}));
    QCOMPARE(fx.model().columnCountRaw(), 2);
}

void TestCellTransforms::wholeColumnLeavesFilteredOutRows()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("show,one\nhide,two\nshow,three\n"));
    fx.filterColumn(0, QStringLiteral("show"));
    // The filter hides the middle row, so the model shows two rows while cells() still lists all
    // three stored ones. That lets the final comparison see that "two" kept its text.
    QCOMPARE(fx.model().rowCountModel(), 2);
    fx.select(QStringLiteral("k0.1*0"));
    // The snapshots of the check hold the concealed row's stored text.
    CHECK_ONE_STEP(fx, 1, fx.view().upperCase());
    QCOMPARE(fx.cells(),
             (QStringList {QStringLiteral("show|ONE"), QStringLiteral("hide|two"), QStringLiteral("show|THREE")}));
}

void TestCellTransforms::cellCoveredTwiceChangesOnce()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("abc,def\nghi,jkl\n"));
    // Row 0 and column 1 cross at "def". Dropping the last character shows a repeated edit, which
    // upper case would hide: once gives "de", twice would give "d".
    fx.select(QStringLiteral("r0.0 k0.1*1"));
    QCOMPARE(fx.selection(), QStringLiteral("r0.0 k0.1*1"));
    CHECK_ONE_STEP(fx, 1, fx.view().keepOnlyLeftPartOfCells(-1));
    QCOMPARE(fx.cells(), (QStringList {QStringLiteral("ab|de"), QStringLiteral("ghi|jk")}));

    // A cell and a row that holds it, side by side in the selection (the
    // model merges them when it sets a selection, so they are put there
    // directly).
    fx.view().undo();
    // The undo above has put the original texts back, so this second case starts from "def" again.
    fx.select(QStringLiteral("c0.1*"));
    fx.model().selection.push_back(ModelTest::parseRange(QStringLiteral("r0.0")));
    // The push_back bypasses the model's own way of setting a selection, so the lookup has to be
    // brought up to date by hand before the edit uses it.
    fx.model().refreshSelectionLookup();
    QCOMPARE(fx.selection(), QStringLiteral("c0.1* r0.0"));
    fx.view().keepOnlyLeftPartOfCells(-1);
    QCOMPARE(fx.cells(), (QStringList {QStringLiteral("ab|de"), QStringLiteral("ghi|jkl")}));
    // A single undo must restore both changed cells, which shows that overlapping ranges still
    // make one step.
    fx.view().undo();
    QCOMPARE(fx.cells(), (QStringList {QStringLiteral("abc|def"), QStringLiteral("ghi|jkl")}));
}

void TestCellTransforms::sortMarksGoAndComeBack()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("b\na\n"));
    // The mark is assigned directly and no sort is run; the test is about the mark, not the row
    // order.
    fx.model().row_sort_data = SortData {SortType::ASCENDING, Axis::VERTICAL, 0};
    fx.select(QStringLiteral("c1.0*"));
    // The check's undo compares the marks with the ones from before.
    CHECK_ONE_STEP(fx, 1, fx.view().upperCase());
    // Editing a text can break the sorted order, so the mark is expected to be gone while the edit
    // stands and to return with its undo.
    QCOMPARE(fx.model().row_sort_data.type, SortType::NONE);
    fx.view().undo();
    QCOMPARE(fx.model().row_sort_data, (SortData {SortType::ASCENDING, Axis::VERTICAL, 0}));
}

void TestCellTransforms::excludedCellsKeepTheirTexts_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("cells");
    // The part after the slash is taken out of the range before it: here the block of rows 0 to 1
    // and columns 0 to 1 loses cell 0.1, so "b" stays lower case. "c" and "f" stay because they
    // lie outside the block. After a slash, r1 is a row and c1 a column.
    QTest::newRow("block less a cell") << QStringLiteral("t0.0-1.1/x0.1*0.0")
                                       << QStringList {QStringLiteral("A|b|c"), QStringLiteral("D|E|f")};
    QTest::newRow("whole column less a row")
        << QStringLiteral("k0.1/r1*0") << QStringList {QStringLiteral("a|B|c"), QStringLiteral("d|e|f")};
    QTest::newRow("whole row less a column")
        << QStringLiteral("r1.0/c2*0") << QStringList {QStringLiteral("a|b|c"), QStringLiteral("D|E|f")};
    QTest::newRow("table less a column") << QStringLiteral("t0.0/c1*0.0")
                                         << QStringList {QStringLiteral("A|b|C"), QStringLiteral("D|e|F")};
}

// A cell cut out of a selected range (a ctrl-click on it) is not part of
// the selection and keeps its text.
void TestCellTransforms::excludedCellsKeepTheirTexts()
{
    QFETCH(QString, selection);
    QFETCH(QStringList, cells);
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b,c\nd,e,f\n"));
    fx.select(selection);
    CHECK_ONE_STEP(fx, 1, fx.view().upperCase());
    QCOMPARE(fx.cells(), cells);
}

void TestCellTransforms::unreadableDatesStayWhileOthersConvert()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("2020-01-02\nnot a date\n2021-12-31\n\n"));
    fx.select(QStringLiteral("k0.0*0"));
    CHECK_ONE_STEP(fx, 1,
                   fx.view().convertDateTimeFormat(DateTimeFormatType::ISO_8601_DATE_ONLY, DateTimeFormatType::CUSTOM,
                                                   QString(), QStringLiteral("d/M/yyyy")));
    // The single d and M drop the leading zeros, so 02 and 01 become 2/1/2020. The unreadable text
    // between the two dates must neither change nor stop the later row from converting.
    QCOMPARE(fx.cell(0, 0), QStringLiteral("2/1/2020"));
    QCOMPARE(fx.cell(1, 0), QStringLiteral("not a date"));
    QCOMPARE(fx.cell(2, 0), QStringLiteral("31/12/2021"));
}

void TestCellTransforms::numberFormatOfAColumn()
{
    TableOpsFixture fx;
    // The first field is quoted in the CSV because its grouping comma would otherwise split it
    // into two cells.
    QVERIFY(fx.load("\"42,137.24\"\n42137.24\n42\nword\n"));
    fx.select(QStringLiteral("k0.0*0"));
    CHECK_ONE_STEP(fx, 1,
                   fx.view().convertNumberFormat(NumberFormatType::DOT_DECIMAL, NumberFormatType::COMMA_DECIMAL));
    QCOMPARE(fx.cells(),
             (QStringList {QStringLiteral("42.137,24"), QStringLiteral("42137,24"), QStringLiteral("42"),
                           QStringLiteral("word")}));
}

QTEST_MAIN(TestCellTransforms)
#include "tst_celltransforms.moc"
