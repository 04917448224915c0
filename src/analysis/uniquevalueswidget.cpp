#include "uniquevalueswidget.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include <QtCore/QHash>
#include <QtCore/QReadLocker>
#include <QtCore/QThread>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "analysisbuttonbar.h"
#include "analysisroom.h"
#include "analysisstep.h"
#include "analysistablemodel.h"
#include "analysistableview.h"
#include "colors.h"
#include "columntexts.h"
#include "framelessgroupbox.h"
#include "memoryguard.h"
#include "memorymessage.h"
#include "naturalsortkey.h"
#include "numbertext.h"
#include "tablemodel.h"
#include "togglebutton.h"
#include "togglebuttonbase.h"

namespace {

constexpr int kValueColumn = 0;
constexpr int kCountColumn = 1;
constexpr int kPercentColumn = 2;
constexpr int kHistogramColumn = 3;
constexpr int kNumValueGridColumns = 4;

constexpr QChar kUpArrow(0x2191);
constexpr QChar kDownArrow(0x2193);

// Counts the distinct cell texts of a column by their exact bytes: an open
// addressing hash over one flat list of entries, both sized for the column
// at the start, so that a column of a million distinct values costs no
// allocation and no rehash per value, and a column of ten touches a few
// pages only. Bytes that are views into the table's storage are kept as
// views (the caller holds the table's lock as long as it reads them); others
// are copied once into large blocks.
class DistinctTextCounter {
public:
    struct Entry {
        char const* data = nullptr;
        std::uint32_t size = 0;
        std::int32_t count = 0;

        std::string_view bytes() const { return {data, size}; }
    };

    explicit DistinctTextCounter(std::size_t cells)
    {
        std::size_t slot_count = 1024;
        while (slot_count < cells * 2)
            slot_count *= 2;
        m_mask = slot_count - 1;
        // Zeroed by the system page by page as the probes reach them.
        m_slots.reset(static_cast<std::uint32_t*>(std::calloc(slot_count, sizeof(std::uint32_t))));
        if (!m_slots)
            throw std::bad_alloc();
        m_entries.reserve(cells);
    }

    void add(std::string_view bytes, bool lasting)
    {
        std::size_t const hash = std::hash<std::string_view> {}(bytes);
        for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            std::uint32_t const slot = m_slots.get()[at];
            if (slot == 0) {
                m_slots.get()[at] = std::uint32_t(m_entries.size() + 1);
                char const* const data = lasting ? bytes.data() : keep(bytes);
                m_entries.push_back({data, std::uint32_t(bytes.size()), 1});
                m_textBytes += std::int64_t(bytes.size());
                return;
            }
            Entry& entry = m_entries[slot - 1];
            if (entry.bytes() == bytes) {
                ++entry.count;
                return;
            }
        }
    }

    // The distinct texts found so far, and their bytes in all.
    std::int64_t size() const { return std::int64_t(m_entries.size()); }
    std::int64_t textBytes() const { return m_textBytes; }
    // The memory the counter holds now. Its hash and its entries are
    // reserved for a column of distinct texts, but the system gives a page
    // only once it is written: each new text writes one entry and at most
    // one page of the hash.
    std::int64_t heldBytes() const
    {
        constexpr std::int64_t page = 4096;
        std::int64_t const hash = std::int64_t(m_mask + 1) * std::int64_t(sizeof(std::uint32_t));
        return std::min(hash, size() * page) + size() * std::int64_t(sizeof(Entry))
            + std::int64_t(m_blocks.size()) * std::int64_t(kBlockSize);
    }

    // The entries, once counting is over; the hash is dropped.
    std::vector<Entry>& entries()
    {
        m_slots.reset();
        return m_entries;
    }

private:
    static constexpr std::size_t kBlockSize = std::size_t(1) << 20;

    struct FreeSlots {
        void operator()(std::uint32_t* table) const { std::free(table); }
    };

    char const* keep(std::string_view bytes)
    {
        if (bytes.size() > kBlockSize / 4) {
            // A long text gets a block of its own, so that the open block
            // keeps its free room.
            m_blocks.push_back(std::make_unique<char[]>(bytes.size()));
            std::memcpy(m_blocks.back().get(), bytes.data(), bytes.size());
            return m_blocks.back().get();
        }
        if (!m_current || bytes.size() > kBlockSize - m_used) {
            m_blocks.push_back(std::make_unique<char[]>(kBlockSize));
            m_current = m_blocks.back().get();
            m_used = 0;
        }
        char* const at = m_current + m_used;
        std::memcpy(at, bytes.data(), bytes.size());
        m_used += bytes.size();
        return at;
    }

    std::unique_ptr<std::uint32_t, FreeSlots> m_slots; // entry index + 1; 0: free
    std::size_t m_mask = 0;
    std::vector<Entry> m_entries;
    std::int64_t m_textBytes = 0;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_current = nullptr;
    std::size_t m_used = 0;
};

// A distinct text of a count while the list is put in order. Texts with
// other than ASCII bytes are decoded before the sort, which compares them as
// UTF-16; ASCII ones compare as their bytes, in the same order, and are made
// into texts afterwards, in list order.
struct SortableText {
    std::string_view bytes;
    // An ASCII text's first eight bytes, the first one highest: most
    // comparisons of two texts decide on it.
    std::uint64_t prefix;
    std::int32_t count;
    std::int32_t decoded; // index into the decoded texts; -1 for an ASCII text
};

// About the most memory a count holds beside the table once its counter has
// found `distinct` texts of `bytes` UTF-8 bytes in all, the counter holding
// counterBytes: the list of values (a record and a text each, a UTF-16 unit
// for each byte, as nearly every text is ASCII) stays throughout; the counter
// and the records of the sort go before the grid is made, four cells a row,
// with what its view keeps for a row (its row header's section, about 8
// bytes), but the allocator keeps up to some 32 MiB of what they freed (it
// gives back at once only blocks larger than that). Measured with a column
// of a million and of five million distinct texts.
std::int64_t countBytes(std::int64_t counterBytes, std::int64_t distinct, std::int64_t bytes)
{
    if (distinct <= 0)
        return counterBytes;
    constexpr std::int64_t view_row = 8;
    constexpr std::int64_t allocator_kept = std::int64_t(32) << 20;
    std::int64_t const values = distinct
        * (std::int64_t(sizeof(UniqueValuesWidget::UniqueValue)) + AnalysisColumns::textBytes(bytes / distinct));
    std::int64_t const sorting = counterBytes + distinct * std::int64_t(sizeof(SortableText));
    std::int64_t const grid =
        distinct * (kNumValueGridColumns * std::int64_t(sizeof(AnalysisTableModel::CellData)) + view_row);
    return values + std::max(sorting, grid + std::min(sorting, allocator_kept));
}

bool isAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The texts of counts in the locale's form: counts repeat (a column of
// distinct values counts 1 a million times), so each text is made once and
// shared by every cell that shows it.
class CountTexts {
public:
    explicit CountTexts(bool group)
        : m_group(group)
    {
    }
    QString const& text(int count)
    {
        auto it = m_texts.find(count);
        if (it == m_texts.end())
            it = m_texts.insert(count, Utilities::convertNumberToString(count, m_group));
        return *it;
    }

private:
    bool m_group;
    QHash<int, QString> m_texts;
};

} // namespace

UniqueValuesWidget::UniqueValuesWidget(TableModel* model, Settings settings, QWidget* parent)
    : QWidget(parent)
    , table_model(model)
    , settings(std::move(settings))
{
    setupWidget();
}

UniqueValuesWidget::UniqueValuesWidget(TableModel* model, UniqueValuesWidget::ColumnRangeType type, Settings settings,
                                       QWidget* parent)
    : UniqueValuesWidget(model, std::move(settings), parent)
{
    populateTableWithValues(type);
}

// ---- Counting -----------------------------------------------------------------

void UniqueValuesWidget::populateTableWithValues(UniqueValuesWidget::ColumnRangeType)
{
    populateTableWithValues(table_model->mainCell.col);
}

bool UniqueValuesWidget::runUnlessOutOfMemory(QString const& action, std::function<void()> const& step)
{
    return MemoryMessage::runUnlessOutOfMemory(this, settings.getTheme(), action, step);
}

void UniqueValuesWidget::populateTableWithValues(int counted_column)
{
    runUnlessOutOfMemory(QStringLiteral("count these values"), [&] {
        // Counted, and its grid made aside, before anything shown changes: a
        // count or a grid that the system refuses memory leaves the panel
        // as it was. A large column is counted, and its grid made, beside
        // the window; a count that is stopped leaves the panel as it was too.
        std::vector<UniqueValue> values;
        std::int32_t largest = 0;
        bool const exclude_empty = excludeEmptyCells();
        bool const group = useThousandsSeparators();
        QThread* const home = thread();
        // With the window, when it was made for this count.
        std::int64_t const window = AnalysisRoom::freshWindowBytes();
        std::unique_ptr<AnalysisTableModel> grid;
        if (!AnalysisStep::run(*table_model, QStringLiteral("Counting values..."), [&](std::atomic<bool> const& stop) {
                countValues(counted_column, exclude_empty, window, stop, values, largest);
                if (stop.load())
                    return;
                // Made on this thread, which its own signals stay on, and
                // handed to the panel's thread once filled.
                auto made = std::make_unique<AnalysisTableModel>();
                made->setColumnCount(kNumValueGridColumns);
                made->setRowCount(int(values.size()));
                if (!writeRows(
                        *made, values, largest,
                        [](double percentage) { return Utilities::convertNumberToString(percentage, false); }, &stop))
                    return;
                writeCountTexts(*made, values, group);
                made->moveToThread(home);
                grid = std::move(made);
            }))
            return;
        QString counted_title;
        table_model->getColumnLabel(counted_title, counted_column);
        try {
            grid_model->swapRows(*grid);
        } catch (...) {
            // The view could not take the new rows: it gets the old ones
            // back.
            grid_model->swapRows(*grid);
            throw;
        }

        unique_values = std::move(values);
        largest_count = largest;
        column = counted_column;
        title = std::move(counted_title);
        grid_model->setColumnSelectable(kHistogramColumn, false);
        setHeaderTexts();
        if (unique_values.empty())
            return;

        grid_view->show();
        QAbstractItemView const* view = grid_view;
        grid_view->setColumnWidth(kValueColumn, std::max(view->sizeHintForColumn(kValueColumn) + 50, 80));
        grid_view->setColumnWidth(kCountColumn, std::max(view->sizeHintForColumn(kCountColumn) + 30, 70));
        grid_view->setColumnWidth(kPercentColumn, std::max(view->sizeHintForColumn(kPercentColumn) + 30, 80));
        grid_view->setColumnWidth(kHistogramColumn, 250);

        // The grid was made with the count texts of the switch's setting.
        countColumnWritten();
        grid_view->show();
    });
}

void UniqueValuesWidget::countValues(int counted_column, bool excludeEmpty, std::int64_t besideBytes,
                                     std::atomic<bool> const& stop, std::vector<UniqueValue>& values,
                                     std::int32_t& largest) const
{
    values.clear();
    largest = 0;
    TableData const& table = table_model->tableData;
    QReadLocker lock(&table.tableLock());
    int const rows = table.numModelRowsLocked();
    // Set by the GUI thread only, which waits while this runs.
    int const first_row = std::max(table_model->numVisibleHeaderRows, 0);
    if (rows <= 0 || first_row >= rows)
        return;

    // Counted by exact text, straight from the column's bytes: a hash from
    // each distinct text to its count, so that only the distinct texts are
    // sorted afterwards. (Runs over a sort by the natural cell ordering would
    // merge texts it holds equivalent, such as "a7" and "a07".) The read
    // lock stays until the list holds texts of its own: the counter keeps
    // views into the table's storage.
    // What the count will hold grows with the distinct texts, which only
    // the count finds: it is weighed as they are found, every so many of
    // them and once more at the end, against the memory there was at the
    // start less what other running steps take meanwhile (its claim tells
    // them what the count holds), and a count that would not fit stops
    // before its list is made.
    MemoryGuard::Claim claim;
    claim.availableBytes();
    // The first weighings come early, every few texts more, so that a count
    // refused at its start has taken little; then every so many texts.
    constexpr std::int64_t weighing_step = std::int64_t(1) << 16;
    std::int64_t next_weighing = 1024;
    DistinctTextCounter counter(std::size_t(rows - first_row));
    auto const weigh = [&] {
        std::int64_t const count_bytes =
            besideBytes + countBytes(counter.heldBytes(), counter.size(), counter.textBytes());
        if (!claim.fits(count_bytes, count_bytes))
            throw std::bad_alloc();
    };
    weigh();
    std::int64_t empty = 0;
    // The loop of AnalysisColumns::forEachCellUtf8Locked, with looks at the
    // stop flag: a stopped count hands back no list.
    bool const inside = counted_column >= 0 && counted_column < table.numModelColsLocked();
    std::string scratch;
    int next_look = first_row + AnalysisStep::kRowsPerLook;
    for (int row = first_row; row < rows; ++row) {
        if (row == next_look) {
            if (stop.load())
                return;
            AnalysisStep::progress(row - first_row, rows - first_row, 0.0f, 0.9f);
            next_look += AnalysisStep::kRowsPerLook;
        }
        std::string_view const bytes =
            inside ? table.getValueModelUtf8Locked(row, counted_column, scratch) : std::string_view();
        if (bytes.empty()) {
            ++empty;
            continue;
        }
        counter.add(bytes, bytes.data() != scratch.data());
        if (counter.size() >= next_weighing) {
            weigh();
            next_weighing = std::min(next_weighing * 2, next_weighing + weighing_step);
        }
    }
    weigh();
    if (stop.load())
        return;
    if (excludeEmpty)
        empty = 0;
    std::vector<DistinctTextCounter::Entry>& entries = counter.entries();

    std::vector<QString> decoded;
    std::vector<SortableText> sorted;
    sorted.reserve(entries.size());
    for (DistinctTextCounter::Entry const& entry : entries) {
        std::string_view const bytes = entry.bytes();
        if (isAscii(bytes)) {
            std::uint64_t prefix = 0;
            for (std::size_t i = 0; i < 8; ++i)
                prefix = (prefix << 8) | (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
            sorted.push_back({bytes, prefix, entry.count, -1});
        } else {
            sorted.push_back({bytes, 0, entry.count, std::int32_t(decoded.size())});
            decoded.push_back(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        }
    }
    entries = {};
    auto const latin1 = [](std::string_view bytes) { return QLatin1StringView(bytes.data(), qsizetype(bytes.size())); };
    // Descending by UTF-16 code units, case-sensitive.
    std::sort(sorted.begin(), sorted.end(), [&](SortableText const& a, SortableText const& b) {
        if (a.decoded < 0 && b.decoded < 0)
            return a.prefix != b.prefix ? a.prefix > b.prefix : a.bytes.compare(b.bytes) > 0;
        if (a.decoded < 0)
            return QStringView(decoded[std::size_t(b.decoded)]).compare(latin1(a.bytes)) < 0;
        if (b.decoded < 0)
            return QStringView(decoded[std::size_t(a.decoded)]).compare(latin1(b.bytes)) > 0;
        return QStringView(decoded[std::size_t(a.decoded)]).compare(QStringView(decoded[std::size_t(b.decoded)])) > 0;
    });

    values.reserve(sorted.size() + 1);
    std::int64_t counted = empty;
    for (SortableText const& entry : sorted) {
        counted += entry.count;
        if (entry.decoded < 0) {
            values.push_back(
                {QString::fromLatin1(entry.bytes.data(), qsizetype(entry.bytes.size())), entry.count, 0.0});
            continue;
        }
        // Different bytes can decode to one text (two malformed UTF-8
        // sequences both read as U+FFFD): one text, one row. No ASCII text
        // equals a decoded one.
        QString& text = decoded[std::size_t(entry.decoded)];
        if (!values.empty() && values.back().value == text)
            values.back().count += entry.count;
        else
            values.push_back({std::move(text), entry.count, 0.0});
    }
    lock.unlock();
    // The empty text, the smallest, comes last.
    if (empty > 0)
        values.push_back({QString(), std::int32_t(empty), 0.0});
    if (counted == 0) {
        values.clear();
        return;
    }

    for (UniqueValue& entry : values) {
        entry.percentage = double(entry.count) * 100.0 / double(counted);
        largest = std::max(largest, entry.count);
    }
}

template <typename PercentText>
bool UniqueValuesWidget::writeRows(AnalysisTableModel& grid, std::vector<UniqueValue> const& values,
                                   std::int32_t largest, PercentText&& percentText, std::atomic<bool> const* stop)
{
    // Rows of one count share their count, percent and bar: each text is made
    // once per count and shared, which keeps a list of a million distinct
    // values small.
    struct CountCells {
        QString count;
        QString percent;
        double bar = 0.0;
    };
    QHash<int, CountCells> by_count;
    int const rows = std::min(grid.rowCount(), int(values.size()));
    for (int row = 0; row < rows; ++row) {
        if (stop && row % AnalysisStep::kRowsPerLook == 0 && row > 0) {
            if (stop->load())
                return false;
            AnalysisStep::progress(row, rows, 0.9f, 1.0f);
        }
        UniqueValue const& entry = values[std::size_t(row)];
        auto cells = by_count.find(entry.count);
        if (cells == by_count.end()) {
            float const bar = largest > 0 ? float(entry.count) / float(largest) : 0.0f;
            cells = by_count.insert(entry.count,
                                    CountCells {QString::number(entry.count), percentText(entry.percentage), bar});
        }
        grid.setData(grid.index(row, kValueColumn), entry.value, Qt::EditRole);
        grid.setData(grid.index(row, kCountColumn), cells->count, Qt::EditRole);
        grid.setData(grid.index(row, kPercentColumn), cells->percent, Qt::EditRole);
        grid.setData(grid.index(row, kHistogramColumn), cells->bar, AnalysisTableModel::PercentRole);
    }
    return true;
}

void UniqueValuesWidget::writeCountTexts(AnalysisTableModel& grid, std::vector<UniqueValue> const& values, bool group)
{
    CountTexts texts(group);
    for (std::size_t row = 0; row < values.size(); ++row)
        grid.setData(grid.index(int(row), kCountColumn), texts.text(values[row].count), Qt::EditRole);
}

void UniqueValuesWidget::refreshCountColumn()
{
    if (!grid_model || grid_model->rowCount() < int(unique_values.size()) || grid_model->columnCount() < 2)
        return;
    writeCountTexts(*grid_model, unique_values, useThousandsSeparators());
    countColumnWritten();
}

void UniqueValuesWidget::countColumnWritten()
{
    // The cells were written without signals: the view learns of them here,
    // also when a sort or a recount leaves the grid's shape as it was.
    grid_model->notifyAllDataChanged();
    fitSizesToContents();
    fitSizesToContents();
}

void UniqueValuesWidget::setHeaderTexts()
{
    grid_model->setHeaderData(
        Qt::Horizontal,
        QList<QString> {title, QStringLiteral("Count"), QStringLiteral("Percent"), QStringLiteral("Histogram")});
}

// ---- Sorting ------------------------------------------------------------------

void UniqueValuesWidget::sortColumn(int sorted_column)
{
    runUnlessOutOfMemory(QStringLiteral("sort these values"), [&] {
        bool const descending = sorted_column == sort_column && sort_direction == kAscending;
        // Stable: the natural ordering of texts is no strict weak ordering,
        // and equal keys keep the order they had. The order by value is
        // found before anything changes: its keys take memory in proportion
        // to the list, and a sort that the system refuses it leaves the
        // list, its order and the header as they were.
        std::vector<std::size_t> order;
        if (sorted_column == kValueColumn) {
            bool const case_sensitive = settings.getValueBool(SettingType::CASE_SENSITIVE_SORTING);
            std::vector<NaturalSortKey> keys;
            keys.reserve(unique_values.size());
            for (UniqueValue const& entry : unique_values)
                keys.emplace_back(entry.value, case_sensitive);
            order.resize(unique_values.size());
            std::iota(order.begin(), order.end(), std::size_t(0));
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return keys[a].lessThan(keys[b], descending); });
        }
        std::vector<UniqueValue> sorted;
        sorted.reserve(order.size());

        sort_column = sorted_column;
        sort_direction = descending ? kDescending : kAscending;
        QChar const marker = descending ? kDownArrow : kUpArrow;
        setHeaderTexts();
        switch (sorted_column) {
        case kValueColumn:
            for (std::size_t at : order)
                sorted.push_back(std::move(unique_values[at]));
            unique_values = std::move(sorted);
            break;
        // A stable sort that finds no room for its buffer sorts in place.
        case kCountColumn:
            std::stable_sort(unique_values.begin(), unique_values.end(),
                             [descending](UniqueValue const& a, UniqueValue const& b) {
                                 return descending ? a.count > b.count : a.count < b.count;
                             });
            break;
        case kPercentColumn:
        case kHistogramColumn:
            std::stable_sort(unique_values.begin(), unique_values.end(),
                             [descending](UniqueValue const& a, UniqueValue const& b) {
                                 return descending ? a.percentage > b.percentage : a.percentage < b.percentage;
                             });
            break;
        default:
            break;
        }

        if (sorted_column >= 0 && sorted_column < kNumValueGridColumns) {
            QString const text = grid_model->headerData(sorted_column, Qt::Horizontal).toString();
            grid_model->setHeaderData(sorted_column, Qt::Horizontal, QStringLiteral("%1 %2").arg(text, QString(marker)),
                                      Qt::EditRole);
        }
        writeRows(*grid_model, unique_values, largest_count,
                  [](double percentage) { return QString::number(percentage, 'g', 6); });
        refreshCountColumn();
    });
}

// ---- Filters ------------------------------------------------------------------

void UniqueValuesWidget::filterInSelectedValues()
{
    emitFilterOfSelectedValues(QString(), QStringLiteral("|"));
}

void UniqueValuesWidget::filterOutSelectedValues()
{
    emitFilterOfSelectedValues(QStringLiteral("!"), QStringLiteral("&"));
}

void UniqueValuesWidget::emitFilterOfSelectedValues(QString const& prefix, QString const& joiner)
{
    if (!column)
        return;
    // The terms grow with the values selected, a million of them after a
    // Select All of a column of distinct values.
    FilterData filter;
    bool made = false;
    runUnlessOutOfMemory(QStringLiteral("filter by these values"), [&] {
        QStringList terms;
        for (int row : grid_view->getSelectedRows()) {
            if (row < 0 || std::size_t(row) >= unique_values.size())
                continue;
            terms << prefix + Utilities::applyEscapeCharsToFilterStr(unique_values[std::size_t(row)].value.toLower());
        }
        if (terms.isEmpty())
            return;
        filter.range =
            Range(table_model->tableData.getRawFromModelCol(*column, false), RangeType::COLUMN, RangeIndexType::RAW);
        filter.filter_string = terms.join(joiner);
        filter.convertFilterStrToRegexList();
        made = true;
    });
    if (made)
        emit includeFilterInListSignal(filter);
}

void UniqueValuesWidget::removeFilter()
{
    if (!column)
        return;
    emit removeFilterSignal(Range(*column, RangeType::COLUMN, RangeIndexType::MODEL));
}

// ---- Options and display ------------------------------------------------------

bool UniqueValuesWidget::useThousandsSeparators() const
{
    return use_thousands_separators && use_thousands_separators->toggle_switch->isChecked();
}

bool UniqueValuesWidget::excludeEmptyCells() const
{
    return exclude_empty_cells && exclude_empty_cells->toggle_switch->isChecked();
}

void UniqueValuesWidget::setUseThousandsSeparators(bool use, bool refresh)
{
    if (!use_thousands_separators)
        return;
    blockSignals(true);
    use_thousands_separators->toggle_switch->setChecked(use);
    if (refresh)
        refreshCountColumn();
    blockSignals(false);
}

void UniqueValuesWidget::setExcludeEmptyCells(bool exclude, bool refresh)
{
    if (!exclude_empty_cells)
        return;
    blockSignals(true);
    exclude_empty_cells->toggle_switch->setChecked(exclude);
    // Before the first count there is no column to count again.
    if (refresh && column)
        populateTableWithValues(*column);
    blockSignals(false);
}

void UniqueValuesWidget::propagateSettings(Settings settings)
{
    this->settings = std::move(settings);
    setTheme(this->settings.getTheme());
}

void UniqueValuesWidget::setTheme(Theme theme)
{
    background_color = theme.background1Color;
    histogram_bar_color = theme.histogramBarColor;
}

void UniqueValuesWidget::fitSizesToContents()
{
    QHeaderView* top = grid_view->horizontalHeader();
    QHeaderView* side = grid_view->verticalHeader();
    int const rows = grid_model->rowCount();
    int const columns = grid_model->columnCount();
    // The headers' own sizes are only laid out once the view is shown, so
    // their size hints stand in for them.
    int const top_height = top->isHidden() ? 0 : std::max(top->height(), top->sizeHint().height());
    int const side_width = side->isHidden() ? 0 : std::max(side->width(), side->sizeHint().width());

    int height = top_height + (rows > 0 ? side->sectionPosition(rows - 1) + side->sectionSize(rows - 1) + 1 : 0);
    if (rows == 0)
        height += 1;
    QScreen const* screen = QGuiApplication::primaryScreen();
    int const available = screen ? int(screen->availableGeometry().height() * 0.95) : height;
    grid_view->setMaximumHeight(std::min(height, available));

    int const width =
        side_width + (columns > 0 ? top->sectionPosition(columns - 1) + top->sectionSize(columns - 1) + 1 : 0) + 9;
    grid_view->setFixedWidth(width);
}

// ---- Buttons and forwarding -------------------------------------------------

void UniqueValuesWidget::onCopy()
{
    grid_view->onCopy();
}

void UniqueValuesWidget::onSelectAll()
{
    grid_view->onSelectAll();
}

void UniqueValuesWidget::onCopyAllButtonClicked()
{
    grid_view->copyTableToClipboard(false);
}

void UniqueValuesWidget::onCopySelectedButtonClicked()
{
    grid_view->copySelectedCellsToClipboard();
}

void UniqueValuesWidget::onRefreshSameColsButtonClicked()
{
    // Before the first count there is no column to count again.
    if (column)
        populateTableWithValues(*column);
}

void UniqueValuesWidget::onRefreshSelColsButtonClicked()
{
    populateTableWithValues(SELECTED_COLUMNS);
}

void UniqueValuesWidget::onFilterInSelValsButtonClicked()
{
    filterInSelectedValues();
}

void UniqueValuesWidget::onFilterOutSelValsButtonClicked()
{
    filterOutSelectedValues();
}

void UniqueValuesWidget::onRemoveFilterButtonClicked()
{
    removeFilter();
}

void UniqueValuesWidget::onHorizontalSectionDoubleClicked(int col)
{
    sortColumn(col);
}

void UniqueValuesWidget::closeEvent(QCloseEvent* event)
{
    emit destroyedSignal();
    event->accept();
}

// ---- Layout -------------------------------------------------------------------

void UniqueValuesWidget::setupWidget()
{
    setAttribute(Qt::WA_StyledBackground);
    float const dpi = Utilities::getDpiScalingFactor();

    grid_model = new AnalysisTableModel(this);
    grid_view = new AnalysisTableView(this);
    grid_view->showPanelGrid(grid_model);
    grid_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setVerticalStretch(255);
    grid_view->setSizePolicy(policy);
    grid_model->setColumnCount(kNumValueGridColumns);
    grid_model->setRowCount(1);

    // The grid keeps to the top left of its container.
    auto* grid_container = new QWidget(this);
    auto* column_layout = new QVBoxLayout;
    column_layout->setContentsMargins(0, 0, 0, 0);
    column_layout->addWidget(grid_view);
    column_layout->addStretch();
    auto* row_layout = new QHBoxLayout;
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->addLayout(column_layout);
    row_layout->addStretch();
    grid_container->setLayout(row_layout);

    const QFont header_font(QStringLiteral("Lucida Sans Unicode"), static_cast<int>(10 / dpi));
    grid_view->horizontalHeader()->setFont(header_font);
    grid_view->verticalHeader()->setFont(header_font);
    QFont cell_font = grid_view->font();
    cell_font.setPointSize(static_cast<int>(10 / dpi));
    grid_model->font = cell_font;

    auto* layout = new QVBoxLayout;
    layout->setSpacing(12);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(constructButtons());
    layout->addWidget(grid_container);
    setLayout(layout);

    propagateSettings(settings);
    grid_view->hide();
    connect(grid_view->horizontalHeader(), SIGNAL(sectionDoubleClicked(int)), this,
            SLOT(onHorizontalSectionDoubleClicked(int)));
    connect(use_thousands_separators, SIGNAL(toggled(bool)), this, SIGNAL(thousandsSeparatorsToggledSignal(bool)));
    connect(exclude_empty_cells, SIGNAL(toggled(bool)), this, SIGNAL(excludeEmptyCellsToggledSignal(bool)));
}

QWidget* UniqueValuesWidget::constructButtons()
{
    AnalysisButtonBar bar(this, 850);
    copy_all_button = bar.button(this, QStringLiteral("Whole Table"), SLOT(onCopyAllButtonClicked()));
    copy_selected_button = bar.button(this, QStringLiteral("Selected Values"), SLOT(onCopySelectedButtonClicked()));
    refresh_same_col_button = bar.button(this, QStringLiteral("Same Column"), SLOT(onRefreshSameColsButtonClicked()));
    refresh_sel_col_button = bar.button(this, QStringLiteral("Selected Column"), SLOT(onRefreshSelColsButtonClicked()));
    filter_in_button = bar.button(this, QStringLiteral("Selected Values In"), SLOT(onFilterInSelValsButtonClicked()));
    filter_out_button =
        bar.button(this, QStringLiteral("Selected Values Out"), SLOT(onFilterOutSelValsButtonClicked()));
    remove_filter_button = bar.button(this, QStringLiteral("Remove Filter"), SLOT(onRemoveFilterButtonClicked()));

    bar.addBox(QStringLiteral("Copy to Clipboard"), {copy_all_button, copy_selected_button});
    bar.addBox(QStringLiteral("Refresh Data"), {refresh_same_col_button, refresh_sel_col_button});
    bar.addBox(QStringLiteral("Filter"), {filter_in_button, filter_out_button, remove_filter_button});
    use_thousands_separators = new ToggleButton(QStringLiteral("Use Thousands Separators"), bar.widget());
    use_thousands_separators->setFixedHeight(25);
    exclude_empty_cells = new ToggleButton(QStringLiteral("Exclude Empty Cells"), bar.widget());
    exclude_empty_cells->setFixedHeight(25);
    bar.addBox(QStringLiteral("Options"), {use_thousands_separators, exclude_empty_cells})->addStretch();
    return bar.finish();
}
