/*
 * Treats a window's state as a set of bits and keeps those bits consistent as some are added or
 * cleared. addContextGlobal and removeContextGlobal rewrite the caller's value in place through a
 * chain of implications in a fixed order. modifyContext runs the adding chain on an empty value,
 * and doContextsOverlap compares two such results. isCommandEnabled tests its masks as given, so
 * implied bits must already be in the current value.
 */
#include "context.h"

namespace {

constexpr std::uint32_t raw(Context c)
{
    return static_cast<std::uint32_t>(c);
}
constexpr Context ctx(std::uint32_t v)
{
    return static_cast<Context>(v);
}

// Bits that nothing names but that still take part in the rules.
constexpr std::uint32_t RESERVED_40 = 0x40;
constexpr std::uint32_t RESERVED_1000 = 0x1000;
constexpr std::uint32_t RESERVED_2000 = 0x2000;
constexpr std::uint32_t RESERVED_100000 = 0x100000;

bool has(std::uint32_t value, Context bit)
{
    return (value & raw(bit)) != 0;
}
bool has(std::uint32_t value, std::uint32_t bit)
{
    return (value & bit) != 0;
}

// Table focus and cell editing exclude each other, so focus is not given while a cell is being
// edited.
void defaultFocus(std::uint32_t& c)
{
    if (!has(c, Context::TABLE_FOCUSED) && !has(c, Context::CELL_EDITING))
        c |= raw(Context::TABLE_FOCUSED);
}

} // namespace

Context operator|(Context a, Context b)
{
    return ctx(raw(a) | raw(b));
}
Context& operator|=(Context& a, Context b)
{
    return a = a | b;
}
Context operator&(Context a, Context b)
{
    return ctx(raw(a) & raw(b));
}
Context operator&=(Context& a, Context b)
{
    return a = a & b;
}
// Adds as integers: a bit set in both operands carries, so 0x4 + 0x4 gives 0x8, where | would give
// 0x4.
Context operator+(Context a, Context b)
{
    return ctx(raw(a) + raw(b));
}
Context operator-(Context a, Context b)
{
    return ctx(raw(a) - raw(b));
}
Context operator~(Context a)
{
    return ctx(~raw(a));
}

const Context table_context_mask = Context::TABLE | Context::CELL_EDITING | Context::MULTI_SELECTION | ctx(RESERVED_40)
    | Context::FILE_BACKED | Context::FILTERED | Context::HIDDEN | Context::DATA_CONCEALED | Context::READ_ONLY;

const Context global_context_mask = Context::FOLDERS | Context::TABLE_FOCUSED | Context::EDITOR_PANE | Context::LAUNCHER
    | Context::FIND_REPLACE | Context::FIND_MODE | Context::REPLACE_MODE | ctx(RESERVED_1000) | ctx(RESERVED_2000)
    | ctx(RESERVED_100000);

void addContextGlobal(Context& context, Context added)
{
    // The rules test the bits being added; each step sees the steps before it.
    const std::uint32_t a = raw(added);
    std::uint32_t c = raw(context) | a;
    // Without this exit the focus and editing steps below would strip CELL_EDITING from ANY.
    if (a == 0xFFFFFFFFu) {
        context = ctx(c);
        return;
    }
    const std::uint32_t table = raw(Context::TABLE);
    if (has(a, Context::TABLE) && !has(c, Context::CELL_EDITING))
        c |= raw(Context::TABLE_FOCUSED);
    if (has(a, Context::FOLDERS)) {
        c |= table;
        defaultFocus(c);
    }
    if (has(a, Context::TABLE_FOCUSED))
        c = (c | table) & ~raw(Context::CELL_EDITING);
    if (has(a, Context::CELL_EDITING))
        c = (c | table) & ~raw(Context::TABLE_FOCUSED);
    for (std::uint32_t bit :
         {raw(Context::MULTI_SELECTION), RESERVED_40, raw(Context::FILE_BACKED), raw(Context::LAUNCHER)}) {
        if (has(a, bit)) {
            c |= table;
            defaultFocus(c);
        }
    }
    // Adding FIND_MODE (0x400) to an empty value gives 0x605, because TABLE, TABLE_FOCUSED and
    // FIND_REPLACE come with it.
    for (std::uint32_t bit : {raw(Context::FIND_MODE), raw(Context::REPLACE_MODE), RESERVED_1000}) {
        if (has(a, bit)) {
            c |= table | raw(Context::FIND_REPLACE);
            defaultFocus(c);
        }
    }
    if (has(a, RESERVED_2000))
        c |= table | raw(Context::FIND_REPLACE);
    if (has(a, Context::FILTERED))
        c |= table | raw(Context::DATA_CONCEALED);
    if (has(a, Context::HIDDEN))
        c |= table | raw(Context::DATA_CONCEALED);
    context = ctx(c);
}

void removeContextGlobal(Context& context, Context removed)
{
    const std::uint32_t r = raw(removed);
    std::uint32_t c = raw(context) & ~r;
    if (has(r, Context::TABLE))
        c &= ~(raw(Context::TABLE_FOCUSED) | raw(Context::CELL_EDITING));
    // Focus hands over to editing while other bits remain: clearing it turns 0x5 into 0x9, but 0x4
    // alone into 0.
    if (has(r, Context::TABLE_FOCUSED) && c != 0)
        c |= raw(Context::CELL_EDITING);
    if (has(r, Context::CELL_EDITING) && c != 0)
        c |= raw(Context::TABLE_FOCUSED);
    if (has(r, Context::FIND_REPLACE))
        c &= ~(raw(Context::FIND_MODE) | raw(Context::REPLACE_MODE) | RESERVED_1000);
    // Either FILTERED or HIDDEN keeps DATA_CONCEALED set, so it goes when neither remains:
    // clearing FILTERED from 0x14005 leaves 0x5.
    if (has(r, Context::FILTERED) && !has(c, Context::HIDDEN))
        c &= ~raw(Context::DATA_CONCEALED);
    if (has(r, Context::HIDDEN) && !has(c, Context::FILTERED))
        c &= ~raw(Context::DATA_CONCEALED);
    context = ctx(c);
}

Context modifyContext(Context context)
{
    Context result = Context::NONE;
    addContextGlobal(result, context);
    return result;
}

// TABLE is masked out because many closures add it. FOLDERS and FILTERED share just TABLE and do
// not overlap; FOLDERS and LAUNCHER also share TABLE_FOCUSED and do.
bool doContextsOverlap(Context a, Context b)
{
    const Context notTable = ~Context::TABLE;
    return raw((modifyContext(a) & notTable) & (modifyContext(b) & notTable)) != 0;
}

bool isCommandEnabled(Context current, Context required, Context excluded)
{
    // Every required bit must be set, while a single excluded bit disables the command. ANY as
    // required accepts even an empty context.
    bool const requiredMet = required == Context::ANY || (current & required) == required;
    return requiredMet && raw(current & excluded) == 0;
}
