#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QPushButton>

#include "msgbox.h"
#include "scrollareabottomrightcornerwidget.h"
#include "theme.h"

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
};

void TestMsgBox::cleanup() { MsgBox::setAnswerer({}); }

void TestMsgBox::boldTagFollowsTheTheme()
{
    MsgBox before;
    before.setText(QStringLiteral("a <b>x</b>"));
    QCOMPARE(before.text(), QStringLiteral("a x</b>"));

    Theme theme;
    theme.fuzzySearchHighlightedTextColor = QColor(255, 0, 0);
    MsgBox after;
    after.setTheme(theme);
    after.setText(QStringLiteral("a <b>x</b> and <B>y</B>"));
    // The match is case-sensitive: an upper-case tag is left alone.
    QCOMPARE(after.text(), QStringLiteral("a <b style=\"color:#ff0000;\">x</b> and <B>y</B>"));
}

void TestMsgBox::informativeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain with tab") << QStringLiteral("Line one<tab>x")
                                    << QStringLiteral("<p style=\"font-size: 14px;\">Line one&nbsp;&nbsp;&nbsp;&nbsp;x</p>");
    QTest::newRow("styled paragraph kept") << QStringLiteral("<p style=\"color: red;\">t</p>")
                                           << QStringLiteral("<p style=\"font-size: 14px;color: red;\">t</p>");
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
    MsgBox empty;
    empty.conditionButtons();
    QVERIFY(empty.buttons().isEmpty());

    MsgBox box;
    QPushButton* first = box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    box.conditionButtons();
    QPushButton* later = box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
    QCOMPARE(first->size(), QSize(100, 25));
    QCOMPARE(first->minimumSize(), QSize(100, 25));
    QCOMPARE(first->maximumSize(), QSize(100, 25));
    QVERIFY(first->isFlat());
    QCOMPARE(first->font().family(), QStringLiteral("Lucida Sans Unicode"));
    QVERIFY(!later->isFlat());
    QVERIFY(later->maximumSize() != QSize(100, 25));
}

void TestMsgBox::answererClicksTheButtonItReturns()
{
    QString asked;
    MsgBox::setAnswerer([&](MsgBox& box) {
        asked = box.text();
        return box.buttonWithText(QStringLiteral("Do&n't Save"));
    });
    QVERIFY(MsgBox::hasAnswerer());

    MsgBox box;
    box.setText(QStringLiteral("Save?"));
    box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QPushButton* dont = box.addButton(QStringLiteral("Do&n't Save"), QMessageBox::DestructiveRole);
    box.exec();
    QCOMPARE(asked, QStringLiteral("Save?"));
    QCOMPARE(box.clickedButton(), static_cast<QAbstractButton*>(dont));
    QVERIFY(!box.isVisible());
}

void TestMsgBox::answererClosesTheBoxWhenItReturnsNone()
{
    MsgBox::setAnswerer([](MsgBox&) { return nullptr; });
    MsgBox box;
    box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QCOMPARE(box.exec(), int(QDialog::Rejected));
    QCOMPARE(box.clickedButton(), nullptr);
}

void TestMsgBox::cornerWidgetPaintsTheThemeColour()
{
    ScrollAreaBottomRightCornerWidget corner;
    QVERIFY(!corner.getFillColor().isValid());
    Theme theme;
    theme.background3Color = QColor(10, 200, 30);
    corner.setTheme(theme);
    corner.resize(16, 16);
    QImage const image = corner.grab().toImage();
    QCOMPARE(image.pixelColor(8, 8), QColor(10, 200, 30));
}

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
