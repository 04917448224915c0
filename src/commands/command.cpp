/*
 * Tells whether a command applies in a context, and orders commands by name.
 */
#include "command.h"

bool Command::matchesContext(Context context) const
{
    return isCommandEnabled(context, required_context, excluded_context);
}

bool sortCommandByName(Command const& a, Command const& b)
{
    return a.name.compare(b.name, Qt::CaseSensitive) < 0;
}
