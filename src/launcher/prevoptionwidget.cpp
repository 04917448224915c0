/*
 * Builds a two-line row of title over answer, paints its style sheet background and turns any
 * mouse press into goHereSignal. The constructor must finish first, since adjustHeight reads both
 * labels' size hints.
 */
#include "prevoptionwidget.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QVBoxLayout>

PrevOptionWidget::PrevOptionWidget(QString title_in, QString answer_in, QWidget* parent)
    : QWidget(parent)
    , title(std::move(title_in))
    , answer(std::move(answer_in))
{
    // An accepted close() deletes the row, so it must live on the heap and its holder must drop
    // the pointer then.
    setAttribute(Qt::WA_DeleteOnClose);

    title_label = new QLabel(this);
    title_label->setFont(QFont(QStringLiteral("Lucida Sans Unicode"), 13));
    title_label->setFixedHeight(20);
    title_label->setText(title);

    answer_label = new QLabel(this);
    answer_label->setFont(QFont(QStringLiteral("Lucida Sans Unicode"), 10));
    answer_label->setText(answer);
    // Measured after the font and text are set, because the hint depends on both.
    answer_label->setFixedHeight(answer_label->sizeHint().height());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_label);
    layout->addWidget(answer_label);
    layout->addStretch();
    // The row is fixed to 85 % of its labels plus a little (adjustHeight):
    // margins and spacing must stay inside that.
    layout->setContentsMargins(10, 3, 10, 3);
    layout->setSpacing(0);
}

PrevOptionWidget::~PrevOptionWidget() = default;

void PrevOptionWidget::adjustHeight(int extra)
{
    // The product is truncated before extra is added: hints of 24 and 18 with extra 4 give
    // int(35.7) + 4 = 39.
    int const labels = title_label->sizeHint().height() + answer_label->sizeHint().height();
    setFixedHeight(int(labels * 0.85) + extra);
}

void PrevOptionWidget::propagateSettings(Settings settings)
{
    Q_UNUSED(settings);
}

void PrevOptionWidget::mousePressEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    emit goHereSignal();
}

void PrevOptionWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // A plain QWidget subclass shows its style sheet background and border only when it draws
    // PE_Widget itself.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
