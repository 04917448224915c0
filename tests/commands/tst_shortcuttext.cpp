/*
 * Checks how shortcut text becomes key sequences: each row gives a text and the sequences
 * getKeySequenceList must return for it, in order.
 */
#include <QtTest/QtTest>

#include "shortcuttext.h"

class TestShortcutText : public QObject {
    Q_OBJECT

private slots:
    void keySequences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("none marker") << "(none)" << QStringList();
        // A '|' separates alternatives, each a sequence of its own, while a comma joins chords
        // into one sequence.
        QTest::newRow("alternatives") << "ctrl+e|f2" << QStringList {"Ctrl+E", "F2"};
        QTest::newRow("blanks and case") << "  Ctrl+Shift+N \t" << QStringList {"Ctrl+Shift+N"};
        QTest::newRow("two chords") << "ctrl+k,ctrl+u" << QStringList {"Ctrl+K, Ctrl+U"};
        // The added spelling comes straight after the one that was written.
        QTest::newRow("enter brings return") << "ctrl+enter" << QStringList {"Ctrl+Enter", "Ctrl+Return"};
        QTest::newRow("return brings enter") << "alt+return" << QStringList {"Alt+Return", "Alt+Enter"};
        // Nothing is added when the other spelling is already among the alternatives.
        QTest::newRow("both named") << "enter|return" << QStringList {"Enter", "Return"};
        QTest::newRow("both named, compared lower-cased")
            << "Ctrl+Enter|ctrl+return" << QStringList {"Ctrl+Enter", "Ctrl+Return"};
        QTest::newRow("empty piece") << "a||b" << QStringList {"A", "B"};
        QTest::newRow("duplicates kept") << "ctrl+n|ctrl+n" << QStringList {"Ctrl+N", "Ctrl+N"};
        // One sequence whose chords use both spellings still gets a twin, with each Enter turned
        // into Return.
        QTest::newRow("every enter replaced") << "enter,return" << QStringList {"Enter, Return", "Return, Return"};
        // Key names of the command table that Qt spells differently.
        QTest::newRow("page keys") << "ctrl+pgdown|alt+pgup" << QStringList {"Ctrl+PgDown", "Alt+PgUp"};
        QTest::newRow("delete keys") << "del|alt+delete|backspace" << QStringList {"Del", "Alt+Del", "Backspace"};
        // Only the unreadable alternative is lost; the others keep working.
        QTest::newRow("unknown key dropped") << "ctrl+nokey|f3" << QStringList {"F3"};
    }
    void keySequences()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QStringList actual;
        for (QKeySequence const& sequence : getKeySequenceList(text))
            actual << sequence.toString(QKeySequence::PortableText);
        QCOMPARE(actual, expected);
    }
};

QTEST_MAIN(TestShortcutText)
#include "tst_shortcuttext.moc"
