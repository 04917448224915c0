// The JSON writer, item paths and the tree operations of JsonItem.

#include <QtTest/QtTest>

#include "fileformats.h"
#include "jsoncontainer.h"
#include "jsonitem.h"

namespace {

// The array of one record {"Name": "Ann", "Age": 30} as the export builds it.
JsonItem* buildRecordArray()
{
    // The root has no parent, so its indent has to be set by hand, and before the children are
    // made, since each child takes its parent's indent plus one. Here the record gets 1 and its
    // two members get 2, which the pretty writer turns into four and eight spaces.
    auto* root = new JsonItem(JsonItem::ARRAY, nullptr);
    root->indent = 0;
    auto* record = new JsonItem(JsonItem::OBJECT, root);
    new JsonItem(JsonItem::STRING, QStringLiteral("Name"), QStringLiteral("Ann"), record);
    new JsonItem(JsonItem::NUMBER, QStringLiteral("Age"), QStringLiteral("30"), record);
    return root;
}

// Collects the paths in the order of the item list. Calling header() also fills each item's path
// cache, which the paths test relies on when it checks headerCacheValid() afterwards.
QStringList headers(JsonContainer const& c)
{
    QStringList result;
    for (JsonItem const* item : c.items)
        result << item->header();
    return result;
}

} // namespace

// Qt Test runs each private slot as a test of its own, except that a slot ending in _data supplies
// the rows for the slot of the same name. The class has no fields, so every test builds its own
// items and none depends on the order of the slots.
class TestJsonWriter : public QObject {
    Q_OBJECT

private slots:
    void writeExample_data();
    void writeExample();
    void writeItem_data();
    void writeItem();
    void writeNothingWithoutItems();
    void writeOnlyFirstTopLevelItem();
    void writeBackParsedText_data();
    void writeBackParsedText();
    void writeAppendsToOut();
    void paths_data();
    void paths();
    void cachedPathStaysUntilInvalidated();
    void cachedPathKeepsKeyUntilInvalidated();
    void pathsOfLargeArray();
    void computeTypeFromValue_data();
    void computeTypeFromValue();
    void treeOperations();
    void insertChildrenCount();
    void setParentMovesAndIndents();
    void clearItemsWithEveryItemListed();
    void parsedItemsInHandBuiltTree();
};

// The column names and types must match the QFETCH calls in writeExample(), because they are
// looked up by name at run time.
void TestJsonWriter::writeExample_data()
{
    QTest::addColumn<bool>("pretty");
    QTest::addColumn<LineEndingType>("lineEnding");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("pretty LF") << true << LineEndingType::UNIX
                               << QByteArray("[\n    {\n        \"Name\" : \"Ann\",\n        \"Age\" : 30\n    }\n]");
    QTest::newRow("pretty CR LF") << true << LineEndingType::WINDOWS
                                  << QByteArray("[\r\n    {\r\n        \"Name\" : \"Ann\",\r\n        \"Age\" : 30\r\n"
                                                "    }\r\n]");
    QTest::newRow("record separator writes LF")
        << true << LineEndingType::RECORD_SEPARATOR
        << QByteArray("[\n    {\n        \"Name\" : \"Ann\",\n        \"Age\" : "
                      "30\n    }\n]");
    // The Windows line ending is chosen on purpose: compact output has no line breaks, so the
    // setting must leave no trace. The spaces around the colon stay in compact form too.
    QTest::newRow("compact") << false << LineEndingType::WINDOWS << QByteArray("[{\"Name\" : \"Ann\",\"Age\" : 30}]");
}

void TestJsonWriter::writeExample()
{
    QFETCH(bool, pretty);
    QFETCH(LineEndingType, lineEnding);
    QFETCH(QByteArray, expected);

    JsonContainer container;
    // Only the root goes into the list; the writer reaches the record and its members through the
    // children of the root.
    container.items.append(buildRecordArray());
    QByteArray out;
    container.write(out, pretty, lineEnding);
    QCOMPARE(out, expected);
    // The overload that returns a QString must give the same text as the one that appends UTF-8
    // bytes.
    QCOMPARE(container.write(pretty, lineEnding), QString::fromUtf8(expected));
}

void TestJsonWriter::writeItem_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("pretty");
    QTest::addColumn<QByteArray>("expected");

    // 0: an empty object at indent 1; 1: a NUMBER 007 at indent 1;
    // 2: an UNDEFINED member at indent 1; 3: a STRING value with a quote and
    // non-ASCII text; 4: BOOL from a text value; 5: NULL_TYPE member.
    QTest::newRow("empty object, pretty") << 0 << true << QByteArray("    {\n    }");
    QTest::newRow("empty object, compact") << 0 << false << QByteArray("{}");
    // The number is written from its stored text, so the leading zeros survive; a round trip
    // through a numeric type would give 7.
    QTest::newRow("007 raw") << 1 << true << QByteArray("    007");
    // An UNDEFINED item has no value text, so the output ends right after the colon and its space.
    QTest::newRow("UNDEFINED member: indentation and key") << 2 << true << QByteArray("    \"k\" : ");
    QTest::newRow("UNDEFINED member, compact") << 2 << false << QByteArray("\"k\" : ");
    // The inner quote comes out exactly as stored, because the writer adds no escapes. Parsed
    // strings keep their escapes in the stored text, and escaping here would double their
    // backslashes.
    QTest::newRow("nothing escaped, UTF-8") << 3 << false << QByteArray("\"a\"b \xc3\xa9 \xf0\x9f\x98\x80\"");
    QTest::newRow("BOOL from text") << 4 << false << QByteArray("true");
    QTest::newRow("NULL member") << 5 << false << QByteArray("\"n\" : null");
}

void TestJsonWriter::writeItem()
{
    QFETCH(int, kind);
    QFETCH(bool, pretty);
    QFETCH(QByteArray, expected);

    // Kinds 2 and 5 expect a key in the output, and a key is written only for a child of an
    // object. The other kinds sit in an array and are written as a bare value.
    auto* root = new JsonItem(kind == 2 || kind == 5 ? JsonItem::OBJECT : JsonItem::ARRAY, nullptr);
    root->indent = 0;
    JsonItem* item = nullptr;
    switch (kind) {
    case 0:
        item = new JsonItem(JsonItem::OBJECT, root);
        break;
    case 1:
        item = new JsonItem(JsonItem::NUMBER, QStringLiteral("007"), root);
        break;
    case 2:
        item = new JsonItem(JsonItem::UNDEFINED, QStringLiteral("k"), QVariant(), root);
        break;
    case 3:
        item = new JsonItem(JsonItem::STRING, QString::fromUtf8("a\"b \xc3\xa9 \xf0\x9f\x98\x80"), root);
        break;
    case 4:
        item = new JsonItem(JsonItem::BOOL, QStringLiteral("true"), root);
        break;
    case 5:
        item = new JsonItem(JsonItem::NULL_TYPE, QStringLiteral("n"), QVariant(), root);
        break;
    }
    // The pretty rows expect four leading spaces, which holds only if the constructor derived
    // indent 1 from the root's 0.
    QCOMPARE(item->indent, 1);
    QByteArray out;
    item->addJsonString(out, pretty, LineEndingType::UNIX);
    QCOMPARE(out, expected);
    // The item is a child of root, so it is not deleted separately.
    delete root;
}

void TestJsonWriter::writeNothingWithoutItems()
{
    JsonContainer container;
    QByteArray out("x");
    container.write(out, true, LineEndingType::UNIX);
    QCOMPARE(out, QByteArray("x"));
    // QString compares null and empty strings as equal, so this accepts either as the result.
    QCOMPARE(container.write(false, LineEndingType::UNIX), QString());
}

void TestJsonWriter::writeOnlyFirstTopLevelItem()
{
    // Parsing accepts several top-level values in one text, but write() emits just the first: the
    // array and the 3 are parsed and then left out of both forms.
    JsonContainer container(QStringLiteral("{\"a\": 1}\n[2]\n3"));
    QVERIFY(container.parse(-1));
    QCOMPARE(container.write(false, LineEndingType::UNIX), QStringLiteral("{\"a\" : 1}"));
    QCOMPARE(container.write(true, LineEndingType::UNIX), QStringLiteral("{\n    \"a\" : 1\n}"));
}

void TestJsonWriter::writeBackParsedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("compact");

    QTest::newRow("escapes kept") << "{\"a\\\"b\": \"C:\\\\\", \"u\": \"\\u00e9\"}"
                                  << "{\"a\\\"b\" : \"C:\\\\\",\"u\" : \"\\u00e9\"}";
    // The number keeps its spelling instead of becoming -500, and empty containers close at once
    // in compact form.
    QTest::newRow("literals and numbers") << "[true, false, null, -0.5e+3, {}, []]"
                                          << "[true,false,null,-0.5e+3,{},[]]";
    QTest::newRow("comments dropped") << "// top\n[1, /* one */ 2 // two\n]"
                                      << "[1,2]";
    QTest::newRow("non-ASCII") << QString::fromUtf8("{\"\xc3\xa9\": \"\xe6\x97\xa5\xf0\x9f\x98\x80\"}")
                               << QString::fromUtf8("{\"\xc3\xa9\" : \"\xe6\x97\xa5\xf0\x9f\x98\x80\"}");
}

void TestJsonWriter::writeBackParsedText()
{
    QFETCH(QString, text);
    QFETCH(QString, compact);

    JsonContainer container(text);
    QVERIFY(container.parse(-1));
    QCOMPARE(container.write(false, LineEndingType::UNIX), compact);
    // The pretty text reads back into the same compact text.
    JsonContainer again(container.write(true, LineEndingType::WINDOWS));
    // The text parsed here has CR LF line ends and indentation, so the parser has to skip \r as
    // well as \n and spaces.
    QVERIFY(again.parse(-1));
    QCOMPARE(again.write(false, LineEndingType::UNIX), compact);
}

void TestJsonWriter::writeAppendsToOut()
{
    JsonContainer container(QStringLiteral("[1]"));
    QVERIFY(container.parse(-1));
    QByteArray out("prefix:");
    container.write(out, false, LineEndingType::UNIX);
    QCOMPARE(out, QByteArray("prefix:[1]"));
}

// The expected paths follow the item list, in which a parent comes right before its own children.
// A path joins keys and array indexes with a slash, and a top-level value adds no part of its own.
void TestJsonWriter::paths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("people") << "{\"people\": [{\"name\": \"A\"}, {\"name\": \"B\"}]}"
                            << QStringList {"", "people", "people/0", "people/0/name", "people/1", "people/1/name"};
    QTest::newRow("top-level array") << "[1, 2, 3]" << QStringList {"", "0", "1", "2"};
    // A slash is added only after a parent path that is not empty. The member with the empty key
    // therefore has the same path as the root, and its child is "x", not "/x", while an empty key
    // below "y/0" gives "y/0/". Paths are thus not unique.
    QTest::newRow("empty key") << "{\"\": {\"x\": 1}, \"y\": [{\"\": 2}]}"
                               << QStringList {"", "", "x", "y", "y/0", "y/0/"};
    QTest::newRow("nested arrays") << "[[1, [2]]]" << QStringList {"", "0", "0/0", "0/1", "0/1/0"};
    QTest::newRow("second top-level value") << "1 {\"a\": 2}" << QStringList {"", "", "a"};
}

void TestJsonWriter::paths()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    JsonContainer container(text);
    QVERIFY(container.parse(-1));
    QCOMPARE(headers(container), expected);
    for (JsonItem const* item : container.items)
        QVERIFY(item->headerCacheValid());
    // Asked again, from the cache.
    QCOMPARE(headers(container), expected);
}

void TestJsonWriter::cachedPathStaysUntilInvalidated()
{
    JsonContainer container(QStringLiteral("[10, 11, [12]]"));
    QVERIFY(container.parse(-1));
    // The list is flat and in document order: 0 is the outer array, 1 is 10, 2 is 11, 3 is the
    // inner array and 4 is 12.
    JsonItem* root = container.items[0];
    JsonItem* eleven = container.items[2];
    JsonItem* twelve = container.items[4];
    QCOMPARE(eleven->header(), QStringLiteral("1"));
    QCOMPARE(twelve->header(), QStringLiteral("2/0"));

    auto* inserted = new JsonItem(JsonItem::NUMBER, QStringLiteral("9"), nullptr);
    // Inserting shifts the siblings but leaves their cached paths alone. index() reports the new
    // position 2 at once, while header() still answers "1" until the cache is dropped.
    root->insertChild(0, inserted);
    QCOMPARE(eleven->index(), 2);
    QCOMPARE(eleven->header(), QStringLiteral("1"));
    QCOMPARE(twelve->header(), QStringLiteral("2/0"));
    QCOMPARE(inserted->header(), QStringLiteral("0"));

    // Clears the paths of all descendants, not just the direct children, and keeps the root's own.
    // The inner array is now at 3, so 12 becomes "3/0".
    root->invalidateChildrenHeaderCache();
    QVERIFY(root->headerCacheValid());
    QVERIFY(!eleven->headerCacheValid());
    QVERIFY(!twelve->headerCacheValid());
    QCOMPARE(eleven->header(), QStringLiteral("2"));
    QCOMPARE(twelve->header(), QStringLiteral("3/0"));

    // Deletes the inserted item, so that pointer must not be used below. The siblings move back by
    // one, again without their cached paths changing.
    root->removeChild(0, true);
    QCOMPARE(eleven->header(), QStringLiteral("2"));
    // Invalidating one item does not touch its siblings: 12 keeps "3/0" although its array is now
    // at index 2.
    eleven->invalidateHeaderCache();
    QCOMPARE(eleven->header(), QStringLiteral("1"));
    QCOMPARE(twelve->header(), QStringLiteral("3/0"));
}

void TestJsonWriter::cachedPathKeepsKeyUntilInvalidated()
{
    JsonContainer container(QStringLiteral("{\"a\": {\"b\": 1}}"));
    QVERIFY(container.parse(-1));
    JsonItem* a = container.items[1];
    JsonItem* b = container.items[2];
    QCOMPARE(b->header(), QStringLiteral("a/b"));
    // The new key is visible through key() immediately, but the cached paths of the item and of
    // its child still use the old one.
    a->setKey(QStringLiteral("z"));
    QCOMPARE(a->key(), QStringLiteral("z"));
    QCOMPARE(a->header(), QStringLiteral("a"));
    QCOMPARE(b->header(), QStringLiteral("a/b"));
    // Invalidating an item also covers what lies below it, so the child is recomputed as "z/b".
    a->invalidateHeaderCache();
    QCOMPARE(b->header(), QStringLiteral("z/b"));
    QCOMPARE(container.write(false, LineEndingType::UNIX), QStringLiteral("{\"z\" : {\"b\" : 1}}"));

    // A parsed member moved into an array is named by its index.
    auto* array = new JsonItem(JsonItem::ARRAY, nullptr);
    array->indent = 0;
    container.items.append(array);
    // Takes index 0, so that the moved member lands at 1 and its path cannot be mistaken for a
    // default.
    new JsonItem(JsonItem::NULL_TYPE, array);
    // Unlike insertChild() on a sibling, setParent() drops the cached path of the moved item:
    // "z/b" becomes "1" with no explicit invalidation. The key is kept, though the path no longer
    // uses it.
    b->setParent(array, true);
    QCOMPARE(a->childCount(), 0);
    QCOMPARE(b->header(), QStringLiteral("1"));
    QCOMPARE(b->key(), QStringLiteral("b"));
    array->insertChild(0, new JsonItem(JsonItem::NULL_TYPE, nullptr));
    QCOMPARE(b->header(), QStringLiteral("1"));
    b->invalidateHeaderCache();
    QCOMPARE(b->header(), QStringLiteral("2"));
}

void TestJsonWriter::pathsOfLargeArray()
{
    // Each element finds its index from its hint.
    QString text = QStringLiteral("[");
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("{\"v\": %1},").arg(i);
    // The last element leaves a comma before the bracket. The parser accepts it and makes no extra
    // item, as the count below shows.
    text += u']';
    JsonContainer container(text);
    QVERIFY(container.parse(-1));
    QCOMPARE(container.items.size(), 40001);
    // Element i is item 1 + 2 * i, followed by its member v. For i = 19999 that gives 39999 and
    // 40000, and with the root there are 40001 items.
    QCOMPARE(container.items[39999]->header(), QStringLiteral("19999"));
    QCOMPARE(container.items[40000]->header(), QStringLiteral("19999/v"));
    QCOMPARE(container.items[40000]->valueText(), QStringLiteral("19999"));
}

// The literals are matched case-sensitively, and a number must fill the whole text, so "12 apples"
// stays a string, as does empty text.
void TestJsonWriter::computeTypeFromValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");

    QTest::newRow("integer") << QVariant(QStringLiteral("42")) << int(JsonItem::NUMBER);
    QTest::newRow("decimal") << QVariant(QStringLiteral("-1.5e3")) << int(JsonItem::NUMBER);
    QTest::newRow("double") << QVariant(2.5) << int(JsonItem::NUMBER);
    QTest::newRow("true") << QVariant(QStringLiteral("true")) << int(JsonItem::BOOL);
    QTest::newRow("false") << QVariant(QStringLiteral("false")) << int(JsonItem::BOOL);
    QTest::newRow("True is text") << QVariant(QStringLiteral("True")) << int(JsonItem::STRING);
    QTest::newRow("null") << QVariant(QStringLiteral("null")) << int(JsonItem::NULL_TYPE);
    QTest::newRow("NULL is text") << QVariant(QStringLiteral("NULL")) << int(JsonItem::STRING);
    QTest::newRow("empty") << QVariant(QString()) << int(JsonItem::STRING);
    QTest::newRow("text") << QVariant(QStringLiteral("12 apples")) << int(JsonItem::STRING);
}

void TestJsonWriter::computeTypeFromValue()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);

    JsonItem item(nullptr);
    QCOMPARE(item.type, JsonItem::UNDEFINED);
    // With false the value is stored and the type is left as it was; with true, further down, the
    // type follows the value.
    item.setValue(value, false);
    QCOMPARE(item.type, JsonItem::UNDEFINED);
    QCOMPARE(int(item.computeTypeFromValue()), type);
    item.setValue(value, true);
    QCOMPARE(int(item.type), type);
    QCOMPARE(item.value(), value);
}

void TestJsonWriter::treeOperations()
{
    auto* root = new JsonItem(JsonItem::OBJECT, nullptr);
    QCOMPARE(root->indent, -1);
    root->indent = 0;
    auto* a = new JsonItem(JsonItem::NUMBER, QStringLiteral("a"), QStringLiteral("1"), root);
    auto* b = new JsonItem(JsonItem::NUMBER, QStringLiteral("b"), QStringLiteral("2"), nullptr);
    auto* c = new JsonItem(JsonItem::NUMBER, QStringLiteral("c"), QStringLiteral("3"), nullptr);
    QCOMPARE(a->indent, 1);
    QCOMPARE(b->indent, -1);

    // Position 5 is past the end of a list of one, so nothing is inserted and b can still be used
    // in the next call.
    root->insertChild(5, b);
    QCOMPARE(root->childCount(), 1);
    // The items go in front of a in the given order, and each takes over root as its parent and an
    // indent of 1.
    root->insertChildren(0, QList<JsonItem*> {b, c});
    QCOMPARE(root->children.toList(), (QList<JsonItem*> {b, c, a}));
    QCOMPARE(c->indent, 1);
    QCOMPARE(c->index(), 1);
    QCOMPARE(c->parent, root);

    // Not deleted: keeps its parent pointer, no longer listed.
    root->removeChild(0, false);
    QCOMPARE(b->parent, root);
    QCOMPARE(b->index(), -1);
    // A position out of range is ignored, even when deletion is asked for.
    root->removeChild(7, true);
    QCOMPARE(root->childCount(), 2);
    // Once taken out without deletion, b is no longer among the children of root, so the test has
    // to free it itself, despite the parent pointer it still holds.
    delete b;

    root->addChildren(2);
    QCOMPARE(root->childCount(), 4);
    QCOMPARE(root->children.last()->type, JsonItem::UNDEFINED);
    QCOMPARE(root->children.last()->indent, 1);
    // A negative count adds nothing.
    root->addChildren(-1);
    QCOMPARE(root->childCount(), 4);

    QByteArray out;
    root->addJsonString(out, false, LineEndingType::UNIX);
    // The two items made by addChildren() have an empty key and no value, yet each still writes
    // its quotes and colon and is separated by a comma.
    QCOMPARE(out, QByteArray("{\"c\" : 3,\"a\" : 1,\"\" : ,\"\" : }"));
    delete root;
}

void TestJsonWriter::insertChildrenCount()
{
    JsonItem root(JsonItem::ARRAY, nullptr);
    root.indent = 0;
    auto* first = new JsonItem(JsonItem::NULL_TYPE, &root);
    // Position 1 equals the number of children, which is still valid and means appending.
    root.insertChildren(1, 3);
    QCOMPARE(root.childCount(), 4);
    QCOMPARE(root.children.first(), first);
    QList<JsonItem*> const made = root.children.toList().mid(1);
    for (JsonItem* item : made) {
        QCOMPARE(item->type, JsonItem::UNDEFINED);
        QCOMPARE(item->parent, &root);
        // Searches again from just after the first hit; finding nothing proves that three separate
        // items were made, not one listed three times.
        QCOMPARE(root.children.indexOf(item, root.children.indexOf(item) + 1), -1);
    }
    // Neither a position past the end nor a count of zero changes the list.
    root.insertChildren(9, 2);
    root.insertChildren(0, 0);
    QCOMPARE(root.childCount(), 4);
}

void TestJsonWriter::setParentMovesAndIndents()
{
    JsonItem root(JsonItem::ARRAY, nullptr);
    root.indent = 0;
    auto* x = new JsonItem(JsonItem::NUMBER, QStringLiteral("1"), &root);
    auto* y = new JsonItem(JsonItem::NUMBER, QStringLiteral("2"), &root);
    // Again with the same parent: to the end.
    x->setParent(&root, true);
    QCOMPARE(root.children.toList(), (QList<JsonItem*> {y, x}));

    auto* inner = new JsonItem(JsonItem::ARRAY, &root);
    x->setParent(inner, true);
    QCOMPARE(root.children.toList(), (QList<JsonItem*> {y, inner}));
    QCOMPARE(x->indent, 2);
    // With x gone from the root, inner has moved from index 2 to 1, and x is its first child,
    // hence "1/0".
    QCOMPARE(x->header(), QStringLiteral("1/0"));

    // Detached: indent stays, path becomes empty.
    x->setParent(nullptr, true);
    QCOMPARE(inner->childCount(), 0);
    QCOMPARE(x->parent, nullptr);
    QCOMPARE(x->indent, 2);
    QCOMPARE(x->header(), QString());
    // A detached item belongs to no tree, so it is freed here.
    delete x;
}

void TestJsonWriter::clearItemsWithEveryItemListed()
{
    // The export lists only its root; a list of every item must not delete
    // an item twice (the sanitizer run checks).
    JsonContainer container;
    JsonItem* root = buildRecordArray();
    container.items.append(root);
    // The record and its two members are now reachable both from the list and through the root.
    // With the loose item that makes five entries for two separate trees.
    container.items.append(root->children.first());
    for (JsonItem* member : root->children.first()->children)
        container.items.append(member);
    auto* loose = new JsonItem(JsonItem::STRING, QStringLiteral("x"), nullptr);
    container.items.append(loose);
    QCOMPARE(container.items.size(), 5);
    container.clearItems();
    QVERIFY(container.items.isEmpty());
}

void TestJsonWriter::parsedItemsInHandBuiltTree()
{
    JsonContainer container(QStringLiteral("{\"k\": \"v\"}"));
    QVERIFY(container.parse(-1));
    JsonItem* member = container.items[1];
    auto* array = new JsonItem(JsonItem::ARRAY, nullptr);
    array->indent = 0;
    member->setParent(array, true);
    // write() takes the first entry, so the array must come before the parsed object that used to
    // hold the member. The member keeps its key, but as an array element it is written without it.
    container.items.prepend(array);
    QByteArray out;
    container.write(out, false, LineEndingType::UNIX);
    QCOMPARE(out, QByteArray("[\"v\"]"));
    // Replacing the value of a parsed item must not disturb its key, which came from the same
    // text.
    member->setValue(QStringLiteral("w"), false);
    QCOMPARE(member->value(), QVariant(QStringLiteral("w")));
    QCOMPARE(member->key(), QStringLiteral("k"));
}

// Supplies a main() with a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestJsonWriter)
#include "tst_jsonwriter.moc"
