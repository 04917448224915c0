/*
 * Fixes the bit rules of Context, a 32-bit set of flags in which one flag can imply or exclude
 * others. The slots cover the closure that modifyContext computes, adding and removing flags in
 * place, the operators, and the two queries on overlap and on whether a command is enabled. Rows
 * hold plain numbers, and the helpers c and v convert them to Context and back, so reserved bits
 * can be tested as well.
 */
#include <QtTest/QtTest>

#include "context.h"

namespace {
// The cast takes any bit pattern, named flag or not.
Context c(quint32 v)
{
    return static_cast<Context>(v);
}
quint32 v(Context c)
{
    return static_cast<quint32>(c);
}
} // namespace

class TestContext : public QObject {
    Q_OBJECT

private slots:
    void closure_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<quint32>("closure");
        // TABLE brings TABLE_FOCUSED (0x4) with it unless cells are being edited.
        QTest::newRow("TABLE") << 0x1u << 0x5u;
        QTest::newRow("FOLDERS") << 0x2u << 0x7u;
        QTest::newRow("TABLE_FOCUSED") << 0x4u << 0x5u;
        // Editing implies TABLE but not the focus, since the two exclude each other.
        QTest::newRow("CELL_EDITING") << 0x8u << 0x9u;
        QTest::newRow("EDITOR_PANE") << 0x10u << 0x10u;
        QTest::newRow("MULTI_SELECTION") << 0x20u << 0x25u;
        QTest::newRow("FILE_BACKED") << 0x80u << 0x85u;
        QTest::newRow("LAUNCHER") << 0x100u << 0x105u;
        QTest::newRow("FIND_REPLACE") << 0x200u << 0x200u;
        // 0x605 is FIND_MODE, the implied FIND_REPLACE (0x200), and TABLE with its focus (0x5).
        QTest::newRow("FIND_MODE") << 0x400u << 0x605u;
        QTest::newRow("REPLACE_MODE") << 0x800u << 0xa05u;
        // Adds DATA_CONCEALED (0x10000) and TABLE, but without the focus that TABLE alone would
        // bring.
        QTest::newRow("FILTERED") << 0x4000u << 0x14001u;
        QTest::newRow("HIDDEN") << 0x8000u << 0x18001u;
        QTest::newRow("DATA_CONCEALED") << 0x10000u << 0x10000u;
        QTest::newRow("READ_ONLY") << 0x20000u << 0x20000u;
        // Reserved bits still take part in the rules.
        QTest::newRow("reserved 0x40") << 0x40u << 0x45u;
        QTest::newRow("reserved 0x1000") << 0x1000u << 0x1205u;
        QTest::newRow("reserved 0x2000") << 0x2000u << 0x2201u;
        QTest::newRow("reserved 0x100000") << 0x100000u << 0x100000u;
        // All bits set is a special value: it stays whole, although it holds both focus and
        // editing.
        QTest::newRow("any") << 0xFFFFFFFFu << 0xFFFFFFFFu;
        // Given together, focus and editing cancel each other, and only the implied TABLE is left.
        QTest::newRow("focus and editing together") << 0xCu << 0x1u;
        QTest::newRow("none") << 0x0u << 0x0u;
    }
    void closure()
    {
        QFETCH(quint32, value);
        QFETCH(quint32, closure);
        QCOMPARE(v(modifyContext(c(value))), closure);
    }

    void masks()
    {
        QCOMPARE(v(table_context_mask), 0x3c0e9u);
        QCOMPARE(v(global_context_mask), 0x103f16u);
        // No flag belongs to both masks. TABLE is in the table mask, for instance, but
        // TABLE_FOCUSED in the global one.
        QCOMPARE(v(table_context_mask & global_context_mask), 0u);
    }

    void add_data()
    {
        QTest::addColumn<quint32>("start");
        QTest::addColumn<quint32>("added");
        QTest::addColumn<quint32>("result");
        QTest::newRow("table while editing keeps focus clear") << 0x8u << 0x1u << 0x9u;
        QTest::newRow("filtered on empty") << 0x0u << 0x4000u << 0x14001u;
        QTest::newRow("focus and editing in one call") << 0x0u << 0xCu << 0x1u;
        // Of focus and editing, the one just added wins and clears the other; the next row shows
        // the reverse.
        QTest::newRow("focus clears editing") << 0x9u << 0x4u << 0x5u;
        QTest::newRow("editing clears focus") << 0x5u << 0x8u << 0x9u;
        // On its own 0x20 would close to 0x25 with the focus, but editing is already on and keeps
        // it out.
        QTest::newRow("multi selection while editing") << 0x9u << 0x20u << 0x29u;
        QTest::newRow("any stops the rules") << 0x0u << 0xFFFFFFFFu << 0xFFFFFFFFu;
    }
    void add()
    {
        QFETCH(quint32, start);
        QFETCH(quint32, added);
        QFETCH(quint32, result);
        Context context = c(start);
        addContextGlobal(context, c(added));
        QCOMPARE(v(context), result);
    }

    void remove_data()
    {
        QTest::addColumn<quint32>("start");
        QTest::addColumn<quint32>("removed");
        QTest::addColumn<quint32>("result");
        // When editing ends and TABLE remains, the focus comes back: 0x9 becomes 0x5.
        QTest::newRow("editing from table|editing") << 0x9u << 0x8u << 0x5u;
        QTest::newRow("editing alone") << 0x8u << 0x8u << 0x0u;
        // The reverse switch needs no TABLE: with 0x10 still set, losing the focus turns editing
        // on. Focus as the sole flag just leaves 0, as the next row shows.
        QTest::newRow("focus sets editing without table") << 0x14u << 0x4u << 0x18u;
        QTest::newRow("focus from focus alone") << 0x4u << 0x4u << 0x0u;
        // 0x20 stays although it implies TABLE when added, so removal does not run the closure
        // again.
        QTest::newRow("table clears focus and editing") << 0x2Du << 0x1u << 0x20u;
        // HIDDEN still needs DATA_CONCEALED, so that goes only when both causes are gone, as in
        // the next two rows.
        QTest::newRow("filtered while hidden keeps concealed") << 0x1C001u << 0x4000u << 0x18001u;
        QTest::newRow("filtered and hidden together") << 0x1C001u << 0xC000u << 0x1u;
        QTest::newRow("hidden alone") << 0x18001u << 0x8000u << 0x1u;
        // 0x400, 0x800 and 0x1000 fall with FIND_REPLACE, while 0x2000 stays although it implies
        // that flag when added.
        QTest::newRow("find replace clears modes but not 0x2000") << 0x3E05u << 0x200u << 0x2005u;
        QTest::newRow("find mode leaves find replace") << 0x605u << 0x400u << 0x205u;
    }
    void remove()
    {
        QFETCH(quint32, start);
        QFETCH(quint32, removed);
        QFETCH(quint32, result);
        Context context = c(start);
        removeContextGlobal(context, c(removed));
        QCOMPARE(v(context), result);
    }

    void operators()
    {
        QCOMPARE(v(c(0x5) + c(0x4)), 0x9u);        // integer sum, not OR
        QCOMPARE(v(c(0x1) - c(0x4)), 0xFFFFFFFDu); // wraps modulo 2^32
        QCOMPARE(v(~c(0x1)), 0xFFFFFFFEu);
        Context x = c(0xF);
        QCOMPARE(v(x &= c(0x6)), 0x6u);
        // Checks the stored operand as well as the value returned by the operator.
        QCOMPARE(v(x), 0x6u);
        x |= c(0x10);
        QCOMPARE(v(x), 0x16u);
    }

    void overlap_data()
    {
        QTest::addColumn<quint32>("a");
        QTest::addColumn<quint32>("b");
        QTest::addColumn<bool>("overlap");
        // The closures 0x5 and 0x9 share TABLE, yet this is no overlap: one holds the focus, the
        // other editing.
        QTest::newRow("table vs editing") << 0x1u << 0x8u << false;
        QTest::newRow("table vs focus") << 0x1u << 0x4u << true;
        QTest::newRow("zero") << 0x0u << 0x20000u << false;
        QTest::newRow("any vs read only") << 0xFFFFFFFFu << 0x20000u << true;
        QTest::newRow("editor pane vs read only") << 0x10u << 0x20000u << false;
        // The flags share no bit themselves, but their closures share TABLE and DATA_CONCEALED.
        QTest::newRow("filtered vs hidden") << 0x4000u << 0x8000u << true;
    }
    void overlap()
    {
        QFETCH(quint32, a);
        QFETCH(quint32, b);
        QFETCH(bool, overlap);
        QCOMPARE(doContextsOverlap(c(a), c(b)), overlap);
        // The answer must not depend on the order of the arguments.
        QCOMPARE(doContextsOverlap(c(b), c(a)), overlap);
    }

    void enabled_data()
    {
        QTest::addColumn<quint32>("current");
        QTest::addColumn<quint32>("required");
        QTest::addColumn<quint32>("excluded");
        QTest::addColumn<bool>("enabled");
        // As a requirement, all bits set means no condition, so even an empty context passes.
        QTest::newRow("any required") << 0x0u << 0xFFFFFFFFu << 0x0u << true;
        QTest::newRow("required met") << 0x85u << 0x81u << 0x20000u << true;
        // Every required bit must be present: 0x5 has 0x1 but lacks 0x80.
        QTest::newRow("required missing") << 0x5u << 0x81u << 0x0u << false;
        // One excluded flag disables the command even though the requirement is met.
        QTest::newRow("excluded present") << 0x20005u << 0x1u << 0x20000u << false;
        // No closure: FILTERED alone does not imply TABLE here.
        QTest::newRow("no closure") << 0x4000u << 0x1u << 0x0u << false;
    }
    void enabled()
    {
        QFETCH(quint32, current);
        QFETCH(quint32, required);
        QFETCH(quint32, excluded);
        QFETCH(bool, enabled);
        QCOMPARE(isCommandEnabled(c(current), c(required), c(excluded)), enabled);
    }
};

QTEST_GUILESS_MAIN(TestContext)
#include "tst_context.moc"
