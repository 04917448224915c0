#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class PagePreview;
class QLabel;
class QPrinter;
class QPushButton;
class QSpinBox;

// The print preview of a printer's pages with a navigation row under it
// (first, previous, page box, page count, next, last). The preview asks for
// its pages through print_preview's page source, which whoever owns the
// printer sets: it counts the pages on each refresh and paints only those
// shown. The application style sheet sets the colour of the navigation icons
// through the property navButtonColor.
//
// Owned by the print dialog's layout. GUI thread only.
class PrintPreviewWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor navButtonColor READ getNavButtonColor WRITE setNavButtonColor NOTIFY navButtonColorChanged)

public:
    explicit PrintPreviewWidget(QPrinter* printer, QWidget* parent = nullptr);
    ~PrintPreviewWidget() override;

    QColor getNavButtonColor() const { return nav_button_color; }
    void setNavButtonColor(QColor const& color);

    // The preview itself: the print dialog gives it its pages, refreshes it
    // and reads its current page.
    PagePreview* print_preview = nullptr;

signals:
    // Never emitted: the preview numbers only the pages that the current
    // print range prints (a "Current Page" range previews a single page, page
    // 1 of the preview), so a page taken from the preview would re-aim that
    // range at the wrong page of the table.
    void pageChanged(int page);
    void navButtonColorChanged();

private slots:
    void onFirstPage();
    void onPreviousPage();
    void onNextPage();
    void onLastPage();
    void onPageChanged(int page_num);
    void updatePageCount();
    void onPreviewChanged();

private:
    friend class PrintPreviewTestAccess;

    void setup(QPrinter* printer);
    void setButtonIcons();
    // Shows the page in the box without moving the preview.
    void setPageSpin(int page);
    // Keeps the box on the preview's page when the preview repaints.
    void onPaintRequested();

    QPushButton* first_page_button = nullptr;
    QPushButton* previous_page_button = nullptr;
    QSpinBox* page_spin = nullptr;
    QLabel* page_count_label = nullptr;
    QPushButton* next_page_button = nullptr;
    QPushButton* last_page_button = nullptr;
    // No valid page before the first repaint, so that the first one copies
    // the preview's page into the box.
    int current_page = 0;
    QColor nav_button_color;
};
