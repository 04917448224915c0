#pragma once

#include <array>
#include <cstddef>

#include <QtCore/QByteArray>

#include "commandclass.h"
#include "enumtexts.h"
#include "settingtype.h"

// One row of the command table as written in commandtable.def. Texts are
// UTF-8 literals; the action text carries "&" before its mnemonic letter.
struct CommandRow {
    int number;
    char const* action_text;
    char const* menu_path;
    CommandClass command_class;
    ScopeType scope;
    SettingType setting_type;
    bool show_in_launcher;
    char const* default_shortcut;
    char const* member;
    // Empty unless the slot departs from "command" + the member's words.
    char const* slot;
};

// Every command of the program in table order: the order of the menus and of
// the registry's data members. Immutable; any thread.
inline constexpr auto command_table = std::to_array<CommandRow>({
#define GRIDLARK_COMMAND(number, text, path, cls, kind, setting, launcher, shortcut, member, slot)                     \
    {number, text, path, CommandClass::cls, ScopeType::kind, SettingType::setting, launcher, shortcut, #member, #slot},
#include "commandtable.def"
#undef GRIDLARK_COMMAND
});

namespace CommandTableDetail {
constexpr bool numberedInOrder()
{
    for (std::size_t i = 0; i < command_table.size(); ++i) {
        if (command_table[i].number != static_cast<int>(i) + 1)
            return false;
    }
    return true;
}
} // namespace CommandTableDetail
static_assert(CommandTableDetail::numberedInOrder(), "command rows must be numbered 1, 2, 3 ... in order");

// The main-window slot that the row's action triggers, without its argument
// list: the row's own slot name, else "command" followed by the member name
// with its first letter upper-cased ("newFile" gives "commandNewFile").
QByteArray commandSlotName(CommandRow const& row);
