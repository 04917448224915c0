#include <QtTest/QtTest>

#include "celltype.h"
#include "flagbits.h"

class TestCellType : public QObject {
    Q_OBJECT

private slots:
    void oneCell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("type");
        QTest::newRow("whole number") << "12" << 1u;
        QTest::newRow("currency and groups") << "$1,234.50" << 1u;
        QTest::newRow("decimal comma") << "3,5" << 1u;
        QTest::newRow("spaces around") << " 42 " << 1u;
        // Reads as a number before it could read as a date.
        QTest::newRow("date-like number") << "20210304" << 1u;
        QTest::newRow("dotted date-like number") << "2021.03" << 1u;
        // No digit: neither a number nor a date.
        QTest::newRow("lone minus") << "-" << 4u;
        QTest::newRow("lone euro") << QString::fromUtf8("€") << 4u;
        // The date detector gives a text of separators back as its shape, and
        // a lone AM or PM as "AP": neither names a date or time.
        QTest::newRow("lone point") << "." << 4u;
        QTest::newRow("lone comma") << "," << 4u;
        QTest::newRow("lone space") << " " << 4u;
        QTest::newRow("separators only") << ". , / -" << 4u;
        QTest::newRow("AM alone") << "AM" << 4u;
        QTest::newRow("pm alone") << "pm" << 4u;
        // Words the detector reads as month or weekday names are dates.
        QTest::newRow("month name") << "March" << 2u;
        QTest::newRow("short month name, lower case") << "may" << 2u;
        QTest::newRow("month with a point") << "Jan." << 2u;
        QTest::newRow("weekday") << "Monday" << 2u;
        QTest::newRow("weekday and month") << "Mon, Jan" << 2u;
        QTest::newRow("unknown word") << "Marchx" << 4u;
        QTest::newRow("numeric date") << "03/04/2021" << 2u;
        QTest::newRow("month name date") << "Jan 05, 2021" << 2u;
        QTest::newRow("time of day") << "5:06 PM" << 2u;
        // A date without a time is neither a known shape nor an ISO date-time.
        QTest::newRow("iso date alone") << "2021-03-04" << 4u;
        QTest::newRow("iso date-time inside text") << "on 2021-03-04T05:06:07Z" << 2u;
        QTest::newRow("iso date-time, lower case t and z") << "at 2021-03-04t05:06:07z" << 2u;
        QTest::newRow("month 13 is no date") << "x 2021-13-04 05:06:07" << 4u;
        QTest::newRow("hour 24 is no date") << "x 2021-03-04 24:06:07" << 4u;
        QTest::newRow("word") << "abc" << 4u;
    }
    void oneCell()
    {
        QFETCH(QString, text);
        QFETCH(quint32, type);
        FieldDataType types {};
        Utilities::setDataType(types, text);
        QCOMPARE(v(types), type);
    }

    void column()
    {
        FieldDataType types {};
        Utilities::setDataType(types, "");
        QCOMPARE(v(types), 0u); // an empty cell adds nothing
        for (char const* text : {"12", "", "abc"})
            Utilities::setDataType(types, text);
        QCOMPARE(v(types), 5u);
        Utilities::setDataType(types, "03/04/2021");
        QCOMPARE(v(types), 7u);
    }
};

QTEST_GUILESS_MAIN(TestCellType)
#include "tst_celltype.moc"
