/*
 * Assembles a fixed-size strip of titled button groups from left to right. Buttons and group boxes
 * become children of the strip as soon as they are made, while a separate row layout collects the
 * boxes. That layout is installed on the strip only in finish(), which therefore has to be the
 * last call.
 */
#include "analysisbuttonbar.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPushButton>

#include "colors.h"
#include "framelessgroupbox.h"

AnalysisButtonBar::AnalysisButtonBar(QWidget* parent, int width)
    : m_bar(new QWidget(parent))
    , m_layout(new QHBoxLayout)
{
    m_bar->setFixedSize(width, 125);
    m_layout->setSpacing(12);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addSpacing(10);
}

QPushButton* AnalysisButtonBar::button(QObject* receiver, QString const& text, char const* slot) const
{
    float const dpi = Utilities::getDpiScalingFactor();
    auto* button = new QPushButton(text, m_bar);
    button->setFlat(true);
    button->setFixedSize(130, 24);
    // The cast drops the fraction: at a scaling factor of 1.25, 9 / 1.25 is 7.2 and the font is 7
    // pt.
    button->setFont(QFont(QStringLiteral("Helvetica"), static_cast<int>(9 / dpi)));
    button->setFocusPolicy(Qt::ClickFocus);
    // slot has to be written with the SLOT() macro; a wrong signature shows only as a warning at
    // run time.
    QObject::connect(button, SIGNAL(clicked()), receiver, slot);
    return button;
}

QVBoxLayout* AnalysisButtonBar::addBox(QString const& title, std::initializer_list<QWidget*> widgets,
                                       Qt::Alignment title_alignment)
{
    auto* box_layout = new QVBoxLayout;
    for (QWidget* widget : widgets)
        box_layout->addWidget(widget);
    addBox(title, box_layout, title_alignment);
    return box_layout;
}

void AnalysisButtonBar::addBox(QString const& title, QLayout* layout, Qt::Alignment title_alignment)
{
    auto* box = new FramelessGroupBox(title, m_bar);
    box->setFlat(true);
    box->setAlignment(title_alignment);
    layout->setSpacing(6);
    box->setLayout(layout);
    m_layout->addWidget(box);
}

QWidget* AnalysisButtonBar::finish()
{
    m_layout->addStretch();
    m_bar->setLayout(m_layout);
    return m_bar;
}
