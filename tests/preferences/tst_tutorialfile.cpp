/*
 * Checks the CSV file that makeTutorialFile() writes into the application data folder. One test
 * reads its raw bytes, one loads it through PreferenceTable and checks each data row before
 * counting values over all rows, and one removes the folder to see that nothing is written then.
 * The tests keep no members; they share only the folder that initTestCase() prepares, so each one
 * makes the file itself and the last puts the folder back.
 */
#include <QtTest/QtTest>

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

#include <map>
#include <set>

#include "preferencetable.h"
#include "preftestutil.h"
#include "tutorialfile.h"

namespace {

// Occurrences of each value, highest first.
std::vector<int> countsOf(QStringList const& values, int* distinct)
{
    std::map<QString, int> counts;
    for (QString const& value : values)
        ++counts[value];
    *distinct = int(counts.size());
    std::vector<int> result;
    for (auto const& [value, count] : counts)
        result.push_back(count);
    // Sorting through reverse iterators puts the largest count first, so callers read counts[0]
    // and counts[1] as the two most frequent values.
    std::sort(result.rbegin(), result.rend());
    return result;
}

bool isCapitalisedWord(QString const& name, QString const& extra)
{
    // The extra character is escaped so that it stands for itself inside the brackets. With an
    // apostrophe as extra, "O'Neil" matches and "o'Neil" does not.
    QRegularExpression const pattern(QStringLiteral("^[A-Z][A-Za-z%1]*$").arg(QRegularExpression::escape(extra)));
    return pattern.match(name).hasMatch();
}

} // namespace

class TestTutorialFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(PrefTest::useTestAppData()); }

    void shape()
    {
        makeTutorialFile();
        QByteArray const content = PrefTest::readFile(Utilities::getTutorialFilepath());
        QVERIFY(!content.contains('"'));
        QVERIFY(!content.contains('\r'));
        QVERIFY(content.endsWith('\n'));
        QList<QByteArray> lines = content.split('\n');
        // The closing newline makes split() return an empty last piece; without it 101 is the
        // heading plus 100 data rows.
        lines.removeLast();
        QCOMPARE(lines.size(), 101);
        QCOMPARE(lines[0], QByteArray("ID,Last Name,First Name,Birthdate,Income"));
        for (QByteArray const& line : lines) {
            // The file holds no quotes, as checked above, so a plain split at commas gives the
            // real fields.
            QList<QByteArray> const fields = line.split(',');
            QCOMPARE(fields.size(), 5);
            for (QByteArray const& field : fields)
                QVERIFY(!field.isEmpty());
        }

        // Written anew byte for byte, over a user's edits too.
        QVERIFY(PrefTest::writeFile(Utilities::getTutorialFilepath(), "ID\n0\n"));
        makeTutorialFile();
        QCOMPARE(PrefTest::readFile(Utilities::getTutorialFilepath()), content);
    }

    // The values the tutorial's exercises rely on.
    void dataRules()
    {
        makeTutorialFile();
        PreferenceTable table;
        QVERIFY(table.load(Utilities::getTutorialFilepath()));
        QCOMPARE(table.rowCount(), 101);
        QCOMPARE(table.columnCount(), 5);

        QStringList lasts;
        QStringList firsts;
        QStringList pairs;
        QStringList rest;
        int incomes_in_filter_range = 0;
        int incomes_not_thousands = 0;
        // Row 0 holds the headings, so rows 1 to 100 carry the IDs 0 to 99.
        for (int r = 1; r <= 100; ++r) {
            QCOMPARE(table.text(r, 0), QString::number(r - 1));
            QString const last = table.text(r, 1);
            QString const first = table.text(r, 2);
            lasts << last;
            firsts << first;
            // Neither name can contain the bar, as the checks below refuse it, so two different
            // pairs cannot join to the same text.
            pairs << last + u'|' + first;
            rest << last + u'|' + first + u'|' + table.text(r, 3) + u'|' + table.text(r, 4);

            QVERIFY2(last.size() >= 2 && last.size() <= 9, qPrintable(last));
            QVERIFY2(isCapitalisedWord(last, QStringLiteral("'")), qPrintable(last));
            QVERIFY2(first.size() >= 3 && first.size() <= 11, qPrintable(first));
            QVERIFY2(isCapitalisedWord(first, QStringLiteral("-")), qPrintable(first));

            QString const birth = table.text(r, 3);
            QDateTime const moment = QDateTime::fromString(birth, QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
            QVERIFY2(moment.isValid(), qPrintable(birth));
            QVERIFY(birth.endsWith(QStringLiteral(":00Z")));
            QVERIFY(moment.date().year() >= 1974 && moment.date().year() <= 1994);
            QVERIFY2(moment.time().hour() >= 7, qPrintable(birth));

            bool ok = false;
            int const income = table.text(r, 4).toInt(&ok);
            QVERIFY(ok);
            QVERIFY(income >= 53000 && income <= 197000);
            QCOMPARE(income % 100, 0);
            if (income % 1000 != 0)
                ++incomes_not_thousands;
            if (income >= 50000 && income <= 70000)
                ++incomes_in_filter_range;
        }
        QCOMPARE(incomes_not_thousands, 1);
        QCOMPARE(incomes_in_filter_range, 15);

        int distinct = 0;
        std::vector<int> counts = countsOf(lasts, &distinct);
        QCOMPARE(distinct, 55);
        QCOMPARE(counts[0], 5);
        QCOMPARE(counts[1], 5);
        QVERIFY(counts[2] < 5);
        QCOMPARE(std::set<QString>(lasts.begin(), lasts.end()).size(), std::size_t(55));
        QStringList unique_lasts(lasts);
        unique_lasts.removeDuplicates();
        QCOMPARE(unique_lasts.filter(u'\'').size(), 1);

        counts = countsOf(firsts, &distinct);
        QCOMPARE(distinct, 67);
        QCOMPARE(counts[0], 5);
        QVERIFY(counts[1] < 5);
        QStringList unique_firsts(firsts);
        unique_firsts.removeDuplicates();
        QCOMPARE(unique_firsts.filter(u'-').size(), 6);
        int inner_capital = 0;
        for (QString const& name : unique_firsts) {
            // mid(1) drops the leading capital, so only a capital further in counts: "DeShawn"
            // leaves "eShawn", which differs from "eshawn".
            if (!name.contains(u'-') && name.mid(1) != name.mid(1).toLower())
                ++inner_capital;
        }
        QCOMPARE(inner_capital, 1);

        counts = countsOf(pairs, &distinct);
        QCOMPARE(counts[0], 2);
        // Three pairs occur twice and none more often, so the 100 rows hold 97 different full
        // names.
        QCOMPARE(std::count(counts.begin(), counts.end(), 2), 3);
        countsOf(rest, &distinct);
        // With birthdate and income added, the rows that share a full name differ too.
        QCOMPARE(distinct, 100);
    }

    void withoutFolder()
    {
        QString const location = Utilities::getAppDataLocation();
        QVERIFY(QDir(location).removeRecursively());
        makeTutorialFile();
        QVERIFY(!QFileInfo::exists(location));
        // initTestCase() runs only once, so the folder is made again for whatever runs after this
        // test.
        QVERIFY(QDir().mkpath(location));
    }
};

QTEST_MAIN(TestTutorialFile)
#include "tst_tutorialfile.moc"
