#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore5Compat/QTextCodec>
#include <QtGui/QClipboard>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include "findreplacequery.h"
#include "tableopsfixture.h"

// Edits of a block of cells in a table whose file holds bytes that its
// encoding cannot decode (and, in Shift_JIS, a valid sequence whose character
// is written back as another sequence). Each case runs its steps and saves;
// the file must hold exactly the expected bytes. An undo gives back the bytes
// that were there, an edit leaves alone the cells whose text it does not
// change, and a cell it changes is written from its new text.
class TestKeptBytes : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void editsKeepBytes_data();
    void editsKeepBytes();
};

namespace {

// One table per encoding: cell 1.0 (A) and cell 2.0 (B) hold the bytes that
// do not come back from their texts.
struct KeptBytesTable {
    char const* name;
    EncodingType encoding;
    QByteArray a_bytes;
    QByteArray b_bytes;
    // What the cells read as.
    QString a_text;
    QString b_text;
};

QList<KeptBytesTable> keptBytesTables()
{
    return {
        {"UTF-8", EncodingType::UTF_8, QByteArray("caf\xE9 au lait"), QByteArray("\xE9t\xE9"),
         QStringLiteral("caf\uFFFD au lait"), QStringLiteral("\uFFFDt\uFFFD")},
        // 80 and FD are no Shift_JIS bytes at all; ED 40 reads as U+7E8A,
        // which Shift_JIS writes as FA 5C.
        {"Shift_JIS", EncodingType::SHIFT_JIS, QByteArray("caf\x80 au lait"), QByteArray("\xED\x40t\xFD"),
         QStringLiteral("caf\uFFFD au lait"), QStringLiteral("\u7E8At\uFFFD")},
    };
}

QByteArray encodedText(EncodingType encoding, QString const& text)
{
    if (encoding == EncodingType::UTF_8)
        return text.toUtf8();
    QTextCodec* codec = QTextCodec::codecForName("Shift_JIS");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->fromUnicode(text.constData(), int(text.size()), &state);
}

// The bytes a pattern stands for: {A} and {B} are the cells' own bytes; the
// rest is text, {a} and {b} the cells' texts and {a^} and {b^} their upper
// case, written in the table's encoding.
QByteArray keptBytesFile(KeptBytesTable const& table, QString pattern)
{
    pattern.replace(QLatin1String("{a^}"), table.a_text.toUpper());
    pattern.replace(QLatin1String("{b^}"), table.b_text.toUpper());
    pattern.replace(QLatin1String("{a}"), table.a_text);
    pattern.replace(QLatin1String("{b}"), table.b_text);
    QByteArray out;
    qsizetype from = 0;
    while (true) {
        qsizetype const at = pattern.indexOf(QRegularExpression(QStringLiteral("\\{[AB]\\}")), from);
        out += encodedText(table.encoding, pattern.mid(from, at < 0 ? -1 : at - from));
        if (at < 0)
            return out;
        out += pattern.at(at + 1) == QLatin1Char('A') ? table.a_bytes : table.b_bytes;
        from = at + 3;
    }
}

const QString kept_bytes_original = QStringLiteral("name,x\n{A},b\n{B},X\nplain,y\n");

void pressKeys(TableView& view, QString const& text)
{
    view.show();
    view.activateWindow();
    if (!QTest::qWaitForWindowActive(&view))
        return;
    for (QChar const c : text) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
        QTest::keyClicks(target, QString(c));
    }
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key_Return);
}

FindReplaceQuery replaceQuery(QString const& find, QString const& replace)
{
    FindReplaceQuery query;
    query.mode = FindReplaceQuery::REPLACE_QUERY;
    query.find_text = find;
    query.replace_text = replace;
    query.case_sensitive = true;
    return query;
}

// Runs one step of a case: "name" or "name argument".
bool runKeptBytesStep(TableOpsFixture& fx, QString const& step)
{
    const QString name = step.section(QLatin1Char(' '), 0, 0);
    const QString arg = step.section(QLatin1Char(' '), 1);
    TableView& view = fx.view();
    if (name == QLatin1String("select"))
        fx.select(arg);
    else if (name == QLatin1String("selectAll"))
        view.selectEntireTable();
    else if (name == QLatin1String("delete"))
        view.deleteCells();
    else if (name == QLatin1String("upper"))
        view.upperCase();
    else if (name == QLatin1String("lower"))
        view.lowerCase();
    else if (name == QLatin1String("trim"))
        view.trimSelectedCells();
    else if (name == QLatin1String("series"))
        view.fillSelectedCellsWithSeries(arg, false, false);
    else if (name == QLatin1String("append"))
        view.appendSingleValueToSelectedCells(arg);
    else if (name == QLatin1String("type"))
        pressKeys(view, arg);
    else if (name == QLatin1String("copy"))
        view.copyCells(false);
    else if (name == QLatin1String("cut"))
        view.cutCells();
    else if (name == QLatin1String("paste"))
        view.pasteCells();
    else if (name == QLatin1String("replaceAll"))
        view.replaceAll(replaceQuery(arg.section(QLatin1Char('>'), 0, 0), arg.section(QLatin1Char('>'), 1)));
    else if (name == QLatin1String("replaceNext"))
        view.replaceNextMatch(replaceQuery(arg.section(QLatin1Char('>'), 0, 0), arg.section(QLatin1Char('>'), 1)),
                              true);
    else if (name == QLatin1String("insertRow"))
        view.insertRows(1, true);
    else if (name == QLatin1String("insertCol"))
        view.insertCols(1, true);
    else if (name == QLatin1String("removeRow"))
        view.removeRows(1, RangeVector());
    else if (name == QLatin1String("removeCol"))
        view.removeCols(1, RangeVector());
    else if (name == QLatin1String("moveRowDown"))
        view.moveRowContentsRelative(1);
    else if (name == QLatin1String("moveColRight"))
        view.moveColContentsRelative(1);
    else if (name == QLatin1String("moveCellsRight"))
        view.moveCellContentsRelative(0, 1);
    else if (name == QLatin1String("removeCellsUp"))
        view.removeCells(true, false);
    else if (name == QLatin1String("sort"))
        view.sortRowsOrCols(Axis::VERTICAL, SortType::DESCENDING);
    else if (name == QLatin1String("sortCells"))
        view.sortSelectedCells(Axis::VERTICAL, SortType::DESCENDING);
    else if (name == QLatin1String("undo"))
        view.undo();
    else if (name == QLatin1String("redo"))
        view.redo();
    else
        return false;
    return true;
}

} // namespace

void TestKeptBytes::cleanup()
{
    QGuiApplication::clipboard()->clear();
}

void TestKeptBytes::editsKeepBytes_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QByteArray>("expected");

    // name, steps, the saved file (see keptBytesFile).
    QList<std::array<QString, 3>> const cases {
        // A deleted cell comes back with its bytes, and the later edit
        // of another cell does not change it.
        {"delete, undo, edit", "select c1.0*;delete;undo;select c2.1*;type q", "name,x\n{A},b\n{B},q\nplain,y\n"},
        {"delete block, undo", "select t1.0-2.1*0.0;delete;undo", kept_bytes_original},
        {"delete, undo, redo, undo", "select t1.0-2.1*0.0;delete;undo;redo;undo", kept_bytes_original},
        {"upper, undo", "select t1.0-2.1*0.0;upper;undo", kept_bytes_original},
        {"upper, undo, redo", "select t1.0-2.1*0.0;upper;undo;redo", "name,x\n{a^},B\n{b^},X\nplain,y\n"},
        {"lower, undo", "select t1.0-2.1*0.0;lower;undo", kept_bytes_original},
        // Nothing to trim: nothing written.
        {"trim", "select t1.0-3.1*0.0;trim", kept_bytes_original},
        {"trim, undo, redo", "select t1.0-3.1*0.0;trim;undo;redo", kept_bytes_original},
        // Lower case changes X only.
        {"lower", "select t1.0-3.1*0.0;lower", "name,x\n{A},b\n{B},x\nplain,y\n"},
        {"series, undo", "select t1.0-2.1*0.0;series 1 1;undo", kept_bytes_original},
        {"series, undo, redo, undo", "select t1.0-2.1*0.0;series 1 1;undo;redo;undo", kept_bytes_original},
        {"append, undo", "select t1.0-2.0*0.0;append !;undo", kept_bytes_original},
        {"type over block", "select t1.0-2.1*0.0;type z", "name,x\nz,z\nz,z\nplain,y\n"},
        {"type over block, undo", "select t1.0-2.1*0.0;type z;undo", kept_bytes_original},
        {"type over block, undo, redo, undo", "select t1.0-2.1*0.0;type z;undo;redo;undo", kept_bytes_original},
        {"cut, undo", "select t1.0-2.1*0.0;cut;undo", kept_bytes_original},
        // The same texts pasted where they came from change nothing.
        {"copy, paste in place", "select t1.0-2.1*0.0;copy;paste", kept_bytes_original},
        {"paste over, undo", "select c3.0*;copy;select t1.0-2.0*0.0;paste;undo", kept_bytes_original},
        {"paste block over, undo", "select t0.0-1.1*0.0;copy;select c1.0*;paste;undo", kept_bytes_original},
        {"replace all", "replaceAll au>AU", "name,x\ncaf\uFFFD AU lait,b\n{B},X\nplain,y\n"},
        {"replace all, undo", "replaceAll au>AU;undo", kept_bytes_original},
        // Matches whose text stays as it was are not written.
        {"replace all with the same text", "replaceAll t>t", kept_bytes_original},
        {"replace next, undo", "select c0.0*;replaceNext t>T;undo", kept_bytes_original},
        {"insert row, undo", "select c2.0*;insertRow;undo", kept_bytes_original},
        {"insert row", "select c2.0*;insertRow", "name,x\n{A},b\n,\n{B},X\nplain,y\n"},
        {"insert column, undo, redo", "select c1.0*;insertCol;undo;redo", ",name,x\n,{A},b\n,{B},X\n,plain,y\n"},
        {"remove row, undo", "select c1.0*;removeRow;undo", kept_bytes_original},
        {"remove column, undo", "select c1.0*;removeCol;undo", kept_bytes_original},
        {"remove column", "select c1.1*;removeCol", "name\n{A}\n{B}\nplain\n"},
        {"remove cells up, undo", "select t1.0-2.0*0.0;removeCellsUp;undo", kept_bytes_original},
        {"remove cells up", "select c0.0*;removeCellsUp", "{A},x\n{B},b\nplain,X\n,y\n"},
        {"move row, undo", "select c1.0*;moveRowDown;undo", kept_bytes_original},
        {"move row, undo, redo", "select c1.0*;moveRowDown;undo;redo", "name,x\n{B},X\n{A},b\nplain,y\n"},
        {"move column, undo", "select c1.0*;moveColRight;undo", kept_bytes_original},
        {"move cells, undo", "select t1.0-2.0*0.0;moveCellsRight;undo", kept_bytes_original},
        {"move cells", "select t1.0-2.0*0.0;moveCellsRight", "name,x\nb,{A}\nX,{B}\nplain,y\n"},
        {"sort, undo", "select c1.0*;sort;undo", kept_bytes_original},
        {"sort, undo, redo", "select c1.0*;sort;undo;redo", "{B},X\nplain,y\nname,x\n{A},b\n"},
        {"sort cells, undo", "select t1.0-3.0*0.0;sortCells;undo", kept_bytes_original},
        // The whole table goes row by row, to the same bytes.
        {"whole table: trim", "selectAll;trim", kept_bytes_original},
        {"whole table: upper, undo", "selectAll;upper;undo", kept_bytes_original},
        {"whole table: delete, undo, redo, undo", "selectAll;delete;undo;redo;undo", kept_bytes_original},
    };
    for (KeptBytesTable const& table : keptBytesTables()) {
        const QByteArray file = keptBytesFile(table, kept_bytes_original);
        for (auto const& [name, steps, expected] : cases) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(table.name), name)))
                << int(table.encoding) << file << steps << keptBytesFile(table, expected);
        }
    }
}

void TestKeptBytes::editsKeepBytes()
{
    QFETCH(int, encoding);
    QFETCH(QByteArray, file);
    QFETCH(QString, steps);
    QFETCH(QByteArray, expected);

    TableOpsFixture fx;
    QVERIFY(fx.load(file, EncodingType(encoding)));
    TableView* view = &fx.view();
    // The context follows the view's own signals, as the main window keeps it.
    connect(view, &AbstractTableView::addContextSignal, view,
            [view](Context bit) { view->setContext(view->getContext() | bit); });
    connect(view, &AbstractTableView::removeContextSignal, view,
            [view](Context bit) { view->setContext(view->getContext() & ~bit); });
    for (QString const& step : steps.split(QLatin1Char(';')))
        QVERIFY2(runKeptBytesStep(fx, step), qPrintable(QStringLiteral("unknown step ") + step));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("saved.csv"))), expected);
}

QTEST_MAIN(TestKeptBytes)
#include "tst_keptbytes.moc"
