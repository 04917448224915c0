#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "context.h"

// The context classes of the command table: each letter names one pair of
// context masks, the bits a command requires and the bits it excludes.
enum class CommandClass : std::uint8_t { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U };

struct ContextMasks {
    Context required;
    Context excluded;
};

namespace CommandClassDetail {
// Context's own operators are not constexpr.
constexpr Context bits(std::initializer_list<Context> parts)
{
    std::uint32_t value = 0;
    for (Context part : parts)
        value |= static_cast<std::uint32_t>(part);
    return static_cast<Context>(value);
}
} // namespace CommandClassDetail

// Indexed by CommandClass.
inline constexpr std::array<ContextMasks, 21> command_class_masks = [] {
    using CommandClassDetail::bits;
    using enum Context;
    return std::array<ContextMasks, 21> {{
        /* A */ {ANY, NONE},
        /* B */ {ANY, READ_ONLY},
        /* C */ {TABLE, NONE},
        /* D */ {TABLE, READ_ONLY},
        /* E */ {TABLE, CELL_EDITING},
        /* F */ {FOLDERS, NONE},
        /* G */ {TABLE_FOCUSED, NONE},
        /* H */ {TABLE_FOCUSED, READ_ONLY},
        /* I */ {TABLE_FOCUSED, CELL_EDITING},
        /* J */ {TABLE_FOCUSED, bits({MULTI_SELECTION, READ_ONLY})},
        /* K */ {CELL_EDITING, READ_ONLY},
        /* L */ {MULTI_SELECTION, READ_ONLY},
        /* M */ {bits({TABLE_FOCUSED, MULTI_SELECTION}), NONE},
        /* N */ {bits({TABLE_FOCUSED, MULTI_SELECTION}), READ_ONLY},
        /* O */ {FILE_BACKED, NONE},
        /* P */ {FILE_BACKED, READ_ONLY},
        // Q and U share Alt+Enter: Q only while the find/replace bar has the
        // focus, U never then.
        /* Q */ {bits({TABLE_FOCUSED, FIND_REPLACE, FIND_REPLACE_FOCUSED}), NONE},
        /* R */ {bits({TABLE_FOCUSED, FIND_REPLACE, REPLACE_MODE}), READ_ONLY},
        /* S */ {bits({TABLE_FOCUSED, FILTERED}), NONE},
        /* T */ {DATA_CONCEALED, NONE},
        /* U */ {TABLE_FOCUSED, bits({READ_ONLY, FIND_REPLACE_FOCUSED})},
    }};
}();

constexpr ContextMasks contextMasks(CommandClass command_class)
{
    return command_class_masks[static_cast<std::size_t>(command_class)];
}
