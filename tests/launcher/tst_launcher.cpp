#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "launcher.h"
#include "prevoptionwidget.h"

// The prompt laid over the table and the rows of earlier answers: the parts
// the pane relies on (go-back key, height fitting, closing).

class TestLauncher : public QObject {
    Q_OBJECT

private slots:
    void goBackKey_data();
    void goBackKey();
    void onlyUserEditsAreReported();
    void heightFollowsThePartsPlusExtra();
    void closingDeletes();
};

void TestLauncher::goBackKey_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("go_backs");
    QTest::addColumn<QString>("text");
    QTest::newRow("ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier) << 1 << QString();
    QTest::newRow("meta") << Qt::KeyboardModifiers(Qt::MetaModifier) << 1 << QString();
    QTest::newRow("plain") << Qt::KeyboardModifiers(Qt::NoModifier) << 0 << QStringLiteral("-");
    QTest::newRow("alt") << Qt::KeyboardModifiers(Qt::AltModifier) << 0 << QStringLiteral("-");
}

void TestLauncher::goBackKey()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, go_backs);
    QFETCH(QString, text);
    Launcher launcher {Settings()};
    QSignalSpy spy(&launcher, &Launcher::goBackSignal);
    QTest::keyClick(launcher.getPromptEditor(), Qt::Key_Minus, modifiers);
    QCOMPARE(spy.count(), go_backs);
    QCOMPARE(launcher.getPromptEditor()->text(), text);
}

void TestLauncher::onlyUserEditsAreReported()
{
    Launcher launcher {Settings()};
    QSignalSpy spy(&launcher, &Launcher::promptEditedSignal);
    launcher.setEditorText(QStringLiteral("preset"));
    QCOMPARE(spy.count(), 0);
    QTest::keyClick(launcher.getPromptEditor(), Qt::Key_A);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("preseta"));
}

void TestLauncher::heightFollowsThePartsPlusExtra()
{
    Launcher launcher {Settings()};
    launcher.setQueryTitle(QStringLiteral("Go to Cell:"));
    QCOMPARE(launcher.getTitleLabel()->text(), QStringLiteral("Go to Cell:"));
    launcher.adjustHeight(0);
    int const bare = launcher.height();
    QVERIFY(bare >= launcher.getPromptEditor()->sizeHint().height() + launcher.getTitleLabel()->sizeHint().height());
    launcher.adjustHeight(25);
    QCOMPARE(launcher.height(), bare + 25);
    // A description is one more part.
    launcher.setQueryDescription(QStringLiteral("line one<br>line two"));
    launcher.adjustHeight(0);
    QVERIFY(launcher.height() > bare);
    QCOMPARE(launcher.minimumHeight(), launcher.maximumHeight());
}

void TestLauncher::closingDeletes()
{
    QPointer<Launcher> launcher = new Launcher(Settings());
    launcher->show();
    launcher->closeLauncher();
    QTRY_VERIFY(!launcher);

    QPointer<PrevOptionWidget> row = new PrevOptionWidget(QStringLiteral("Step:"), QStringLiteral("answer"));
    row->show();
    QSignalSpy go_here(row.data(), &PrevOptionWidget::goHereSignal);
    QTest::mousePress(row.data(), Qt::LeftButton);
    QCOMPARE(go_here.count(), 1);
    row->close();
    QTRY_VERIFY(!row);
}

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
