/*
 * Turns a fixed array of names, birthdates and incomes into a CSV file that can be opened as
 * sample data. The one public function fills a local table cell by cell, a header row first and
 * then one row per array entry in array order, and hands it to the table's own save. Nothing is
 * random or kept between calls, so each call builds the same contents. The array's size, the
 * inserted row count and the header's width are separate numbers that have to agree.
 */
#include "tutorialfile.h"

#include <array>

#include "appdata.h"
#include "preferencetable.h"

namespace {

// One invented person of the example table.
struct Person {
    // The two names and the birthdate are plain pointers to string literals, so the array can be
    // constexpr and nothing has to be freed.
    char const* last_name;
    char const* first_name;
    // ISO 8601 text in UTC, with the T separator and the closing Z. It is copied into the cell as
    // it stands and never parsed here, so a mistyped date would reach the file unnoticed.
    char const* birthdate;
    // A whole number without separators or a currency sign. It becomes text only when the row is
    // written.
    int income;
};

// The tutorial's exercises count on these rows: 55 last names (two of them
// five times each, one with an apostrophe), 67 first names (one five times,
// six hyphenated, one with an inner capital), three repeated name pairs,
// birthdates from 1974 to 1994 between 07:00 and 23:59, and incomes from
// 53,000 to 197,000 with fifteen between 50,000 and 70,000. No value needs
// quoting.
constexpr std::array<Person, 100> people = {{
    {"Porter", "Bianca", "1991-10-22T07:58:00Z", 189000},     {"Marsh", "Noah", "1979-03-17T13:30:00Z", 160000},
    {"Castillo", "Dario", "1986-08-02T09:18:00Z", 79000},     {"Brooks", "Grace", "1977-06-12T21:31:00Z", 74000},
    {"Dunn", "Karl-Heinz", "1977-11-21T07:41:00Z", 70000},    {"Porter", "Nadia", "1977-10-15T21:42:00Z", 68000},
    {"Whitlock", "Nora", "1985-08-12T17:28:00Z", 146000},     {"Fischer", "Nora", "1980-09-30T12:55:00Z", 97000},
    {"Delgado", "Jo-Ann", "1976-09-01T23:08:00Z", 154000},    {"Harlow", "Olivia", "1986-06-25T19:31:00Z", 139000},
    {"Hayes", "Marta", "1986-09-02T11:24:00Z", 107000},       {"Upton", "Lucas", "1982-06-29T12:07:00Z", 175000},
    {"Ortega", "Owen", "1979-05-08T14:03:00Z", 159000},       {"Zeller", "Emma", "1990-05-28T09:19:00Z", 102000},
    {"Bennett", "Ruby", "1990-02-04T17:49:00Z", 53000},       {"Harlow", "Isabella", "1986-10-12T10:50:00Z", 129000},
    {"Patel", "Tessa", "1993-12-23T14:06:00Z", 88000},        {"Fischer", "Cecilia", "1980-06-10T14:20:00Z", 54000},
    {"Okafor", "Hugo", "1981-07-17T22:20:00Z", 133000},       {"Bennett", "Miles", "1977-07-05T23:53:00Z", 103000},
    {"Nakamura", "Ava", "1986-11-20T12:29:00Z", 55000},       {"Thorne", "Priya", "1975-12-11T09:15:00Z", 103000},
    {"Pruitt", "Harper", "1990-01-09T08:04:00Z", 141000},     {"Ortega", "Ethan", "1983-08-13T16:17:00Z", 102000},
    {"Lindqvist", "Quentin", "1985-03-29T08:48:00Z", 171000}, {"Walker", "Caleb", "1987-09-24T18:51:00Z", 90000},
    {"Vargas", "Ingrid", "1980-06-22T21:16:00Z", 145000},     {"Castillo", "Grace", "1983-02-24T23:47:00Z", 137000},
    {"Sato", "Amelia", "1981-08-26T23:22:00Z", 65000},        {"Tanaka", "Leo", "1990-09-03T21:30:00Z", 90000},
    {"Reyes", "Ximena", "1979-10-17T15:26:00Z", 179000},      {"O'Malley", "Henry", "1976-08-11T21:10:00Z", 85000},
    {"Brooks", "Emma", "1990-04-16T14:29:00Z", 75000},        {"Vance", "Ethan", "1993-09-11T21:20:00Z", 152000},
    {"Ortega", "Ethan", "1984-03-04T16:11:00Z", 92000},       {"Ingram", "Clara", "1984-08-26T10:53:00Z", 60000},
    {"Porter", "Olivia", "1974-04-07T23:19:00Z", 129000},     {"Rahman", "Bruno", "1991-08-06T07:20:00Z", 138000},
    {"Walker", "Felix", "1981-05-06T19:59:00Z", 62000},       {"Okafor", "Miles", "1990-03-16T18:27:00Z", 134000},
    {"Mendez", "Emma", "1987-12-02T07:10:00Z", 172000},       {"Russo", "Mia", "1992-09-27T19:18:00Z", 113000},
    {"Patel", "Elise", "1975-05-10T21:56:00Z", 138000},       {"Li", "Liam", "1992-06-23T20:14:00Z", 74000},
    {"Novak", "Sophia", "1989-03-23T23:35:00Z", 134000},      {"Dunn", "DeShawn", "1985-05-01T19:22:00Z", 186000},
    {"Alvarez", "Noah", "1975-11-22T19:03:00Z", 118000},      {"Russo", "Sophia", "1975-07-20T11:26:00Z", 84300},
    {"Weber", "Kira", "1992-08-06T16:48:00Z", 175000},        {"Holt", "Leo", "1978-03-19T16:18:00Z", 173000},
    {"Hayes", "Rosa", "1991-11-08T17:36:00Z", 174000},        {"Lindqvist", "Greta", "1991-01-24T17:51:00Z", 58000},
    {"Marsh", "Stefan", "1983-04-23T21:02:00Z", 63000},       {"Dunn", "Anna-Lena", "1992-07-18T11:50:00Z", 172000},
    {"Abbott", "Ava", "1992-04-22T10:29:00Z", 91000},         {"Porter", "Fabian", "1979-05-29T23:29:00Z", 88000},
    {"Okafor", "Hazel", "1986-11-21T13:10:00Z", 192000},      {"Novak", "Owen", "1988-02-16T11:15:00Z", 133000},
    {"Weber", "Kenji", "1982-09-02T19:49:00Z", 70000},        {"Marsh", "Joy", "1986-04-14T17:13:00Z", 188000},
    {"Lowry", "Lee-Anne", "1983-06-24T17:10:00Z", 174000},    {"Lindqvist", "Emma", "1984-12-03T20:20:00Z", 100000},
    {"Reyes", "Oscar", "1979-06-20T12:35:00Z", 175000},       {"Walker", "Chloe", "1987-12-20T18:13:00Z", 70000},
    {"Walker", "Mason", "1982-05-06T11:55:00Z", 178000},      {"Bennett", "Ulrich", "1979-11-22T13:23:00Z", 72000},
    {"Iverson", "Wesley", "1987-12-26T19:16:00Z", 60000},     {"Sullivan", "Julian", "1981-05-17T16:41:00Z", 154000},
    {"Fischer", "Aaron", "1976-09-10T21:44:00Z", 152000},     {"Nyberg", "Mary-Jane", "1983-08-12T13:29:00Z", 191000},
    {"Stroud", "Mia", "1981-03-28T08:55:00Z", 133000},        {"Ng", "Ivan", "1981-01-29T20:13:00Z", 165000},
    {"Kowalski", "Liam", "1980-07-19T09:45:00Z", 196000},     {"Quinn", "Chloe", "1980-05-02T11:45:00Z", 186000},
    {"Jansen", "Olivia", "1991-03-14T18:03:00Z", 105000},     {"Vargas", "Mason", "1976-02-24T22:33:00Z", 128000},
    {"Bennett", "Vera", "1978-05-23T17:11:00Z", 176000},      {"Iverson", "Henry", "1990-04-16T19:40:00Z", 132000},
    {"Yates", "Jean-Paul", "1978-07-01T09:55:00Z", 90000},    {"Bennett", "Ruby", "1976-06-18T15:23:00Z", 116000},
    {"Dunn", "Esther", "1979-09-25T23:49:00Z", 177000},       {"Osei", "Lucas", "1985-03-05T11:45:00Z", 147000},
    {"Kowalski", "Liam", "1974-02-07T07:21:00Z", 166000},     {"Sato", "Jasper", "1985-01-02T09:24:00Z", 81000},
    {"Brooks", "Liam", "1986-11-21T19:22:00Z", 66000},        {"Barlow", "Harper", "1989-01-12T15:18:00Z", 166000},
    {"Nakamura", "Julian", "1987-06-13T09:53:00Z", 102000},   {"Hayes", "Emma", "1982-04-27T08:35:00Z", 145000},
    {"Tanaka", "Yusuf", "1985-04-12T18:32:00Z", 144000},      {"Mendez", "Lorenzo", "1994-05-10T08:37:00Z", 91000},
    {"Quinn", "Dmitri", "1986-01-31T13:24:00Z", 171000},      {"Farrow", "Lionel", "1981-02-25T11:30:00Z", 131000},
    {"Walker", "Hazel", "1988-11-11T22:24:00Z", 163000},      {"Sullivan", "Sophia", "1983-01-24T23:38:00Z", 121000},
    {"Garrick", "Zara", "1989-06-24T20:21:00Z", 76000},       {"Keller", "Noah", "1983-07-17T17:24:00Z", 55000},
    {"Ellison", "Isabella", "1991-09-06T23:27:00Z", 122000},  {"Hayes", "Ava", "1988-01-05T18:56:00Z", 102000},
    {"Chandler", "Caleb", "1991-06-10T10:01:00Z", 170000},    {"Moreau", "Gemma", "1981-12-28T17:42:00Z", 103000},
}};

} // namespace

// Builds the whole table in memory before saving it once at the end, so the file is not touched
// while the cells are being filled.
void makeTutorialFile()
{
    PreferenceTable table;
    // Rows 0 to 100 are written below, one for the header and 100 for the people, so inserting 100
    // counts on a new table already having one row. A change to the size of the array has to be
    // matched here.
    table.insertRows(0, 100);
    // The same holds for columns: 0 to 4 are written, one more than the four inserted.
    table.insertColumns(0, 4);
    // The order of these titles fixes the meaning of the column numbers 0 to 4 in the loop over
    // the people; moving a title means moving its setText call too.
    QString const header[] = {QStringLiteral("ID"), QStringLiteral("Last Name"), QStringLiteral("First Name"),
                              QStringLiteral("Birthdate"), QStringLiteral("Income")};
    // The bound repeats the length of the header array, so a sixth title would need a higher bound
    // and one more inserted column.
    for (int column = 0; column < 5; ++column)
        table.setText(0, column, header[column]);
    // The array's order is the file's order, and the rows are deliberately unsorted by name, date
    // or income. Swapping two entries changes which ID each person gets.
    for (int i = 0; i < int(people.size()); ++i) {
        Person const& person = people[std::size_t(i)];
        // Row 0 holds the titles, so entry 0 (Porter, Bianca) goes to row 1 and entry 99 (Moreau,
        // Gemma) to row 100.
        int const row = i + 1;
        // The ID is the array index, not the row number: it runs from 0 to 99 and is one less than
        // the table row.
        table.setText(row, 0, QString::number(i));
        table.setText(row, 1, QString::fromUtf8(person.last_name));
        table.setText(row, 2, QString::fromUtf8(person.first_name));
        table.setText(row, 3, QString::fromUtf8(person.birthdate));
        // QString::number ignores the user's locale, so 189000 is written without a grouping
        // comma, which would otherwise force the cell to be quoted in a CSV file.
        table.setText(row, 4, QString::number(person.income));
    }
    // A failed save (no application-data folder, say) leaves any earlier
    // file as it was; the caller has nothing to tell the user.
    table.save(Utilities::getTutorialFilepath());
}
