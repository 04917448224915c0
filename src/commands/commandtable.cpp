/*
 * Derives a command row's slot name.
 */
#include "commandtable.h"

QByteArray commandSlotName(CommandRow const& row)
{
    if (row.slot[0] != '\0')
        return QByteArray(row.slot);
    QByteArray name = QByteArrayLiteral("command") + row.member;
    // Index 7 is the first character after "command".
    char const first = name.at(7);
    if (first >= 'a' && first <= 'z')
        name[7] = static_cast<char>(first - 'a' + 'A');
    return name;
}
