/*
 * Drives a TableView through its link, web search, map search and e-mail hand-offs and checks
 * which URLs would reach the desktop and which questions the user would see. Each case builds a
 * view from text lines and a selection string, starts one hand-off, then compares the URLs in the
 * catcher and the texts in box_texts with what is expected. init() routes the listed schemes to
 * the catcher and lets box_answer choose the button of each message box, so no page opens and no
 * box waits. Both records are shared by all cases, so a case with several hand-offs has to clear
 * them in between.
 */
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtGui/QDesktopServices>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

#include <malloc.h>

#include <random>

#include "../common/peakresident.h"
#include "../common/stepturn.h"
#include "../common/waitbeginhook.h"
#include "../model/modeltestutil.h"
#include "memoryguard.h"
#include "msgbox.h"
#include "searchurls.h"
#include "viewtestutil.h"

// Hands-off of selected cells to the desktop, caught by URL handlers for the
// schemes: search texts stay inside the query, links that are not web links
// or plain e-mail addresses and batches of many pages open only after a
// question, and e-mail collects plain addresses only.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // Kept in the order of opening, since several cases compare the whole list or its first and
    // last entry.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by the name given to setUrlHandler(), so it has to remain a slot
    // with a single QUrl parameter; a renamed slot would still compile but catch nothing.
    void open(QUrl const& url) { opened << url; }
};

// Qt Test runs the private slots as tests in the order declared, with init() before and cleanup()
// after each data row. A slot ending in _data supplies the rows for the test of the same name.
// viewOf() stands under plain private so that it is not taken for a test.
class TestHandOffs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void prefix_data();
    void prefix();
    void webSearchKeepsTextInTheQuery_data();
    void webSearchKeepsTextInTheQuery();
    void mapSearchJoinsARow();
    void linksAskForOtherSchemes_data();
    void linksAskForOtherSchemes();
    void linkBackslashesBecomeSlashes();
    void manyPagesAskOnce_data();
    void manyPagesAskOnce();
    void emailCollectsPlainAddresses();
    void emailWithoutAddressSays();
    void rowsReadAsTheCellArray();
    void cutOutCellHandsNothingOff();
    void largeTableBesideTheWindow_data();
    void largeTableBesideTheWindow();
    void emailWeighsItsAddresses_data();
    void emailWeighsItsAddresses();

private:
    std::unique_ptr<TableView> viewOf(QStringList const& lines, QString const& selection);

    UrlCatcher catcher;
    // One entry for each message box shown, so its size is also the number of questions asked.
    QStringList box_texts;
    // Text of the button to press, with its "&" as in "&Open". Left empty, no button is chosen,
    // which the cases expect to count as a refusal.
    QString box_answer;
};

void TestHandOffs::init()
{
    // A scheme missing from this list would go to the real desktop when a test opens it. The list
    // in cleanup() has to name the same schemes.
    for (char const* scheme : {"http", "https", "mailto", "file", "ftp", "javascript", "smb", "custom"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    // Cleared here and not only at construction, because one object serves all cases and some of
    // them call init() again inside a loop.
    catcher.opened.clear();
    box_texts.clear();
    box_answer.clear();
    // The answerer reads box_answer when a box comes up, not now, so a test can set its answer
    // after init(), and has to, since init() empties it.
    MsgBox::setAnswerer([this](MsgBox& box) -> QAbstractButton* {
        box_texts << box.text();
        return box_answer.isEmpty() ? nullptr : box.buttonWithText(box_answer);
    });
}

void TestHandOffs::cleanup()
{
    for (char const* scheme : {"http", "https", "mailto", "file", "ftp", "javascript", "smb", "custom"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    // The answerer captures this object, so it is taken away again after each case.
    MsgBox::setAnswerer({});
}

std::unique_ptr<TableView> TestHandOffs::viewOf(QStringList const& lines, QString const& selection)
{
    auto view = std::make_unique<TableView>();
    // release() gives up the smart pointer's hold on the model, so nothing in this function
    // deletes it.
    view->setModel(FilledModel::make(lines).release());
    view->setItemDelegate(new TableDelegate);
    RangeVector ranges = ModelTest::parseRanges(selection);
    view->getModel()->setSelection(ranges, true);
    return view;
}

// Each row gives a search setting, whether it is for the map, and the address start that the
// search text is appended to.
void TestHandOffs::prefix_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("map");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("google") << "Google" << false << "https://www.google.com/search?q=";
    QTest::newRow("google map") << " google " << true << "https://www.google.com/maps/place/";
    QTest::newRow("regional ending") << "google.co.uk/" << false << "https://www.google.co.uk/search?q=";
    QTest::newRow("scheme dropped") << "https://www.bing.com" << false << "https://www.bing.com/search?q=";
    QTest::newRow("service inside a word") << "mybingo" << false << "https://www.bingo/search?q=";
    // The position in the setting does not decide: bing stands last here and still wins over
    // google, and below duckduckgo wins over bing though it also comes second.
    QTest::newRow("first service in table order wins") << "google or bing" << false << "https://www.bing.com/search?q=";
    QTest::newRow("duckduckgo") << "DuckDuckGo" << false << "https://duckduckgo.com/?q=";
    QTest::newRow("duckduckgo map") << "duckduckgo" << true << "https://duckduckgo.com/?ia=maps&iaxm=maps&q=";
    QTest::newRow("yahoo") << "yahoo" << false << "https://search.yahoo.com/search;?p=";
    QTest::newRow("yahoo map is a name") << "yahoo" << true << "https://www.yahoo.com/maps?q=";
    QTest::newRow("custom prefix beside a word")
        << "www.google.com/search?hl=en&q=" << false << "https://www.google.com/search?hl=en&q=";
    QTest::newRow("custom prefix, lower case") << "Example.ORG/Find?Q=" << false << "https://www.example.org/find?q=";
    QTest::newRow("custom domain keeps /") << "example.org/" << false << "https://www.example.org//search?q=";
    QTest::newRow("custom domain with scheme") << "http://example.org" << true << "http://example.org/maps?q=";
    QTest::newRow("plain name") << "Example" << false << "https://www.example.com/search?q=";
    QTest::newRow("plain name, map") << "  Example  " << true << "https://www.example.com/maps?q=";
    QTest::newRow("custom prefix with scheme beside a word")
        << "HTTP://Bing.Example/Find?Term=" << false << "http://bing.example/find?term=";
    QTest::newRow("custom prefix naming a service")
        << "my-google.example/s?q=" << true << "https://www.my-google.example/s?q=";
    QTest::newRow("capitals and blanks, known service") << "  BING  " << false << "https://www.bing.com/search?q=";
    QTest::newRow("capitals, regional ending") << " GOOGLE.CO.UK// " << true << "https://www.google.co.uk/maps/place/";
    QTest::newRow("duckduckgo before bing") << "bing duckduckgo" << false << "https://duckduckgo.com/?q=";
    QTest::newRow("custom domain, lower case")
        << "Search.Example.NET" << false << "https://www.search.example.net/search?q=";
    // A leading www is not doubled.
    QTest::newRow("custom domain starting www") << "WWW.Example.net" << true << "https://www.example.net/maps?q=";
    QTest::newRow("yahoo host on the map is a domain")
        << "search.yahoo.co.jp" << true << "https://www.search.yahoo.co.jp/maps?q=";
}

void TestHandOffs::prefix()
{
    QFETCH(QString, setting);
    QFETCH(bool, map);
    QFETCH(QString, prefix);
    QCOMPARE(SearchUrls::prefix(setting, map ? SearchUrls::SearchKind::MAP : SearchUrls::SearchKind::WEB), prefix);
}

void TestHandOffs::webSearchKeepsTextInTheQuery_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");

    QTest::newRow("words") << "new york"
                           << "new york";
    QTest::newRow("ampersand") << "AT&T"
                               << "AT&T";
    QTest::newRow("plus") << "C++"
                          << "C++";
    QTest::newRow("number sign") << "#1"
                                 << "#1";
    // Holds the characters that end a host, path or query. Pasted in unencoded, "#f" would become
    // the fragment and be lost from the search.
    QTest::newRow("another host") << "x@evil.example/../steal?q=1#f"
                                  << "x@evil.example/../steal?q=1#f";
    // An empty cell still opens one search page, with an empty q.
    QTest::newRow("empty") << ""
                           << "";
}

// Whatever the cell holds, the page is the search engine's search page and
// the cell's text comes back whole from the one query item.
void TestHandOffs::webSearchKeepsTextInTheQuery()
{
    QFETCH(QString, text);
    QFETCH(QString, query);

    auto view = viewOf({"h", text}, "c1.0*");
    view->setSearchEngine(QStringLiteral("google"));
    view->webSearchForSelectedTerms();
    QCOMPARE(catcher.opened.size(), 1);
    const QUrl url = catcher.opened.first();
    QCOMPARE(url.host(), QStringLiteral("www.google.com"));
    QCOMPARE(url.path(), QStringLiteral("/search"));
    QVERIFY(!url.hasFragment());
    // An "&" left unencoded would split the query: "AT&T" would read as the item q=AT and a second
    // item T.
    QCOMPARE(QUrlQuery(url).queryItems().size(), 1);
    // The encoded form is needed to tell a "+" standing for a space from one in the text. "C++"
    // arrives as C%2B%2B and "new york" as new+york, so the "+" signs are turned into spaces
    // before the percent codes are decoded; the other way round "C++" would come back as "C" and
    // two spaces.
    const QString encoded = url.query(QUrl::FullyEncoded);
    QVERIFY2(encoded.startsWith(QLatin1String("q=")), qPrintable(encoded));
    // A "+" of the text itself is encoded: every "+" left stands for a space.
    QCOMPARE(QUrl::fromPercentEncoding(encoded.mid(2).replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8()), query);
    QVERIFY(box_texts.isEmpty());
}

// The block of two rows and three columns gives two searches, one for each row. The empty middle
// cell of the first row still takes its place in the join, so "a b", "" and "c/d" become
// a+b++c%2Fd with two plus signs.
void TestHandOffs::mapSearchJoinsARow()
{
    auto view = viewOf({"h1|h2|h3", "a b||c/d", "x|y|z"}, "t1.0-2.2*0.0");
    view->setOnlineMap(QStringLiteral("bing"));
    view->webSearchForSelectedPlacesInMap();
    QCOMPARE(catcher.opened.size(), 2);
    QCOMPARE(catcher.opened.at(0).toString(QUrl::FullyEncoded),
             QStringLiteral("https://www.bing.com/maps?q=a+b++c%2Fd"));
    QCOMPARE(catcher.opened.at(1).toString(QUrl::FullyEncoded), QStringLiteral("https://www.bing.com/maps?q=x+y+z"));
}

// The column asks tells whether a question is expected, and opens whether the link reaches the
// desktop after the given answer. A mailto link passes unasked only when it is nothing but
// addresses.
void TestHandOffs::linksAskForOtherSchemes_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("opens");

    QTest::newRow("https") << "https://example.org/a"
                           << "" << false << true;
    QTest::newRow("http") << "http://example.org"
                          << "" << false << true;
    QTest::newRow("mailto") << "mailto:a@example.org"
                            << "" << false << true;
    QTest::newRow("mailto, two addresses") << "mailto:a@example.org,b@example.org"
                                           << "" << false << true;
    QTest::newRow("mailto with attach, refused") << "mailto:a@b.com?attach=/etc/passwd"
                                                 << "" << true << false;
    QTest::newRow("mailto with attach, confirmed") << "mailto:a@b.com?attach=/etc/passwd"
                                                   << "&Open" << true << true;
    QTest::newRow("mailto with cc") << "mailto:a@b.com?cc=c@d.com"
                                    << "&Cancel" << true << false;
    QTest::newRow("mailto with body") << "mailto:a@b.com?body=hello"
                                      << "" << true << false;
    // An empty query is still a query, so the bare "?" is enough to ask.
    QTest::newRow("mailto with a bare ?") << "mailto:a@b.com?"
                                          << "" << true << false;
    QTest::newRow("mailto with a fragment") << "mailto:a@b.com#x"
                                            << "" << true << false;
    // The "?" is hidden as %3F here, so a check for a query part alone would not notice it.
    QTest::newRow("mailto with an encoded ?") << "mailto:a@b.com%3Fattach=/etc/passwd"
                                              << "" << true << false;
    QTest::newRow("MAILTO with attach") << "MAILTO:a@b.com?Attach=/etc/passwd"
                                        << "" << true << false;
    QTest::newRow("mailto, text after the address") << "mailto:a@b.com&attach=/etc/passwd"
                                                    << "" << true << false;
    QTest::newRow("ftp") << "ftp://files.example.org/a.txt"
                         << "" << false << true;
    // Without a scheme the text is completed to a web address, so no question is needed.
    QTest::newRow("bare host") << "www.example.org"
                               << "" << false << true;
    QTest::newRow("file, refused") << "file:///etc/passwd"
                                   << "" << true << false;
    QTest::newRow("file, confirmed") << "file:///etc/passwd"
                                     << "&Open" << true << true;
    QTest::newRow("local path") << "/usr/bin/xterm"
                                << "" << true << false;
    // The literal stands for two backslashes, server, a backslash and share; with slashes it reads
    // //server/share, which is no web link.
    QTest::newRow("backslashes make a path") << "\\\\server\\share"
                                             << "" << true << false;
    QTest::newRow("custom scheme") << "custom:run-something"
                                   << "&Cancel" << true << false;
}

void TestHandOffs::linksAskForOtherSchemes()
{
    QFETCH(QString, link);
    QFETCH(QString, answer);
    QFETCH(bool, asks);
    QFETCH(bool, opens);

    auto view = viewOf({"h", link}, "c1.0*");
    box_answer = answer;
    view->followSelectedHyperlinks();
    QCOMPARE(box_texts.size(), asks ? 1 : 0);
    QCOMPARE(catcher.opened.size(), opens ? 1 : 0);
    if (asks)
        QVERIFY2(box_texts.first().contains(
                     MsgBox::escaped(QUrl::fromUserInput(QString(link).replace('\\', '/')).toDisplayString())),
                 qPrintable(box_texts.first()));
}

// Slashes have to be put in before the scheme is judged, since both links are then ordinary web
// and ftp links that open without a question.
void TestHandOffs::linkBackslashesBecomeSlashes()
{
    auto view = viewOf({"h", "https:\\\\example.org\\a\\b.html", "ftp:\\\\files.example.org\\c"}, "k1.0-2*0");
    view->followSelectedHyperlinks();
    QVERIFY(box_texts.isEmpty());
    QCOMPARE(catcher.opened,
             (QList<QUrl> {QUrl(QStringLiteral("https://example.org/a/b.html")),
                           QUrl(QStringLiteral("ftp://files.example.org/c"))}));
}

// Ten pages are the most that open unasked and eleven the fewest that ask. A refusal opens none of
// them, not the first ten.
void TestHandOffs::manyPagesAskOnce_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("opened");

    QTest::newRow("ten") << 10 << "" << 0 << 10;
    QTest::newRow("eleven, refused") << 11 << "" << 1 << 0;
    QTest::newRow("eleven, confirmed") << 11 << "&Open" << 1 << 11;
}

void TestHandOffs::manyPagesAskOnce()
{
    QFETCH(int, rows);
    QFETCH(QString, answer);
    QFETCH(int, questions);
    QFETCH(int, opened);

    QStringList lines {"h"};
    for (int row = 0; row < rows; ++row)
        lines << QStringLiteral("https://example.org/%1").arg(row);
    // Links and web searches have to keep the same limit, so both run on the same lines.
    for (int kind = 0; kind < 2; ++kind) {
        // Qt Test calls init() once for the data row, not for each kind, so without this call the
        // second kind would add to the records of the first. The answer is set afterwards because
        // init() empties it.
        init();
        box_answer = answer;
        auto view = viewOf(lines, QStringLiteral("k1.0-%1*0").arg(rows));
        if (kind == 0)
            view->followSelectedHyperlinks();
        else
            view->webSearchForSelectedTerms();
        QCOMPARE(box_texts.size(), questions);
        QCOMPARE(catcher.opened.size(), opened);
    }
}

// Addresses in selection order, one hand-off; a text with more in it than
// one address adds nothing to the message.
void TestHandOffs::emailCollectsPlainAddresses()
{
    auto view = viewOf({"h1|h2", "a@example.org|write to b@example.org", "c.d@example.co.uk|x@y.z?bcc=e@f.g",
                        "a@b.c&cc=d@e.f|q+r@s.t"},
                       "t1.0-3.1*0.0");
    view->emailSelectedAddresses();
    QCOMPARE(catcher.opened.size(), 1);
    QCOMPARE(catcher.opened.first().scheme(), QStringLiteral("mailto"));
    QCOMPARE(catcher.opened.first().path(), QStringLiteral("a@example.org,c.d@example.co.uk,q+r@s.t"));
    // A query here would mean that text from a cell had added fields to the message.
    QVERIFY(!catcher.opened.first().hasQuery());
    QVERIFY(box_texts.isEmpty());
}

void TestHandOffs::emailWithoutAddressSays()
{
    auto view = viewOf({"h", "nobody", ""}, "k1.0-2*0");
    view->emailSelectedAddresses();
    QCOMPARE(catcher.opened.size(), 0);
    QCOMPARE(box_texts, QStringList {QStringLiteral("No valid email addresses found.")});
}

// Each row of selected cells, as the model's cell array gives it (distinct
// cells in column order, the stored texts, empty past the data), makes one
// map search: on small random tables and selections of cells, lines and
// blocks, overlapping and reaching past the data, the searches opened are
// those of the cell array's rows. (Whole lines lie within the data here:
// the cell array reads a whole line past the data as empty cells, where the
// hand-offs read no cells, as the other steps of selected cells do.)
void TestHandOffs::rowsReadAsTheCellArray()
{
    // The fixed start value gives the same tables on each run. The generator runs on through all
    // rounds, so the seed printed on failure is the number of the round, and repeating that round
    // alone would give other tables.
    std::mt19937 random(20261217);
    auto pick = [&](int below) { return int(random() % unsigned(below)); };
    for (int seed = 0; seed < 60; ++seed) {
        int const rows = 1 + pick(7);
        QStringList lines;
        int widest = 0;
        for (int row = 0; row < rows; ++row) {
            QStringList cells;
            int const width = 1 + pick(5);
            // Remembered so that the whole columns chosen below lie within the widest row.
            widest = std::max(widest, width);
            // A cell may be left empty only when another follows in its row, so the last cell of a
            // row always has text. The blank and the slash in the texts need encoding in the
            // address.
            for (int col = 0; col < width; ++col)
                cells << (pick(4) == 0 && col + 1 < width ? QString() : QStringLiteral("v%1/%2 x").arg(row).arg(col));
            lines << cells.join(QLatin1Char('|'));
        }
        QStringList words;
        int const ranges = 1 + pick(4);
        for (int i = 0; i < ranges; ++i) {
            // Rows run from 0 to rows + 1 and columns from 0 to 5, while data ends at row rows - 1
            // and at column 4 at the latest, so cells and blocks can start past the data.
            int const row = pick(rows + 2);
            int const col = pick(6);
            switch (pick(4)) {
            case 0:
                words << QStringLiteral("c%1.%2").arg(row).arg(col);
                break;
            case 1:
                words << QStringLiteral("r%1.0").arg(pick(rows));
                break;
            case 2:
                words << QStringLiteral("k0.%1").arg(pick(widest));
                break;
            default:
                words << QStringLiteral("t%1.%2-%3.%4").arg(row).arg(col).arg(row + pick(4)).arg(col + pick(3));
                break;
            }
        }
        init();
        // A block can reach down to row 11 when the table has seven rows, so a selection may give
        // more than ten pages and bring up the question.
        box_answer = QStringLiteral("&Open");
        auto view = viewOf(lines, words.join(QLatin1Char(' ')));
        view->setOnlineMap(QStringLiteral("bing"));
        const QString prefix = SearchUrls::prefix(QStringLiteral("bing"), SearchUrls::SearchKind::MAP);
        std::vector<RangeVector> array;
        view->getModel()->getCellArrayByRows(array, true, false);
        QList<QUrl> expected;
        for (RangeVector const& row : array) {
            QStringList texts;
            for (Range const& cell : row)
                texts << cell.value.toString();
            // The expected address comes from the same SearchUrls functions, so this case tests
            // which cells make up a row, not how they are encoded.
            expected << QUrl::fromUserInput(SearchUrls::searchAddress(prefix, texts));
        }
        view->webSearchForSelectedPlacesInMap();
        QVERIFY2(catcher.opened == expected,
                 qPrintable(QStringLiteral("seed %1: %2 | %3")
                                .arg(seed)
                                .arg(lines.join(QLatin1Char(' ')), words.join(QLatin1Char(' ')))));
    }
}

// A cell cut out of a selected block is not selected: its link is not
// followed and its address not written to.
void TestHandOffs::cutOutCellHandsNothingOff()
{
    // The block covers rows 1 and 2 in columns 0 and 1; x1.1 and x2.0 are cut out of it, which
    // leaves 1.0 and 2.1.
    QString const selection = QStringLiteral("t1.0-2.1/x1.1/x2.0*0.0");
    auto view = viewOf({"h|h", "https://example.org/a|https://example.org/x", "https://example.org/y|ftp://b.example"},
                       selection);
    view->followSelectedHyperlinks();
    QCOMPARE(catcher.opened,
             (QList<QUrl> {QUrl(QStringLiteral("https://example.org/a")), QUrl(QStringLiteral("ftp://b.example"))}));
    // The second hand-off runs in the same case, so the links caught above have to go before its
    // result is counted.
    catcher.opened.clear();
    view = viewOf({"h|h", "a@example.org|c@example.org", "d@example.org|b@example.org"}, selection);
    view->emailSelectedAddresses();
    QCOMPARE(catcher.opened.size(), 1);
    QCOMPARE(catcher.opened.first().path(), QStringLiteral("a@example.org,b@example.org"));
}

void TestHandOffs::largeTableBesideTheWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("links") << "links";
    QTest::newRow("web search") << "web search";
    QTest::newRow("map search") << "map search";
    QTest::newRow("email") << "email";
}

// On a large table the selected cells are read and their addresses made
// beside the window, which turns its event loop meanwhile with the step shown
// as progress that can be stopped; a stopped hand-off asks nothing and opens
// nothing, and leaves the selection and the undo steps as they were.
void TestHandOffs::largeTableBesideTheWindow()
{
    QFETCH(QString, kind);
    // Rows enough for the reading to leave the GUI thread.
    constexpr int rows = 60000;
    QStringList lines {"h|h"};
    for (int row = 1; row <= rows; ++row)
        lines << QStringLiteral("a%1@example.org|https://example.org/%1").arg(row);
    // Column 1 holds the links and column 0 the addresses, which also serve as the texts to search
    // for. Starting at row 1 leaves out the heading.
    auto view = viewOf(lines, QStringLiteral("k1.%1*0").arg(kind == QStringLiteral("links") ? 1 : 0));
    view->setSearchEngine(QStringLiteral("google"));
    view->setOnlineMap(QStringLiteral("bing"));
    TableModel* model = view->getModel();
    auto const handOff = [&] {
        if (kind == QStringLiteral("links"))
            view->followSelectedHyperlinks();
        else if (kind == QStringLiteral("web search"))
            view->webSearchForSelectedTerms();
        else if (kind == QStringLiteral("map search"))
            view->webSearchForSelectedPlacesInMap();
        else
            view->emailSelectedAddresses();
    };

    // The page kinds open far more than ten pages and need this answer; the e-mail is a single
    // hand-off and asks nothing.
    box_answer = QStringLiteral("&Open");
    StepTurn const seen = firstTurnDuring(*model, handOff);
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.holding);
    QVERIFY(seen.stoppable);
    QCOMPARE(seen.progress, QStringLiteral("Reading the selected cells..."));
    // Once the hand-off has returned, neither the job nor its progress may be left behind.
    QVERIFY(!model->isWorkerJobRunning());
    QVERIFY(!WaitProgress::isActive());
    if (kind == QStringLiteral("email")) {
        QCOMPARE(box_texts.size(), 0);
        QCOMPARE(catcher.opened.size(), 1);
        QStringList const addresses = catcher.opened.first().path().split(QLatin1Char(','));
        QCOMPARE(addresses.size(), rows);
        QCOMPARE(addresses.last(), QStringLiteral("a%1@example.org").arg(rows));
    } else {
        QCOMPARE(box_texts.size(), 1);
        QVERIFY2(box_texts.first().startsWith(QStringLiteral("Open %1 pages?").arg(rows)),
                 qPrintable(box_texts.first()));
        QCOMPARE(catcher.opened.size(), rows);
        // The last address shows that the rows were read to the end and in order. In the pattern
        // below, one arg() call fills only the lowest marker, so %1 takes the row number and %40,
        // the encoded "@", stays as it is.
        QString const last = catcher.opened.last().toString(QUrl::FullyEncoded);
        if (kind == QStringLiteral("links"))
            QCOMPARE(last, QStringLiteral("https://example.org/%1").arg(rows));
        else
            QVERIFY2(last.endsWith(QStringLiteral("a%1%40example.org").arg(rows)), qPrintable(last));
    }

    // Stopped at its start: nothing asked, nothing opened, nothing changed.
    box_texts.clear();
    catcher.opened.clear();
    // A copy, as the model's own selection could be changed by the hand-off it is compared after.
    const RangeVector selection = model->selection;
    int const steps = view->getUndoStack()->count();
    // Asks for the stop as soon as the wait begins. ran() is checked below because the empty
    // records would prove nothing if no wait had begun. box_answer is still "&Open", so a question
    // asked by mistake would open pages and be noticed.
    WaitBeginHook stop([] { WaitProgress::stop(); });
    handOff();
    QVERIFY(stop.ran());
    QCOMPARE(box_texts, QStringList());
    QCOMPARE(catcher.opened.size(), 0);
    QCOMPARE(view->getUndoStack()->count(), steps);
    QCOMPARE(ModelTest::formatRanges(model->selection), ModelTest::formatRanges(selection));
    QVERIFY(!model->isWorkerJobRunning());
}

void TestHandOffs::emailWeighsItsAddresses_data()
{
    QTest::addColumn<bool>("addresses");
    QTest::newRow("a column of addresses") << true;
    QTest::newRow("a column without one") << false;
}

// An e-mail weighs the addresses it gathers and the message it makes of
// them, not the cells it only reads: at least its peak and at most twice it
// (a peak under a MiB, mostly the allocator's and the reading thread's own,
// counted as a MiB). Done with room for twice its peak; with addresses, refused
// with less room than its peak, with the memory message and nothing opened.
void TestHandOffs::emailWeighsItsAddresses()
{
    QFETCH(bool, addresses);
    if (!PeakResident().active())
        QSKIP("the resident high-water mark cannot be set back here");
    constexpr int rows = 600000;
    QStringList lines {"h"};
    for (int row = 1; row <= rows; ++row)
        lines << (addresses ? QStringLiteral("someone.%1@example.org").arg(row) : QStringLiteral("nobody %1").arg(row));
    // Runs the e-mail on a fresh view with the given number of bytes reported as available. The
    // room is set after the view is built and put to -1 right after the call, so building the
    // table is not held to it.
    auto const hand_off = [&](std::int64_t room) {
        auto view = viewOf(lines, QStringLiteral("k1.0*0"));
        box_texts.clear();
        catcher.opened.clear();
        MemoryGuard::setAvailableBytesForTesting(room);
        view->emailSelectedAddresses();
        MemoryGuard::setAvailableBytesForTesting(-1);
    };
    std::int64_t peak = 0;
    std::int64_t weighed = 0;
    {
        // A fixed threshold makes glibc map large blocks separately and give them back when freed.
        // Otherwise memory freed while building the table could be used again by the e-mail and
        // not show in its peak.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        auto view = viewOf(lines, QStringLiteral("k1.0*0"));
        MemoryGuard::keepWeighingsForTesting(true);
        // Starts after the table and view exist, so that only the growth during the hand-off is
        // counted. The block ends before the runs below, which frees this view first.
        PeakResident measure;
        view->emailSelectedAddresses();
        peak = measure.grownBytes();
        weighed = MemoryGuard::weighingsForTesting().largest;
        MemoryGuard::keepWeighingsForTesting(false);
        QCOMPARE(catcher.opened.size(), addresses ? 1 : 0);
    }
    // With a peak of 40 MiB the weighing has to lie between 40 and 80 MiB. With a peak of 300 KiB,
    // 1 MiB is counted, so up to 2 MiB is accepted and the lower bound is dropped.
    std::int64_t const counted = std::max<std::int64_t>(peak, 1 << 20);
    QVERIFY2((peak < counted || weighed >= peak) && weighed <= 2 * counted,
             qPrintable(QStringLiteral("peak %1 KiB, weighed %2 KiB").arg(peak / 1024).arg(weighed / 1024)));
    hand_off(MemoryGuard::withMargin(2 * counted));
    QCOMPARE(catcher.opened.size(), addresses ? 1 : 0);
    // Without addresses the one box is the message that none were found, so a single box is
    // expected even though there is room.
    QCOMPARE(box_texts.size(), addresses ? 0 : 1);
    if (!addresses)
        return;
    // One byte less than the peak needs with its margin, so a weighing of at least the peak has to
    // be refused.
    hand_off(MemoryGuard::withMargin(peak) - 1);
    QCOMPARE(catcher.opened.size(), 0);
    QCOMPARE(box_texts.size(), 1);
    QVERIFY2(box_texts.first().contains(QStringLiteral("memory")), qPrintable(box_texts.first()));
}

// Makes the application object that widgets need and runs the private slots. The moc output is
// included below because the Q_OBJECT classes are defined in a source file and not in a header.
QTEST_MAIN(TestHandOffs)
#include "tst_handoffs.moc"
