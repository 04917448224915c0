#pragma once

#include <cstdint>

// The state bits of one main window: what the user can do at this moment.
// A plain value owned by the main window (and, for the table bits, by each
// table view); only the GUI thread uses it.
enum class Context : std::uint32_t {
    NONE = 0x0,
    TABLE = 0x1,
    FOLDERS = 0x2,
    TABLE_FOCUSED = 0x4,
    CELL_EDITING = 0x8,
    EDITOR_PANE = 0x10,
    MULTI_SELECTION = 0x20,
    FILE_BACKED = 0x80,
    LAUNCHER = 0x100,
    FIND_REPLACE = 0x200,
    FIND_MODE = 0x400,
    REPLACE_MODE = 0x800,
    FILTERED = 0x4000,
    HIDDEN = 0x8000,
    DATA_CONCEALED = 0x10000,
    READ_ONLY = 0x20000,
    // The find/replace bar holds the keyboard focus. The window sets and
    // clears it as the focus moves; a key that two commands share (Alt+Enter)
    // goes to the bar's command while it is set and to the table's otherwise.
    // Not in global_context_mask: activating a table focuses the table.
    FIND_REPLACE_FOCUSED = 0x200000,
    ANY = 0xFFFFFFFF,
};

Context operator|(Context a, Context b);
Context& operator|=(Context& a, Context b);
Context operator&(Context a, Context b);
Context operator&=(Context& a, Context b);
Context operator+(Context a, Context b);
Context operator-(Context a, Context b);
Context operator~(Context a);

// The bits that belong to one table and the bits that belong to the window.
extern const Context table_context_mask;
extern const Context global_context_mask;

// Adds bits and then the bits they imply.
void addContextGlobal(Context& context, Context added);
// Clears bits and then applies what clearing them implies.
void removeContextGlobal(Context& context, Context removed);
// The closure of a value: the value added to an empty context.
Context modifyContext(Context context);
// Whether the closures of a and b share a bit other than TABLE.
bool doContextsOverlap(Context a, Context b);
// Whether a command with the required and excluded masks is enabled in the
// current context. No closure is applied.
bool isCommandEnabled(Context current, Context required, Context excluded);
