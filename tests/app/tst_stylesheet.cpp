/*
 * Checks the style sheet made by Theme, both as text and as applied to real widgets. Text checks
 * look for image paths and class selectors; the others set the sheet on the application, polish or
 * render widgets off screen, and inspect warnings, properties or a pixel. Three tests share the
 * rows of themes_data(), one per theme, while the class name test gets a factory per row. The
 * application sheet and the message handler are process-wide, so cleanup() resets both after each
 * row.
 */
#include <QtPrintSupport/QPrinter>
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

#include <functional>

#include "analysisheaderwidget.h"
#include "analysistableview.h"
#include "changelogwindow.h"
#include "columnlisttablewidget.h"
#include "commands.h"
#include "deletebutton.h"
#include "enablecheckbox.h"
#include "fileanalysiswindow.h"
#include "fileextensionswidget.h"
#include "findreplacewidget.h"
#include "findresultswidget.h"
#include "framelessgroupbox.h"
#include "frozentableview.h"
#include "importwindow.h"
#include "launcher.h"
#include "listwidget.h"
#include "optionlistwidget.h"
#include "pivottable.h"
#include "prevoptionwidget.h"
#include "printpreviewwidget.h"
#include "progressdialog.h"
#include "searchedit.h"
#include "sidebar.h"
#include "sidebutton.h"
#include "tablemodel.h"
#include "tableview.h"
#include "theme.h"
#include "titlelessgroupbox.h"
#include "tlcornerbutton.h"
#include "togglebutton.h"
#include "uniquevalueswidget.h"

// Lets a factory be stored as test data; QFETCH takes it out again by this exact type.
Q_DECLARE_METATYPE(std::function<QWidget*()>)

namespace {

// Kept at file scope because a Qt message handler is a plain function and receives no context
// pointer through which to reach a test object.
QStringList warnings;

// The printer of the print previews made here: PDF output, never a real
// printer. It lives until the program ends, after every preview on it.
QPrinter& pdfPrinter()
{
    // The lambda runs on the first call, when a test is already running and the application object
    // exists. Only the pointer is static, so no printer destructor runs at exit after the
    // application object is gone.
    static QPrinter* printer = [] {
        auto* made = new QPrinter(QPrinter::ScreenResolution);
        made->setOutputFormat(QPrinter::PdfFormat);
        return made;
    }();
    return *printer;
}

// Keeps warnings and anything more severe; debug and info messages are dropped. While it is
// installed, messages are collected here and not printed.
void collectWarnings(QtMsgType type, QMessageLogContext const&, QString const& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings.append(message);
}

QStringList imageUrls(QString const& sheet)
{
    // Captures the path between the brackets, so "url(:/images/a.png)" gives ":/images/a.png". A
    // quoted path, or one outside :/images/, is not found.
    static const QRegularExpression url(QStringLiteral("url\\((:/images/[^)]*)\\)"));
    QStringList urls;
    for (QRegularExpressionMatch const& match : url.globalMatch(sheet))
        urls.append(match.captured(1));
    // An image used by several rules counts once, which the fixed number in imagesExist() depends
    // on.
    urls.removeDuplicates();
    return urls;
}

// A window with the standard widgets that the sheet shapes most.
std::unique_ptr<QWidget> sampleWindow()
{
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    auto* checked = new QCheckBox(QStringLiteral("Checked"));
    checked->setChecked(true);
    // A box both checked and disabled takes a different image from the enabled one, so each state
    // needs a widget of its own.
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
    auto* table = new TableView;
    table->setModel(new TableModel(true));
    // The list type is spelled out because the pointers have different classes and no common type
    // could be deduced. addWidget() makes each widget a child of the window, which then deletes
    // it.
    for (QWidget* widget : std::initializer_list<QWidget*> {checked, checkedDisabled, combo, new QSpinBox,
                                                            new QDoubleSpinBox, search, tabs, table, new QTreeView})
        layout->addWidget(widget);
    return window;
}

} // namespace

class TestStyleSheet : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each row, also when a check failed and left the test function
    // early. Passing nullptr installs Qt's default message handler.
    void cleanup()
    {
        qApp->setStyleSheet(QString());
        qInstallMessageHandler(nullptr);
    }

    // Qt Test does not run a slot ending in "_data" as a test, so this serves merely as a shared
    // source of rows.
    void themes_data()
    {
        QTest::addColumn<QString>("theme");
        for (char const* name : {"Dark", "Light", "Dracula", "Solarized Dark", "Solarized Light"})
            QTest::newRow(name) << name;
    }

    // Rows are looked up by the name of the test plus "_data", so each test that uses the themes
    // needs a forwarding slot like this.
    void sheetParses_data() { themes_data(); }
    void sheetParses()
    {
        QFETCH(QString, theme);
        // The list outlives a single row, so messages of the previous theme have to go first. The
        // handler is installed before the sheet is set, because Qt reports a sheet that it cannot
        // parse as a warning.
        warnings.clear();
        qInstallMessageHandler(collectWarnings);
        qApp->setStyleSheet(Theme(theme).getStyleSheet());
        const std::unique_ptr<QWidget> window = sampleWindow();
        window->resize(400, 600);
        // Renders the window without showing it. This polishes the children and draws them, so
        // warnings that arise when rules are applied to a widget are caught too.
        window->grab();
        qInstallMessageHandler(nullptr);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void imagesExist_data() { themes_data(); }
    void imagesExist()
    {
        QFETCH(QString, theme);
        // The count is of different paths: 2 check marks, 1 combo box, 2 spin-box buttons, 1
        // search glass and 2 branch marks make 8. A sheet that gains or loses an image needs the
        // number changed.
        const QStringList urls = imageUrls(Theme(theme).getStyleSheet());
        // Check mark twice (checked, checked and disabled), combo box, two
        // spin-box buttons, search glass and two branch marks.
        QCOMPARE(urls.size(), 8);
        for (QString const& url : urls) {
            QVERIFY2(QFile::exists(url), qPrintable(url));
            // Existence shows that the path is in the resources; loading it also shows that the
            // data decodes as an image.
            QVERIFY2(!QImage(url).isNull(), qPrintable(url));
        }
    }

    void colourPropertiesFollowTheme_data() { themes_data(); }
    void colourPropertiesFollowTheme()
    {
        QFETCH(QString, theme);
        const Theme colours(theme);
        qApp->setStyleSheet(colours.getStyleSheet());

        // The grid and its frozen strips are selected by their common base.
        TableView table;
        // Properties set from a style sheet reach a widget when it is polished, which normally
        // happens on first show. These widgets are never shown, so without this call they would
        // keep their initial colours.
        table.ensurePolished();
        QCOMPARE(table.property("highlightedLineColor").value<QColor>(), colours.highlightedLineColor);
        QCOMPARE(table.property("cellBorderColor").value<QColor>(), colours.cellBorderColor);

        FrozenTableView strip;
        strip.ensurePolished();
        QCOMPARE(strip.property("cellBorderColor").value<QColor>(), colours.cellBorderColor);

        ToggleButton toggle;
        toggle.ensurePolished();
        QCOMPARE(toggle.property("trackTrueColor").value<QColor>(), colours.toggleTrackTrueColor);
        QCOMPARE(toggle.property("trackFalseColor").value<QColor>(), colours.toggleTrackFalseColor);
        QCOMPARE(toggle.property("thumbTrueColor").value<QColor>(), colours.toggleThumbTrueColor);
        QCOMPARE(toggle.property("thumbFalseColor").value<QColor>(), colours.toggleThumbFalseColor);

        PrintPreviewWidget preview(&pdfPrinter());
        preview.ensurePolished();
        // The navigation buttons are expected to share the colour of checked boxes.
        QCOMPARE(preview.property("navButtonColor").value<QColor>(), colours.checkBoxCheckedColor);
    }

    // Every program widget class the sheet selects carries its own class name,
    // and the sheet does select it.
    void programClassesCarryTheirNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        // Each row holds a factory, so a widget is built when its row runs and not while the table
        // is filled. The lambdas are wrapped explicitly because streamed data must have the exact
        // type of the column, and each lambda has a type of its own.
        QTest::addColumn<std::function<QWidget*()>>("make");
        QTest::newRow("TLCornerButton") << QByteArray("TLCornerButton")
                                        << std::function<QWidget*()>([] { return new TLCornerButton; });
        QTest::newRow("Launcher") << QByteArray("Launcher")
                                  << std::function<QWidget*()>([] { return new Launcher(Settings()); });
        QTest::newRow("OptionListWidget")
            << QByteArray("OptionListWidget") << std::function<QWidget*()>([] { return new OptionListWidget; });
        QTest::newRow("ListWidget") << QByteArray("ListWidget")
                                    << std::function<QWidget*()>([] { return new ListWidget; });
        QTest::newRow("PrevOptionWidget")
            << QByteArray("PrevOptionWidget")
            << std::function<QWidget*()>([] { return new PrevOptionWidget(QString(), QString()); });
        QTest::newRow("SideButton") << QByteArray("SideButton")
                                    << std::function<QWidget*()>([] { return new SideButton; });
        QTest::newRow("FindReplaceWidget")
            << QByteArray("FindReplaceWidget") << std::function<QWidget*()>([] { return new FindReplaceWidget; });
        QTest::newRow("FindResultsWidget")
            << QByteArray("FindResultsWidget") << std::function<QWidget*()>([] { return new FindResultsWidget; });
        QTest::newRow("SideBar") << QByteArray("SideBar") << std::function<QWidget*()>([] {
            // Static, so that the object still exists after the factory returns and for as long as
            // the side bar lives. A plain local would be destroyed at the return.
            static Commands commands;
            return new SideBar(commands);
        });
        QTest::newRow("ProgressDialog") << QByteArray("ProgressDialog") << std::function<QWidget*()>([] {
            return new ProgressDialog(QString(), QString(), 0, 100);
        });
        QTest::newRow("SearchEdit") << QByteArray("SearchEdit")
                                    << std::function<QWidget*()>([] { return new SearchEdit; });
        QTest::newRow("ToggleButton") << QByteArray("ToggleButton")
                                      << std::function<QWidget*()>([] { return new ToggleButton; });
        QTest::newRow("FramelessGroupBox")
            << QByteArray("FramelessGroupBox") << std::function<QWidget*()>([] { return new FramelessGroupBox; });
        QTest::newRow("TitlelessGroupBox")
            << QByteArray("TitlelessGroupBox") << std::function<QWidget*()>([] { return new TitlelessGroupBox; });
        QTest::newRow("ChangelogWindow") << QByteArray(
            "ChangelogWindow") << std::function<QWidget*()>([] { return new ChangelogWindow(Settings(), nullptr); });
        QTest::newRow("FileExtensionsWidget")
            << QByteArray("FileExtensionsWidget")
            << std::function<QWidget*()>([] { return new FileExtensionsWidget(Settings(), {}); });
        QTest::newRow("ImportWindow") << QByteArray(
            "ImportWindow") << std::function<QWidget*()>([] { return new ImportWindow(Settings(), QString(), {}); });
        QTest::newRow("AnalysisTableView")
            << QByteArray("AnalysisTableView") << std::function<QWidget*()>([] { return new AnalysisTableView; });
        QTest::newRow("AnalysisHeaderWidget")
            << QByteArray("AnalysisHeaderWidget")
            << std::function<QWidget*()>([] { return new AnalysisHeaderWidget(Axis::HORIZONTAL); });
        QTest::newRow("FileAnalysisWindow")
            << QByteArray("FileAnalysisWindow")
            << std::function<QWidget*()>([] { return new FileAnalysisWindow(nullptr, Settings()); });
        QTest::newRow("UniqueValuesWidget")
            << QByteArray("UniqueValuesWidget")
            << std::function<QWidget*()>([] { return new UniqueValuesWidget(nullptr, Settings()); });
        QTest::newRow("PivotTable") << QByteArray("PivotTable")
                                    << std::function<QWidget*()>([] { return new PivotTable; });
        QTest::newRow("ColumnListTableWidget") << QByteArray("ColumnListTableWidget")
                                               << std::function<QWidget*()>([] { return new ColumnListTableWidget; });
        QTest::newRow("EnableCheckBox") << QByteArray("EnableCheckBox")
                                        << std::function<QWidget*()>([] { return new EnableCheckBox; });
        QTest::newRow("DeleteButton") << QByteArray("DeleteButton")
                                      << std::function<QWidget*()>([] { return new DeleteButton; });
        QTest::newRow("PrintPreviewWidget")
            << QByteArray("PrintPreviewWidget")
            << std::function<QWidget*()>([] { return new PrintPreviewWidget(&pdfPrinter()); });
    }
    void programClassesCarryTheirNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(std::function<QWidget*()>, make);
        // The factory hands over a bare pointer without a parent, so the test owns the widget and
        // deletes it at the end of the row.
        const std::unique_ptr<QWidget> widget(make());
        // A class without Q_OBJECT would report the name of its nearest base that has it, and a
        // type selector with its own name would then not match it.
        QCOMPARE(QByteArray(widget->metaObject()->className()), name);
        // The name has to stand alone. For "ListWidget" the text "OptionListWidget {" does not
        // match, because an "n" precedes the name, whereas "ListWidget::item" does. A selector
        // written with a leading dot is not found either.
        const QRegularExpression selector(QStringLiteral("(^|[\\s,}])%1[\\s,{:]").arg(QString::fromLatin1(name)));
        QVERIFY(Theme(QStringLiteral("Light")).getStyleSheet().contains(selector));
    }

    void standardWidgetsTakeThemeColours()
    {
        const Theme colours(QStringLiteral("Solarized Dark"));
        qApp->setStyleSheet(colours.getStyleSheet());
        const std::unique_ptr<QWidget> window = sampleWindow();
        window->resize(200, 200);
        // The size is read from the image below because a high-density screen or the layout's
        // minimum size can make it larger than 200 by 200. At exactly that size the pixel is (198,
        // 198), which shows the window itself as long as the layout margin is at least two pixels
        // wide. Comparing by name() ignores the alpha value.
        const QImage image = window->grab().toImage();
        // The window background is background1Color.
        QCOMPARE(QColor(image.pixel(image.width() - 2, image.height() - 2)).name(), colours.background1Color.name());
    }
};

// With the widgets module in use this creates a QApplication before the tests run, which qApp and
// the widgets above require.
QTEST_MAIN(TestStyleSheet)
#include "tst_stylesheet.moc"
