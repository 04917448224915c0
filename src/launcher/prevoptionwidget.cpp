#include "prevoptionwidget.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

PrevOptionWidget::PrevOptionWidget(QString title, QString answer, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    title_label = new QLabel(title, this);
    answer_label = new QLabel(answer, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title_label);
    layout->addWidget(answer_label);
}

// The height a layout gives the label: its size hint within its own bounds.
static int laidOutHeight(QLabel const* label)
{
    return qBound(label->minimumHeight(), label->sizeHint().height(), label->maximumHeight());
}

void PrevOptionWidget::adjustHeight(int extra)
{
    int const labels = laidOutHeight(title_label) + laidOutHeight(answer_label);
    setFixedHeight(int(labels * 0.85) + extra);
}

void PrevOptionWidget::propagateSettings(Settings settings)
{
    Q_UNUSED(settings);
}

void PrevOptionWidget::mousePressEvent(QMouseEvent* event)
{
    emit goHereSignal();
    QWidget::mousePressEvent(event);
}
