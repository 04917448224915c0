#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include "inputdialog.h"
#include "lineedit.h"
#include "scaledfont.h"

// The input dialog's answerer and placement, the line edit's own
// placeholder, and the scaled point sizes of the themed widgets.
class TestThemedWidgets : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { InputDialog::setAnswerer({}); }

    void scaledPointSize_data()
    {
        QTest::addColumn<float>("points");
        QTest::addColumn<float>("factor");
        QTest::addColumn<int>("expected");
        QTest::newRow("10 at 1.25") << 10.0f << 1.25f << 8;
        QTest::newRow("10 at 1.0") << 10.0f << 1.0f << 10;
        QTest::newRow("9 at 1.0") << 9.0f << 1.0f << 9;
        QTest::newRow("14 at 1.0") << 14.0f << 1.0f << 14;
        QTest::newRow("14 at 1.5") << 14.0f << 1.5f << 9;
        QTest::newRow("9 at 2.0 truncates") << 9.0f << 2.0f << 4;
    }

    void scaledPointSize()
    {
        QFETCH(float, points);
        QFETCH(float, factor);
        QFETCH(int, expected);
        QCOMPARE(Utilities::scaledPointSize(points, factor), expected);
    }

    void inputDialogAnswerer()
    {
        InputDialog::setAnswerer([](InputDialog& dialog) {
            dialog.setTextValue(dialog.labelText() + QStringLiteral(" answered"));
            return true;
        });
        QVERIFY(InputDialog::hasAnswerer());
        InputDialog dialog;
        dialog.setLabelText(QStringLiteral("Name"));
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.textValue(), QStringLiteral("Name answered"));
        QVERIFY(!dialog.isVisible());

        InputDialog::setAnswerer([](InputDialog&) { return false; });
        InputDialog declined;
        QSignalSpy rejected(&declined, &QDialog::rejected);
        QCOMPARE(declined.exec(), int(QDialog::Rejected));
        QCOMPARE(rejected.count(), 1);
    }

    // The dialog centres on its parent's own position: for a widget inside
    // a window that is its place within the window, not on the screen.
    void inputDialogCentresOnItsParentsPosition()
    {
        QWidget window;
        window.setGeometry(300, 200, 800, 600);
        auto* inner = new QWidget(&window);
        inner->setGeometry(10, 20, 500, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        InputDialog dialog(inner);
        dialog.show();
        QCOMPARE(dialog.pos(), QPoint(10 + (500 - dialog.width()) / 2, 20 + (400 - dialog.height()) / 2));
        dialog.close();
    }

    // The grey placeholder is painted while the text is empty, also with the
    // focus, and not once there is text.
    void lineEditPlaceholder()
    {
        QWidget window;
        auto* edit = new LineEdit(&window);
        edit->resize(200, 30);
        window.resize(220, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());

        auto const changedPixels = [&](QImage const& a, QImage const& b) {
            QList<QColor> changed;
            for (int y = 0; y < a.height(); ++y) {
                for (int x = 0; x < a.width(); ++x) {
                    if (a.pixel(x, y) != b.pixel(x, y))
                        changed.append(b.pixelColor(x, y));
                }
            }
            return changed;
        };

        edit->setPlaceholderText(QString());
        QImage const bare = edit->grab().toImage();
        edit->setPlaceholderText(QStringLiteral("Find"));
        QImage const with_placeholder = edit->grab().toImage();
        QList<QColor> const changed = changedPixels(bare, with_placeholder);
        QVERIFY(!changed.isEmpty());
        // The placeholder is grey: its pixels have no colour cast.
        bool grey_seen = false;
        for (QColor const& c : changed) {
            QVERIFY2(qAbs(c.red() - c.green()) <= 12 && qAbs(c.green() - c.blue()) <= 12, qPrintable(c.name()));
            grey_seen = grey_seen || qAbs(c.red() - QColor(Qt::gray).red()) <= 40;
        }
        QVERIFY(grey_seen);
        // The base class's own placeholder stays empty.
        QVERIFY(edit->QLineEdit::placeholderText().isEmpty());

        // With text, the placeholder is gone: the same picture as without one.
        edit->setText(QStringLiteral("abc"));
        QImage const text_with_placeholder = edit->grab().toImage();
        edit->setPlaceholderText(QString());
        QImage const text_bare = edit->grab().toImage();
        QCOMPARE(text_with_placeholder, text_bare);
    }

    void lineEditContentsAreText()
    {
        LineEdit edit(QStringLiteral("start"));
        QCOMPARE(edit.text(), QStringLiteral("start"));
        QVERIFY(edit.QLineEdit::placeholderText().isEmpty());
    }
};

QTEST_MAIN(TestThemedWidgets)
#include "tst_themedwidgets.moc"
