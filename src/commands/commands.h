#pragma once

#include <array>
#include <vector>

#include "command.h"
#include "commandtable.h"

class QWidget;

// The command registry of one main window: one Command data member per row of
// the command table, in table order, and a vector with a copy of every command
// sorted by name. All copies, also copies of the whole registry, share the
// actions; populate() creates them and clear() deletes them. The window owns
// its registry and hands it to its widgets by const reference. GUI thread only.
class Commands {
public:
    // Builds every command with a new action whose parent is `parent`. With a
    // parent, each action's triggered() is connected to the parent's command
    // slot; without one nothing is connected. Call once, on an empty registry.
    void populate(QWidget* parent);
    // Deletes the actions of the vector's entries and empties the vector.
    void clear();

    // Every command, sorted by sortCommandByName. Its shortcut texts follow
    // the user's choices; the data members keep the table's texts.
    std::vector<Command> command_list;

#define GRIDLARK_COMMAND(number, text, path, cls, kind, setting, launcher, shortcut, member, slot) Command member;
#include "commandtable.def"
#undef GRIDLARK_COMMAND
};

// The registry's data members in table order: entry i belongs to row i + 1.
inline constexpr std::array<Command Commands::*, command_table.size()> command_members = {
#define GRIDLARK_COMMAND(number, text, path, cls, kind, setting, launcher, shortcut, member, slot) &Commands::member,
#include "commandtable.def"
#undef GRIDLARK_COMMAND
};
