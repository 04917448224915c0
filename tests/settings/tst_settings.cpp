/*
 * Exercises the settings container: the records of a fresh set, the typed getters and setters, the
 * conversion to text and, above all, who holds the records. A plain copy of a set shares its
 * records with the source, copySettings builds separate ones, and clear lets go of them for one
 * handle only, so several tests write through one set and read through another. Table-driven tests
 * draw their rows from addSettingRows or from a _data slot of their own. The test class keeps no
 * state, so the tests can run singly or in any order.
 */
#include <QtTest/QtTest>

#include <set>

#include "settingcompare.h"
#include "settingrows.h"
#include "settings.h"

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// named without that ending. The two names must change together, or the QFETCH calls find no data.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void freshSetMatchesTable_data();
    void freshSetMatchesTable();
    void listAndLookups();
    void twinsShareNames();
    void gettersCheckDataType_data();
    void gettersCheckDataType();
    void missingTypeThrowsMapAt();
    void enumGetters();
    void setValueAndToggle();
    void fontAndTheme();
    void copiesShareRecords();
    void copySettingsIsIndependent();
    void clearReleasesOnlyThisHandle();
    void clearedSet();
    void travelsInVariant();
    void sortSettingByName_data();
    void sortSettingByName();
    void convertSettingDataTypeToString_data();
    void convertSettingDataTypeToString();
};

// Calls f and returns the message of the exception of type E it throws, or a
// marker text when it throws nothing or something else.
template <typename E, typename F> static QString thrownMessage(F f)
{
    try {
        // A return value of f is dropped, as only whether and how it throws matters here.
        f();
    } catch (const E& e) {
        // The handler also takes classes derived from E. With E as std::runtime_error, a
        // std::out_of_range is not caught here, because it derives from std::logic_error, and it
        // ends up as the marker below.
        return QString::fromUtf8(e.what());
    } catch (...) {
        // Turning a foreign exception into text lets the caller's comparison fail with a readable
        // value instead of the exception leaving the test function.
        return QStringLiteral("<other exception>");
    }
    return QStringLiteral("<no exception>");
}

void TestSettings::freshSetMatchesTable_data()
{
    addSettingRows();
}

// Checks one record of a new set against its table row, first the fields, then the stored variant
// type, the file text and the label, and last the effect of a toggle where the row describes one.
void TestSettings::freshSetMatchesTable()
{
    QFETCH(SettingType, type);
    QFETCH(QString, name);
    QFETCH(ScopeType, scope);
    QFETCH(SettingDataType, dataType);
    QFETCH(bool, inFile);
    QFETCH(QString, fileText);
    QFETCH(QString, label);
    QFETCH(QString, toggledLabel);

    Settings settings;
    // A row whose type has no record throws here, before the pointer could be used.
    Setting* s = settings.settings_by_type.at(type);
    QCOMPARE(s->type, type);
    QCOMPARE(s->name, name);
    QCOMPARE(s->scope, scope);
    QCOMPARE(s->data_type, dataType);
    QCOMPARE(s->in_settings_file, inFile);
    // A fresh value equals its default, which is why both text conversions further down are
    // compared with the same fileText.
    COMPARE_SETTING_VALUE(s->value, s->default_value);

    // Enumerations are held as plain ints, fonts by family name.
    QMetaType stored;
    // A data type without a case of its own expects int. An ENCODING row, for example, must hold a
    // QVariant of int and not one of EncodingType, so a new data type stored in another form needs
    // a case here.
    switch (dataType) {
    case SettingDataType::BOOL:
        stored = QMetaType::fromType<bool>();
        break;
    case SettingDataType::DOMAIN:
    case SettingDataType::FILEPATH:
    case SettingDataType::FONT:
    case SettingDataType::STRING:
        stored = QMetaType::fromType<QString>();
        break;
    case SettingDataType::THEME:
        stored = QMetaType::fromType<Theme>();
        break;
    default:
        stored = QMetaType::fromType<int>();
        break;
    }
    // The variant's type is compared because QVariant converts on reading: an int 1 in a BOOL
    // setting would still give true from toBool and hide the wrong storage.
    QCOMPARE(s->default_value.metaType(), stored);

    QCOMPARE(settings.convertDefaultValueToStringForFile(type), fileText);
    QCOMPARE(settings.convertValueToStringForFile(type), fileText);
    QCOMPARE(s->value_label(), label);
    // An empty toggledLabel marks a row without a toggle step. Toggling is meant for BOOL settings
    // and throws for other data types.
    if (!toggledLabel.isEmpty()) {
        settings.toggleBoolValue(type);
        QCOMPARE(s->value_label(), toggledLabel);
        // The toggle may change the current value only, so the default still converts to the text
        // it had before.
        QCOMPARE(settings.convertDefaultValueToStringForFile(type), fileText);
    }
}

void TestSettings::listAndLookups()
{
    Settings settings;
    // The list and the type map have one entry per record, but records with the same name share
    // one entry in the name map. 59 records under 56 names leave three that can be reached by type
    // or through the list, but not by name.
    QCOMPARE(settings.setting_list.size(), std::size_t(59));
    QCOMPARE(settings.settings_by_type.size(), std::size_t(59));
    QCOMPARE(settings.settings_by_name.size(), std::size_t(56));
    // One converter per data type in each direction, matching the 16 values, 0 to 15, that have a
    // text in convertSettingDataTypeToString.
    QCOMPARE(settings.string_to_val_functions.size(), std::size_t(16));
    QCOMPARE(settings.val_to_string_functions.size(), std::size_t(16));

    auto const& list = settings.setting_list;
    // These positions pin both ends of the list, and is_sorted below covers the middle. A new
    // setting that sorts before "Text Editor" moves the last four indexes up by one and changes
    // the sizes above.
    QCOMPARE(list[0]->name, QStringLiteral("Auto-Fit Column Width"));
    QCOMPARE(list[1]->name, QStringLiteral("Auto-Fit Row Height"));
    QCOMPARE(list[2]->name, QStringLiteral("Behavior When File Is Changed Externally"));
    QCOMPARE(list[55]->name, QStringLiteral("Text Editor"));
    QCOMPARE(list[56]->name, QStringLiteral("Text Size"));
    QCOMPARE(list[57]->name, QStringLiteral("Theme"));
    QCOMPARE(list[58]->name, QStringLiteral("UUID Type"));
    // Neighbours with equal names pass in either order. The leading :: is needed because inside
    // this class the plain name means the test slot.
    QVERIFY(std::is_sorted(list.begin(), list.end(), ::sortSettingByName));

    // Every record once, under its own type, with both hooks.
    std::set<Setting const*> distinct(list.begin(), list.end());
    // The std::set drops repeated pointers, so equal sizes mean that no record is listed twice.
    QCOMPARE(distinct.size(), list.size());
    for (Setting const* s : list) {
        QCOMPARE(settings.settings_by_type.at(s->type), s);
        QVERIFY(s->set_from_text);
        QVERIFY(s->value_label);
    }
    // missingTypeThrowsMapAt depends on NONE having no record.
    QVERIFY(settings.settings_by_type.find(SettingType::NONE) == settings.settings_by_type.end());

    QVERIFY(settings.contains(QStringLiteral("Theme")));
    // Setting names must match exactly, with neither case folding nor trimming. Theme names behave
    // differently, as Theme ignores case and outer blanks.
    QVERIFY(!settings.contains(QStringLiteral("theme")));
    QVERIFY(!settings.contains(QStringLiteral("Theme ")));
    // An unknown name gives a null pointer, so a caller with a name from outside has to test the
    // result. The tests here skip that where the name is known to be in the set.
    QCOMPARE(settings.find(QStringLiteral("No Such Setting")), nullptr);
    Settings const& constSettings = settings;
    QCOMPARE(constSettings.find(QStringLiteral("Text Size")), settings.settings_by_type.at(SettingType::TEXT_SIZE));

    // The twins keep one order in every set, which copySettings relies on.
    Settings other;
    // Types are compared because names cannot tell twins apart. If one set had LOAD_DELIMITER
    // where the other has SAVE_DELIMITER, copying by position would swap their values unnoticed.
    for (std::size_t i = 0; i < list.size(); ++i)
        QCOMPARE(other.setting_list[i]->type, list[i]->type);
}

// For a shared name the name map leads to the SAVE record. Setting "Delimiter" by name therefore
// changes the saving side only, and the LOAD record has to be reached by its type.
void TestSettings::twinsShareNames()
{
    Settings settings;
    QCOMPARE(settings.find(QStringLiteral("Delimiter"))->type, SettingType::SAVE_DELIMITER);
    QCOMPARE(settings.find(QStringLiteral("Encoding"))->type, SettingType::SAVE_ENCODING);
    QCOMPARE(settings.find(QStringLiteral("Parsing Standard"))->type, SettingType::SAVE_PARSING_STANDARD);
    QCOMPARE(settings.find(QStringLiteral("Line Ending"))->type, SettingType::SAVE_LINE_ENDING);
    QCOMPARE(settings.settings_by_type.at(SettingType::LOAD_DELIMITER)->name, QStringLiteral("Delimiter"));
}

void TestSettings::gettersCheckDataType_data()
{
    addSettingRows();
}

// Calls eight typed getters on one setting and expects each to succeed just when the row's data
// type is in its accepted list, and to throw "Invalid type" otherwise. For an ENCODING row
// getValueEncoding passes and the other seven must throw. The toggle is then held to the same
// rule.
void TestSettings::gettersCheckDataType()
{
    QFETCH(SettingType, type);
    QFETCH(SettingDataType, dataType);

    using DT = SettingDataType;
    const Settings settings;
    // Wrapping each getter as void() puts functions with different return types into one list. The
    // name serves only the failure message.
    struct Getter {
        char const* name;
        std::function<void()> call;
        std::vector<DT> accepted;
    };
    // THEME appears in no accepted list, so a row of that data type must be refused by all eight.
    // The lambdas capture by reference and must not outlive this function.
    const std::vector<Getter> getters = {
        {"getValueBool", [&] { settings.getValueBool(type); }, {DT::BOOL}},
        {"getValueInt",
         [&] { settings.getValueInt(type); },
         {DT::NON_NEGATIVE_INTEGER, DT::POSITIVE_INTEGER, DT::INTEGER}},
        {"getValueFloat", [&] { settings.getValueFloat(type); }, {DT::FLOAT, DT::DOUBLE}},
        {"getValueString", [&] { settings.getValueString(type); }, {DT::DOMAIN, DT::FILEPATH, DT::FONT, DT::STRING}},
        {"getValueRefreshBehavior", [&] { settings.getValueRefreshBehavior(type); }, {DT::REFRESH_BEHAVIOR}},
        {"getValueLineEnding", [&] { settings.getValueLineEnding(type); }, {DT::LINE_ENDING}},
        {"getValueEncoding", [&] { settings.getValueEncoding(type); }, {DT::ENCODING}},
        {"getValueParsingStandard", [&] { settings.getValueParsingStandard(type); }, {DT::PARSING_STANDARD}},
    };
    for (Getter const& getter : getters) {
        bool const accepted =
            std::find(getter.accepted.begin(), getter.accepted.end(), dataType) != getter.accepted.end();
        // A type missing from the set would throw std::out_of_range instead, which shows up as
        // "<other exception>" and fails for accepted and refused getters alike.
        const QString message = thrownMessage<std::runtime_error>(getter.call);
        QVERIFY2(message == (accepted ? QStringLiteral("<no exception>") : QStringLiteral("Invalid type")),
                 qPrintable(QString::fromLatin1(getter.name) + ": " + message));
    }

    Settings mutableSettings;
    // Taken as a copy before the call, since a toggle overwrites the value inside the record.
    const QVariant before = mutableSettings.settings_by_type.at(type)->value;
    const QString toggle = thrownMessage<std::runtime_error>([&] { mutableSettings.toggleBoolValue(type); });
    if (dataType == DT::BOOL) {
        QCOMPARE(toggle, QStringLiteral("<no exception>"));
        QCOMPARE(mutableSettings.getValueBool(type), !before.toBool());
    } else {
        QCOMPARE(toggle, QStringLiteral("Invalid type"));
        // Throwing is not enough: a refused toggle must also leave the value as it was.
        COMPARE_SETTING_VALUE(mutableSettings.settings_by_type.at(type)->value, before);
    }
}

// A type without a record must surface as std::out_of_range, distinct from the std::runtime_error
// for a wrong data type. The expected text is the wording of libstdc++, so the test is tied to
// that standard library.
void TestSettings::missingTypeThrowsMapAt()
{
    Settings settings;
    const SettingType none = SettingType::NONE;
    const std::vector<std::function<void()>> calls = {
        [&] { settings.getValueBool(none); },
        [&] { settings.getValueInt(none); },
        [&] { settings.getValueFloat(none); },
        [&] { settings.getValueString(none); },
        [&] { settings.getValueRefreshBehavior(none); },
        [&] { settings.getValueLineEnding(none); },
        [&] { settings.getValueEncoding(none); },
        [&] { settings.getValueParsingStandard(none); },
        [&] { settings.toggleBoolValue(none); },
        [&] { settings.convertValueToStringForFile(none); },
        [&] { settings.convertDefaultValueToStringForFile(none); },
    };
    for (auto const& call : calls)
        QCOMPARE(thrownMessage<std::out_of_range>(call), QStringLiteral("map::at"));

    // A converter map without the data type's entry.
    settings.val_to_string_functions.erase(SettingDataType::BOOL);
    // READ_ONLY itself is found, so it is the second lookup, by data type, that fails here. The
    // caller sees the same exception as for a missing setting.
    QCOMPARE(thrownMessage<std::out_of_range>([&] { settings.convertValueToStringForFile(SettingType::READ_ONLY); }),
             QStringLiteral("map::at"));
}

void TestSettings::enumGetters()
{
    Settings settings;
    QCOMPARE(settings.getValueEncoding(SettingType::LOAD_ENCODING), EncodingType::UTF_8);
    // The number is stored as given and turned into the enumeration on reading, so 3 comes back as
    // UTF_16LE. SAVE_ENCODING shares the name "Encoding" but is another record and stays at UTF_8.
    settings.setValue(SettingType::LOAD_ENCODING, 3);
    QCOMPARE(settings.getValueEncoding(SettingType::LOAD_ENCODING), EncodingType::UTF_16LE);
    QCOMPARE(settings.getValueEncoding(SettingType::SAVE_ENCODING), EncodingType::UTF_8);

    QCOMPARE(settings.getValueLineEnding(SettingType::SAVE_LINE_ENDING), LineEndingType::UNIX);
    QCOMPARE(settings.getValueParsingStandard(SettingType::LOAD_PARSING_STANDARD), ParsingStandard::RFC_4180);
    QCOMPARE(settings.getValueRefreshBehavior(SettingType::FILE_CHANGED_EXTERNALLY_BEHAVIOR), RefreshBehavior::REFRESH);
    QCOMPARE(settings.getUuidType(), UuidType::RANDOM_V4);
    settings.setValue(SettingType::UUID_TYPE, 1);
    QCOMPARE(settings.getUuidType(), UuidType::TIME_ORDERED_V7);

    // A variant of the enumeration type itself is read directly; a value that
    // is no number reads as 0.
    Setting* encoding = settings.settings_by_type.at(SettingType::SAVE_ENCODING);
    encoding->value = QVariant::fromValue(EncodingType::UTF_32BE);
    QCOMPARE(settings.getValueEncoding(SettingType::SAVE_ENCODING), EncodingType::UTF_32BE);
    // Text that is no number converts to 0, so the getter reports UTF_8 and raises no error.
    encoding->value = QStringLiteral("not a number");
    QCOMPARE(settings.getValueEncoding(SettingType::SAVE_ENCODING), EncodingType::UTF_8);
}

void TestSettings::setValueAndToggle()
{
    Settings settings;
    // setValue does not check the data type: the int stays an int in a BOOL setting, and 5 reads
    // as true because it is not zero.
    settings.setValue(SettingType::SHOW_TAB_BAR, 5);
    QCOMPARE(settings.settings_by_type.at(SettingType::SHOW_TAB_BAR)->value.metaType(), QMetaType::fromType<int>());
    QCOMPARE(settings.getValueBool(SettingType::SHOW_TAB_BAR), true);

    settings.setValue(SettingType::TEXT_SIZE, 20);
    QCOMPARE(settings.getValueInt(SettingType::TEXT_SIZE), 20);
    QCOMPARE(settings.convertValueToStringForFile(SettingType::TEXT_SIZE), QStringLiteral("20"));
    // Setting a value leaves the default alone, so after the change to 20 the default still
    // converts to "13".
    QCOMPARE(settings.convertDefaultValueToStringForFile(SettingType::TEXT_SIZE), QStringLiteral("13"));

    settings.setValue(SettingType::READ_ONLY, true);
    QCOMPARE(settings.getValueBool(SettingType::READ_ONLY), true);
    settings.toggleBoolValue(SettingType::READ_ONLY);
    QCOMPARE(settings.getValueBool(SettingType::READ_ONLY), false);
    QCOMPARE(settings.settings_by_type.at(SettingType::READ_ONLY)->value.metaType(), QMetaType::fromType<bool>());

    QCOMPARE(settings.getValueString(SettingType::LOAD_DELIMITER), QStringLiteral(","));
    QCOMPARE(settings.getValueString(SettingType::TEXT_EDITOR), QStringLiteral("/usr/bin/gedit"));

    // Setters on a type the set lacks change nothing.
    settings.setValue(SettingType::NONE, 1);
    // Both overloads, int and bool, return quietly for a missing type, while the getters throw for
    // it.
    settings.setValue(SettingType::NONE, true);
    QCOMPARE(settings.setting_list.size(), std::size_t(59));
}

// The font setting may hold a bare family name, a QFont, or text with further fields after a
// comma, and getFont has to find the family in each form.
void TestSettings::fontAndTheme()
{
    Settings settings;
    QCOMPARE(settings.getFont().family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(settings.getValueString(SettingType::FONT), QStringLiteral("Liberation Sans"));

    Setting* font = settings.settings_by_type.at(SettingType::FONT);
    // The hook replaces the plain string of a fresh set by a QFont, so code reading this value
    // directly must expect both types.
    font->set_from_text(QStringLiteral("Some Family"));
    QCOMPARE(font->value.metaType(), QMetaType::fromType<QFont>());
    QCOMPARE(settings.getFont().family(), QStringLiteral("Some Family"));
    // Only the family is taken: the size comes from "Text Size".
    font->value = QVariant::fromValue(QFont(QStringLiteral("Sized Family"), 30, QFont::Bold, true));
    QCOMPARE(settings.getFont().family(), QStringLiteral("Sized Family"));
    // The text size is still at its default of 13 here, so a size of 30 could only have come from
    // the stored font.
    QVERIFY(settings.getFont().pointSize() != 30);
    QVERIFY(!settings.getFont().bold());
    QVERIFY(!settings.getFont().italic());
    font->set_from_text(QStringLiteral("Some Family"));
    // With a QFont in the variant the string getter returns the font's full description, not the
    // bare family. Only the start is compared, as the fields after the comma differ between Qt
    // versions.
    QVERIFY(settings.getValueString(SettingType::FONT).startsWith(u"Some Family,"));

    font->value = QStringLiteral("Other Family,12");
    QCOMPARE(settings.getFont().family(), QStringLiteral("Other Family"));

    QCOMPARE(settings.getTheme().name, QStringLiteral("Dark"));
    // The name is resolved without regard to case and kept in its display form, so "dracula" goes
    // to the file as "Dracula".
    settings.setTheme(Theme(QStringLiteral("dracula")));
    QCOMPARE(settings.getTheme().name, QStringLiteral("Dracula"));
    QCOMPARE(settings.convertValueToStringForFile(SettingType::THEME), QStringLiteral("Dracula"));
    QCOMPARE(settings.convertDefaultValueToStringForFile(SettingType::THEME), QStringLiteral("Dark"));
}

// Copy construction and assignment both leave the handles pointing at the same records, so a write
// through one is read through the others.
void TestSettings::copiesShareRecords()
{
    Settings window;
    Settings panel = window;
    Settings assigned;
    // The constructor has already given assigned a set of records, which the assignment must give
    // up for those of window.
    assigned = window;

    window.setValue(SettingType::SHADE_EVERY_OTHER_ROW, true);
    QCOMPARE(panel.getValueBool(SettingType::SHADE_EVERY_OTHER_ROW), true);
    QCOMPARE(assigned.getValueBool(SettingType::SHADE_EVERY_OTHER_ROW), true);

    // Writing through a record's hook is shared in the same way as writing through setValue.
    panel.find(QStringLiteral("Text Size"))->set_from_text(QStringLiteral("17"));
    QCOMPARE(window.getValueInt(SettingType::TEXT_SIZE), 17);
    QCOMPARE(panel.settings_by_type.at(SettingType::THEME), window.settings_by_type.at(SettingType::THEME));

    // Destroying a copy leaves the records to the others.
    {
        Settings shortLived = window;
        // The write goes into the shared record and therefore outlasts the handle that made it.
        shortLived.setValue(SettingType::HEADER_ROWS, 3);
    }
    QCOMPARE(window.getValueInt(SettingType::HEADER_ROWS), 3);
    QCOMPARE(panel.getValueInt(SettingType::HEADER_ROWS), 3);
}

// Changes three settings, copies the set, and expects the values to come along while the records
// themselves are new ones.
void TestSettings::copySettingsIsIndependent()
{
    Settings window;
    window.setValue(SettingType::READ_ONLY, true);
    window.find(QStringLiteral("Theme"))->set_from_text(QStringLiteral("light"));
    // By name this reaches SAVE_DELIMITER. After the copy that record must hold ";" and
    // LOAD_DELIMITER still ",", which a copy that mixed up the twins would not give.
    window.find(QStringLiteral("Delimiter"))->set_from_text(QStringLiteral(";"));

    Settings table = window.copySettings();
    QCOMPARE(table.setting_list.size(), std::size_t(59));
    QCOMPARE(table.getValueBool(SettingType::READ_ONLY), true);
    QCOMPARE(table.getTheme().name, QStringLiteral("Light"));
    QCOMPARE(table.getValueString(SettingType::SAVE_DELIMITER), QStringLiteral(";"));
    QCOMPARE(table.getValueString(SettingType::LOAD_DELIMITER), QStringLiteral(","));
    for (Setting const* s : table.setting_list) {
        // A different address together with an equal value shows that the record was duplicated
        // and not shared.
        QVERIFY(s != window.settings_by_type.at(s->type));
        COMPARE_SETTING_VALUE(s->value, window.settings_by_type.at(s->type)->value);
    }

    // Hooks of the copy write the copy's records only, and the other way round.
    table.find(QStringLiteral("Read-Only"))->set_from_text(QStringLiteral("false"));
    // If a copied record had kept the hook of its source, the text would have gone into window,
    // and both this check and the next would fail.
    QCOMPARE(table.getValueBool(SettingType::READ_ONLY), false);
    QCOMPARE(window.getValueBool(SettingType::READ_ONLY), true);
    QCOMPARE(table.find(QStringLiteral("Read-Only"))->value_label(), QStringLiteral("Editable"));
    QCOMPARE(window.find(QStringLiteral("Read-Only"))->value_label(), QStringLiteral("Read-only"));

    // The copy was made before this write and must keep the default, false.
    window.setValue(SettingType::SHADE_EVERY_OTHER_ROW, true);
    QCOMPARE(table.getValueBool(SettingType::SHADE_EVERY_OTHER_ROW), false);
}

void TestSettings::clearReleasesOnlyThisHandle()
{
    // A view's fresh set is cleared by its user while another handle (here a
    // copy handed to a panel) still holds it: the records must stay alive.
    auto fresh = std::make_unique<Settings>();
    // This raw pointer does not keep the record alive. It stays usable after the clear only
    // because panel holds the records too.
    Setting* theme = fresh->find(QStringLiteral("Theme"));
    Settings panel = *fresh;
    fresh->clear();
    // Destroying a handle that was already cleared must not release the records a second time.
    fresh.reset();

    // Writing through the old pointer and reading through panel shows that both still mean the
    // same living record.
    theme->set_from_text(QStringLiteral("solarized dark"));
    QCOMPARE(panel.getTheme().name, QStringLiteral("Solarized Dark"));
    QCOMPARE(theme->value_label(), QStringLiteral("Solarized Dark"));
    panel.setValue(SettingType::TEXT_SIZE, 30);
    QCOMPARE(panel.find(QStringLiteral("Text Size"))->value_label(), QStringLiteral("30"));

    // Clearing the last handle frees the records (checked by the sanitizer build).
    panel.clear();
    // From here on theme dangles and must not be used again.
    QVERIFY(panel.setting_list.empty());
}

// Clearing removes the records but leaves the set usable: lookups by name give null, getters
// throw, setters do nothing, and a second clear is allowed.
void TestSettings::clearedSet()
{
    Settings settings;
    settings.setValue(SettingType::TEXT_SIZE, 20);
    settings.clear();
    QVERIFY(settings.setting_list.empty());
    QVERIFY(settings.settings_by_type.empty());
    QVERIFY(settings.settings_by_name.empty());
    // The converters belong to the data types and not to the records, so both maps stay full.
    QCOMPARE(settings.string_to_val_functions.size(), std::size_t(16));
    QCOMPARE(settings.val_to_string_functions.size(), std::size_t(16));
    QVERIFY(!settings.contains(QStringLiteral("Theme")));
    QCOMPARE(settings.find(QStringLiteral("Theme")), nullptr);
    QCOMPARE(thrownMessage<std::out_of_range>([&] { settings.getValueInt(SettingType::TEXT_SIZE); }),
             QStringLiteral("map::at"));
    QCOMPARE(thrownMessage<std::out_of_range>([&] { settings.getTheme(); }), QStringLiteral("map::at"));
    // With no records left there is nothing to write to, and neither setter may throw as the
    // getters do.
    settings.setValue(SettingType::TEXT_SIZE, 5);
    settings.setTheme(Theme(QStringLiteral("light")));
    settings.clear();

    // A cleared set copies to a fresh set at its defaults.
    const Settings fresh = settings.copySettings();
    // copySettings builds a full set first, so an empty source yields 59 records, and the 20
    // stored before the clear is gone in favour of 13.
    QCOMPARE(fresh.setting_list.size(), std::size_t(59));
    QCOMPARE(fresh.getValueInt(SettingType::TEXT_SIZE), 13);
}

// The variant stores another handle and not a snapshot, so a set passed on in a QVariant still
// writes into the sender's records.
void TestSettings::travelsInVariant()
{
    Settings settings;
    const QVariant variant = QVariant::fromValue(settings);
    Settings received = variant.value<Settings>();
    received.setValue(SettingType::COLUMNS_AS_LETTERS, true);
    QCOMPARE(settings.getValueBool(SettingType::COLUMNS_AS_LETTERS), true);
}

void TestSettings::sortSettingByName_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("before");

    QTest::newRow("prefix first") << "Show Side Bar"
                                  << "Show Side Bar Folders" << true;
    QTest::newRow("prefix second") << "Show Side Bar Folders"
                                   << "Show Side Bar" << false;
    // "Z" is 0x5A and "a" is 0x61, so comparing code units puts "Snap Z" first, where an order
    // that ignores case would not.
    QTest::newRow("upper before lower") << "Snap Z"
                                        << "Snap a" << true;
    QTest::newRow("code units") << "UUID Type"
                                << "Text Size" << false;
    // Equal names must give false both ways, since std::sort requires a strict ordering.
    QTest::newRow("equal") << "Theme"
                           << "Theme" << false;
}

void TestSettings::sortSettingByName()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, before);
    Setting a;
    a.name = first;
    Setting b;
    b.name = second;
    QCOMPARE(::sortSettingByName(&a, &b), before);
}

void TestSettings::convertSettingDataTypeToString_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");

    // The position is the numeric value of SettingDataType, so 0 must give "true|false" and 15
    // "v4|v7". A value inserted in the enumeration shifts the texts after it, and the loop limit
    // has to follow the array's length.
    char const* texts[] = {
        "true|false",   "domain",  "double",      "encoding", "filepath",           "float",  "font",  "integer >= 0",
        "integer >= 1", "integer", "line ending", "parsing",  "refresh|ignore|ask", "string", "theme", "v4|v7"};
    for (int i = 0; i < 16; ++i)
        QTest::addRow("%d", i) << i << QString::fromLatin1(texts[i]);
    // The values just outside the range, 16 and -1, must give a text too and not fail.
    QTest::newRow("16") << 16 << "Undefined";
    QTest::newRow("-1") << -1 << "Undefined";
}

void TestSettings::convertSettingDataTypeToString()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    // The table carries plain ints so that values without an enumerator can be tested, and the
    // cast brings them back to the enumeration.
    QCOMPARE(::convertSettingDataTypeToString(static_cast<SettingDataType>(type)), text);
}

// The tests use QFont, so they need the GUI application object that this macro creates. The moc
// file is included below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
