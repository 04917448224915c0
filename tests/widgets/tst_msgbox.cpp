/*
 * Checks what a message box says, how its buttons look, which answer its ready-made questions give
 * and where it lands on the screen, plus the fill colour of a scroll area's corner. Boxes that are
 * run get an answerer, which is handed the box and returns the button to click or null; boxes
 * whose place matters are simply shown. The answerer and the getter for the focused window are
 * static and shared, so they are cleared between tests. Expected places are mostly computed from
 * where the windows really ended up, not from the geometry asked for.
 */
#include <QtGui/QCursor>
#include <QtGui/QScreen>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include "msgbox.h"
#include "scrollareabottomrightcornerwidget.h"
#include "theme.h"

// Qt Test calls a slot named with "_data" first and then runs its partner once for each row, so
// the two names must stay in step.
class TestMsgBox : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void boldTagFollowsTheTheme();
    void informativeText_data();
    void informativeText();
    void conditionButtonsStylesOnlyTheButtonsThere();
    void answererClicksTheButtonItReturns();
    void answererClosesTheBoxWhenItReturnsNone();
    void cornerWidgetPaintsTheThemeColour();
    void texts_data();
    void texts();
    void escapedNameShowsAsWritten();
    void overwriteQuestionAnswers_data();
    void overwriteQuestionAnswers();
    void centredPosition_data();
    void centredPosition();
    void centresOnVisibleHost_data();
    void centresOnVisibleHost();
    void focusedMainWindowComesFirst();
    void hostPartlyOffTheScreenKeepsTheBoxOnIt();
    void hiddenHostGivesItsScreen();
    void noHostGivesTheScreenUnderTheCursor();
    void longNamesStayOnScreen_data();
    void longNamesStayOnScreen();
};

void TestMsgBox::cleanup()
{
    // Both hooks may hold lambdas that refer to locals of the finished test, so neither may
    // survive into the next one.
    MsgBox::setAnswerer({});
    MsgBox::setFocusedMainWindowGetter({});
}

void TestMsgBox::boldTagFollowsTheTheme()
{
    // Without a theme the opening tag is dropped and the closing one stays: "a <b>x</b>" becomes
    // "a x</b>".
    MsgBox before;
    before.setText(QStringLiteral("a <b>x</b>"));
    QCOMPARE(before.text(), QStringLiteral("a x</b>"));

    Theme theme;
    theme.fuzzySearchHighlightedTextColor = QColor(255, 0, 0);
    MsgBox after;
    // The theme goes in before the text, because the colour is written into the tag while the text
    // is being set. The tests cover this order alone.
    after.setTheme(theme);
    after.setText(QStringLiteral("a <b>x</b> and <B>y</B>"));
    // The match is case-sensitive: an upper-case tag is left alone.
    QCOMPARE(after.text(), QStringLiteral("a <b style=\"color:#ff0000;\">x</b> and <B>y</B>"));

    // A plain-text box keeps its tags: they belong to a name, not to markup.
    MsgBox plain;
    plain.setTheme(theme);
    // Set before the text, so that setText can already tell that the tags are literal characters.
    plain.setTextFormat(Qt::PlainText);
    plain.setText(QStringLiteral("File: /tmp/<b>x</b>.csv"));
    QCOMPARE(plain.text(), QStringLiteral("File: /tmp/<b>x</b>.csv"));
}

void TestMsgBox::informativeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Text without a paragraph is wrapped in one that sets the size, and the literal "<tab>" turns
    // into four non-breaking spaces, since HTML would fold ordinary blanks.
    QTest::newRow("plain with tab") << QStringLiteral(
        "Line one<tab>x") << QStringLiteral("<p style=\"font-size: 14px;\">Line one&nbsp;&nbsp;&nbsp;&nbsp;x</p>");
    // An existing style is extended at its front, and no second paragraph is put around it.
    QTest::newRow("styled paragraph kept") << QStringLiteral("<p style=\"color: red;\">t</p>")
                                           << QStringLiteral("<p style=\"font-size: 14px;color: red;\">t</p>");
    // Even empty text gets its paragraph, so the getter does not return an empty string here.
    QTest::newRow("empty") << QString() << QStringLiteral("<p style=\"font-size: 14px;\"></p>");
}

void TestMsgBox::informativeText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    MsgBox box;
    box.setInformativeText(text);
    QCOMPARE(box.informativeText(), expected);
}

void TestMsgBox::conditionButtonsStylesOnlyTheButtonsThere()
{
    // A box without buttons must come through the styling unharmed and must not gain any.
    MsgBox empty;
    empty.conditionButtons();
    QVERIFY(empty.buttons().isEmpty());

    MsgBox box;
    QPushButton* first = box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    // Styling reaches the buttons present at the time of the call, so callers have to add theirs
    // first. The button added after it proves that.
    box.conditionButtons();
    QPushButton* later = box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
    // Size, minimum and maximum all agree, which fixes the button at 100 x 25 whatever the layout
    // would prefer.
    QCOMPARE(first->size(), QSize(100, 25));
    QCOMPARE(first->minimumSize(), QSize(100, 25));
    QCOMPARE(first->maximumSize(), QSize(100, 25));
    QVERIFY(first->isFlat());
    // QFont reports the family that was asked for, so this holds on machines where the font is not
    // installed.
    QCOMPARE(first->font().family(), QStringLiteral("Lucida Sans Unicode"));
    QVERIFY(!later->isFlat());
    QVERIFY(later->maximumSize() != QSize(100, 25));
    // The attribute tells a font set on the button itself from one it merely inherits.
    QVERIFY(!later->testAttribute(Qt::WA_SetFont));
}

void TestMsgBox::answererClicksTheButtonItReturns()
{
    QString asked;
    // The button is looked up by its full label, including the "&" that marks the shortcut letter.
    MsgBox::setAnswerer([&](MsgBox& box) {
        asked = box.text();
        return box.buttonWithText(QStringLiteral("Do&n't Save"));
    });
    QVERIFY(MsgBox::hasAnswerer());

    MsgBox box;
    box.setText(QStringLiteral("Save?"));
    box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QPushButton* dont = box.addButton(QStringLiteral("Do&n't Save"), QMessageBox::DestructiveRole);
    // Returns without any input, because the answerer supplies the click.
    box.exec();
    QCOMPARE(asked, QStringLiteral("Save?"));
    // QCOMPARE wants both sides to have the same type, hence the cast to the base class.
    QCOMPARE(box.clickedButton(), static_cast<QAbstractButton*>(dont));
    QVERIFY(!box.isVisible());
}

void TestMsgBox::answererClosesTheBoxWhenItReturnsNone()
{
    MsgBox::setAnswerer([](MsgBox&) { return nullptr; });
    MsgBox box;
    box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    // With no button to click, exec() reports a rejected dialog and clickedButton() stays null;
    // callers can take that as a cancel.
    QCOMPARE(box.exec(), int(QDialog::Rejected));
    QCOMPARE(box.clickedButton(), nullptr);
}

void TestMsgBox::cornerWidgetPaintsTheThemeColour()
{
    ScrollAreaBottomRightCornerWidget corner;
    // Before a theme is set the colour is invalid, so the fill checked below can come only from
    // setTheme.
    QVERIFY(!corner.getFillColor().isValid());
    Theme theme;
    theme.background3Color = QColor(10, 200, 30);
    corner.setTheme(theme);
    corner.resize(16, 16);
    // grab() renders the widget without showing it, so no window has to be waited for.
    QImage const image = corner.grab().toImage();
    // The point lies well inside the picture, even where a scaled display makes the image larger
    // than 16 x 16 pixels.
    QCOMPARE(image.pixelColor(8, 8), QColor(10, 200, 30));
}

// Both text setters in one table: the bold tag before and after a theme,
// the paragraph steps of the informative text.
void TestMsgBox::texts_data()
{
    // Two switches choose the path of a row: informative picks the setter and getter, themed
    // decides whether a highlight colour is set beforehand.
    QTest::addColumn<bool>("informative");
    QTest::addColumn<bool>("themed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QString const red = QStringLiteral("<b style=\"color:#ff0000;\">");
    QString const p14 = QStringLiteral("<p style=\"font-size: 14px;\">");
    // Both opening tags go, not just the first one.
    QTest::newRow("text, no theme: <b> dropped, </b> kept")
        << false << false << QStringLiteral("<b>x</b> and <b>y</b>") << QStringLiteral("x</b> and y</b>");
    QTest::newRow("text, red theme") << false << true << QStringLiteral("a <b>x</b>")
                                     << QStringLiteral("a ") + red + QStringLiteral("x</b>");
    QTest::newRow("text, upper case left") << false << true << QStringLiteral("<B>x</B>") << QStringLiteral("<B>x</B>");
    QTest::newRow("informative, tab") << true << false << QStringLiteral("Line one<tab>x")
                                      << QStringLiteral(
                                             "<p style=\"font-size: 14px;\">Line one&nbsp;&nbsp;&nbsp;&nbsp;x</p>");
    // The size must appear once: a second pass over the styled paragraph would put "font-size:
    // 14px;" in twice.
    QTest::newRow("informative, own style gains the size once")
        << true << false << QStringLiteral("<p style=\"color: blue;\">a</p>")
        << QStringLiteral("<p style=\"font-size: 14px;color: blue;\">a</p>");
    // Each paragraph is treated by its own form: the styled one has the size added to its style,
    // the plain one is given a style. No outer paragraph is added around the two.
    QTest::newRow("informative, own style and a plain paragraph")
        << true << false << QStringLiteral("<p style=\"color: blue;\">a</p><p>b</p>")
        << QStringLiteral("<p style=\"font-size: 14px;color: blue;\">a</p>") + p14 + QStringLiteral("b</p>");
    QTest::newRow("informative, empty") << true << false << QString() << p14 + QStringLiteral("</p>");
    // The paragraph step and the bold step have to work together: the result carries the sized
    // paragraph and the coloured tag inside it.
    QTest::newRow("informative, bold themed")
        << true << true << QStringLiteral("<b>n</b>") << p14 + red + QStringLiteral("n</b></p>");
    QTest::newRow("informative, bold unthemed")
        << true << false << QStringLiteral("<b>n</b>") << p14 + QStringLiteral("n</b></p>");
}

void TestMsgBox::texts()
{
    QFETCH(bool, informative);
    QFETCH(bool, themed);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    MsgBox box;
    if (themed) {
        Theme theme;
        // Qt::red is the "#ff0000" that the expected strings are built with.
        theme.fuzzySearchHighlightedTextColor = QColor(Qt::red);
        box.setTheme(theme);
    }
    if (informative) {
        box.setInformativeText(text);
        QCOMPARE(box.informativeText(), expected);
    } else {
        box.setText(text);
        QCOMPARE(box.text(), expected);
    }
}

void TestMsgBox::escapedNameShowsAsWritten()
{
    // Ampersands are escaped exactly once: "a&b" gives "a&amp;b", while the "&" of a fresh "&lt;"
    // is not turned into "&amp;lt;".
    QCOMPARE(MsgBox::escaped(QStringLiteral("<b>a&b</b>.csv")), QStringLiteral("&lt;b&gt;a&amp;b&lt;/b&gt;.csv"));

    // The save question shows a table name as written, not as markup.
    QString asked;
    MsgBox::setAnswerer([&](MsgBox& box) {
        asked = box.text();
        return nullptr;
    });
    // The question takes the raw name and escapes it itself, so a caller that escaped it first
    // would show the entities to the user. An answerer that returns null counts as CANCEL.
    QCOMPARE(MsgBox::askToSaveChanges(nullptr, Theme(), QStringLiteral("<i>x</i>.csv")),
             MsgBox::SaveChangesAnswer::CANCEL);
    QVERIFY(asked.contains(QStringLiteral("&lt;i&gt;x&lt;/i&gt;.csv")));
}

void TestMsgBox::overwriteQuestionAnswers_data()
{
    // An action is either the label of a button to click or one of the words "escape", "close" and
    // "return", which the answerer acts out on the box.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("overwrite") << "&Overwrite" << true;
    QTest::newRow("don't overwrite") << "Do&n't Overwrite" << false;
    QTest::newRow("escape") << "escape" << false;
    QTest::newRow("box closed") << "close" << false;
    QTest::newRow("return") << "return" << true;
}

// Only the default button, or a click on "&Overwrite", writes over the
// files; Escape and closing the box keep them.
void TestMsgBox::overwriteQuestionAnswers()
{
    QFETCH(QString, action);
    QFETCH(bool, overwrite);
    // Keys and closing are played on a box that is really shown, so that the box itself settles
    // which button they stand for.
    MsgBox::setAnswerer([&](MsgBox& box) -> QAbstractButton* {
        if (action == u"escape" || action == u"return" || action == u"close") {
            box.show();
            if (action == u"close")
                box.close();
            else
                QTest::keyClick(&box, action == u"escape" ? Qt::Key_Escape : Qt::Key_Return);
            // Read before the box is hidden and handed back as the answer, so exec() ends with the
            // button that the key or the closing chose.
            QAbstractButton* clicked = box.clickedButton();
            box.hide();
            return clicked;
        }
        return box.buttonWithText(action);
    });
    QCOMPARE(MsgBox::askToOverwriteFiles(nullptr, Theme(), 1, QStringLiteral("/tmp/a.pdf")), overwrite);
}

void TestMsgBox::centredPosition_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QPoint>("expected");
    // The offset of the area counts too: x is 10 + (400 - 200) / 2 = 110 and y is 20 + (300 - 100)
    // / 2 = 120.
    QTest::newRow("even") << QRect(10, 20, 400, 300) << QSize(200, 100) << QPoint(110, 120);
    // (401 - 200) / 2 is 100.5 and becomes 100, so the spare pixel ends up on the right.
    QTest::newRow("odd differences truncate") << QRect(0, 0, 401, 301) << QSize(200, 100) << QPoint(100, 100);
    // (100 - 301) / 2 is -100, not -101: the halving truncates toward zero.
    QTest::newRow("narrower host") << QRect(0, 0, 100, 100) << QSize(301, 50) << QPoint(-100, 25);
    // The height difference is negative and odd: (20 - 41) / 2 is -10, and 50 - 10 gives 40.
    // Rounding down would give 39.
    QTest::newRow("lower host") << QRect(50, 50, 100, 20) << QSize(50, 41) << QPoint(75, 40);
}

void TestMsgBox::centredPosition()
{
    QFETCH(QRect, area);
    QFETCH(QSize, box);
    QFETCH(QPoint, expected);
    QCOMPARE(MsgBox::centredPosition(area, box), expected);
}

void TestMsgBox::centresOnVisibleHost_data()
{
    QTest::addColumn<QSize>("host_size");
    QTest::newRow("wide host") << QSize(560, 600);
    QTest::newRow("host narrower than the box") << QSize(60, 40);
}

void TestMsgBox::centresOnVisibleHost()
{
    QFETCH(QSize, host_size);
    // Declared before the box so that it is destroyed after it. The box is a descendant of host by
    // way of inner, and a parent deletes its children, which must not happen to an object on the
    // stack.
    QWidget host;
    host.setGeometry(QRect(QPoint(200, 100), host_size));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QWidget* inner = new QWidget(&host);

    // A parent inside the window: the host is the parent's window.
    MsgBox box(inner);
    box.setText(QStringLiteral("A question that makes the box wider than a small host"));
    box.addButton(QStringLiteral("&Open"), QMessageBox::AcceptRole);
    box.show();
    // The origin of the window's contents, without title bar or border, is what the centring
    // starts from.
    QPoint const origin = host.mapToGlobal(QPoint(0, 0));
    // Uses the host's actual size, because a window manager may not grant one as small as 60 x 40.
    // The division truncates toward zero, as in centredPosition.
    QPoint const expected(origin.x() + (host.width() - box.width()) / 2,
                          origin.y() + (host.height() - box.height()) / 2);
    QCOMPARE(box.pos(), expected);
    // On a narrow host the box has to stick out to the left and not be aligned with the host's
    // edge: a box 300 wide on a host 60 wide starts 120 to the left of it.
    if (host.width() < box.width())
        QVERIFY(box.x() < origin.x());
    box.close();
}

void TestMsgBox::focusedMainWindowComesFirst()
{
    QWidget parent_window;
    parent_window.setGeometry(0, 0, 300, 200);
    parent_window.show();
    QWidget focused;
    // Placed so that the two windows have clearly different centres, (540, 450) against (150,
    // 100); otherwise the test could not tell which of them was used.
    focused.setGeometry(300, 250, 480, 400);
    focused.show();
    QVERIFY(QTest::qWaitForWindowExposed(&focused));
    // The window from the getter wins over the parent given to the box.
    MsgBox::setFocusedMainWindowGetter([&]() -> QWidget* { return &focused; });

    MsgBox box(&parent_window);
    box.setText(QStringLiteral("Where am I?"));
    box.show();
    QCOMPARE(box.pos(), MsgBox::centredPosition(QRect(focused.mapToGlobal(QPoint(0, 0)), focused.size()), box.size()));
    box.close();
}

// Centred on a window that reaches past the screen's edge, the box would
// leave the screen with its buttons: it is moved back onto it.
void TestMsgBox::hostPartlyOffTheScreenKeepsTheBoxOnIt()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QRect const available = screen->availableGeometry();
    QWidget host;
    // The host starts 100 left of and 60 above the corner of the usable area. With 700 x 500 its
    // centre falls about 250 to the right of and 190 below that corner, so a box centred on it
    // would be off the screen.
    host.setGeometry(available.right() - 100, available.bottom() - 60, 700, 500);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    MsgBox box(&host);
    box.setText(QStringLiteral("A question near the corner of the screen"));
    box.addButton(QStringLiteral("&Open"), QMessageBox::AcceptRole);
    box.show();
    // Makes sure that the box really was moved. Had the platform shifted the host back onto the
    // screen, the check below would pass without testing anything.
    QVERIFY(box.pos() != MsgBox::centredPosition(QRect(host.mapToGlobal(QPoint(0, 0)), host.size()), box.size()));
    // The frame counts, not just the contents, so the title bar has to be on the screen as well.
    QRect const shown = box.frameGeometry();
    QVERIFY2(available.contains(shown),
             qPrintable(QStringLiteral("box %1,%2 %3x%4 on %5,%6 %7x%8")
                            .arg(shown.x())
                            .arg(shown.y())
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(available.x())
                            .arg(available.y())
                            .arg(available.width())
                            .arg(available.height())));
    box.close();
}

void TestMsgBox::hiddenHostGivesItsScreen()
{
    QWidget host;
    // The host is never shown. Its rectangle is kept away from the middle of the screen so that
    // the two possible places differ.
    host.setGeometry(40, 40, 200, 100);
    MsgBox box(&host);
    box.setText(QStringLiteral("Hidden host"));
    box.show();
    QScreen* screen = host.screen();
    QVERIFY(screen);
    QCOMPARE(box.pos(), MsgBox::centredPosition(screen->availableGeometry(), box.size()));
    // Not on the host's own rectangle.
    QVERIFY(box.pos() != MsgBox::centredPosition(QRect(40, 40, 200, 100), box.size()));
    box.close();
}

void TestMsgBox::noHostGivesTheScreenUnderTheCursor()
{
    // A window of an earlier test that was still active would break the premise that the box has
    // no window to go by.
    QVERIFY(!QApplication::activeWindow());
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // Puts the cursor on a known screen, so that the expected place is known where there are
    // several.
    QCursor::setPos(screen->geometry().center());
    // A platform may ignore the request to move the cursor; this fails at the cause instead of at
    // the position.
    QCOMPARE(QGuiApplication::screenAt(QCursor::pos()), screen);
    MsgBox box;
    box.setText(QStringLiteral("No host"));
    box.show();
    QCOMPARE(box.pos(), MsgBox::centredPosition(screen->availableGeometry(), box.size()));
    box.close();
}

// A box that names a file of any length fits the screen, with its buttons
// inside it: a long name shows its start and its end with "…" between.
void TestMsgBox::longNamesStayOnScreen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");

    // 1,048,576 letters without a blank give word wrapping no place to break, so the box would
    // grow as wide as the name.
    QString const mib = QStringLiteral("/tmp/") + QString(1 << 20, u'n') + QStringLiteral(".csv");
    QString words;
    // Adds numbered words up to 300,000 characters. Such a text can wrap, so here the height is
    // what would outgrow the screen.
    for (int k = 0; words.size() < 300000; ++k)
        words += QStringLiteral("part %1 ").arg(k);
    QString const spaced = QStringLiteral("/tmp/") + words + QStringLiteral("end.csv");
    // Escaping makes each "&" five characters long, so the 5,000 grow to 25,000. A cut made in the
    // escaped text could also split an entity.
    QString const marked = QStringLiteral("/tmp/<b>") + QString(5000, u'&') + QStringLiteral("</b>.csv");
    // Four kinds of box times three names give twelve rows.
    for (char const* kind : {"plain message", "rich text", "overwrite question", "save question"}) {
        QTest::addRow("%s, 1 MiB name", kind) << QString::fromLatin1(kind) << mib;
        QTest::addRow("%s, long name with blanks", kind) << QString::fromLatin1(kind) << spaced;
        QTest::addRow("%s, name with markup", kind) << QString::fromLatin1(kind) << marked;
    }
}

void TestMsgBox::longNamesStayOnScreen()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);

    // Filled in by the answerer, because the question functions create their box inside and it is
    // gone when they return.
    QRect shown;
    QList<QRect> buttons;
    QString text;
    // Shows the box so that its layout is done, takes the measures, and returns null so that the
    // call ends without a button.
    auto measure = [&](MsgBox& box) -> QAbstractButton* {
        box.show();
        shown = box.frameGeometry();
        for (QAbstractButton* button : box.buttons())
            buttons << QRect(button->mapTo(&box, QPoint(0, 0)), button->size());
        // The name may stand in the main or in the informative text, depending on the kind of box,
        // so both are joined.
        text = box.text() + box.informativeText();
        box.hide();
        return nullptr;
    };
    MsgBox::setAnswerer(measure);
    if (kind == u"plain message") {
        MsgBox box;
        box.setTextFormat(Qt::PlainText);
        box.setText(QStringLiteral("File failed to open.\n\nFile: %1\nReason: File name too long").arg(name));
        box.addButton(QMessageBox::Ok);
        box.conditionButtons();
        box.exec();
    } else if (kind == u"rich text") {
        MsgBox box;
        box.setTextFormat(Qt::RichText);
        // Rich text needs the name escaped first, or its "<b>" would act as markup. The plain
        // message above takes it as it is.
        box.setText(QStringLiteral("Are you sure you want to delete file %1?").arg(MsgBox::escaped(name)));
        box.addButton(QMessageBox::Yes);
        box.addButton(QMessageBox::No);
        box.conditionButtons();
        box.exec();
    } else if (kind == u"overwrite question") {
        // Here the caller escapes the name, while askToSaveChanges below is given it raw.
        MsgBox::askToOverwriteFiles(nullptr, Theme(), 1, MsgBox::escaped(name));
    } else {
        MsgBox::askToSaveChanges(nullptr, Theme(), name);
    }

    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QRect const available = screen->availableGeometry();
    QVERIFY2(available.contains(shown),
             qPrintable(QStringLiteral("box %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(shown.x())
                            .arg(shown.y())
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(available.width())
                            .arg(available.height())));
    // Without this an empty list would let the loop below pass with nothing checked.
    QVERIFY(!buttons.isEmpty());
    for (QRect const& button : std::as_const(buttons))
        QVERIFY(QRect(QPoint(0, 0), shown.size()).contains(button));
    // Bounds the whole text, escaped entities included, so the name is really shortened and not
    // just hidden by the box's size.
    QVERIFY(text.size() < 3 * MsgBox::kLongestLine);
    QVERIFY(text.contains(QChar(0x2026)));
    // The start and the end of the name, as the box shows it.
    bool const rich = kind != u"plain message";
    // Boxes with markup hold the name in escaped form, so the part looked for has to be escaped
    // the same way.
    auto const shownPart = [&](QString const& part) { return rich ? MsgBox::escaped(part) : part; };
    // For the name with markup the first twelve characters are "/tmp/<b>&&&&", looked for as
    // "/tmp/&lt;b&gt;" and four whole "&amp;". An entity cut in two within that stretch would fail
    // here.
    QVERIFY2(text.contains(shownPart(name.left(12))), qPrintable(text));
    QVERIFY2(text.contains(shownPart(name.right(12))), qPrintable(text));
}

// The tests create and show widgets, so they need the full QApplication that this macro sets up.
QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
