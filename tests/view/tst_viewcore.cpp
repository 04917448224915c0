#include <QtTest/QtTest>

#include "viewtestutil.h"

class TestViewCore : public QObject {
    Q_OBJECT

private slots:
    void constructsOverSmallModel();
};

void TestViewCore::constructsOverSmallModel()
{
    auto view = ViewTestUtil::makeView();
    QVERIFY2(view->getUnmadeConnections().isEmpty(), qPrintable(view->getUnmadeConnections().join('\n')));
    QCOMPARE(view->getModel()->rowCount(), 20);
}

QTEST_MAIN(TestViewCore)
#include "tst_viewcore.moc"
