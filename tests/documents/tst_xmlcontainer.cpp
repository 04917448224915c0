// The XML tree: writer, paths, columns, ownership and the reader.

#include <QtTest/QtTest>

#include "fileformats.h"
#include "xmlcontainer.h"
#include "xmlitem.h"

namespace {

// The parent goes to the XmlItem constructor, which adds the new item at the end of the parent's
// children. Callers may therefore drop the returned pointer, as paths() does for its "b" items.
// With a null parent the item stands at the top, at indent 0.
XmlItem* element(QString const& name, XmlItem* parent, QString const& value = QString())
{
    auto* item = new XmlItem(XmlItem::REGULAR, parent);
    item->name = name;
    item->value = value;
    return item;
}

// The export's tree of one record with one cell; every item listed.
void buildExport(XmlContainer& container)
{
    auto* declaration = new XmlItem(XmlItem::DECLARATION, nullptr);
    XmlItem* root = element(QStringLiteral("root"), nullptr);
    XmlItem* record = element(QStringLiteral("record"), root);
    XmlItem* cell = element(QStringLiteral("cell"), record, QStringLiteral("x"));
    // The list holds items at all levels, not just the top ones, so record can be reached both
    // here and through root's children. writeStringOverloadTakesTopLevelByIndent() takes record as
    // items[2], so keep this order.
    container.items = {declaration, root, record, cell};
}

// Gives one word per item in list order: type, indent, then ":name" and "=value" where these are
// not empty. An element c at indent 1 with the text t becomes "REGULAR1:c=t". Attributes do not
// show up here.
QString describeItems(XmlContainer const& c)
{
    // Indexed by XmlItem::Type, so the names must follow the order of the enumerators and cover
    // each type that can occur in a tree.
    static char const* const names[] = {"REGULAR", "EMPTY", "DECLARATION", "COMMENT", "CDATA", "DTD", "UNDEFINED"};
    QStringList parts;
    for (XmlItem const* item : c.items) {
        QString part = QLatin1String(names[item->type]) + QString::number(item->indent);
        if (!item->name.isEmpty())
            part += u':' + item->name;
        if (!item->value.isEmpty())
            part += u'=' + item->value;
        parts << part;
    }
    return parts.join(u' ');
}

} // namespace

// QtTest runs each private slot as a test, and a slot with a _data partner once per row of it.
// Each test builds its own items, so none depends on another having run before.
class TestXmlContainer : public QObject {
    Q_OBJECT

private slots:
    void writeExport_data();
    void writeExport();
    void writeItem_data();
    void writeItem();
    void declarationIs38Bytes();
    void writeStringOverloadTakesTopLevelByIndent();
    void paths();
    void headerValues();
    void indexOfName();
    void treeOperations();
    void clearItemsWithEveryItemListed();
    void parse_data();
    void parse();
    void parseContainerFields();
    void parseDeepNesting();
    void parseLocations();
};

void TestXmlContainer::writeExport_data()
{
    QTest::addColumn<bool>("pretty");
    QTest::addColumn<LineEndingType>("lineEnding");
    QTest::addColumn<QByteArray>("expected");

    QByteArray const declaration(R"(<?xml version="1.0" encoding="UTF-8"?>)");
    QTest::newRow("pretty LF") << true << LineEndingType::UNIX
                               << declaration
            + "\n<root>\n    <record>\n        <cell>x</cell>\n    </record>\n</root>\n";
    QTest::newRow("pretty CR LF") << true << LineEndingType::WINDOWS
                                  << declaration
            + "\r\n<root>\r\n    <record>\r\n        <cell>x</cell>\r\n    </record>\r\n"
              "</root>\r\n";
    // Compact output has no line breaks at all, so the WINDOWS line ending must leave no trace in
    // the expected bytes.
    QTest::newRow("compact") << false << LineEndingType::WINDOWS
                             << declaration + "<root><record><cell>x</cell></record></root>";
}

void TestXmlContainer::writeExport()
{
    QFETCH(bool, pretty);
    QFETCH(LineEndingType, lineEnding);
    QFETCH(QByteArray, expected);

    XmlContainer container;
    buildExport(container);
    QByteArray out;
    // All four items are listed, yet record and cell must come out once: they are written as part
    // of root, not for their own place in the list.
    container.write(out, pretty, lineEnding);
    QCOMPARE(out, expected);
    // The text overload picks its top-level items by another rule, but in this tree both rules
    // pick the declaration and root, so the results must match.
    QCOMPARE(container.write(pretty, lineEnding), QString::fromUtf8(expected));
}

void TestXmlContainer::writeItem_data()
{
    // Selects a case of the switch in writeItem(); a new kind needs a case there too, or nothing
    // is written and only an empty expectation could pass.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("pretty");
    QTest::addColumn<QByteArray>("expected");

    // Each item stands at indent 1 under an element "p".
    // 0: EMPTY with a=1 and b=2; 1: an attribute with a prefix; 2: COMMENT;
    // 3: an element with children and a value; 4: an element with an empty
    // value; 5: CDATA, DTD and UNDEFINED; 6: non-ASCII, nothing escaped.
    QTest::newRow("EMPTY with attributes, pretty") << 0 << true << QByteArray("    <e a=\"1\" b=\"2\"/>\n");
    QTest::newRow("EMPTY with attributes, compact") << 0 << false << QByteArray("<e a=\"1\" b=\"2\"/>");
    QTest::newRow("prefixed attribute: local name") << 1 << false << QByteArray("<e attr=\"v\"></e>");
    QTest::newRow("COMMENT: only indentation") << 2 << true << QByteArray("    ");
    QTest::newRow("COMMENT, compact: nothing") << 2 << false << QByteArray();
    QTest::newRow("children win over the value") << 3 << false << QByteArray("<e><f>1</f></e>");
    QTest::newRow("children win over the value, pretty")
        << 3 << true << QByteArray("    <e>\n        <f>1</f>\n    </e>\n");
    QTest::newRow("empty value: start and end tag") << 4 << false << QByteArray("<e></e>");
    QTest::newRow("CDATA, DTD, UNDEFINED write nothing") << 5 << false << QByteArray();
    // A hex escape in a literal swallows all hex digits that follow it, so the character after
    // each one here must not be 0-9 or a-f; a space, "<" and ">" are fine.
    QTest::newRow("raw UTF-8") << 6 << false << QByteArray("<\xc3\xa9 k=\"<&>\">a & \xf0\x9f\x98\x80</\xc3\xa9>");
}

void TestXmlContainer::writeItem()
{
    QFETCH(int, kind);
    QFETCH(bool, pretty);
    QFETCH(QByteArray, expected);

    XmlItem parent(XmlItem::REGULAR, nullptr);
    parent.name = QStringLiteral("p");
    QList<XmlItem*> written;
    switch (kind) {
    case 0: {
        QXmlStreamAttributes attributes;
        attributes.append(QStringLiteral("a"), QStringLiteral("1"));
        attributes.append(QStringLiteral("b"), QStringLiteral("2"));
        written << new XmlItem(QStringLiteral("e"), attributes, &parent);
        // The type decides the form that is written: EMPTY gives one self-closed tag, REGULAR a
        // start and an end tag. It is set explicitly here, so the row does not depend on what this
        // constructor chooses.
        written.last()->type = XmlItem::EMPTY;
        break;
    }
    case 1: {
        QXmlStreamAttributes attributes;
        // This constructor takes a qualified name and splits it at the colon, so the attribute's
        // local name is "attr", the only part that is written.
        attributes.append(QXmlStreamAttribute(QStringLiteral("p:attr"), QStringLiteral("v")));
        written << new XmlItem(QStringLiteral("e"), attributes, &parent);
        written.last()->type = XmlItem::REGULAR;
        break;
    }
    case 2:
        written << new XmlItem(XmlItem::COMMENT, &parent);
        written.last()->value = QStringLiteral("not written");
        break;
    case 3: {
        XmlItem* e = element(QStringLiteral("e"), &parent, QStringLiteral("ignored"));
        element(QStringLiteral("f"), e, QStringLiteral("1"));
        // Only e is listed, because it writes f itself. Listing f as well would write it twice and
        // fail the check for indent 1, as f stands at 2.
        written << e;
        break;
    }
    case 4:
        written << element(QStringLiteral("e"), &parent);
        break;
    case 5:
        for (XmlItem::Type type : {XmlItem::CDATA, XmlItem::DTD, XmlItem::UNDEFINED}) {
            // Each of the three has a name and a value, so the empty output shows that the type
            // alone suppresses them.
            written << new XmlItem(QStringLiteral("n"), QStringLiteral("v"), &parent);
            written.last()->type = type;
        }
        break;
    case 6: {
        QXmlStreamAttributes attributes;
        attributes.append(QStringLiteral("k"), QStringLiteral("<&>"));
        written << new XmlItem(QString::fromUtf8("\xc3\xa9"), attributes, QString::fromUtf8("a & \xf0\x9f\x98\x80"),
                               &parent);
        written.last()->type = XmlItem::REGULAR;
        break;
    }
    }
    QByteArray out;
    for (XmlItem const* item : written) {
        // The pretty rows expect four leading spaces, which is one level; an item at another
        // indent would fail there for a less obvious reason.
        QCOMPARE(item->indent, 1);
        item->addXmlString(out, pretty, LineEndingType::UNIX);
    }
    QCOMPARE(out, expected);
}

void TestXmlContainer::declarationIs38Bytes()
{
    XmlItem declaration(XmlItem::DECLARATION, nullptr);
    QByteArray out;
    declaration.addXmlString(out, false, LineEndingType::UNIX);
    // The count is 5 for "<?xml", 1 + 13 for the version, 1 + 16 for the encoding and 2 for "?>".
    // Compact output adds no line ending to it.
    QCOMPARE(out.size(), 38);
    QCOMPARE(out, QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>)"));
}

void TestXmlContainer::writeStringOverloadTakesTopLevelByIndent()
{
    // The byte overload writes the parentless items; the text overload the
    // items at indent 0 or less.
    XmlContainer container;
    buildExport(container);
    XmlItem* record = container.items[2];
    // record keeps root as its parent, so now the two rules disagree. The text overload writes it
    // inside root and once more on its own; cell stays at indent 2 and gets no extra copy.
    record->indent = 0;
    QCOMPARE(container.write(false, LineEndingType::UNIX),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><record><cell>x</cell></record></root>"
                            "<record><cell>x</cell></record>"));
    QByteArray out;
    container.write(out, false, LineEndingType::UNIX);
    QCOMPARE(out, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><record><cell>x</cell></record></root>"));
}

void TestXmlContainer::paths()
{
    XmlItem root(XmlItem::REGULAR, nullptr);
    root.name = QStringLiteral("root");
    // A depth of -1 sets no limit, so the whole path is given.
    QCOMPARE(root.header(-1, true), QStringLiteral("root"));
    XmlItem* only = element(QStringLiteral("only"), &root);
    XmlItem* first = element(QStringLiteral("child"), &root);
    XmlItem* second = element(QStringLiteral("child"), &root);
    QCOMPARE(only->header(-1, true), QStringLiteral("root/only"));
    // An index appears only where siblings share the name, and it counts those namesakes alone:
    // this item is the second child of root but the first "child", hence 0.
    QCOMPARE(first->header(-1, true), QStringLiteral("root/child/0"));
    QCOMPARE(second->header(-1, true), QStringLiteral("root/child/1"));
    QCOMPARE(second->header(-1, false), QStringLiteral("root/child"));

    XmlItem records(XmlItem::REGULAR, nullptr);
    records.name = QStringLiteral("root");
    QList<XmlItem*> as;
    for (int i = 0; i < 3; ++i) {
        XmlItem* record = element(QStringLiteral("record"), &records);
        as << element(QStringLiteral("a"), record, QString::number(i));
        element(QStringLiteral("b"), record);
    }
    // The index 1 belongs to the second of three records. The cell gets none, since it is the only
    // "a" within its own record.
    QCOMPARE(as[1]->header(-1, true), QStringLiteral("root/record/1/a"));
    // The parent's path keeps its indexes without withIndex too.
    QCOMPARE(as[1]->header(-1, false), QStringLiteral("root/record/1/a"));
    // Below the depth, the parent's path.
    QCOMPARE(as[1]->header(1, true), QStringLiteral("root/record/1"));
    // The depth is compared with the indent: root is at 0, record at 1 and the cell at 2, so 0
    // climbs two levels.
    QCOMPARE(as[1]->header(0, true), QStringLiteral("root"));
}

void TestXmlContainer::headerValues()
{
    XmlItem root(XmlItem::REGULAR, nullptr);
    root.name = QStringLiteral("root");
    QXmlStreamAttributes attributes;
    // An attribute with an empty value yields no entry but still counts in attributeIndex, so
    // "name" comes out first with index 1 and "kind" follows with 2.
    attributes.append(QStringLiteral("id"), QString());
    attributes.append(QStringLiteral("name"), QStringLiteral("n"));
    attributes.append(QStringLiteral("kind"), QStringLiteral("k"));
    auto* item = new XmlItem(QStringLiteral("item"), attributes, QStringLiteral("v"), &root);
    std::vector<XmlItem::HeaderValue> const values = item->headerValues();
    QCOMPARE(values.size(), std::size_t(3));
    // The trailing underscore keeps an attribute's path apart from that of a child element with
    // the same name.
    QCOMPARE(values[0].path, QStringLiteral("root/item/name_"));
    QCOMPARE(values[0].value, QStringLiteral("n"));
    QCOMPARE(values[0].attributeIndex, 1);
    QCOMPARE(values[1].path, QStringLiteral("root/item/kind_"));
    QCOMPARE(values[1].attributeIndex, 2);
    // The item's own value comes after the attributes, under the plain path. Its index 0 does not
    // refer to the attribute "id".
    QCOMPARE(values[2].path, QStringLiteral("root/item"));
    QCOMPARE(values[2].value, QStringLiteral("v"));
    QCOMPARE(values[2].attributeIndex, 0);

    item->value.clear();
    // An empty value drops its entry, which leaves the two attributes.
    QCOMPARE(item->headerValues().size(), std::size_t(2));
}

void TestXmlContainer::indexOfName()
{
    XmlItem root(XmlItem::REGULAR, nullptr);
    QList<XmlItem*> items;
    for (char const* name : {"a", "b", "a", "b"})
        items << element(QLatin1String(name), &root);
    // With a name, index() counts the siblings of that name up to and including the item, minus
    // one. For the last item, b, there are two "a" up to there, which gives 1; for the first item
    // no "b" has come yet, which gives -1.
    QCOMPARE(items[2]->index(QStringLiteral("a")), 1);
    QCOMPARE(items[3]->index(QStringLiteral("b")), 1);
    QCOMPARE(items[3]->index(QStringLiteral("a")), 1);
    QCOMPARE(items[1]->index(QStringLiteral("a")), 0);
    QCOMPARE(items[0]->index(QStringLiteral("b")), -1);
    QCOMPARE(items[0]->index(QStringLiteral("zz")), -1);
    // An item without a parent has no siblings to count and gives 0, whatever the name.
    QCOMPARE(root.index(QStringLiteral("a")), 0);
    QCOMPARE(root.childCount(QStringLiteral("a")), 2);
    QCOMPARE(root.childCount(QStringLiteral("A")), 0);
}

void TestXmlContainer::treeOperations()
{
    XmlItem root(XmlItem::REGULAR, nullptr);
    QCOMPARE(root.indent, 0);
    QCOMPARE(root.index(), 0);
    auto* a = new XmlItem(QStringLiteral("a"), &root);
    auto* b = new XmlItem(QStringLiteral("b"), QStringLiteral("2"), nullptr);
    QCOMPARE(b->indent, 0);
    // Inserting also sets the parent and the indent: b was made at the top with indent 0 and moves
    // to 1, while a shifts to index 1.
    root.insertChild(0, b);
    QCOMPARE(root.children, (QList<XmlItem*> {b, a}));
    QCOMPARE(b->indent, 1);
    QCOMPARE(a->index(), 1);
    // This takes b out of the children but neither deletes it nor clears its parent pointer. Hence
    // b still names root as its parent, yet is not found there and has the index -1.
    root.removeChild(0, false);
    QCOMPARE(b->parent, &root);
    QCOMPARE(b->index(), -1);
    b->setParent(nullptr, false);
    QCOMPARE(b->indent, 0);
    // Once detached, b belongs to no tree, so the test has to delete it.
    delete b;
    root.addChildren(2);
    root.insertChildren(0, 2);
    // One item, two appended and two put in front make 5, with a pushed to index 2.
    QCOMPARE(root.childCount(), 5);
    QCOMPARE(root.children[2], a);
    QCOMPARE(root.children[0]->type, XmlItem::UNDEFINED);
    // Setting the same parent again moves the item to the end instead of adding it twice, so the
    // count stays 5.
    a->setParent(&root, true);
    QCOMPARE(root.children.last(), a);
    QCOMPARE(root.childCount(), 5);
}

void TestXmlContainer::clearItemsWithEveryItemListed()
{
    XmlContainer container;
    buildExport(container);
    QCOMPARE(container.items.size(), 4);
    // Each nested item is both in the list and among its parent's children, so clearing must
    // delete it by one way only.
    container.clearItems();
    QVERIFY(container.items.isEmpty());
    // And on destruction, with every item listed.
    XmlContainer another;
    buildExport(another);
}

void TestXmlContainer::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("items");

    QTest::newRow("elements and a comment") << "<?xml version=\"1.0\"?><r a=\"1\"><c>t</c><!-- x --></r>" << -1 << true
                                            << "DECLARATION0 REGULAR0:r REGULAR1:c=t COMMENT1= x ";
    // The reader reports the start of the document even if the text has no declaration, so a
    // DECLARATION item is made all the same.
    QTest::newRow("without a declaration") << "<r/>" << -1 << true << "DECLARATION0 REGULAR0:r";
    // If blank text were kept, r would show a value made of the line break and spaces before c.
    QTest::newRow("whitespace ignored") << "<r>\n  <c>1</c>\n</r>\n"
                                        << -1 << true << "DECLARATION0 REGULAR0:r REGULAR1:c=1";
    QTest::newRow("CDATA") << "<r><![CDATA[z]]></r>" << -1 << true << "DECLARATION0 REGULAR0:r CDATA1=z";
    // "b" follows </c>, and c is then the item last closed, so the text lands on c although it
    // stands inside r.
    QTest::newRow("text goes to the item last made or closed")
        << "<r>a<c/>b</r>" << -1 << true << "DECLARATION0 REGULAR0:r=a REGULAR1:c=b";
    QTest::newRow("entity in text") << "<r>a&amp;b&lt;</r>" << -1 << true << "DECLARATION0 REGULAR0:r=a&b<";
    QTest::newRow("processing instruction") << "<?pi data?><r/>" << -1 << true << "DECLARATION0 DTD0 REGULAR0:r";
    // The limit counts the declaration too: with 2 there is room for r only. Stopping there is a
    // success, not an error.
    QTest::newRow("limit") << "<r><c/><d/></r>" << 2 << true << "DECLARATION0 REGULAR0:r";
    // Items made before the error stay in the list, so callers must go by the result of parse()
    // and not by whether items exist.
    QTest::newRow("mismatched tags") << "<r><c></r>" << -1 << false << "DECLARATION0 REGULAR0:r REGULAR1:c";
    QTest::newRow("unclosed") << "<r>" << -1 << false << "DECLARATION0 REGULAR0:r";
    QTest::newRow("not XML") << "hello" << -1 << false << "DECLARATION0";
    QTest::newRow("empty") << "" << -1 << false << "";
    QTest::newRow("undeclared entity") << "<r>&e;</r>" << -1 << false << "DECLARATION0 REGULAR0:r";
}

void TestXmlContainer::parse()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(bool, result);
    QFETCH(QString, items);

    XmlContainer container(text);
    QCOMPARE(container.parse(limit), result);
    QCOMPARE(describeItems(container), items);
}

void TestXmlContainer::parseContainerFields()
{
    XmlContainer container(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                          "<!DOCTYPE r [<!ENTITY e \"v\">]><?pi data?>"
                                          "<r xmlns:p=\"urn:p\" p:attr=\"w\"><p:c>&e;</p:c></r>"));
    QVERIFY(container.parse(-1));
    QCOMPARE(container.documentVersion, QStringLiteral("1.0"));
    QCOMPARE(container.documentEncoding, QStringLiteral("UTF-8"));
    QVERIFY(container.standalone);
    QCOMPARE(container.dtdName, QStringLiteral("r"));
    QCOMPARE(container.entityDeclarations.size(), 1);
    QCOMPARE(container.processingInstructionTarget, QStringLiteral("pi"));
    QCOMPARE(container.processingInstructionData, QStringLiteral("data"));
    XmlItem const* root = nullptr;
    for (XmlItem const* item : container.items) {
        // The declaration, the DTD and the processing instruction have no parent either, so the
        // type is needed to find the root element.
        if (item->type == XmlItem::REGULAR && !item->parent)
            root = item;
    }
    QVERIFY(root);
    QCOMPARE(root->childCount(), 1);
    QCOMPARE(root->children[0]->namespaceUri, QStringLiteral("urn:p"));
    QCOMPARE(root->children[0]->name, QStringLiteral("c"));
    // The entity declared in the DTD is already replaced by its text.
    QCOMPARE(root->children[0]->value, QStringLiteral("v"));
    QByteArray out;
    root->addXmlString(out, false, LineEndingType::UNIX);
    // Writing does not restore what was read: prefixes and the xmlns declaration are gone, and the
    // entity appears as its value.
    QCOMPARE(out, QByteArray("<r attr=\"w\"><c>v</c></r>"));
}

void TestXmlContainer::parseDeepNesting()
{
    XmlContainer container(QStringLiteral("<a>").repeated(100000));
    QVERIFY(!container.parse(-1));
    // The declaration and 1,000 elements.
    QCOMPARE(container.items.size(), 1001);
    // The outermost element is at indent 0, so the thousandth is at 999.
    QCOMPARE(container.items.last()->indent, 999);
    // A thousand one-letter names and the 999 slashes between them already make 1,999 characters.
    QVERIFY(container.items.last()->header(-1, true).size() > 1000);
}

void TestXmlContainer::parseLocations()
{
    XmlContainer container(QStringLiteral("<r>\n  <c>t</c>\n</r>"));
    // The reader stops at the end of the document before the lengths.
    QVERIFY(container.parse(-1));
    XmlItem const* c = container.items[2];
    QCOMPARE(c->name, QStringLiteral("c"));
    // parse() leaves the length at -1; only computeItemLengths() fills it in, as it needs the
    // positions of the items that follow.
    QCOMPARE(c->location.length, -1);
    container.computeItemLengths();
    auto const show = [](DocumentLocation const& l) {
        return QStringLiteral("%1 %2 %3 %4").arg(l.line).arg(l.column).arg(l.position).arg(l.length);
    };
    // Line and column come from the reader after the token (from 1), the
    // position from its offset before it, which after text already lies past
    // the "<" that ended the text. Each length reaches up to the last
    // non-blank character before the next item's position.
    QCOMPARE(show(c->location), QStringLiteral("2 5 7 4"));
    // The "<" of <c> is at offset 6, so c starts at 7 and its length 4 covers "c>t<". The end tag
    // starts at 11; the next position is 16, past the "<" of </r>, so its length 5 covers offsets
    // 11 to 15.
    QCOMPARE(show(c->locationBack), QStringLiteral("2 10 11 5"));
}

// Runs the tests under a QCoreApplication, without a GUI. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestXmlContainer)
#include "tst_xmlcontainer.moc"
