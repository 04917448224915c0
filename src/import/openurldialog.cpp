/*
 * Builds a small dialog with one URL field and Cancel and OK buttons, and centres it whenever it
 * is shown. The buttons only end the dialog with reject or accept; the text is not checked here.
 */
#include "openurldialog.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

OpenUrlDialog::OpenUrlDialog(QWidget* parent)
    : QDialog(parent)
{
    setup();
}

void OpenUrlDialog::setup()
{
    m_urlEdit = new QLineEdit;
    m_urlEdit->setPlaceholderText(QStringLiteral("URL"));
    m_urlEdit->setFixedWidth(400);

    auto makeButton = [](QString const& text) {
        auto* button = new QPushButton(text);
        button->setFlat(true);
        button->setFixedSize(80, 25);
        return button;
    };
    QPushButton* cancelButton = makeButton(QStringLiteral("Cancel"));
    QPushButton* okButton = makeButton(QStringLiteral("OK"));
    okButton->setDefault(true);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(6, 6, 6, 6);
    buttonRow->addStretch();
    buttonRow->addWidget(cancelButton);
    buttonRow->addWidget(okButton);

    // Installing the layout on the dialog makes the dialog the parent of the field and buttons,
    // which were created without one.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_urlEdit);
    layout->addLayout(buttonRow);
}

void OpenUrlDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QWidget* anchor = parentWidget() ? parentWidget() : QApplication::activeWindow();
    if (!anchor || anchor == this)
        return;
    // Half the difference in size goes on each side: an anchor at x 100 and 800 wide puts a 432
    // wide dialog at 100 + 184 = 284.
    move(anchor->x() + (anchor->width() - width()) / 2, anchor->y() + (anchor->height() - height()) / 2);
}
