#pragma once

#include <QtCore/QString>

#include "context.h"
#include "enumtexts.h"
#include "settingtype.h"

class QAction;

// One user command: its texts, kind, the context bits that enable it, its
// shortcut texts and its action. A plain value: copies share the action, which
// the registry (Commands) that built it owns. GUI thread only.
struct Command {
    QString name;
    // Menu titles joined by "/", without mnemonic marks; "-" for no menu.
    QString menu_path;
    ScopeType scope = ScopeType::COMMAND;
    bool show_in_launcher = true;
    Context required_context = Context::ANY;
    Context excluded_context = Context::NONE;
    QString shortcut;
    QString default_shortcut;
    QAction* action = nullptr;
    SettingType setting_type = SettingType::NONE;

    // Whether the command is enabled in the given state of its window.
    bool matchesContext(Context context) const;
};

// The registry's order: a case-sensitive comparison of the names by UTF-16
// code units, so that every upper-case letter sorts before the lower-case ones.
bool sortCommandByName(Command const& a, Command const& b);
