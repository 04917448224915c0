#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QRandomGenerator>
#include <QtTest/QTest>

#include "fuzztargets.h"
#include "testutil.h"

namespace {

// The committed inputs of a target: its seeds and the inputs that once broke
// it.
QList<QByteArray> inputsOf(FuzzTargets::Entry const& target)
{
    QList<QByteArray> inputs;
    for (QString const& folder : {QStringLiteral("corpus/") + QLatin1String(target.corpus),
                                  QStringLiteral("regressions/") + QLatin1String(target.name)}) {
        QDir const dir(TestUtil::dataPath(folder));
        for (QString const& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                inputs << file.readAll();
        }
    }
    return inputs;
}

// Bytes that steer the readers: delimiters, quotes, line ends, byte-order
// marks, zero bytes and bytes that open multi-byte characters.
constexpr char kSteeringBytes[] =
    "\",;|\t\r\n\x1e\x1f\\#!&*<>+-/ 0123456789eE.$\xe2\x82\xac\xef\xbb\xbf\xff\xfe\x00\x1b$B(\x81\xa4:";
QByteArray const kSteering(kSteeringBytes, sizeof(kSteeringBytes) - 1);

QByteArray mutate(QByteArray input, QList<QByteArray> const& pool, QRandomGenerator& rng)
{
    int const edits = 1 + int(rng.bounded(4));
    for (int e = 0; e < edits; ++e) {
        qsizetype const size = input.size();
        qsizetype const at = size ? qsizetype(rng.bounded(quint32(size + 1))) : 0;
        switch (rng.bounded(7)) {
        case 0: // change the options the first bytes choose
            if (size)
                input[qsizetype(rng.bounded(quint32(std::min<qsizetype>(size, 4))))] = char(rng.bounded(256));
            break;
        case 1:
            input.insert(at, kSteering[qsizetype(rng.bounded(quint32(kSteering.size())))]);
            break;
        case 2:
            if (at < size)
                input[at] = char(input[at] ^ char(1u << rng.bounded(8)));
            break;
        case 3:
            input.remove(at, qsizetype(rng.bounded(8)));
            break;
        case 4: { // repeat a piece
            qsizetype const length = std::min<qsizetype>(size - at, qsizetype(rng.bounded(16)));
            QByteArray const piece = input.mid(at, length);
            input.insert(at, piece.repeated(1 + int(rng.bounded(4))));
            break;
        }
        case 5: { // splice in part of another input
            QByteArray const& other = pool[qsizetype(rng.bounded(quint32(pool.size())))];
            qsizetype const from = other.size() ? qsizetype(rng.bounded(quint32(other.size()))) : 0;
            input.insert(at, other.mid(from, qsizetype(rng.bounded(32))));
            break;
        }
        default:
            input.truncate(at);
            break;
        }
    }
    return input;
}

} // namespace

// Runs every fuzz target over its committed inputs and over a fixed-seed
// series of mutations of them; a target's checks failing, a crash or a
// sanitizer report fails the test.
class TestFuzzRegressions : public QObject {
    Q_OBJECT

private slots:
    // The build reads the names of the libFuzzer programs out of the table
    // of targets; a row it could not read would drop that target from every
    // fuzzing run without a word.
    void buildKnowsEveryTarget()
    {
        QStringList const built =
            QStringLiteral(GRIDLARK_FUZZ_TARGET_NAMES).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList table;
        for (FuzzTargets::Entry const& entry : FuzzTargets::all())
            table << QLatin1String(entry.name);
        QCOMPARE(built, table);
    }

    void committedInputs_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("rounds");
        int i = 0;
        for (FuzzTargets::Entry const& entry : FuzzTargets::all())
            QTest::newRow(entry.name) << i++ << (entry.writesFiles ? 1000 : 3000);
    }

    void committedInputs()
    {
        QFETCH(int, target);
        FuzzTargets::Entry const& entry = FuzzTargets::all()[std::size_t(target)];
        QList<QByteArray> const inputs = inputsOf(entry);
        QVERIFY2(!inputs.isEmpty(), "no seed inputs");
        for (QByteArray const& input : inputs) {
            QString const failure = entry.run(input);
            QVERIFY2(
                failure.isEmpty(),
                qPrintable(failure + QStringLiteral("\ninput: ") + QString::fromLatin1(input.toPercentEncoding())));
        }
    }

    void mutations_data() { committedInputs_data(); }

    void mutations()
    {
        QFETCH(int, target);
        QFETCH(int, rounds);
        FuzzTargets::Entry const& entry = FuzzTargets::all()[std::size_t(target)];
        QList<QByteArray> const pool = inputsOf(entry);
        QVERIFY(!pool.isEmpty());
        QRandomGenerator rng(quint32(2024 + target));
        for (int i = 0; i < rounds; ++i) {
            QByteArray const input = mutate(pool[qsizetype(rng.bounded(quint32(pool.size())))], pool, rng);
            QString const failure = entry.run(input);
            QVERIFY2(
                failure.isEmpty(),
                qPrintable(failure + QStringLiteral("\ninput: ") + QString::fromLatin1(input.toPercentEncoding())));
        }
    }
};

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "tst_regressions.moc"
