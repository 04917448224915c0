#include "launcher.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

Launcher::Launcher(Settings settings, QWidget* parent)
    : QWidget(parent)
    , settings(std::move(settings))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    title_label = new QLabel(this);
    description_label = new QLabel(this);
    description_label->setTextFormat(Qt::RichText);
    description_label->setWordWrap(true);
    description_label->hide();
    prompt_editor = new QLineEdit(this);
    prompt_editor->installEventFilter(this);
    connect(prompt_editor, &QLineEdit::textEdited, this, &Launcher::promptEditedSignal);

    main_layout = new QVBoxLayout(this);
    main_layout->addWidget(title_label);
    main_layout->addWidget(description_label);
    main_layout->addWidget(prompt_editor);
    setFocusProxy(prompt_editor);
}

void Launcher::setQueryTitle(QString title)
{
    title_label->setText(title);
}

void Launcher::setQueryDescription(QString description)
{
    description_label->setText(description);
    description_label->setVisible(!description.isEmpty());
}

void Launcher::setEditorText(QString text)
{
    prompt_editor->setText(text);
}

void Launcher::adjustHeight(int extra)
{
    QMargins const margins = main_layout->contentsMargins();
    int height = margins.top() + margins.bottom();
    int parts = 0;
    for (QWidget* part : {static_cast<QWidget*>(title_label), static_cast<QWidget*>(description_label),
                          static_cast<QWidget*>(prompt_editor)}) {
        if (part->isHidden())
            continue;
        height += part->sizeHint().height();
        ++parts;
    }
    if (parts > 1)
        height += (parts - 1) * main_layout->spacing();
    setFixedHeight(height + extra);
}

void Launcher::closeLauncher()
{
    close();
}

void Launcher::propagateSettings(Settings new_settings)
{
    settings = std::move(new_settings);
}

void Launcher::onCurrentTableChanged(QString path)
{
    // Only an option reading "(current file)" shows the path, and this
    // launcher lists no options.
    Q_UNUSED(path);
}

void Launcher::putFocusInPromptEditor()
{
    prompt_editor->setFocus(Qt::OtherFocusReason);
}

bool Launcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == prompt_editor && event->type() == QEvent::KeyPress) {
        auto* key_event = static_cast<QKeyEvent*>(event);
        bool const ctrl_or_meta = key_event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        if (ctrl_or_meta && key_event->key() == Qt::Key_Minus) {
            emit goBackSignal();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
