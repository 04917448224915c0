/*
 * Applies each theme's style sheet to live widgets and checks what arrives: no Qt warnings while
 * the sheet is parsed and painted, images that exist and load, colours in the widgets' properties,
 * and the window background. The sheet is set on the application and the message handler is global
 * as well, so cleanup resets both between tests. A sheet is set before the widgets are built, and
 * a widget must be polished or painted before its result can be read.
 */
#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include "theme.h"

// Stand-ins with the class names and colour properties of the program's own
// widgets, so that the sheet's type selectors and "qproperty-" declarations
// can be seen to reach them. They must live in the global namespace: the
// sheet matches the meta-object's class name.
class AbstractTableView : public QTableView {
    Q_OBJECT
    Q_PROPERTY(QColor highlightedLineColor MEMBER m_highlightedLineColor WRITE setHighlightedLineColor NOTIFY
                   highlightedLineColorChanged)
    Q_PROPERTY(QColor cellBorderColor MEMBER m_cellBorderColor WRITE setCellBorderColor NOTIFY cellBorderColorChanged)

public:
    using QTableView::QTableView;
    // Being the property's WRITE function, this is where a "qproperty-" declaration lands when the
    // widget is polished. The signal is sent on each call, even if the colour stays the same.
    void setHighlightedLineColor(const QColor& color)
    {
        m_highlightedLineColor = color;
        emit highlightedLineColorChanged();
    }
    void setCellBorderColor(const QColor& color)
    {
        m_cellBorderColor = color;
        emit cellBorderColorChanged();
    }

signals:
    void highlightedLineColorChanged();
    void cellBorderColorChanged();

private:
    QColor m_highlightedLineColor;
    QColor m_cellBorderColor;
};

// A subclass, as the frozen strips of a table view are.
class FrozenStripView : public AbstractTableView {
    Q_OBJECT

public:
    using AbstractTableView::AbstractTableView;
};

// The properties name a MEMBER but no WRITE function, so the code that moc generates stores the
// colour and sends the NOTIFY signal when the value changes.
class ToggleButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor trackTrueColor MEMBER m_trackTrue NOTIFY trackTrueColorChanged)
    Q_PROPERTY(QColor trackFalseColor MEMBER m_trackFalse NOTIFY trackFalseColorChanged)
    Q_PROPERTY(QColor thumbTrueColor MEMBER m_thumbTrue NOTIFY thumbTrueColorChanged)
    Q_PROPERTY(QColor thumbFalseColor MEMBER m_thumbFalse NOTIFY thumbFalseColorChanged)

public:
    using QWidget::QWidget;

signals:
    void trackTrueColorChanged();
    void trackFalseColorChanged();
    void thumbTrueColorChanged();
    void thumbFalseColorChanged();

private:
    QColor m_trackTrue;
    QColor m_trackFalse;
    QColor m_thumbTrue;
    QColor m_thumbFalse;
};

// The sheet fills navButtonColor from the theme's checkBoxCheckedColor, as
// colourPropertiesFollowTheme checks.
class PrintPreviewWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor navButtonColor MEMBER m_navButtonColor NOTIFY navButtonColorChanged)

public:
    using QWidget::QWidget;

signals:
    void navButtonColorChanged();

private:
    QColor m_navButtonColor;
};

namespace {

// Global because a Qt message handler is a plain function without a context argument. sheetParses
// empties it before each run.
QStringList warnings;

// Keeps the text of warnings and anything more serious, and drops debug and info messages.
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings.append(message);
}

// Returns each image path once, however often the sheet uses it: url(:/images/Search- 888888.png)
// yields ":/images/Search- 888888.png".
QStringList imageUrls(const QString& sheet)
{
    // The path ends at the first closing bracket, so an image name must not contain one.
    static const QRegularExpression url(QStringLiteral("url\\((:/images/[^)]*)\\)"));
    QStringList urls;
    for (const QRegularExpressionMatch& match : url.globalMatch(sheet))
        urls.append(match.captured(1));
    urls.removeDuplicates();
    return urls;
}

// A window with the standard widgets that the sheet shapes most.
std::unique_ptr<QWidget> sampleWindow()
{
    auto window = std::make_unique<QWidget>();
    // The layout belongs to the window, and addWidget makes the window the parent of each widget,
    // so deleting the window frees everything created with new here.
    auto* layout = new QVBoxLayout(window.get());
    auto* checked = new QCheckBox(QStringLiteral("Checked"));
    checked->setChecked(true);
    auto* checkedDisabled = new QCheckBox(QStringLiteral("Checked, disabled"));
    checkedDisabled->setChecked(true);
    checkedDisabled->setEnabled(false);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    auto* search = new QLineEdit;
    search->setPlaceholderText(QStringLiteral("Search"));
    auto* tabs = new QTabBar;
    tabs->addTab(QStringLiteral("First"));
    tabs->addTab(QStringLiteral("Second"));
    auto* table = new AbstractTableView;
    // setModel does not take ownership, so the table is also passed as the model's parent.
    table->setModel(new QStandardItemModel(4, 3, table));
    // The element type is spelled out because pointers to different widget classes in one braced
    // list have no common type to deduce.
    for (QWidget* widget : std::initializer_list<QWidget*>{checked, checkedDisabled, combo, new QSpinBox,
                                                           new QDoubleSpinBox, search, tabs, table, new QTreeView})
        layout->addWidget(widget);
    return window;
}

} // namespace

class TestStyleSheet : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row, also when a check has ended the test early, so
    // neither a sheet nor a handler reaches the next row.
    void cleanup()
    {
        qApp->setStyleSheet(QString());
        qInstallMessageHandler(nullptr);
    }

    // The table shared by three tests. Qt Test does not run it as a test itself because its name
    // ends in _data.
    void themes_data()
    {
        QTest::addColumn<QString>("theme");
        for (const char* name : {"Dark", "Light", "Dracula", "Solarized Dark", "Solarized Light"})
            QTest::newRow(name) << name;
    }

    void sheetParses_data() { themes_data(); }
    void sheetParses()
    {
        QFETCH(QString, theme);
        warnings.clear();
        // Installed before the sheet is set and kept until after the grab, since Qt may complain
        // while parsing, polishing or painting.
        qInstallMessageHandler(collectWarnings);
        qApp->setStyleSheet(Theme(theme).getStyleSheet());
        const std::unique_ptr<QWidget> window = sampleWindow();
        window->resize(400, 600);
        // Painting into a pixmap makes Qt apply the rules without showing the window. The picture
        // itself is not needed.
        window->grab();
        qInstallMessageHandler(nullptr);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void imagesExist_data() { themes_data(); }
    void imagesExist()
    {
        QFETCH(QString, theme);
        const QStringList urls = imageUrls(Theme(theme).getStyleSheet());
        // Check mark twice (checked, checked and disabled), combo box, two
        // spin-box buttons, search glass and two branch marks.
        QCOMPARE(urls.size(), 8);
        for (const QString& url : urls) {
            // Checked apart from loading, so a missing file can be told from one that cannot be
            // decoded.
            QVERIFY2(QFile::exists(url), qPrintable(url));
            QVERIFY2(!QImage(url).isNull(), qPrintable(url));
        }
    }

    void colourPropertiesFollowTheme_data() { themes_data(); }
    void colourPropertiesFollowTheme()
    {
        QFETCH(QString, theme);
        const Theme colours(theme);
        qApp->setStyleSheet(colours.getStyleSheet());

        AbstractTableView table;
        QSignalSpy lineChanged(&table, &AbstractTableView::highlightedLineColorChanged);
        // The sheet sets the properties during polishing, which otherwise waits until the widget
        // is shown.
        table.ensurePolished();
        QCOMPARE(table.property("highlightedLineColor").value<QColor>(), colours.highlightedLineColor);
        QCOMPARE(table.property("cellBorderColor").value<QColor>(), colours.cellBorderColor);
        // Polishing may set the property more than once, so the exact count is left open.
        QVERIFY(lineChanged.count() >= 1);

        // A type selector also matches subclasses, so the strip must receive the colour declared
        // for AbstractTableView.
        FrozenStripView strip;
        strip.ensurePolished();
        QCOMPARE(strip.property("cellBorderColor").value<QColor>(), colours.cellBorderColor);

        ToggleButton toggle;
        toggle.ensurePolished();
        QCOMPARE(toggle.property("trackTrueColor").value<QColor>(), colours.toggleTrackTrueColor);
        QCOMPARE(toggle.property("trackFalseColor").value<QColor>(), colours.toggleTrackFalseColor);
        QCOMPARE(toggle.property("thumbTrueColor").value<QColor>(), colours.toggleThumbTrueColor);
        QCOMPARE(toggle.property("thumbFalseColor").value<QColor>(), colours.toggleThumbFalseColor);

        PrintPreviewWidget preview;
        preview.ensurePolished();
        QCOMPARE(preview.property("navButtonColor").value<QColor>(), colours.checkBoxCheckedColor);
    }

    void standardWidgetsTakeThemeColours()
    {
        const Theme colours(QStringLiteral("Solarized Dark"));
        qApp->setStyleSheet(colours.getStyleSheet());
        const std::unique_ptr<QWidget> window = sampleWindow();
        window->resize(200, 200);
        // The pixel compared below lies two in from the bottom right corner, within the layout's
        // margin, where no child widget paints over the background.
        const QImage image = window->grab().toImage();
        // The window background is background1Color.
        QCOMPARE(QColor(image.pixel(image.width() - 2, image.height() - 2)).name(), colours.background1Color.name());
    }
};

// Widgets need a full QApplication, which this macro creates when the test is built with Qt
// Widgets.
QTEST_MAIN(TestStyleSheet)
#include "tst_stylesheet.moc"
