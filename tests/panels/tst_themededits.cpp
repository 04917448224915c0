/*
 * Builds the progress dialog and the search field as live widgets and compares what they report
 * with fixed values. The dialog's parts are found by type through findChild, so the checks need no
 * access to its members. Key events go to a search field inside a KeyRecorder, whose keys list
 * shows what the field let through. Each test builds its own widgets, so no state carries over.
 */
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include "keyrecorder.h"
#include "progressdialog.h"
#include "scaledfont.h"
#include "searchedit.h"

// The progress dialog's construction and placement, and the search field.
class TestThemedEdits : public QObject {
    Q_OBJECT

private slots:
    void progressDialogConstruction()
    {
        // The window flags passed here are expected not to survive: the dialog must report Dialog
        // and FramelessWindowHint alone.
        ProgressDialog dialog(QStringLiteral("Working"), QStringLiteral("Stop"), 0, 40, nullptr,
                              Qt::Window | Qt::WindowStaysOnTopHint);
        QCOMPARE(dialog.windowFlags(), Qt::Dialog | Qt::FramelessWindowHint);
        QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
        QCOMPARE(dialog.minimumDuration(), 1500);
        QCOMPARE(dialog.labelText(), QStringLiteral("Working"));

        auto* label = dialog.findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Working"));
        QCOMPARE(label->font().pointSize(), 11);
        auto* bar = dialog.findChild<QProgressBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 40);
        QVERIFY(!bar->isTextVisible());
        auto* cancel = dialog.findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Stop"));
        QVERIFY(cancel->isFlat());
    }

    // Centred on the centre of the parent's window, mapped to the screen.
    void progressDialogCentresOnTheWindow()
    {
        // Odd sizes give the window one exact middle pixel: (901 - 1) / 2 = 450 and (601 - 1) / 2
        // = 300.
        QWidget window;
        window.setGeometry(120, 80, 901, 601);
        // A small child in the corner tells the two possible centres apart: centring on the child
        // itself would land near (50, 50) of the window.
        auto* inner = new QWidget(&window);
        inner->setGeometry(0, 0, 100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Declared after the window so that it is destroyed first; otherwise its parent would
        // delete an object on the stack.
        ProgressDialog dialog(QStringLiteral("Working"), QStringLiteral("Stop"), 0, 10, inner);
        dialog.show();
        QPoint const centre = window.mapToGlobal(QPoint((901 - 1) / 2, (601 - 1) / 2));
        QCOMPARE(dialog.pos(), centre - QPoint(dialog.width() / 2, dialog.height() / 2));
        dialog.close();
    }

    void searchEditFont()
    {
        SearchEdit edit;
        QCOMPARE(edit.font().pointSize(), Utilities::scaledPointSize(14.0f));
    }

    void searchEditEscape_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("Escape") << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+Escape") << int(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Escape") << int(Qt::ControlModifier) << false;
    }

    // Escape alone clears; the key goes on to the line edit either way,
    // which hands it up to the parent.
    void searchEditEscape()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, cleared);
        KeyRecorder parent;
        auto* edit = new SearchEdit(&parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        edit->setText(QStringLiteral("needle"));
        QTest::keyClick(edit, Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edit->text().isEmpty(), cleared);
        // (A modifier's own key press reaches the parent too.)
        QCOMPARE(parent.keys.count(Qt::Key_Escape), 1);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestThemedEdits)
#include "tst_themededits.moc"
