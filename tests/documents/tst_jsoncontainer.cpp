// The JSON reader: the tree, flat list, positions and comments it builds,
// item lengths, failures and deep documents.

#include <QtTest/QtTest>

#include "fileformats.h"
#include "jsoncontainer.h"
#include "jsonitem.h"

namespace {

// The type's value indexes the table directly, so the names must stay in the order of the
// JsonItem::Type enumerators, and a value has to lie between 0 and 7. The text is spelt for the
// expected strings below, where NULL_TYPE appears as NULL.
QString typeName(JsonItem::Type type)
{
    static char const* const names[] = {"OBJECT", "ARRAY", "STRING", "NUMBER", "BOOL", "NULL", "COMMENT", "UNDEFINED"};
    return QLatin1String(names[type]);
}

// Each item as TYPE<indent>, then ":key" for an object member and "=value"
// when it holds a value; space-separated.
QString describeItems(JsonContainer const& c)
{
    // The document {"a": 1} becomes "OBJECT0 NUMBER1:a=1": the object at indent 0 has neither key
    // nor value, and the number at indent 1 has both.
    QStringList parts;
    for (JsonItem const* item : c.items) {
        QString part = typeName(item->type) + QString::number(item->indent);
        if (item->isKeyValuePair())
            part += u':' + item->key();
        // An invalid value is left out rather than shown as empty. That is how rows tell an item
        // without a value, such as a null, a container or an unterminated string, from one that
        // holds text.
        if (item->value().isValid())
            part += u'=' + item->value().toString();
        parts << part;
    }
    return parts.join(u' ');
}

// The opening position of each item in list order. For an object member this is the opening quote
// of its key, and for an item with a comment in front it is the start of that comment.
QString describePositions(JsonContainer const& c)
{
    QStringList parts;
    for (JsonItem const* item : c.items)
        parts << QString::number(item->location().position);
    return parts.join(u' ');
}

// The closing position of each object and array, in list order.
QString describeClosings(JsonContainer const& c)
{
    // An outer container comes before the ones inside it, although it closes later: [{}, 1] gives
    // "6 2". A container that was not closed shows -1, and a document without containers gives an
    // empty string.
    QStringList parts;
    for (JsonItem const* item : c.items) {
        if (item->type == JsonItem::OBJECT || item->type == JsonItem::ARRAY)
            parts << QString::number(item->locationBack().position);
    }
    return parts.join(u' ');
}

// "index:comment|comment" for each item with comments, "; "-separated.
QString describeComments(JsonContainer const& c)
{
    QStringList parts;
    // The index counts through the flat item list, not through a parent's children, so it can be
    // matched with the words of describeItems, counting from 0.
    for (qsizetype i = 0; i < c.items.size(); ++i) {
        QStringList const comments = c.items[i]->comments();
        if (!comments.isEmpty())
            parts << QString::number(i) + u':' + comments.join(u'|');
    }
    return parts.join(QLatin1String("; "));
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data. Such a slot runs before
// the test of the same name and fills its table, and the test then runs once for each row. Every
// test run builds its own JsonContainer, so no parsed state passes from one to another. The
// parsing tables check trees as short strings, while the remaining tests look at items, lengths
// and lookups directly.
class TestJsonContainer : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void failureLocation_data();
    void failureLocation();
    void childIndexes();
    void deepNesting_data();
    void deepNesting();
    void depthLimitBoundary();
    void computeItemLengthsParsed();
    void computeItemLengthsHandSet_data();
    void computeItemLengthsHandSet();
    void reparseReplacesItems();
    void operatorIndex();
    void longValueIsCopied();
};

// Each row gives the text, the item limit, the return value expected from parse, and then the four
// strings made by the describe functions. A limit of -1 reads the whole document; 0 and -2 both
// succeed without creating an item.
void TestJsonContainer::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("positions");
    QTest::addColumn<QString>("closings");
    QTest::addColumn<QString>("comments");

    // Limits.
    QTest::newRow("empty") << "" << -1 << true << ""
                           << ""
                           << ""
                           << "";
    // With a positive limit, success means that this many items were found. The same empty text
    // that succeeds with -1 therefore fails here.
    QTest::newRow("empty, limit 1") << "" << 1 << false << ""
                                    << ""
                                    << ""
                                    << "";
    QTest::newRow("limit 0") << "[1]" << 0 << true << ""
                             << ""
                             << ""
                             << "";
    QTest::newRow("limit -2") << "[1]" << -2 << true << ""
                              << ""
                              << ""
                              << "";
    // Parsing stops as soon as the first item has its type, so the closing position is still -1.
    // The item's position is 1 because of the leading space.
    QTest::newRow("limit 1, object") << " {\"a\": 1}" << 1 << true << "OBJECT0"
                                     << "1"
                                     << "-1"
                                     << "";
    // The comment belongs to the array that follows it, and the array's position moves back to the
    // comment's start: 0 instead of 5, where the bracket stands.
    QTest::newRow("limit 1, array after a comment line") << "// c\n[1]" << 1 << true << "ARRAY0"
                                                         << "0"
                                                         << "-1"
                                                         << "0:// c";
    // The type is known from the opening quote, and the limit ends parsing before the text is
    // taken as a value.
    QTest::newRow("limit 1, string has no value yet") << "\"abc\"" << 1 << true << "STRING0"
                                                      << "0"
                                                      << ""
                                                      << "";
    QTest::newRow("limit 1, number has no value yet") << "123" << 1 << true << "NUMBER0"
                                                      << "0"
                                                      << ""
                                                      << "";
    // The array is read to its end and closed at 2, yet the result is false because it yields two
    // items and three were asked for.
    QTest::newRow("limit 3 not reached") << "[1]" << 3 << false << "ARRAY0 NUMBER1=1"
                                         << "0 1"
                                         << "2"
                                         << "";

    // Values.
    QTest::newRow("[{}, 1]") << "[{}, 1]" << -1 << true << "ARRAY0 OBJECT1 NUMBER1=1"
                             << "0 1 5"
                             << "6 2"
                             << "";
    QTest::newRow("[true, 5]") << "[true, 5]" << -1 << true << "ARRAY0 BOOL1=true NUMBER1=5"
                               << "0 1 7"
                               << "8"
                               << "";
    QTest::newRow("false and null") << "[false,null]" << -1 << true << "ARRAY0 BOOL1=false NULL1"
                                    << "0 1 7"
                                    << "11"
                                    << "";
    // This row and the next two end a number in three ways: at a blank, at a bracket and at the
    // end of the text.
    QTest::newRow("[1 ]") << "[1 ]" << -1 << true << "ARRAY0 NUMBER1=1"
                          << "0 1"
                          << "3"
                          << "";
    QTest::newRow("[12]") << "[12]" << -1 << true << "ARRAY0 NUMBER1=12"
                          << "0 1"
                          << "3"
                          << "";
    QTest::newRow("123") << "123" << -1 << true << "NUMBER0=123"
                         << "0"
                         << ""
                         << "";
    QTest::newRow("one-digit document") << "5" << -1 << true << "NUMBER0=5"
                                        << "0"
                                        << ""
                                        << "";
    // Number text is kept as written and not converted, so the exponent form stays, and +.7 is
    // accepted although standard JSON has no such number.
    QTest::newRow("raw number text") << "[-1.5e3,+.7]" << -1 << true << "ARRAY0 NUMBER1=-1.5e3 NUMBER1=+.7"
                                     << "0 1 8"
                                     << "11"
                                     << "";
    // A decimal digit outside ASCII also starts a number. It fills one position although it takes
    // two bytes in UTF-8, because positions count QString characters; the bracket after it is at
    // 2.
    QTest::newRow("Unicode decimal digit")
        << QString::fromUtf8("[\u0663]") << -1 << true << QString::fromUtf8("ARRAY0 NUMBER1=\u0663") << "0 1"
        << "2"
        << "";
    QTest::newRow("leading spaces kept") << "[\"  a\"]" << -1 << true << "ARRAY0 STRING1=  a"
                                         << "0 1"
                                         << "6"
                                         << "";
    // Blanks inside a string belong to its value, unlike those between values.
    QTest::newRow("escaped quote kept") << "[\"a\\\"b\"]" << -1 << true << "ARRAY0 STRING1=a\\\"b"
                                        << "0 1"
                                        << "7"
                                        << "";
    // The parsed text is ["C:\\", 1]. The quote at 6 follows a backslash, but that one is itself
    // escaped by the backslash at 4, so the string ends there and 1 is found at 9. Both
    // backslashes stay in the value.
    QTest::newRow("escaped backslash ends before the quote")
        << "[\"C:\\\\\", 1]" << -1 << true << "ARRAY0 STRING1=C:\\\\ NUMBER1=1"
        << "0 1 9"
        << "10"
        << "";
    // Member b is placed at 9, where its key starts, not at 14, where its brace opens. The
    // closings list the outer object's 24 before the inner 23.
    QTest::newRow("members") << "{\"a\": 1, \"b\": {\"c\": \"x\"}}" << -1 << true
                             << "OBJECT0 NUMBER1:a=1 OBJECT1:b STRING2:c=x"
                             << "0 1 9 15"
                             << "24 23"
                             << "";
    // Both members are kept in document order; the later one does not replace the earlier.
    QTest::newRow("same key twice") << "{\"a\":1,\"a\":2}" << -1 << true << "OBJECT0 NUMBER1:a=1 NUMBER1:a=2"
                                    << "0 1 7"
                                    << "12"
                                    << "";
    // An empty key still makes the item a member, hence the colon with nothing between it and the
    // equals sign.
    QTest::newRow("empty key") << "{\"\":true}" << -1 << true << "OBJECT0 BOOL1:=true"
                               << "0 1"
                               << "8"
                               << "";

    // Incomplete documents end successfully.
    QTest::newRow("[1,2") << "[1,2" << -1 << true << "ARRAY0 NUMBER1=1 NUMBER1=2"
                          << "0 1 3"
                          << "-1"
                          << "";
    // The item is created when its key is read and stays UNDEFINED until a value starts, so text
    // that ends here leaves a member with a key and no type.
    QTest::newRow("key without value") << "{\"a\":" << -1 << true << "OBJECT0 UNDEFINED1:a"
                                       << "0 1"
                                       << "-1"
                                       << "";
    // A comment cut off by the end of the text is not attached to an item, but the parse still
    // succeeds. The next row shows the same for a line comment that lacks its line feed.
    QTest::newRow("unterminated block comment") << "[1 /* x" << -1 << true << "ARRAY0 NUMBER1=1"
                                                << "0 1"
                                                << "-1"
                                                << "";
    QTest::newRow("line comment without line feed") << "[1] // x" << -1 << true << "ARRAY0 NUMBER1=1"
                                                    << "0 1"
                                                    << "2"
                                                    << "";

    // Failures keep the partial tree.
    QTest::newRow("TRUE") << "TRUE" << -1 << false << "UNDEFINED0"
                          << "0"
                          << ""
                          << "";
    // The first letter decides the type before the rest is compared, so the failed item is already
    // NULL. In the row above, an upper-case T selects no type and the item stays UNDEFINED.
    QTest::newRow("misspelt literal") << "[nul]" << -1 << false << "ARRAY0 NULL1"
                                      << "0 1"
                                      << "-1"
                                      << "";
    QTest::newRow("{]") << "{]" << -1 << false << "OBJECT0"
                        << "0"
                        << "-1"
                        << "";
    QTest::newRow("[1}") << "[1}" << -1 << false << "ARRAY0 NUMBER1=1"
                         << "0 1"
                         << "-1"
                         << "";
    // A string without its closing quote is a failure, unlike an unclosed array. The item keeps
    // its type but gets no value.
    QTest::newRow("unterminated string") << "[\"ab" << -1 << false << "ARRAY0 STRING1"
                                         << "0 1"
                                         << "-1"
                                         << "";
    QTest::newRow("missing colon") << "{\"a\" 1}" << -1 << false << "OBJECT0 UNDEFINED1:a"
                                   << "0 1"
                                   << "-1"
                                   << "";
    // U+FEFF is not skipped as a blank; it is taken as the start of a value and fails at position
    // 0.
    QTest::newRow("byte-order mark") << QStringLiteral("\uFEFF[1]") << -1 << false << "UNDEFINED0"
                                     << "0"
                                     << ""
                                     << "";
    QTest::newRow("closing bracket after a colon") << "{\"a\":}" << -1 << false << "OBJECT0 UNDEFINED1:a"
                                                   << "0 1"
                                                   << "-1"
                                                   << "";
    // After a comma, an array does not accept a brace, though it does while still empty, as the
    // row "[}" shows.
    QTest::newRow("} after a trailing comma in an array") << "[1,}" << -1 << false << "ARRAY0 NUMBER1=1"
                                                          << "0 1"
                                                          << "-1"
                                                          << "";
    // A closing bracket with nothing open fails before an item is created, so the list stays
    // empty.
    QTest::newRow("closing bracket at the top") << "]" << -1 << false << ""
                                                << ""
                                                << ""
                                                << "";

    // Lenient closings.
    QTest::newRow("[}") << "[}" << -1 << true << "ARRAY0"
                        << "0"
                        << "1"
                        << "";
    // A comma before the closing brace or bracket adds no item: the object still has one member,
    // and the closing position is that of the brace.
    QTest::newRow("trailing comma in an object") << "{\"a\":1,}" << -1 << true << "OBJECT0 NUMBER1:a=1"
                                                 << "0 1"
                                                 << "7"
                                                 << "";
    QTest::newRow("trailing comma in an array") << "[1,]" << -1 << true << "ARRAY0 NUMBER1=1"
                                                << "0 1"
                                                << "3"
                                                << "";
    // The comma at 4 comes after the inner array has closed at 3, and the bracket at 5 must close
    // just the outer one. The 7 is then a new value at indent 0.
    QTest::newRow("[[1],] closes the outer array once")
        << "[[1],] 7" << -1 << true << "ARRAY0 ARRAY1 NUMBER2=1 NUMBER0=7"
        << "0 1 2 7"
        << "5 3"
        << "";

    // Further top-level values.
    QTest::newRow("one value per line") << "{\"a\":1}\n{\"a\":2}\n"
                                        << -1 << true << "OBJECT0 NUMBER1:a=1 OBJECT0 NUMBER1:a=2"
                                        << "0 1 8 9"
                                        << "6 14"
                                        << "";
    // The comment is on the line of the first value, so it goes to that one and not to the 2 it
    // stands before.
    QTest::newRow("values after comments") << "1 /* c */ 2" << -1 << true << "NUMBER0=1 NUMBER0=2"
                                           << "0 10"
                                           << ""
                                           << "0:/* c */";
    // Read as the start of another value, which it cannot be.
    QTest::newRow("stray text after the value") << "[1] x" << -1 << false << "ARRAY0 NUMBER1=1 UNDEFINED0"
                                                << "0 1 4"
                                                << "2"
                                                << "";

    // Comments.
    QTest::newRow("comment after the comma goes to the value before")
        << "[1, // c\n2]" << -1 << true << "ARRAY0 NUMBER1=1 NUMBER1=2"
        << "0 1 9"
        << "10"
        << "1:// c";
    // A comment that starts on a new line is held for the next value. That value's position then
    // becomes the comment's start, 4, instead of 9, where the digit is.
    QTest::newRow("comment on its own line goes to the value after")
        << "[1,\n// c\n2]" << -1 << true << "ARRAY0 NUMBER1=1 NUMBER1=2"
        << "0 1 4"
        << "10"
        << "2:// c";
    QTest::newRow("comment after a value on its line") << "[1 // c\n]" << -1 << true << "ARRAY0 NUMBER1=1"
                                                       << "0 1"
                                                       << "8"
                                                       << "1:// c";
    // The member exists from its key on, so a comment between colon and value is added to it even
    // on a line of its own, and its position stays at the key.
    QTest::newRow("comment inside a member stays with it") << "{\"a\":\n// c\n1}" << -1 << true << "OBJECT0 NUMBER1:a=1"
                                                           << "0 1"
                                                           << "12"
                                                           << "1:// c";
    // The second comment stands on its own line, which would normally send it to the 2. Coming
    // straight after a line comment of item 1, it joins that item, and the 2 keeps its own
    // position, 14.
    QTest::newRow("second line comment follows the first")
        << "[1, // c\n// d\n2]" << -1 << true << "ARRAY0 NUMBER1=1 NUMBER1=2"
        << "0 1 14"
        << "15"
        << "1:// c|// d";
    // The carriage return is dropped from the comment's text but still counts as a character, so
    // the 2 is at 10 rather than 9.
    QTest::newRow("carriage return not part of the comment")
        << "[1, // c\r\n2]" << -1 << true << "ARRAY0 NUMBER1=1 NUMBER1=2"
        << "0 1 10"
        << "11"
        << "1:// c";
    QTest::newRow("block comment before the document") << "/* a */ [1]" << -1 << true << "ARRAY0 NUMBER1=1"
                                                       << "0 9"
                                                       << "10"
                                                       << "0:/* a */";
    QTest::newRow("block comment after a value") << "[1 /* b */, 2]" << -1 << true << "ARRAY0 NUMBER1=1 NUMBER1=2"
                                                 << "0 1 12"
                                                 << "13"
                                                 << "1:/* b */";
    // With no value left for the comment to go to, it falls back to the last member. In the next
    // row there is no member either, and the object itself takes it.
    QTest::newRow("comment before a closing brace") << "{\"a\":1,\n// c\n}" << -1 << true << "OBJECT0 NUMBER1:a=1"
                                                    << "0 1"
                                                    << "13"
                                                    << "1:// c";
    QTest::newRow("comment in an empty object") << "{\n// c\n}" << -1 << true << "OBJECT0"
                                                << "0"
                                                << "7"
                                                << "0:// c";
    QTest::newRow("comment before a key") << "{\n// c\n\"a\":1}" << -1 << true << "OBJECT0 NUMBER1:a=1"
                                          << "0 2"
                                          << "12"
                                          << "1:// c";
    // A slash does not end a number. The text runs on to the line feed, so no comment is
    // recognised and //c becomes part of the value.
    QTest::newRow("line comment glued to a number") << "[1//c\n]" << -1 << true << "ARRAY0 NUMBER1=1//c"
                                                    << "0 1"
                                                    << "6"
                                                    << "";
}

void TestJsonContainer::parse()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(bool, result);
    QFETCH(QString, items);
    QFETCH(QString, positions);
    QFETCH(QString, closings);
    QFETCH(QString, comments);

    JsonContainer container(text);
    // The limit applies to this one call, and everything below reads the tree it left, including
    // the partial tree of a failed parse.
    QCOMPARE(container.parse(limit), result);
    QCOMPARE(describeItems(container), items);
    QCOMPARE(describePositions(container), positions);
    QCOMPARE(describeClosings(container), closings);
    QCOMPARE(describeComments(container), comments);
    // Success must leave the failure location at its default, also when a limit stopped the parse
    // early. Failing rows are not compared here; failureLocation checks places for some failures.
    if (result)
        QCOMPARE(container.failureLocation(), DocumentLocation());
}

void TestJsonContainer::failureLocation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("position");

    QTest::newRow("second line") << "[1,\n  x]" << 1 << 2 << 6;
    QTest::newRow("first character") << "x" << 0 << 0 << 0;
    // The place reported is the opening quote at 7, where the string began, not the end of the
    // text where the missing quote was noticed.
    QTest::newRow("unterminated string: its quote") << "{\"a\":\n \"bc" << 1 << 1 << 7;
    QTest::newRow("misspelt literal: its first letter") << "[1,\n\n   tru]" << 2 << 3 << 8;
    // The line feed that ends a comment has to advance the line count and reset the column like
    // other line feeds.
    QTest::newRow("after a line comment") << "[1, // c\nx]" << 1 << 0 << 9;
}

void TestJsonContainer::failureLocation()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, position);

    JsonContainer container(text);
    QVERIFY(!container.parse(-1));
    DocumentLocation const where = container.failureLocation();
    QCOMPARE(where.line, line);
    QCOMPARE(where.column, column);
    QCOMPARE(where.position, position);
}

void TestJsonContainer::childIndexes()
{
    JsonContainer container(QStringLiteral("[true, 5, {\"a\": [7]}]"));
    QVERIFY(container.parse(-1));
    // The list is array, true, 5, object, member a, 7. Checking its size first matters because a
    // failed comparison leaves the test before the fixed indexes below are used.
    QCOMPARE(container.items.size(), 6);
    JsonItem* array = container.items[0];
    QCOMPARE(array->childCount(), 3);
    QCOMPARE(container.items[2]->value().toString(), QStringLiteral("5"));
    // index() counts among the children of the item's own parent: the 5 is item 2 in the flat list
    // but child 1 of the array, and member a is item 4 but child 0 of its object.
    QCOMPARE(container.items[2]->index(), 1);
    QCOMPARE(container.items[3]->index(), 2);
    QCOMPARE(container.items[4]->index(), 0);
    QVERIFY(container.items[4]->isKeyValuePair());
    QVERIFY(!container.items[2]->isKeyValuePair());
    // The top-level array has no place in a parent, which index() reports as -1.
    QCOMPARE(array->index(), -1);
    // Each container on the way adds one to the indent: the array has 0, the object 1, member a 2
    // and the 7 has 3.
    QCOMPARE(container.items[4]->children.first()->indent, 3);
}

void TestJsonContainer::deepNesting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("failurePosition");

    // Containers may open at indents 0 to 999. The bracket that would be the 1,001st is at
    // position 1000, which is where parsing stops.
    QTest::newRow("100,000 [") << QString(100000, u'[') << 1000;
    // Each repeat has five characters, so the 1,001st brace is at 5000. The item that fails is the
    // member whose key was read just before, at 4996.
    QTest::newRow("100,000 {\"a\":") << QStringLiteral("{\"a\":").repeated(100000) << 5000;
    // Closing brackets later in the text make no difference, since the limit is met long before
    // the first of them.
    QTest::newRow("100,000 [ closed") << QString(100000, u'[') + QString(100000, u']') << 1000;
}

void TestJsonContainer::deepNesting()
{
    QFETCH(QString, text);
    QFETCH(int, failurePosition);

    JsonContainer container(text);
    QVERIFY(!container.parse(-1));
    QCOMPARE(container.failureLocation().position, failurePosition);
    // The partial tree is kept: 1,000 open containers and the item that
    // could not open.
    QCOMPARE(container.items.size(), 1001);
    // The item was created before the depth was checked, and it keeps the type it had before its
    // container could open.
    QCOMPARE(container.items.last()->type, JsonItem::UNDEFINED);
    QCOMPARE(container.items[999]->indent, 999);
    QCOMPARE(container.items.last()->indent, 1000);
    // Building the header and writing the tree must also cope with an item at indent 1000 in a
    // tree whose containers were left open.
    QVERIFY(container.items.last()->header().size() > 999);
    QByteArray out;
    container.write(out, true, LineEndingType::UNIX);
    // The first byte shows that writing started from the outermost container: a bracket or a
    // brace, depending on the row.
    QCOMPARE(out.at(0), text.at(0).toLatin1());
}

void TestJsonContainer::depthLimitBoundary()
{
    // A container at indent 999 is allowed and closes normally.
    QString const text = QString(1000, u'[') + QString(1000, u']');
    JsonContainer container(text);
    QVERIFY(container.parse(-1));
    QCOMPARE(container.items.size(), 1000);
    // The text has 2,000 characters, so the outermost array closes at the last one, 1999.
    QCOMPARE(container.items.first()->locationBack().position, 1999);
    // With no blanks or comments in the source, writing the tree with false and UNIX line endings
    // gives back exactly the same text.
    QCOMPARE(container.write(false, LineEndingType::UNIX), text);
}

void TestJsonContainer::computeItemLengthsParsed()
{
    // Three lines (and a closing brace) with a line comment and a block
    // comment.
    QString const text = QStringLiteral("{ // c\n  \"a\" : [1, 2],\n  \"b\" : null /* d */\n}");
    JsonContainer container(text);
    // No call to computeItemLengths follows, so the lengths compared below must already be in
    // place once parse has returned.
    QVERIFY(container.parse(-1));
    QCOMPARE(describeItems(container), QStringLiteral("OBJECT0 ARRAY1:a NUMBER2=1 NUMBER2=2 NULL1:b"));
    QCOMPARE(describeComments(container), QStringLiteral("0:// c; 4:/* d */"));

    auto const location = [&](int i) { return container.items[i]->location(); };
    // Opening spans: object 0, member a 9, 1 at 16, 2 at 19, member b 25;
    // closing spans: a 20, object 44; the text ends at 45.
    QCOMPARE(location(0), (DocumentLocation {0, 0, 0, 6}));
    QCOMPARE(location(1), (DocumentLocation {1, 2, 9, 7}));
    QCOMPARE(location(2), (DocumentLocation {1, 9, 16, 2}));
    QCOMPARE(location(3), (DocumentLocation {1, 12, 19, 1}));
    // The block comment counts as part of the member: from the key at 25 to the comment's last
    // character at 42 makes 18.
    QCOMPARE(location(4), (DocumentLocation {2, 2, 25, 18}));
    QCOMPARE(container.items[1]->locationBack(), (DocumentLocation {1, 13, 20, 2}));
    QCOMPARE(container.items[0]->locationBack(), (DocumentLocation {3, 0, 44, 1}));
}

void TestJsonContainer::computeItemLengthsHandSet_data()
{
    // Each item: opening position, closing position or -1; then the lengths
    // expected for each opening and closing.
    QTest::addColumn<QList<int>>("openings");
    QTest::addColumn<QList<int>>("closings");
    QTest::addColumn<QList<int>>("openingLengths");
    QTest::addColumn<QList<int>>("closingLengths");

    // Text: "ab  cd  ". The later of two spans at one position replaces the
    // earlier, whose length stays unset; a span with only blanks up to the
    // end gets 1 - start.
    QTest::newRow("openings at an equal position") << QList<int> {0, 4, 4, 6} << QList<int> {-1, -1, -1, -1}
                                                   << QList<int> {2, -1, 2, -5} << QList<int> {-1, -1, -1, -1};
    // Within an item the opening comes before the closing, and both come before the next item.
    // Item 0's closing at 4 is therefore replaced by item 1's opening at 4, which gets the length
    // 2.
    QTest::newRow("an opening replaces an earlier closing")
        << QList<int> {0, 4, 6} << QList<int> {4, -1, -1} << QList<int> {2, 2, -5} << QList<int> {-1, -1, -1};
    QTest::newRow("a closing replaces an earlier opening")
        << QList<int> {0, 4, 6} << QList<int> {-1, -1, 4} << QList<int> {2, -1, -5} << QList<int> {-1, -1, 2};
    // A start beyond the text does not stretch the span before it: from 1, that one ends after the
    // d at 5 and has length 5. The start at 20 gives 1 - 20 = -19.
    QTest::newRow("beyond the text") << QList<int> {1, 20} << QList<int> {-1, -1} << QList<int> {5, -19}
                                     << QList<int> {-1, -1};
}

void TestJsonContainer::computeItemLengthsHandSet()
{
    QFETCH(QList<int>, openings);
    QFETCH(QList<int>, closings);
    QFETCH(QList<int>, openingLengths);
    QFETCH(QList<int>, closingLengths);

    // The container is not parsed. The text supplies just the characters to measure, and the items
    // are put into the list by hand, which allows positions that coincide or lie outside the text.
    JsonContainer container(QStringLiteral("ab  cd  "));
    for (qsizetype i = 0; i < openings.size(); ++i) {
        // The type plays no part in these rows: even a null item has its closing measured once one
        // is set.
        auto* item = new JsonItem(JsonItem::NULL_TYPE, nullptr);
        item->setLocation(0, openings[i], openings[i]);
        // A closing that is not set must keep its length of -1, which is what the rows expect for
        // it.
        if (closings[i] != -1)
            item->setLocationBack(0, closings[i], closings[i]);
        container.items.append(item);
    }
    container.computeItemLengths();
    for (qsizetype i = 0; i < openings.size(); ++i) {
        QCOMPARE(container.items[i]->location().length, openingLengths[i]);
        QCOMPARE(container.items[i]->locationBack().length, closingLengths[i]);
    }
}

void TestJsonContainer::reparseReplacesItems()
{
    JsonContainer container(QStringLiteral("[1, 2]"));
    QVERIFY(container.parse(-1));
    QCOMPARE(container.items.size(), 3);
    // The text can be exchanged between parses. The second parse has to clear the three items of
    // the first, or the description would begin with the old array.
    container.text = QStringLiteral("{\"x\": \"y\"}");
    QVERIFY(container.parse(-1));
    QCOMPARE(describeItems(container), QStringLiteral("OBJECT0 STRING1:x=y"));
}

void TestJsonContainer::operatorIndex()
{
    JsonContainer container(QStringLiteral("[1]"));
    QVERIFY(container.parse(-1));
    QCOMPARE(container[0], container.items[0]);
    QCOMPARE(container[1], container.items[1]);
    // An index just past the last item gives a null pointer, so callers can test the result
    // instead of checking the size first.
    QCOMPARE(container[2], nullptr);
    QVERIFY(JsonContainer::isNumber(QStringLiteral("not a number")));
}

void TestJsonContainer::longValueIsCopied()
{
    // Beyond what a span holds, the text is copied into the item.
    QString const longText(1 << 24, u'x');
    JsonContainer container(u'"' + longText + QStringLiteral("\" 1"));
    QVERIFY(container.parse(-1));
    QCOMPARE(container.items.size(), 2);
    QCOMPARE(container.items[0]->valueText(), longText);
    // The value after the long string shows that parsing went on at the right place, and that an
    // ordinary short value next to a copied one is still read correctly.
    QCOMPARE(container.items[1]->valueText(), QStringLiteral("1"));
}

// This main function creates a QCoreApplication, so the tests run without a display. The moc file
// included after it is needed because the class with Q_OBJECT is defined in a source file rather
// than a header.
QTEST_GUILESS_MAIN(TestJsonContainer)
#include "tst_jsoncontainer.moc"
