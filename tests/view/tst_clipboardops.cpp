#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

#include <optional>

#include "addresslimit.h"
#include "clipboardoffer.h"
#include "memoryguard.h"
#include "msgbox.h"
#include "pastedcells.h"
#include "peakresident.h"
#include "readcountingmime.h"
#include "tableopsfixture.h"
#include "tabletexts.h"
#include "viewtestutil.h"
#include "waitbeginhook.h"
#include "waitprogress.h"
#include "waitprogressdialog.h"
#include "weighedstep.h"

// Copy, cut and paste, and the Markdown and HTML copies, on the offscreen
// platform's own in-process clipboard (never the desktop's).
class TestClipboardOps : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pasteWithFormat_data();
    void pasteWithFormat();
    void pasteNothing_data();
    void pasteNothing();
    void oneCopiedCellFillsTheSelection();
    void wideBlockAppendsColumns();
    void blockCoversCutOutCells_data();
    void blockCoversCutOutCells();
    void pasteCopiedCellsBack();
    void pastedBlockCells_data();
    void pastedBlockCells();
    void copyBlockBounds_data();
    void copyBlockBounds();
    void copyWithHeader_data();
    void copyWithHeader();
    void copyGoesToAnalysisWindowWithoutFocus();
    void cutReachesClipboardWithoutFocus();
    void markupWorkedExample_data();
    void markupWorkedExample();
    void markupEdgeCases_data();
    void markupEdgeCases();
    void markupOffersHeader_data();
    void markupOffersHeader();
    void markupReadsStoredTexts();
    void copyWeighsItsTexts_data();
    void copyWeighsItsTexts();
    void pasteWeighsTheOfferedText_data();
    void pasteWeighsTheOfferedText();
    void offeredTextFitsToRead_data();
    void offeredTextFitsToRead();
    void largeTextIsReadBesideTheWindow();
    void largePasteIsReadBesideTheWindow_data();
    void largePasteIsReadBesideTheWindow();
    void stoppedPasteChangesNothing_data();
    void stoppedPasteChangesNothing();
    void copyOfManyCellsIsBuiltBesideTheWindow_data();
    void copyOfManyCellsIsBuiltBesideTheWindow();
    void stoppedCopyChangesNothing_data();
    void stoppedCopyChangesNothing();
    void escapeStopsACopy();
    void copyOfAReloadedTableIsDropped();
    void markupTableIsReadCompactly_data();
    void markupTableIsReadCompactly();
    void pasteSpecialWeighsItsParseFirst_data();
    void pasteSpecialWeighsItsParseFirst();
    void pasteTakesTheHoldersTextOnce_data();
    void pasteTakesTheHoldersTextOnce();
    void pasteReadsTheHtmlTableWhenTheTextGivesNoCells_data();
    void pasteReadsTheHtmlTableWhenTheTextGivesNoCells();
    void pasteDecodesCharacterReferences_data();
    void pasteDecodesCharacterReferences();
    void pasteTellsWhenTheHolderSendsNothing_data();
    void pasteTellsWhenTheHolderSendsNothing();
    void pasteWeighsBeforeItTakesTheText_data();
    void pasteWeighsBeforeItTakesTheText();
    void pasteWeighsWhatItTakes_data();
    void pasteWeighsWhatItTakes();
    void copyOfManyRangesRefusedBeforeCopying();
};

namespace {

QClipboard& clipboard()
{
    return *QGuiApplication::clipboard();
}

// Plain text alone, or "html:" then a text offered as text/html beside an
// empty plain text.
void putOnClipboard(QByteArray const& text)
{
    auto* mime = new QMimeData;
    if (text.startsWith("html:"))
        mime->setHtml(QString::fromUtf8(text.mid(5)));
    else
        mime->setData(QStringLiteral("text/plain"), text);
    clipboard().setMimeData(mime);
}

// Stands in for the table's analysis window: counts its copies.
class CopyCountingAnalysisWindow : public QWidget {
    Q_OBJECT

public:
    int copies = 0;

public slots:
    void onCopy() { ++copies; }
};

// 2,100 rows of six cells, 12,600 in all: past the size from which a copy
// builds its texts beside the window once the view's many-cells threshold is
// lowered. The cells need quotes (commas, quotes, line feeds, a lone carriage
// return, tabs), hold non-ASCII text, and some are empty.
QByteArray manyCellsTable()
{
    QByteArray csv;
    for (int r = 0; r < 2100; ++r) {
        const QByteArray n = QByteArray::number(r);
        csv += "r" + n + ",\"a," + n + "\",";
        if (r % 11 == 0)
            csv += "\"line\nbreak " + n + "\"";
        else if (r % 13 == 0)
            csv += "\"x\ry\"";
        else if (r % 7 == 0)
            csv += "\"say \"\"hi\"\"\"";
        else
            csv += n;
        csv += ",\xc3\xbc" + n + "\xe2\x82\xac,";
        if (r % 5 != 0)
            csv += QByteArray::number(r * 3);
        csv += "," + QByteArray(r % 17 == 0 ? "\"t\tt|p\"" : "<b>&</b>") + "\n";
    }
    return csv;
}

// Every form of the clipboard's data with its size and digest, one line each.
QStringList clipboardDigest()
{
    QMimeData const* mime = clipboard().mimeData();
    QStringList out;
    if (!mime)
        return out;
    QStringList formats = mime->formats();
    formats.sort();
    for (QString const& format : formats) {
        const QByteArray data = mime->data(format);
        out << format + QLatin1Char(' ') + QString::number(data.size()) + QLatin1Char(' ')
                + QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    }
    return out;
}

// The many-cells table with its fifth column hidden and a header row when
// asked, the view's threshold of many cells lowered, and the whole table
// selected but for a row and two cells.
bool loadManyCells(TableOpsFixture& fx, bool header)
{
    if (!fx.load(manyCellsTable()))
        return false;
    fx.select(QStringLiteral("k0.4*0"));
    fx.view().hideSelectedColumns();
    fx.stack().clear();
    if (header)
        fx.view().setNumberOfHeaderRows(1, false);
    ViewTestAccess::setManyCellsThreshold(fx.view(), 1000);
    fx.select(header ? QStringLiteral("t2.0/r9/x5.1/x7.3*0.0") : QStringLiteral("t0.0/r9/x5.1/x7.3*0.0"));
    return true;
}

// Runs one copy form on the fixture's view.
void runCopy(TableOpsFixture& fx, QString const& op)
{
    if (op == QLatin1String("copy"))
        fx.view().copyCells(false);
    else if (op == QLatin1String("copy with header"))
        fx.view().copyCells(true);
    else if (op == QLatin1String("cut"))
        fx.view().cutCells();
    else if (op.startsWith(QLatin1String("markdown")))
        fx.view().copyCellsToMarkdown(op.endsWith(QLatin1String("header")));
    else
        fx.view().copyCellsToHtml(op.endsWith(QLatin1String("header")));
}

} // namespace

void TestClipboardOps::init()
{
    clipboard().clear();
}

void TestClipboardOps::cleanup()
{
    MemoryGuard::setAvailableBytesForTesting(-1);
    ClipboardOffer::setTextBytesForTesting(-1);
    ClipboardOffer::setHolderForTesting(nullptr);
    MsgBox::setAnswerer({});
    clipboard().clear();
}

void TestClipboardOps::pasteWithFormat_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("cells");

    const QStringList dots {".|.|.", ".|.|.", ".|.|."};
    QTest::newRow("two tab lines, two CR LF") << QByteArray("a\tb\r\nc\td\r\n\r\n") << "Delimiter"
                                              << ""
                                              << "c1.1*" << QStringList {".|.|.", ".|a|b", ".|c|d"};
    QTest::newRow("last line ends in two tabs") << QByteArray("a\tb\nc\t\t") << "Delimiter"
                                                << ""
                                                << "c0.0*" << QStringList {"a|b|.", "c|.|.", ".|.|."};
    QTest::newRow("block at the main cell, whatever the selection")
        << QByteArray("a\tb") << "Delimiter"
        << ""
        << "t0.0-2.2*2.1" << QStringList {".|.|.", ".|.|.", ".|a|b"};
    QTest::newRow("straight text") << QByteArray("x\r\n\r\ny") << "Straight Text"
                                   << ""
                                   << "c0.1*" << QStringList {".|x|.", ".||.", ".|y|."};
    QTest::newRow("straight text keeps tabs") << QByteArray("p\tq\nr") << "Straight Text"
                                              << ""
                                              << "c0.0*" << QStringList {"p\tq|.|.", "r|.|.", ".|.|."};
    QTest::newRow("HTML from plain text")
        << QByteArray("<table><tr><td>p</td><td>q &amp; r</td></tr></table>") << "HTML"
        << ""
        << "c0.0*" << QStringList {"p|q & r|.", ".|.|.", ".|.|."};
    QTest::newRow("HTML from text/html") << QByteArray("html:<table><tr><td>h</td></tr><tr><td>i</td></tr></table>")
                                         << "HTML"
                                         << ""
                                         << "c0.2*" << QStringList {".|.|h", ".|.|i", ".|.|."};
    QTest::newRow("Markdown") << QByteArray("| h1 | h2 |\n| --- | --- |\n| a | b |\n") << "Markdown"
                              << ""
                              << "c1.0*" << QStringList {".|.|.", "h1|h2|.", "a|b|."};
    QTest::newRow("comma, quoted, blank lines at the end") << QByteArray("\"a,1\",b\n\n\n") << "Delimiter"
                                                           << ","
                                                           << "c2.0*" << QStringList {".|.|.", ".|.|.", "a,1|b|."};
    QTest::newRow("first character of the delimiter") << QByteArray("a;b;c") << "Delimiter"
                                                      << ";-"
                                                      << "c0.0*" << QStringList {"a|b|c", ".|.|.", ".|.|."};
    // A character beyond ASCII splits at its whole UTF-8 sequence and never
    // inside another character.
    QTest::newRow("delimiter U+00A7") << QByteArray("a\xc2\xa7"
                                                    "b\xc2\xa8")
                                      << "Delimiter" << QStringLiteral("\u00a7") << "c0.0*"
                                      << QStringList {"a|b\u00a8|.", ".|.|.", ".|.|."};
    QTest::newRow("delimiter beyond Latin-1")
        << QByteArray("1\xe2\x80\xa2"
                      "2")
        << "Delimiter" << QStringLiteral("\u2022") << "c0.0*" << QStringList {"1|2|.", ".|.|.", ".|.|."};
}

void TestClipboardOps::pasteWithFormat()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, format);
    QFETCH(QString, delimiter);
    QFETCH(QString, selection);
    QFETCH(QStringList, cells);
    TableOpsFixture fx;
    QVERIFY(fx.load(".,.,.\n.,.,.\n.,.,.\n"));
    fx.select(selection);
    putOnClipboard(text);
    CHECK_ONE_STEP(fx, 1, fx.view().pasteCellsWithFormat(format, delimiter));
    QCOMPARE(fx.cells(), cells);
    QCOMPARE(fx.selection(), selection);
}

void TestClipboardOps::pasteNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("format");
    QTest::newRow("unknown format") << QByteArray("a\tb") << "Csv";
    QTest::newRow("format names are case-sensitive") << QByteArray("a\tb") << "delimiter";
    QTest::newRow("empty text") << QByteArray() << "Delimiter";
    QTest::newRow("only line ends") << QByteArray("\r\n\t\n") << "Straight Text";
    QTest::newRow("plain paste of nothing") << QByteArray() << "";
}

void TestClipboardOps::pasteNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, format);
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    putOnClipboard(text);
    if (format.isEmpty())
        CHECK_ONE_STEP(fx, 0, fx.view().pasteCells());
    else
        CHECK_ONE_STEP(fx, 0, fx.view().pasteCellsWithFormat(format, QString()));
}

void TestClipboardOps::oneCopiedCellFillsTheSelection()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("v,b,c\nd,e,f\ng,h,i\n"));
    fx.select(QStringLiteral("c0.0*"));
    fx.view().copyCells(false);
    fx.select(QStringLiteral("c1.1* c2.0 c0.2"));
    CHECK_ONE_STEP(fx, 1, fx.view().pasteCells());
    QCOMPARE(fx.cells(), (QStringList {"v|b|v", "d|v|f", "v|h|i"}));
}

void TestClipboardOps::wideBlockAppendsColumns()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    fx.select(QStringLiteral("c0.1*"));
    putOnClipboard("x\ty\tz\nu\tv\tw");
    // The fixture's check: undo removes the appended columns and restores
    // the overwritten values exactly.
    CHECK_ONE_STEP(fx, 1, fx.view().pasteCells());
    QCOMPARE(fx.cells(), (QStringList {"a|x|y|z", "c|u|v|w"}));
    fx.view().undo();
    QCOMPARE(fx.cells(), (QStringList {"a|b", "c|d"}));
}

void TestClipboardOps::blockCoversCutOutCells_data()
{
    // A block of two or more cells is laid whole from the main cell: a cell
    // cut out of the selection that it lands on is written like any other.
    // The cut-out cells hold bytes that are not UTF-8, which undo must give
    // back as they were.
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QPoint>("mainCell"); // x: column, y: row
    QTest::addColumn<QSize>("size");      // stored columns by rows after the paste
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("column") << "k0.2/r1*0" << QPoint(2, 0) << QSize(4, 4)
                            << QByteArray("a,b,p,q\naa,ab,r,s\nba,bb,bc,\nca,c\xfe"
                                          "b,cc,\n");
    QTest::newRow("row") << "r3.0/c1*0" << QPoint(0, 3) << QSize(3, 5)
                         << QByteArray("a,b,c\naa,ab,a\xff"
                                       "c\nba,bb,bc\np,q,cc\nr,s,\n");
    QTest::newRow("block") << "t0.1-2.2/x1.2*0.0" << QPoint(1, 0) << QSize(3, 4)
                           << QByteArray("a,p,q\naa,r,s\nba,bb,bc\nca,c\xfe"
                                         "b,cc\n");
}

void TestClipboardOps::blockCoversCutOutCells()
{
    QFETCH(QString, selection);
    QFETCH(QPoint, mainCell);
    QFETCH(QSize, size);
    QFETCH(QByteArray, saved);
    const QByteArray original("a,b,c\naa,ab,a\xff"
                              "c\nba,bb,bc\nca,c\xfe"
                              "b,cc\n");
    TableOpsFixture fx;
    QVERIFY(fx.load(original));
    fx.select(selection);
    QCOMPARE(fx.model().mainCell.row, mainCell.y());
    QCOMPARE(fx.model().mainCell.col, mainCell.x());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("before.csv"))), original);

    putOnClipboard("p\tq\nr\ts");
    CHECK_ONE_STEP(fx, 1, fx.view().pasteCells());
    const QStringList pasted {QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r"), QStringLiteral("s")};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(fx.cell(mainCell.y() + i / 2, mainCell.x() + i % 2), pasted[i]);
    QCOMPARE(fx.model().columnCountRaw(), size.width());
    QCOMPARE(fx.model().rowCountRaw(), size.height());
    QCOMPARE(fx.selection(), selection);
    QCOMPARE(ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("pasted.csv"))), saved);

    fx.view().undo();
    QCOMPARE(fx.model().columnCountRaw(), 3);
    QCOMPARE(fx.model().rowCountRaw(), 4);
    QCOMPARE(ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("undone.csv"))), original);
}

void TestClipboardOps::pasteCopiedCellsBack()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a,\"b,1\"\n\"c\nd\",e\nf,g\n"));
    fx.select(QStringLiteral("t0.0-1.1*0.0"));
    fx.view().copyCells(false);
    fx.select(QStringLiteral("c1.0*"));
    CHECK_ONE_STEP(fx, 1, fx.view().pasteCells());
    QCOMPARE(fx.cells(), (QStringList {"a|b,1", "a|b,1", "c\nd|e"}));
}

void TestClipboardOps::pastedBlockCells_data()
{
    // A plain paste of the given clipboard form ("text/plain", "text/csv" or
    // "list": an item-model list of "row,col=text" entries separated by ";").
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("cells");

    const QString plain = QStringLiteral("text/plain");
    const QString csv = QStringLiteral("text/csv");
    QTest::newRow("ragged rows") << plain << QByteArray("a\tb\tc\nd\ne\tf") << "c0.0*"
                                 << QStringList {"a|b|c", "d|.|.", "e|f|."};
    QTest::newRow("empty cells inside rows and an empty row")
        << plain << QByteArray("\tx\t\n\ny\t\tz") << "c0.0*" << QStringList {"|x|", "|.|.", "y||z"};
    QTest::newRow("quotes of plain text") << plain << QByteArray("\"a\tb\"\t\"c\"\"d\"\tq\"r") << "c1.0*"
                                          << QStringList {".|.|.", "a\tb|c\"d|q\"r", ".|.|."};
    QTest::newRow("quoted line ends and commas of comma text")
        << csv << QByteArray("\"a\r\nb\",\"x,\"\"y\"\"\"\n,\"\"\n") << "c1.1*"
        << QStringList {".|.|.", ".|a\r\nb|x,\"y\"", ".||"};
    QTest::newRow("one cell fills every selected range")
        << plain << QByteArray("v") << "c0.0* k0.1 c2.2" << QStringList {"v|v|.", ".|v|.", ".|v|v"};
    QTest::newRow("one column past the last row")
        << plain << QByteArray("1\n2\n3\n4") << "c1.2*" << QStringList {".|.|.", ".|.|1", ".|.|2", "||3", "||4"};
    QTest::newRow("one row past the last column")
        << plain << QByteArray("1\t2\t3") << "c2.1*" << QStringList {".|.|.|", ".|.|.|", ".|1|2|3"};
    QTest::newRow("list entries keep their gaps") << QStringLiteral("list") << QByteArray("5,5=p;5,7=q;6,6=r")
                                                  << "c0.0*" << QStringList {"p|.|q", ".|r|.", ".|.|."};
    QTest::newRow("non-ASCII texts") << plain << QByteArray("\xc3\xa9\t\xe2\x80\xa2\n\xf0\x9f\x98\x80") << "c0.0*"
                                     << QStringList {"\u00e9|\u2022|.", "\U0001F600|.|.", ".|.|."};
}

void TestClipboardOps::pastedBlockCells()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, data);
    QFETCH(QString, selection);
    QFETCH(QStringList, cells);
    TableOpsFixture fx;
    QVERIFY(fx.load(".,.,.\n.,.,.\n.,.,.\n"));
    fx.select(selection);
    auto* mime = new QMimeData;
    if (type == QLatin1String("list")) {
        QByteArray list;
        QDataStream stream(&list, QIODevice::WriteOnly);
        for (QByteArray const& entry : data.split(';')) {
            const qsizetype comma = entry.indexOf(',');
            const qsizetype equals = entry.indexOf('=');
            stream << qint32(entry.left(comma).toInt()) << qint32(entry.mid(comma + 1, equals - comma - 1).toInt())
                   << qint32(1) << qint32(Qt::DisplayRole) << QVariant(QString::fromUtf8(entry.mid(equals + 1)));
        }
        mime->setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), list);
    } else {
        mime->setData(type, data);
    }
    clipboard().setMimeData(mime);
    CHECK_ONE_STEP(fx, 1, fx.view().pasteCells());
    QCOMPARE(fx.cells(), cells);
    QCOMPARE(fx.selection(), selection);
}

void TestClipboardOps::copyBlockBounds_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole column and a cell left of it") << "k0.1*0 c2.0"
                                                        << "\tb\n\te\ng\th";
    QTest::newRow("whole row from a column") << "r1.1*0"
                                             << "e\tf";
    QTest::newRow("whole column from a row") << "k1.2*0"
                                             << "f\ni";
    QTest::newRow("irregular cells") << "c0.0* c2.2"
                                     << "a\t\t\n\t\t\n\t\ti";
    QTest::newRow("block") << "t1.0-2.1*0.0"
                           << "d\te\ng\th";
}

void TestClipboardOps::copyBlockBounds()
{
    QFETCH(QString, selection);
    QFETCH(QString, text);
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b,c\nd,e,f\ng,h,i\n"));
    fx.select(selection);
    CHECK_ONE_STEP(fx, 0, fx.view().copyCells(false));
    QCOMPARE(clipboard().text(), text);
}

void TestClipboardOps::copyWithHeader_data()
{
    QTest::addColumn<int>("header_rows");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("text");
    QTest::newRow("block below the header") << 1 << "t1.0-2.1*0.0"
                                            << "H1\tH2\na\tb\nc\td";
    QTest::newRow("one selected column") << 1 << "c2.1*"
                                         << "H2\nd";
    QTest::newRow("top row is the header row") << 1 << "t0.0-1.1*0.0"
                                               << "H1\tH2\na\tb";
    QTest::newRow("no header rows") << 0 << "t1.0-2.1*0.0"
                                    << "a\tb\nc\td";
}

void TestClipboardOps::copyWithHeader()
{
    QFETCH(int, header_rows);
    QFETCH(QString, selection);
    QFETCH(QString, text);
    TableOpsFixture fx;
    QVERIFY(fx.load("H1,H2\na,b\nc,d\n"));
    fx.view().setNumberOfHeaderRows(header_rows, false);
    fx.select(selection);
    fx.view().copyCells(true);
    QCOMPARE(clipboard().text(), text);
}

void TestClipboardOps::copyGoesToAnalysisWindowWithoutFocus()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    CopyCountingAnalysisWindow window;
    fx.view().setFileAnalysisWindow(&window);
    QVERIFY(!fx.view().hasFocus());
    clipboard().setText(QStringLiteral("kept"));
    CHECK_ONE_STEP(fx, 0, fx.view().copyCells(false));
    QCOMPARE(window.copies, 1);
    QCOMPARE(clipboard().text(), QStringLiteral("kept"));

    // Without the window the table itself is copied.
    fx.view().setFileAnalysisWindow(nullptr);
    fx.view().copyCells(false);
    QCOMPARE(clipboard().text(), QStringLiteral("a"));
}

void TestClipboardOps::cutReachesClipboardWithoutFocus()
{
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    CopyCountingAnalysisWindow window;
    fx.view().setFileAnalysisWindow(&window);
    QVERIFY(!fx.view().hasFocus());
    fx.select(QStringLiteral("k0.1*0"));
    CHECK_ONE_STEP(fx, 1, fx.view().cutCells());
    QCOMPARE(window.copies, 0);
    QCOMPARE(clipboard().text(), QStringLiteral("b\nd"));
    QCOMPARE(fx.cells(), (QStringList {"a|", "c|"}));
}

// ---- Markdown and HTML ----------------------------------------------------------------------

namespace {

QString markdownOf(TableView& view, bool header)
{
    view.copyCellsToMarkdown(header);
    return clipboard().text();
}

QString htmlOf(TableView& view, bool header)
{
    view.copyCellsToHtml(header);
    QMimeData const* mime = clipboard().mimeData();
    if (!mime || mime->html() != mime->text())
        return QStringLiteral("<text and HTML differ>");
    return mime->html();
}

} // namespace

void TestClipboardOps::markupWorkedExample_data()
{
    QTest::addColumn<bool>("markdown");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Markdown with header") << true << true
                                          << "| Item     | Qty |\n| -------- | --- |\n| Pen      | 12  |\n"
                                             "| A\\|B & C | 7   |";
    QTest::newRow("Markdown without header") << true << false
                                             << "|          |     |\n| -------- | --- |\n| Pen      | 12  |\n"
                                                "| A\\|B & C | 7   |";
    QTest::newRow("HTML with header") << false << true
                                      << "<table>\n<tr><th>Item</th><th>Qty</th></tr>\n"
                                         "<tr><td>Pen</td><td>12</td></tr>\n"
                                         "<tr><td>A|B &amp; C</td><td>7</td></tr>\n</table>";
    QTest::newRow("HTML without header") << false << false
                                         << "<table>\n<tr><td>Pen</td><td>12</td></tr>\n"
                                            "<tr><td>A|B &amp; C</td><td>7</td></tr>\n</table>";
}

void TestClipboardOps::markupWorkedExample()
{
    QFETCH(bool, markdown);
    QFETCH(bool, header);
    QFETCH(QString, expected);
    TableOpsFixture fx;
    QVERIFY(fx.load("Item,Qty\nPen,12\nA|B & C,7\n"));
    fx.view().setNumberOfHeaderRows(1, false);
    fx.select(QStringLiteral("t1.0-2.1*0.0"));
    QString text;
    CHECK_ONE_STEP(fx, 0, text = markdown ? markdownOf(fx.view(), header) : htmlOf(fx.view(), header));
    QCOMPARE(text, expected);
    if (markdown)
        QVERIFY(!clipboard().mimeData()->hasHtml());
}

void TestClipboardOps::markupEdgeCases_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("header_rows");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("html");

    QTest::newRow("one cell") << QByteArray("x,y\n") << 0 << "c0.0*"
                              << "|     |\n| --- |\n| x   |"
                              << "<table>\n<tr><td>x</td></tr>\n</table>";
    QTest::newRow("irregular selection") << QByteArray("a,b\nc,d\ne,f\n") << 0 << "c0.0* c2.1"
                                         << "|     |     |\n| --- | --- |\n| a   |     |\n|     |     |\n|     | f   |"
                                         << "<table>\n<tr><td>a</td><td></td></tr>\n<tr><td></td><td></td></tr>\n"
                                            "<tr><td></td><td>f</td></tr>\n</table>";
    QTest::newRow("header asked, top row is the header") << QByteArray("H,I\na,b\n") << 1 << "t0.0-1.1*0.0"
                                                         << "|     |     |\n| --- | --- |\n| H   | I   |\n| a   | b   |"
                                                         << "<table>\n<tr><td>H</td><td>I</td></tr>\n"
                                                            "<tr><td>a</td><td>b</td></tr>\n</table>";
    QTest::newRow("header of the selected columns only")
        << QByteArray("H,I,J\na,b,c\n") << 1 << "c1.0* c1.2"
        << "| H   |     | J   |\n| --- | --- | --- |\n| a   |     | c   |"
        << "<table>\n<tr><th>H</th><th></th><th>J</th></tr>\n<tr><td>a</td><td></td><td>c</td></tr>\n</table>";
    QTest::newRow("escapes") << QByteArray("\"<a> & \"\"q\"\"\",|x|\n") << 0 << "t0.0-0.1*0.0"
                             << "|           |       |\n| --------- | ----- |\n| <a> & \"q\" | \\|x\\| |"
                             << "<table>\n<tr><td>&lt;a&gt; &amp; &quot;q&quot;</td><td>|x|</td></tr>\n</table>";
    QTest::newRow("line break inside a cell") << QByteArray("\"p\nq\"\n") << 0 << "c0.0*"
                                              << "|     |\n| --- |\n| p\nq |"
                                              << "<table>\n<tr><td>p\nq</td></tr>\n</table>";
    QTest::newRow("whole column") << QByteArray("a,b\nc,d\n") << 0 << "k0.1*0"
                                  << "|     |\n| --- |\n| b   |\n| d   |"
                                  << "<table>\n<tr><td>b</td></tr>\n<tr><td>d</td></tr>\n</table>";
}

// The header is asked for in every case: it comes only where the table
// offers one.
void TestClipboardOps::markupEdgeCases()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, header_rows);
    QFETCH(QString, selection);
    QFETCH(QString, markdown);
    QFETCH(QString, html);
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.view().setNumberOfHeaderRows(header_rows, false);
    fx.select(selection);
    QCOMPARE(markdownOf(fx.view(), true), markdown);
    QCOMPARE(htmlOf(fx.view(), true), html);
}

void TestClipboardOps::markupOffersHeader_data()
{
    QTest::addColumn<int>("header_rows");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("offers");
    QTest::newRow("no header rows") << 0 << "c1.0*" << false;
    QTest::newRow("block below the header") << 1 << "t1.0-2.1*0.0" << true;
    QTest::newRow("block from the header row") << 1 << "t0.0-1.1*0.0" << false;
    QTest::newRow("a cell in the header row and one below") << 1 << "c2.1* c0.0" << false;
    QTest::newRow("whole column from row 0") << 1 << "k0.1*0" << false;
    QTest::newRow("two header rows, block in the second") << 2 << "c1.0*" << false;
    QTest::newRow("two header rows, block below") << 2 << "c2.0*" << true;
}

void TestClipboardOps::markupOffersHeader()
{
    QFETCH(int, header_rows);
    QFETCH(QString, selection);
    QFETCH(bool, offers);
    TableOpsFixture fx;
    QVERIFY(fx.load("H,I\na,b\nc,d\n"));
    fx.view().setNumberOfHeaderRows(header_rows, false);
    fx.select(selection);
    QCOMPARE(fx.view().copyToMarkupOffersHeader(), offers);
}

// A long cell goes out whole, not as its shortened display text, and a cell
// under a replace preview as what it holds.
void TestClipboardOps::markupReadsStoredTexts()
{
    const QString long_text = QString(5000, QLatin1Char('L'));
    TableOpsFixture fx;
    QVERIFY(fx.load(long_text.toUtf8() + ",alpha\n"));
    FindReplaceQuery query;
    query.mode = FindReplaceQuery::REPLACE_QUERY;
    query.find_text = QStringLiteral("alpha");
    query.replace_text = QStringLiteral("omega");
    query.highlight_matches = true;
    query.preview_replace = true;
    fx.view().setContext(Context::FIND_REPLACE);
    fx.view().onFindReplaceEdited(query);
    const QModelIndex previewed = fx.model().index(0, 1);
    QCOMPARE(fx.model().data(previewed, Qt::DisplayRole).toString(), QStringLiteral("omega"));
    QVERIFY(fx.model().data(fx.model().index(0, 0), Qt::DisplayRole).toString().size() < 5000);

    fx.select(QStringLiteral("t0.0-0.1*0.0"));
    const QString markdown = markdownOf(fx.view(), false);
    QVERIFY(markdown.endsWith(QStringLiteral("| ") + long_text + QStringLiteral(" | alpha |")));
    const QString html = htmlOf(fx.view(), false);
    QCOMPARE(html,
             QStringLiteral("<table>\n<tr><td>") + long_text + QStringLiteral("</td><td>alpha</td></tr>\n</table>"));
}

// ---- Weighing --------------------------------------------------------------------------------

namespace {

// Runs a copy of the given kind on the view's selection.
void runCopy(TableView& view, QString const& op)
{
    if (op == QLatin1String("copy"))
        view.copyCells(false);
    else if (op == QLatin1String("copy with header"))
        view.copyCells(true);
    else if (op == QLatin1String("cut"))
        view.cutCells();
    else if (op == QLatin1String("Markdown"))
        view.copyCellsToMarkdown(true);
    else if (op == QLatin1String("HTML"))
        view.copyCellsToHtml(true);
    else
        QFAIL(qPrintable(QStringLiteral("unknown copy ") + op));
}

} // namespace

void TestClipboardOps::copyWeighsItsTexts_data()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("copy") << QStringLiteral("copy");
    QTest::newRow("copy with header") << QStringLiteral("copy with header");
    QTest::newRow("cut") << QStringLiteral("cut");
    QTest::newRow("Markdown") << QStringLiteral("Markdown");
    QTest::newRow("HTML") << QStringLiteral("HTML");
}

void TestClipboardOps::copyWeighsItsTexts()
{
    // 12,000 cells of about 100 bytes: texts of a megabyte or more each,
    // built several times over (bytes, a QString, what goes to another
    // program). Weighed before they are built, a copy that cannot fit puts
    // nothing on the clipboard and a cut deletes nothing.
    QFETCH(QString, op);
    QByteArray csv = "h1,h2,h3,h4\n";
    QByteArray const cell(96, 'x');
    for (int row = 1; row <= 3000; ++row) {
        QByteArray const number = QByteArray::number(row);
        csv += number + cell + ',' + cell + number + ",\"" + cell + ", q\"," + cell + '\n';
    }
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.view().setNumberOfHeaderRows(1, false);
    fx.select(QStringLiteral("t1.0-3000.3*1.0"));
    QStringList const before = fx.cells();
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    clipboard().setText(QStringLiteral("kept"));

    // Room for the cells' bytes and more, not for the texts of the copy.
    MemoryGuard::setAvailableBytesForTesting(std::int64_t(2) << 20);
    CHECK_ONE_STEP(fx, 0, runCopy(fx.view(), op));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(op == QLatin1String("cut")
                                         ? QStringLiteral("Not enough memory to cut these cells")
                                         : QStringLiteral("Not enough memory to copy these cells")),
             qPrintable(told.front()));
    QVERIFY(told.front().contains(QStringLiteral("Nothing was changed.")));
    QCOMPARE(clipboard().text(), QStringLiteral("kept"));
    QCOMPARE(fx.cells(), before);

    // With room to spare the copy is made.
    MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 30);
    CHECK_ONE_STEP(fx, op == QLatin1String("cut") ? 1 : 0, runCopy(fx.view(), op));
    QCOMPARE(told.size(), 1);
    QString const text = clipboard().text();
    QVERIFY2(text.size() > 3000 * 4 * 96, qPrintable(text.left(100)));
    QVERIFY(text.contains(QStringLiteral("3000") + QString::fromLatin1(cell)));
}

void TestClipboardOps::pasteWeighsTheOfferedText_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("paste") << QString();
    QTest::newRow("paste as delimited text") << QStringLiteral("Delimiter");
    QTest::newRow("paste as straight text") << QStringLiteral("Straight Text");
    QTest::newRow("paste as Markdown") << QStringLiteral("Markdown");
    QTest::newRow("paste as HTML") << QStringLiteral("HTML");
}

void TestClipboardOps::pasteWeighsTheOfferedText()
{
    // The clipboard's holder says how much text it offers: a paste that
    // could not take it in reads none of it.
    QFETCH(QString, format);
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    fx.select(QStringLiteral("c0.0*"));
    QStringList const before = fx.cells();
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    auto* mime = new ReadCountingMime;
    mime->setData(QStringLiteral("text/plain"), QByteArray("p\tq"));
    if (format == QLatin1String("Markdown"))
        mime->setData(QStringLiteral("text/plain"), QByteArray("|p|q|\n|-|-|\n"));
    if (format == QLatin1String("HTML"))
        mime->setHtml(QStringLiteral("<table><tr><td>p</td><td>q</td></tr></table>"));
    clipboard().setMimeData(mime);
    auto const paste = [&] {
        if (format.isEmpty())
            fx.view().pasteCells();
        else
            fx.view().pasteCellsWithFormat(format, QString());
    };

    MemoryGuard::setAvailableBytesForTesting(std::int64_t(512) << 20);
    ClipboardOffer::setTextBytesForTesting(std::int64_t(400) << 20);
    CHECK_ONE_STEP(fx, 0, paste());
    QCOMPARE(mime->reads, 0);
    QCOMPARE(fx.cells(), before);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(QStringLiteral("Not enough memory to paste these cells")),
             qPrintable(told.front()));

    // The text offered fits: it is read and pasted.
    ClipboardOffer::setTextBytesForTesting(3);
    CHECK_ONE_STEP(fx, 1, paste());
    QVERIFY(mime->reads > 0);
    QCOMPARE(told.size(), 1);
    QVERIFY(fx.cells() != before);
}

void TestClipboardOps::offeredTextFitsToRead_data()
{
    QTest::addColumn<qint64>("offered");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<bool>("fits");
    constexpr qint64 mb = qint64(1) << 20;
    QTest::newRow("nothing tells the offer") << qint64(-1) << 100 * mb << true;
    QTest::newRow("nothing tells the room") << 400 * mb << qint64(-1) << true;
    QTest::newRow("the bytes and their text fit") << 100 * mb << 1024 * mb << true;
    // The bytes alone would fit; with the text decoded from them they do not.
    QTest::newRow("the bytes fit, their text does not") << 400 * mb << 1024 * mb << false;
    QTest::newRow("more than the room") << 2048 * mb << 1024 * mb << false;
    QTest::newRow("an offer past any room") << std::numeric_limits<qint64>::max() << 1024 * mb << false;
}

void TestClipboardOps::offeredTextFitsToRead()
{
    QFETCH(qint64, offered);
    QFETCH(qint64, available);
    QFETCH(bool, fits);
    QCOMPARE(ClipboardOffer::fitsToRead(offered, available), fits);
}

void TestClipboardOps::largeTextIsReadBesideTheWindow()
{
    // Megabytes of text are parsed on a thread of their own while the
    // window waits, before anything is written.
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    fx.select(QStringLiteral("c0.0*"));
    QStringList const before = fx.cells();
    const QByteArray first(3 << 20, 'x');
    const QByteArray second(2 << 20, 'y');
    putOnClipboard(first + '\t' + second + "\nz");
    QStringList at_wait;
    WaitBeginHook hook([&] { at_wait = fx.cells(); });
    CHECK_ONE_STEP(fx, 1, fx.view().pasteCells());
    QVERIFY(hook.ran());
    QCOMPARE(at_wait, before);
    QCOMPARE(fx.cell(0, 0), QString::fromLatin1(first));
    QCOMPARE(fx.cell(0, 1), QString::fromLatin1(second));
    QCOMPARE(fx.cell(1, 0), QStringLiteral("z"));
    QCOMPARE(fx.cell(1, 1), QStringLiteral("d"));
}

namespace {

// The first cell of each row of a large paste: past the size from which a
// paste reads its text beside the window in four rows, with an ampersand
// the HTML table gives as an entity.
QString longPastedCell(int row)
{
    return QStringLiteral("r%1").arg(row) + QString(1'100'000, QLatin1Char('x')) + QStringLiteral("&");
}

// Four rows of a long cell and "ü" with the row's number, as the text of a
// paste: "plain" tab-separated (Ctrl+V), "html" a table offered as HTML
// alone (Ctrl+V), else the format of a paste special (a Markdown table's
// first row stands over its separator line; "Straight Text": the long cells
// alone, one a line).
QByteArray largePasteText(QString const& format)
{
    QByteArray text;
    bool const html = format == QLatin1String("html") || format == QLatin1String("HTML");
    if (html)
        text = "html:<table>\n";
    for (int row = 0; row < 4; ++row) {
        QByteArray cell = longPastedCell(row).toUtf8();
        QByteArray const second = "\xc3\xbc" + QByteArray::number(row);
        if (html)
            text += "<tr><td>" + cell.replace("&", "&amp;") + "</td><td>" + second + "</td></tr>\n";
        else if (format == QLatin1String("plain"))
            text += cell + '\t' + second + '\n';
        else if (format == QLatin1String("Markdown"))
            text += "| " + cell + " | " + second + " |\n" + (row == 0 ? "| --- | --- |\n" : "");
        else if (format == QLatin1String("Delimiter"))
            text += cell + ',' + second + '\n';
        else
            text += cell + '\n';
    }
    if (html)
        text += "</table>\n";
    return text;
}

void runLargePaste(TableOpsFixture& fx, QString const& format)
{
    if (format == QLatin1String("plain") || format == QLatin1String("html"))
        fx.view().pasteCells();
    else
        fx.view().pasteCellsWithFormat(format, format == QLatin1String("Delimiter") ? QStringLiteral(",") : QString());
}

void addLargePasteRows()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("Ctrl+V, text") << QStringLiteral("plain");
    QTest::newRow("Ctrl+V, HTML alone") << QStringLiteral("html");
    for (char const* format : {"HTML", "Markdown", "Delimiter", "Straight Text"})
        QTest::newRow((QByteArray("paste special ") + format).constData()) << QString::fromLatin1(format);
}

} // namespace

void TestClipboardOps::largePasteIsReadBesideTheWindow_data()
{
    addLargePasteRows();
}

void TestClipboardOps::largePasteIsReadBesideTheWindow()
{
    // Megabytes of a paste's text, in every form a paste reads, are read
    // into cells on a thread of their own while the window waits, the table
    // kept from edits and not yet written; the cells are those of the text,
    // and undo and redo take the paste back and again.
    QFETCH(QString, format);
    TableOpsFixture fx;
    QVERIFY(fx.load(".,.\n.,.\n"));
    QStringList const before = fx.cells();
    putOnClipboard(largePasteText(format));
    QStringList at_wait;
    bool busy_at_wait = false;
    WaitBeginHook hook([&] {
        at_wait = fx.cells();
        busy_at_wait = fx.model().isWorkerJobRunning();
    });
    CHECK_ONE_STEP(fx, 1, runLargePaste(fx, format));
    QVERIFY(hook.ran());
    QVERIFY(busy_at_wait);
    QCOMPARE(at_wait, before);
    bool const straight = format == QLatin1String("Straight Text");
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(fx.cell(row, 0), longPastedCell(row));
        QString const second =
            straight ? (row < 2 ? QStringLiteral(".") : QString()) : QStringLiteral("\u00fc%1").arg(row);
        QCOMPARE(fx.cell(row, 1), second);
    }
}

void TestClipboardOps::stoppedPasteChangesNothing_data()
{
    addLargePasteRows();
}

void TestClipboardOps::stoppedPasteChangesNothing()
{
    // Stopped while its text is read beside the window, a paste writes
    // nothing and leaves no step: cells, selection and undo stack as they
    // were.
    QFETCH(QString, format);
    TableOpsFixture fx;
    QVERIFY(fx.load(".,.\n.,.\n"));
    fx.select(QStringLiteral("c1.1*"));
    putOnClipboard(largePasteText(format));
    WaitBeginHook hook([] { WaitProgress::stop(); });
    CHECK_ONE_STEP(fx, 0, runLargePaste(fx, format));
    QVERIFY(hook.ran());
}

void TestClipboardOps::copyOfManyCellsIsBuiltBesideTheWindow_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QStringList>("digest");
    // Each form's size and SHA-256, as the copies made them when they were
    // built on the window's thread.
    QTest::newRow("copy")
        << QStringLiteral("copy")
        << QStringList {
               QStringLiteral("text/csv 81935 5fae5978e829a4d10a1d829685c055f16b4a3762d7ecefe5fa6775e4f961a417"),
               QStringLiteral("text/plain 76055 961b3ca80bdfe3cc2322144efa6e98cfce53cbaa279bc43d2c7048ebd62f81d5")};
    QTest::newRow("copy with header")
        << QStringLiteral("copy with header")
        << QStringList {
               QStringLiteral("text/csv 81908 a50079309989a1c6ec31ea27a1f99f6662c19d5cfdc37ec634dd14c2e4111bf5"),
               QStringLiteral("text/plain 76030 a44a98dcbfa7a2b0648975f5d6d326d51e5260442671e54481434e8f2f75325c")};
    QTest::newRow("cut")
        << QStringLiteral("cut")
        << QStringList {
               QStringLiteral("text/csv 81935 5fae5978e829a4d10a1d829685c055f16b4a3762d7ecefe5fa6775e4f961a417"),
               QStringLiteral("text/plain 76055 961b3ca80bdfe3cc2322144efa6e98cfce53cbaa279bc43d2c7048ebd62f81d5")};
    QTest::newRow("markdown")
        << QStringLiteral("markdown")
        << QStringList {
               QStringLiteral("text/plain 126113 863104966e483372c8e95221b747c126d67c836461a49c5b7b6a4a307d119dd8")};
    QTest::newRow("markdown with header")
        << QStringLiteral("markdown with header")
        << QStringList {
               QStringLiteral("text/plain 125996 9381c237df40fe0e4e08b62bd1071f76a9f4317c783a6c2327ab2f796b48e470")};
    QTest::newRow("html")
        << QStringLiteral("html")
        << QStringList {
               QStringLiteral("text/html 215198 763683392795f56029a5d382316ebd3e7722581a2f7d6b1d39da8b19413269f1"),
               QStringLiteral("text/plain 215198 763683392795f56029a5d382316ebd3e7722581a2f7d6b1d39da8b19413269f1")};
    QTest::newRow("html with header")
        << QStringLiteral("html with header")
        << QStringList {
               QStringLiteral("text/html 215107 c0148c999486262800ae5c0b53efa52b51f8d3edb61f4db2f6fecbab399851e0"),
               QStringLiteral("text/plain 215107 c0148c999486262800ae5c0b53efa52b51f8d3edb61f4db2f6fecbab399851e0")};
}

void TestClipboardOps::copyOfManyCellsIsBuiltBesideTheWindow()
{
    // The texts of a copy of many cells are built on a thread while the
    // window waits, the table kept from edits meanwhile; they are the same
    // bytes as ever, in the same forms.
    QFETCH(QString, op);
    QFETCH(QStringList, digest);
    TableOpsFixture fx;
    QVERIFY(loadManyCells(fx, op.endsWith(QLatin1String("header"))));
    QStringList const before = fx.cells();
    bool busy_at_wait = false;
    WaitBeginHook hook([&] { busy_at_wait = fx.model().isWorkerJobRunning(); });
    runCopy(fx, op);
    QVERIFY(hook.ran());
    QVERIFY(busy_at_wait);
    QCOMPARE(clipboardDigest(), digest);
    if (op != QLatin1String("cut")) {
        QCOMPARE(fx.cells(), before);
        QCOMPARE(fx.stack().count(), 0);
        return;
    }
    // The cut empties the cells it copied, and its undo gives them back.
    QCOMPARE(fx.cell(0, 0), QString());
    QCOMPARE(fx.cell(9, 0), QStringLiteral("r9"));
    QCOMPARE(fx.cell(5, 1), QStringLiteral("a,5"));
    QCOMPARE(fx.cell(2099, 5), QString());
    QCOMPARE(fx.stack().count(), 1);
    fx.stack().undo();
    QCOMPARE(fx.cells(), before);
}

void TestClipboardOps::stoppedCopyChangesNothing_data()
{
    QTest::addColumn<QString>("op");
    for (char const* op : {"copy", "cut", "markdown", "html"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void TestClipboardOps::stoppedCopyChangesNothing()
{
    // Stopped while its texts are built, a copy leaves the clipboard as it
    // was, and a cut deletes nothing.
    QFETCH(QString, op);
    TableOpsFixture fx;
    QVERIFY(loadManyCells(fx, false));
    putOnClipboard("kept");
    QStringList const before = fx.cells();
    WaitBeginHook hook([] { WaitProgress::stop(); });
    runCopy(fx, op);
    QVERIFY(hook.ran());
    QCOMPARE(clipboard().text(), QStringLiteral("kept"));
    QCOMPARE(fx.cells(), before);
    QCOMPARE(fx.stack().count(), 0);
}

void TestClipboardOps::escapeStopsACopy()
{
    // The wait's display lets Escape, pressed anywhere while the user's
    // input is held, stop a copy; a cut then deletes nothing.
    WaitProgressDialog::install();
    TableOpsFixture fx;
    QVERIFY(loadManyCells(fx, false));
    putOnClipboard("kept");
    QStringList const before = fx.cells();
    WaitBeginHook hook([&] { QTest::keyClick(&fx.view(), Qt::Key_Escape); });
    fx.view().cutCells();
    QVERIFY(hook.ran());
    QCOMPARE(clipboard().text(), QStringLiteral("kept"));
    QCOMPARE(fx.cells(), before);
    QCOMPARE(fx.stack().count(), 0);
}

void TestClipboardOps::copyOfAReloadedTableIsDropped()
{
    // The file is read again (by a step that reaches the window's event loop
    // while the copy's texts are built beside it): the texts of the table
    // that is gone never reach the clipboard.
    TableOpsFixture fx;
    QVERIFY(loadManyCells(fx, false));
    putOnClipboard("kept");
    WaitBeginHook hook([&] { fx.view().reloadFileWithDelimiter(QStringLiteral(";")); });
    fx.view().copyCells(false);
    QVERIFY(hook.ran());
    QCOMPARE(fx.view().getOpenDelimiter(), QStringLiteral(";"));
    QCOMPARE(clipboard().text(), QStringLiteral("kept"));
}

void TestClipboardOps::markupTableIsReadCompactly_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("limit");
    for (QString const& format : {QStringLiteral("HTML"), QStringLiteral("Markdown")}) {
        // Weighed: no room at all; the cells' lists are refused before they
        // are made. Refused by the system: a million cells read in a few
        // tens of megabytes, where a cell range apiece would take hundreds.
        QTest::addRow("%s, weighed", qPrintable(format)) << format << "weighed";
        QTest::addRow("%s, address-space limit", qPrintable(format)) << format << "system";
    }
}

// A formatted paste of a Markdown or HTML table reads its text into compact
// cells: a few bytes a cell beside the text, weighed before the lists are
// made, never a cell range a cell.
void TestClipboardOps::markupTableIsReadCompactly()
{
    QFETCH(QString, format);
    QFETCH(QString, limit);
    if (limit == "system" && !AddressSpaceLimit::supported())
        QSKIP("the sanitizers cannot run under an address-space limit");
    constexpr int rows = 100'000;
    constexpr int cols = 10;
    QByteArray text;
    bool const html = format == QLatin1String("HTML");
    text += html ? "<table>\n" : "|h|h|h|h|h|h|h|h|h|h|\n|-|-|-|-|-|-|-|-|-|-|\n";
    for (int r = 0; r < rows; ++r) {
        text += html ? "<tr>" : "|";
        for (int c = 0; c < cols; ++c)
            text += html ? "<td>" + QByteArray::number(c) + "</td>" : QByteArray::number(c) + "|";
        text += html ? "</tr>\n" : "\n";
    }
    if (html)
        text += "</table>\n";
    int const cells = rows * cols + (html ? 0 : cols);

    PastedCells block;
    if (limit == "weighed") {
        MemoryGuard::setAvailableBytesForTesting(0);
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, TableTexts::parseAs(format, QByteArrayView(text), QString(), block));
        MemoryGuard::setAvailableBytesForTesting(-1);
        QVERIFY(block.isEmpty());
    }
    bool read = false;
    {
        std::optional<AddressSpaceLimit> address_limit;
        if (limit == "system") {
            address_limit.emplace(std::int64_t(64) << 20);
            QVERIFY(address_limit->active());
        }
        try {
            TableTexts::parseAs(format, QByteArrayView(text), QString(), block);
            read = true;
        } catch (std::bad_alloc const&) {
        }
    }
    QVERIFY(read);
    QCOMPARE(block.size(), qsizetype(cells));
    QCOMPARE(block.lastRow(), rows - (html ? 1 : 0));
    QCOMPARE(block.lastCol(), cols - 1);
    QCOMPARE(block.texts().text(cells - 1), QStringLiteral("9"));
}

void TestClipboardOps::pasteSpecialWeighsItsParseFirst_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("cells");
    // A million lines each: the cells' lists take many times what a copy of
    // the text would. The Markdown table's lines are fewer: a list of their
    // places, weighed on its own, would fit.
    constexpr int lines = 1'000'000;
    constexpr int markdown_lines = 450'000;
    QByteArray markdown = "|a|b|\n|-|-|\n";
    QByteArray table = "<table>\n";
    QByteArray loose;
    QByteArray delimited;
    QByteArray straight;
    for (int i = 0; i < lines; ++i) {
        QByteArray const n = QByteArray::number(i % 1000);
        if (i < markdown_lines)
            markdown += "|" + n + "|2|\n";
        if (i % 2 == 0)
            table += "<tr><td>" + n + "</td><td>2</td></tr>\n";
        loose += "<p>line " + n + "</p>\n";
        delimited += n + "\t2\n";
        straight += n + "\n";
    }
    table += "</table>\n";
    QTest::newRow("Markdown") << "Markdown" << markdown << qint64(2 * markdown_lines + 2);
    QTest::newRow("HTML table") << "HTML" << table << qint64(lines);
    // Text outside a table: a cell a line.
    QTest::newRow("HTML without a table") << "HTML" << loose << qint64(lines);
    QTest::newRow("Delimiter") << "Delimiter" << delimited << qint64(2 * lines);
    QTest::newRow("Straight Text") << "Straight Text" << straight << qint64(lines);
    // The ordinary paste, which paste special's "Auto-Detect Format" is, of
    // a table offered as HTML alone.
    QTest::newRow("auto-detected HTML table") << "" << table << qint64(lines);
}

// A formatted paste whose text fits but whose cells do not is refused before
// the reading takes memory: in a memory cgroup, what it took first would have
// the system end the program.
void TestClipboardOps::pasteSpecialWeighsItsParseFirst()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, text);
    QFETCH(qint64, cells);
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    fx.select(QStringLiteral("c0.0*"));
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    // Held by the clipboard as bytes: reading them takes no copy.
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), format.isEmpty() ? QByteArray() : text);
    if (format == QLatin1String("HTML") || format.isEmpty())
        mime->setData(QStringLiteral("text/html"), text);
    clipboard().setMimeData(mime);
    QStringList const offered = clipboardDigest();

    // Room for the text as read and weighed, not for a list of the cells'
    // ends beside it.
    MemoryGuard::setAvailableBytesForTesting(MemoryGuard::withMargin(text.size()));
    PeakResident peak;
    if (format.isEmpty())
        CHECK_ONE_STEP(fx, 0, fx.view().pasteCells());
    else
        CHECK_ONE_STEP(fx, 0, fx.view().pasteCellsWithFormat(format, QString()));
    std::int64_t const grown = peak.grownBytes();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(QStringLiteral("Not enough memory to paste these cells")),
             qPrintable(told.front()));
    QCOMPARE(clipboard().mimeData(), mime);
    QCOMPARE(clipboardDigest(), offered);
    // Nothing near the cells' own lists was taken before the refusal.
    std::int64_t const ends = cells * std::int64_t(sizeof(qsizetype));
    if (peak.active())
        QVERIFY2(grown < ends / 4, qPrintable(QStringLiteral("grew %1 bytes, the ends take %2").arg(grown).arg(ends)));
}

void TestClipboardOps::pasteTakesTheHoldersTextOnce_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QStringList>("cells");
    QByteArray const table = "<table><tr><td>h1</td><td>h2</td></tr></table>";
    QTest::newRow("HTML, offered as HTML") << "HTML" << QByteArray("p\tq") << table << QStringList {"h1|h2|.", ".|.|."};
    QTest::newRow("HTML, offered as plain text alone")
        << "HTML" << table << QByteArray() << QStringList {"h1|h2|.", ".|.|."};
    // Some programs hold their HTML in UTF-16, after a byte-order mark.
    QString const wide = QStringLiteral("<table><tr><td>\u00e9</td><td>\u4e2d</td></tr></table>");
    QByteArray const utf16 =
        QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<char const*>(wide.utf16()), wide.size() * 2);
    QTest::newRow("HTML in UTF-16") << "HTML" << QByteArray("p\tq") << utf16
                                    << QStringList {QStringLiteral("\u00e9|\u4e2d|."), ".|.|."};
    QTest::newRow("Markdown") << "Markdown" << QByteArray("|m|n|\n|-|-|\n|1|2|\n") << table
                              << QStringList {"m|n|.", "1|2|."};
    QTest::newRow("Delimiter") << "Delimiter" << QByteArray("d\te\r\n") << table << QStringList {"d|e|.", ".|.|."};
    QTest::newRow("Straight Text") << "Straight Text" << QByteArray("s\tt\nu") << table
                                   << QStringList {"s\tt|.|.", "u|.|."};
    QTest::newRow("paste") << QString() << QByteArray("a\tb") << table << QStringList {"a|b|.", ".|.|."};
}

// Another program's text is asked of it once, in the form that the paste
// reads, and that text is pasted: Qt's own read of the clipboard, which
// would move it once more, is never made.
void TestClipboardOps::pasteTakesTheHoldersTextOnce()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, html);
    QFETCH(QStringList, cells);
    TableOpsFixture fx;
    QVERIFY(fx.load(".,.,.\n.,.,.\n"));
    fx.select(QStringLiteral("c0.0*"));
    // What Qt would read: other cells.
    auto* mime = new ReadCountingMime;
    mime->setData(QStringLiteral("text/plain"), QByteArray("qt\tread"));
    mime->setHtml(QStringLiteral("<table><tr><td>qt</td></tr></table>"));
    clipboard().setMimeData(mime);
    ClipboardOffer::HolderForTesting holder;
    if (!plain.isEmpty())
        holder.forms.emplace_back("UTF8_STRING", plain);
    if (!html.isEmpty())
        holder.forms.emplace_back("text/html", html);
    ClipboardOffer::setHolderForTesting(&holder);

    if (format.isEmpty())
        CHECK_ONE_STEP(fx, 1, fx.view().pasteCells());
    else
        CHECK_ONE_STEP(fx, 1, fx.view().pasteCellsWithFormat(format, QString()));
    QCOMPARE(fx.cells(), cells);
    QCOMPARE(holder.transfers, 1);
    QCOMPARE(mime->reads, 0);
}

void TestClipboardOps::pasteReadsTheHtmlTableWhenTheTextGivesNoCells_data()
{
    QTest::addColumn<bool>("holds");      // another program holds the clipboard
    QTest::addColumn<bool>("offersText"); // its forms, or Qt's own clipboard's
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("room"); // negative: no limit
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("transfers");
    QTest::addColumn<bool>("toldMemory");

    QTest::newRow("the program's own, HTML alone") << false << false << QByteArray() << qint64(-1) << 1 << 0 << false;
    QTest::newRow("the program's own, a line feed beside HTML")
        << false << true << QByteArray("\n") << qint64(-1) << 1 << 0 << false;
    // One transfer of each form the paste reads, and never Qt's own read.
    QTest::newRow("another's, HTML alone") << true << false << QByteArray() << qint64(-1) << 1 << 1 << false;
    QTest::newRow("another's, a line feed beside HTML")
        << true << true << QByteArray("\n") << qint64(-1) << 1 << 2 << false;
    QTest::newRow("another's, an empty text beside HTML")
        << true << true << QByteArray() << qint64(-1) << 1 << 2 << false;
    // The HTML is weighed as it arrives, as the paste of HTML asked for is:
    // the table's 10 KB with its text decoded do not fit in 16 KB.
    QTest::newRow("another's, HTML alone past the room")
        << true << false << QByteArray() << qint64(16 * 1024) << 0 << 1 << true;
    QTest::newRow("another's, a line feed beside HTML past the room")
        << true << true << QByteArray("\n") << qint64(16 * 1024) << 0 << 2 << true;
}

// A clipboard whose text gives no cells, or that offers no text at all, is
// pasted from its HTML table.
void TestClipboardOps::pasteReadsTheHtmlTableWhenTheTextGivesNoCells()
{
    QFETCH(bool, holds);
    QFETCH(bool, offersText);
    QFETCH(QByteArray, text);
    QFETCH(qint64, room);
    QFETCH(int, steps);
    QFETCH(int, transfers);
    QFETCH(bool, toldMemory);
    TableOpsFixture fx;
    QVERIFY(fx.load(".,.,.\n.,.,.\n"));
    fx.select(QStringLiteral("c0.1*"));
    QStringList const before = fx.cells();
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    // Padding past the table makes the HTML 10 KB.
    QByteArray const table = "<table><tr><td>h1</td><td>h2</td></tr><tr><td>h3</td><td>h4</td></tr></table>";
    QByteArray const html = table + QByteArray(10 * 1024, ' ');
    auto* mime = new ReadCountingMime;
    ClipboardOffer::HolderForTesting holder;
    if (holds) {
        // What Qt would read: other cells.
        mime->setData(QStringLiteral("text/plain"), QByteArray("qt\tread"));
        if (offersText)
            holder.forms.emplace_back("UTF8_STRING", text);
        holder.forms.emplace_back("text/html", html);
        ClipboardOffer::setHolderForTesting(&holder);
    } else {
        if (offersText)
            mime->setData(QStringLiteral("text/plain"), text);
        mime->setData(QStringLiteral("text/html"), html);
    }
    clipboard().setMimeData(mime);
    MemoryGuard::setAvailableBytesForTesting(room);

    CHECK_ONE_STEP(fx, steps, fx.view().pasteCells());
    if (steps == 1)
        QCOMPARE(fx.cells(), (QStringList {".|h1|h2", ".|h3|h4"}));
    else
        QCOMPARE(fx.cells(), before);
    QCOMPARE(holder.transfers, transfers);
    if (holds)
        QCOMPARE(mime->reads, 0);
    QCOMPARE(told.size(), toldMemory ? 1 : 0);
    if (toldMemory)
        QVERIFY2(told.front().startsWith(QStringLiteral("Not enough memory to paste these cells")),
                 qPrintable(told.front()));
}

void TestClipboardOps::pasteDecodesCharacterReferences_data()
{
    QTest::addColumn<bool>("holds");     // another program holds the clipboard
    QTest::addColumn<QString>("format"); // empty: Paste Cell(s)
    QTest::newRow("the program's own, paste") << false << QString();
    QTest::newRow("the program's own, as HTML") << false << QStringLiteral("HTML");
    QTest::newRow("another's, paste") << true << QString();
    QTest::newRow("another's, as HTML") << true << QStringLiteral("HTML");
}

// A clipboard offering only HTML, as a browser's copy of a table does: its
// numeric character references, decimal and hexadecimal, are decoded as the
// named ones are, and one that names no character stays as text.
void TestClipboardOps::pasteDecodesCharacterReferences()
{
    QFETCH(bool, holds);
    QFETCH(QString, format);
    TableOpsFixture fx;
    QVERIFY(fx.load(".,.,.\n.,.,.\n"));
    fx.select(QStringLiteral("c0.0*"));
    QByteArray const html = "<table><tr><td>O&#x27;Neil</td><td>&#x41;&#X42;&#67;</td><td>&#39;&amp;</td></tr>"
                            "<tr><td>&#xD800;</td><td>&#65</td><td>&#x110000;</td></tr></table>";
    auto* mime = new ReadCountingMime;
    ClipboardOffer::HolderForTesting holder;
    if (holds) {
        holder.forms.emplace_back("text/html", html);
        ClipboardOffer::setHolderForTesting(&holder);
    } else {
        mime->setData(QStringLiteral("text/html"), html);
    }
    clipboard().setMimeData(mime);

    if (format.isEmpty())
        CHECK_ONE_STEP(fx, 1, fx.view().pasteCells());
    else
        CHECK_ONE_STEP(fx, 1, fx.view().pasteCellsWithFormat(format, QString()));
    QCOMPARE(fx.cells(), (QStringList {"O'Neil|ABC|'&", "&#xD800;|&#65|&#x110000;"}));
}

void TestClipboardOps::pasteTellsWhenTheHolderSendsNothing_data()
{
    QTest::addColumn<bool>("answers");
    QTest::addColumn<int>("stopsAfter");
    QTest::addColumn<bool>("pasted");
    QTest::newRow("lists its forms, never sends one") << false << -1 << false;
    QTest::newRow("stops after three pieces") << true << 3 << false;
    // About ten seconds in all, each piece well within the wait.
    QTest::newRow("slow to the end") << true << -1 << true;
}

// A thousand lines from another program, in pieces of 500 bytes 1.2 s apart:
// all of them pasted, however long they take; a holder that stops sending, or
// never answers, leaves the table as it was and the user told.
void TestClipboardOps::pasteTellsWhenTheHolderSendsNothing()
{
    QFETCH(bool, answers);
    QFETCH(int, stopsAfter);
    QFETCH(bool, pasted);
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    fx.select(QStringLiteral("c0.0*"));
    QStringList const before = fx.cells();
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    QByteArray lines;
    for (int i = 0; i < 1000; ++i)
        lines += QByteArray::number(i) + '\n';
    auto* mime = new ReadCountingMime;
    mime->setData(QStringLiteral("text/plain"), QByteArray("qt\tread"));
    clipboard().setMimeData(mime);
    ClipboardOffer::HolderForTesting holder;
    holder.forms.emplace_back("UTF8_STRING", lines);
    holder.pieceBytes = 500;
    holder.gap = std::chrono::milliseconds(1200);
    holder.stopsAfter = stopsAfter;
    holder.answers = answers;
    ClipboardOffer::setHolderForTesting(&holder);

    CHECK_ONE_STEP(fx, pasted ? 1 : 0, fx.view().pasteCells());
    QCOMPARE(holder.transfers, 1);
    QCOMPARE(mime->reads, 0);
    if (pasted) {
        QStringList const cells = fx.cells();
        QCOMPARE(cells.size(), 1000);
        QCOMPARE(fx.cell(0, 0), QStringLiteral("0"));
        QCOMPARE(fx.cell(0, 1), QStringLiteral("b"));
        QCOMPARE(fx.cell(999, 0), QStringLiteral("999"));
        QVERIFY(told.isEmpty());
        return;
    }
    QCOMPARE(fx.cells(), before);
    QCOMPARE(told, QStringList {ClipboardOffer::notReadText()});
    QVERIFY2(told.front().contains(QStringLiteral("clipboard could not be read")), qPrintable(told.front()));
}

namespace {

// A block of rows x 4 cells in a form a clipboard offers: tab-separated
// ("text", "csv" as text/csv with commas), a Markdown table ("markdown") or an
// HTML table ("html").
QByteArray pastedBlock(QString const& form, int rows)
{
    QByteArray bytes = form == QLatin1String("html") ? "<table>\n" : "";
    if (form == QLatin1String("markdown"))
        bytes += "|a|b|c|d|\n|-|-|-|-|\n";
    char const sep = form == QLatin1String("csv") ? ',' : '\t';
    for (int r = 0; r < rows; ++r) {
        QByteArray cells[4];
        for (int c = 0; c < 4; ++c)
            cells[c] = "p" + QByteArray::number(r) + "q" + QByteArray::number(c);
        if (form == QLatin1String("html"))
            bytes += "<tr><td>" + cells[0] + "</td><td>" + cells[1] + "</td><td>" + cells[2] + "</td><td>" + cells[3]
                + "</td></tr>\n";
        else if (form == QLatin1String("markdown"))
            bytes += "|" + cells[0] + "|" + cells[1] + "|" + cells[2] + "|" + cells[3] + "|\n";
        else
            bytes += cells[0] + sep + cells[1] + sep + cells[2] + sep + cells[3] + "\n";
    }
    if (form == QLatin1String("html"))
        bytes += "</table>\n";
    return bytes;
}

// Puts the block on the clipboard the way the program's own data holds it:
// text/csv and an item list ("list") as bytes, every other form as a text
// (which a paste takes out as UTF-8, made anew).
QMimeData* offerBlock(QString const& form, int rows)
{
    QByteArray const bytes = pastedBlock(form, rows);
    auto* mime = new QMimeData;
    if (form == QLatin1String("list")) {
        // An item model's list of the same cells, as bytes.
        QByteArray list;
        QDataStream stream(&list, QIODevice::WriteOnly);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 4; ++c) {
                QMap<int, QVariant> roles;
                roles.insert(Qt::DisplayRole, QStringLiteral("p%1q%2").arg(r).arg(c));
                stream << r << c << roles;
            }
        }
        mime->setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), list);
    } else if (form == QLatin1String("csv"))
        mime->setData(QStringLiteral("text/csv"), bytes);
    else if (form == QLatin1String("html"))
        mime->setHtml(QString::fromUtf8(bytes));
    else
        mime->setText(QString::fromUtf8(bytes));
    clipboard().setMimeData(mime);
    return mime;
}

void pasteAs(TableView& view, QString const& format)
{
    if (format.isEmpty())
        view.pasteCells();
    else
        view.pasteCellsWithFormat(format, QString());
}

void addPasteForms()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("form");
    // Where the last of 50,000 rows pasted at row 1 lands, and its text.
    QTest::addColumn<QPoint>("last");
    QTest::addColumn<QString>("text");
    QString const cell = QStringLiteral("p49999q3");
    QTest::newRow("paste of text") << QString() << "text" << QPoint(50'000, 3) << cell;
    QTest::newRow("paste of text/csv") << QString() << "csv" << QPoint(50'000, 3) << cell;
    QTest::newRow("paste of an item list") << QString() << "list" << QPoint(50'000, 3) << cell;
    QTest::newRow("paste of HTML alone") << QString() << "html" << QPoint(50'000, 3) << cell;
    QTest::newRow("Delimiter") << "Delimiter"
                               << "text" << QPoint(50'000, 3) << cell;
    QTest::newRow("Straight Text") << "Straight Text"
                                   << "text" << QPoint(50'000, 0)
                                   << QStringLiteral("p49999q0\tp49999q1\tp49999q2\tp49999q3");
    // The header line is a row.
    QTest::newRow("Markdown") << "Markdown"
                              << "markdown" << QPoint(50'001, 3) << cell;
    QTest::newRow("HTML") << "HTML"
                          << "html" << QPoint(50'000, 3) << cell;
}

} // namespace

void TestClipboardOps::pasteWeighsBeforeItTakesTheText_data()
{
    addPasteForms();
}

// The program's own clipboard holds its text as a text: a paste takes it out
// as UTF-8 and reads its cells from that. With almost no room, both are
// weighed and refused before either is made.
void TestClipboardOps::pasteWeighsBeforeItTakesTheText()
{
    QFETCH(QString, format);
    QFETCH(QString, form);
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    fx.select(QStringLiteral("c0.0*"));
    QStringList const before = fx.cells();
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 18);
    // A first refusal shows the message box once (its fonts, its layout).
    offerBlock(form, 10'000);
    pasteAs(fx.view(), format);
    told.clear();
    // Four megabytes of text and more in cells.
    offerBlock(form, 100'000);
    PeakResident peak;
    pasteAs(fx.view(), format);
    std::int64_t const grown = peak.grownBytes();
    MemoryGuard::setAvailableBytesForTesting(-1);
    QCOMPARE(fx.stack().count(), 0);
    QCOMPARE(fx.cells(), before);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(QStringLiteral("Not enough memory to paste these cells")),
             qPrintable(told.front()));
    if (peak.active())
        QVERIFY2(grown < (std::int64_t(1) << 20), qPrintable(QStringLiteral("grew %1 KiB").arg(grown / 1024)));
}

void TestClipboardOps::pasteWeighsWhatItTakes_data()
{
    addPasteForms();
}

// What a paste weighs, before it builds, covers what it then takes, and not
// far more: refused with room for a little less than its measured peak, done
// with room for three times it. (A paste measured after others in one
// process reuses memory that the allocator kept from them without growing
// the resident size, and shows less than it takes: up to half, measured
// here. The line of twice the peak is judged by the command sweep.)
void TestClipboardOps::pasteWeighsWhatItTakes()
{
    QFETCH(QString, format);
    QFETCH(QString, form);
    QByteArray csv;
    for (int r = 0; r < 100'000; ++r) {
        for (int c = 0; c < 10; ++c)
            csv += (c > 0 ? "," : "") + QByteArray("cell-") + QByteArray::number(r) + '-' + QByteArray::number(c);
        csv += '\n';
    }
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    auto prepare = [&](TableOpsFixture& fx) {
        if (!fx.load(csv))
            return false;
        fx.select(QStringLiteral("c1.0*"));
        offerBlock(form, 50'000);
        return true;
    };
    std::int64_t grown = 0;
    {
        TableOpsFixture fx;
        QVERIFY(prepare(fx));
        PeakResident peak;
        if (!peak.active())
            QSKIP("the resident high-water mark cannot be measured here");
        pasteAs(fx.view(), format);
        grown = peak.grownBytes();
        QCOMPARE(fx.stack().count(), 1);
        QFETCH(QPoint, last);
        QFETCH(QString, text);
        QCOMPARE(fx.cell(last.x(), last.y()), text);
        QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('|'))));
    }
    // Large enough to be told from the allocator's noise, read after other
    // pastes of this process (an item list's read 4080 KiB there once).
    QVERIFY2(grown > (std::int64_t(3) << 20), qPrintable(QStringLiteral("peak %1 KiB").arg(grown / 1024)));
    for (std::int64_t const room : {MemoryGuard::withMargin(grown) - 1, MemoryGuard::withMargin(3 * grown)}) {
        bool const fits = room > MemoryGuard::withMargin(grown);
        told.clear();
        TableOpsFixture fx;
        QVERIFY(prepare(fx));
        MemoryGuard::setAvailableBytesForTesting(room);
        pasteAs(fx.view(), format);
        MemoryGuard::setAvailableBytesForTesting(-1);
        QVERIFY2(fx.stack().count() == (fits ? 1 : 0),
                 qPrintable(QStringLiteral("room for %1 peak %2 KiB: %3 steps, messages: %4")
                                .arg(fits ? "three times the" : "less than the")
                                .arg(grown / 1024)
                                .arg(fx.stack().count())
                                .arg(told.join(QStringLiteral(" | ")))));
        QCOMPARE(told.size(), fits ? 0 : 1);
    }
}

// A copy of a selection of many ranges (every other row's cell, clicked one
// by one) with almost no room is refused before the selection is copied to
// find its bounds (a copy of its ranges is several mebibytes).
void TestClipboardOps::copyOfManyRangesRefusedBeforeCopying()
{
    if (!PeakResident().active())
        QSKIP("the resident high-water mark cannot be set back here");
    int const rows = 40'000;
    TableOpsFixture fx;
    QVERIFY(fx.load(generatedTable(rows, 2)));
    selectEveryOtherLine(fx, rows, true);
    CHECK_REFUSED_BEFORE_BUILDING(fx, [](TableView& view) { view.copyCells(false); });
}

QTEST_MAIN(TestClipboardOps)
#include "tst_clipboardops.moc"
