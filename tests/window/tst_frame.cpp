#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>

#include "mainwindow.h"

class TestFrame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
    }

    void constructs()
    {
        auto* window = new MainWindow;
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(window->acceptDrops());
        QCOMPARE(window->minimumWidth(), 200);
        delete window;
    }
};

QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
