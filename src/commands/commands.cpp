#include "commands.h"

#include <algorithm>

#include <QtGui/QAction>
#include <QtWidgets/QWidget>

#include "shortcuttext.h"

void Commands::populate(QWidget* parent)
{
    Q_ASSERT(command_list.empty());
    command_list.reserve(command_table.size());
    for (std::size_t i = 0; i < command_table.size(); ++i) {
        CommandRow const& row = command_table[i];
        const ContextMasks masks = contextMasks(row.command_class);
        QByteArray name(row.action_text);
        name.replace('&', QByteArray());

        Command command;
        command.name = QObject::tr(name.constData());
        command.menu_path = QObject::tr(row.menu_path);
        command.scope = row.scope;
        command.show_in_launcher = row.show_in_launcher;
        command.required_context = masks.required;
        command.excluded_context = masks.excluded;
        command.shortcut = QString::fromUtf8(row.default_shortcut);
        command.default_shortcut = command.shortcut;
        // The action text keeps its mnemonic and is not translated.
        command.action = new QAction(QString::fromUtf8(row.action_text), parent);
        command.setting_type = row.setting_type;

        Command& member = this->*command_members[i];
        member = std::move(command);
        member.action->setShortcuts(getKeySequenceList(member.shortcut));
        if (parent) {
            // By name: a slot with a file-path argument runs with its default,
            // the table of the current pane.
            const QByteArray slot = QByteArray::number(QSLOT_CODE) + commandSlotName(row) + "()";
            QObject::connect(member.action, SIGNAL(triggered()), parent, slot.constData());
        }
        command_list.push_back(member);
    }
    std::sort(command_list.begin(), command_list.end(), sortCommandByName);
}

void Commands::clear()
{
    for (Command& command : command_list)
        delete command.action;
    command_list.clear();
    // The members held the same actions; leave none of them dangling.
    for (Command Commands::*member : command_members)
        (this->*member).action = nullptr;
}
