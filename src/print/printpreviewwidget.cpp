/*
 * Shows a page preview above a row of navigation buttons and a page number box, and keeps the box
 * and the preview on the same page. Clicks and typed numbers go to the PagePreview through
 * setCurrentPage; its previewChanged and paintRequested signals bring the page count and current
 * page back. Updates coming from the preview enter the box through setPageSpin, which blocks the
 * box's signals so that they don't return as new page requests.
 */
#include "printpreviewwidget.h"

#include <algorithm>

#include <QtGui/QIcon>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include "pagepreview.h"

PrintPreviewWidget::PrintPreviewWidget(QPrinter* printer, QWidget* parent)
    : QWidget(parent)
{
    // Must be set before setup, which builds the icon names from it. An invalid QColor has the
    // name "#000000", so the icons start with the 000000 images.
    nav_button_color = QColor();
    setup(printer);
}

PrintPreviewWidget::~PrintPreviewWidget() = default;

void PrintPreviewWidget::setup(QPrinter* printer)
{
    print_preview = new PagePreview(printer, this);
    first_page_button = new QPushButton(this);
    previous_page_button = new QPushButton(this);
    next_page_button = new QPushButton(this);
    last_page_button = new QPushButton(this);
    page_spin = new QSpinBox(this);
    page_count_label = new QLabel(this);

    // Needs all four buttons to exist already.
    setButtonIcons();
    resize(800, 600);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(print_preview);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(first_page_button);
    row->addWidget(previous_page_button);
    row->addWidget(page_spin, 0, Qt::AlignVCenter);
    row->addWidget(page_count_label, 0, Qt::AlignVCenter);
    row->addWidget(next_page_button);
    row->addWidget(last_page_button);
    row->addStretch();
    layout->addLayout(row);

    for (QPushButton* button : {first_page_button, previous_page_button, next_page_button, last_page_button}) {
        button->setFlat(true);
        button->setFixedSize(20, 20);
    }

    page_spin->setMinimum(1);
    page_spin->setValue(1);
    page_spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    page_spin->setStyleSheet(QStringLiteral("QSpinBox::up-button, QSpinBox::down-button {width: 0px;}"));
    page_count_label->setText(QStringLiteral("/ 1"));

    // Connected only after the box has its starting range and value, so setting those does not
    // call onPageChanged.
    connect(first_page_button, &QPushButton::clicked, this, &PrintPreviewWidget::onFirstPage);
    connect(previous_page_button, &QPushButton::clicked, this, &PrintPreviewWidget::onPreviousPage);
    connect(next_page_button, &QPushButton::clicked, this, &PrintPreviewWidget::onNextPage);
    connect(last_page_button, &QPushButton::clicked, this, &PrintPreviewWidget::onLastPage);
    connect(page_spin, &QSpinBox::valueChanged, this, &PrintPreviewWidget::onPageChanged);
    connect(print_preview, &PagePreview::previewChanged, this, &PrintPreviewWidget::onPreviewChanged);
    connect(print_preview, &PagePreview::paintRequested, this, &PrintPreviewWidget::onPaintRequested);

    print_preview->setCurrentPage(1);
}

void PrintPreviewWidget::setNavButtonColor(QColor const& color)
{
    nav_button_color = color;
    setButtonIcons();
    emit navButtonColorChanged();
}

void PrintPreviewWidget::setButtonIcons()
{
    // The images exist for the theme colours only; any other colour finds no
    // file and leaves the buttons without icons.
    const QString hex = nav_button_color.name().right(6);
    first_page_button->setIcon(QIcon(QStringLiteral(":images/Go First- %1.png").arg(hex)));
    previous_page_button->setIcon(QIcon(QStringLiteral(":images/Go Previous- %1.png").arg(hex)));
    next_page_button->setIcon(QIcon(QStringLiteral(":images/Go Next- %1.png").arg(hex)));
    last_page_button->setIcon(QIcon(QStringLiteral(":images/Go Last- %1.png").arg(hex)));
}

void PrintPreviewWidget::setPageSpin(int page)
{
    // The earlier blocking state is restored rather than simply cleared, so a caller that had
    // already blocked the box keeps it blocked.
    bool const blocked = page_spin->blockSignals(true);
    page_spin->setValue(page);
    page_spin->blockSignals(blocked);
}

void PrintPreviewWidget::onPageChanged(int page_num)
{
    print_preview->setCurrentPage(page_num);
}

void PrintPreviewWidget::onFirstPage()
{
    print_preview->setCurrentPage(1);
    setPageSpin(1);
}

void PrintPreviewWidget::onPreviousPage()
{
    int const value = page_spin->value();
    if (value < 2)
        return;
    print_preview->setCurrentPage(value - 1);
    // Signals stay on here, so a changed value also runs onPageChanged, which requests the same
    // page again.
    page_spin->setValue(value - 1);
}

void PrintPreviewWidget::onNextPage()
{
    int const value = page_spin->value();
    // The limit is read from the preview itself, not from the box's maximum, which is only
    // refreshed by updatePageCount.
    if (value >= print_preview->pageCount())
        return;
    print_preview->setCurrentPage(value + 1);
    page_spin->setValue(value + 1);
}

void PrintPreviewWidget::onLastPage()
{
    int const count = print_preview->pageCount();
    print_preview->setCurrentPage(count);
    setPageSpin(count);
}

void PrintPreviewWidget::updatePageCount()
{
    int const count = print_preview->pageCount();
    // A preview without pages would pull the box's minimum down to 0.
    page_spin->setMaximum(std::max(count, 1));
    page_count_label->setText(QStringLiteral("/ %1").arg(count));
}

void PrintPreviewWidget::onPreviewChanged()
{
    // Comes first because the box clamps values to its maximum. If the box shows 7 and the count
    // drops to 3, setMaximum moves it to 3 and onPageChanged passes 3 to the preview before
    // currentPage is read below.
    updatePageCount();
    current_page = print_preview->currentPage();
    setPageSpin(current_page);
}

void PrintPreviewWidget::onPaintRequested()
{
    int const page = print_preview->currentPage();
    // Repaints of the same page leave the box alone; only a page that differs from the last one
    // recorded is written to it.
    if (page != current_page) {
        current_page = page;
        setPageSpin(page);
    }
}
