#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>

#include "../common/modeltestaccess.h"
#include "../common/tabledatatestaccess.h"
#include "../common/windowtestaccess.h"
#include "../view/viewtestutil.h"
#include "abstractdatacontainer.h"
#include "columnrowsswap.h"
#include "commandsweep.h"
#include "findreplacewidget.h"
#include "lineedit.h"
#include "quickedit.h"

// Random sequences of what a user does in the window to a table: clicks with
// and without modifiers on cells and headers, Ctrl+A, typing into cells,
// drags of cells, the commands that change the table with their usual
// answers, undo and redo. A sequence runs on a small table opened from a
// file; then it is undone to the start and saved (the file's bytes must come
// back), and redone to the end and saved (the bytes of the save at the end
// must come back). The table's invariants are checked after every step, and
// a sequence runs both ways a step may take: cell by cell as on a small
// table, and with the rows rebuilt as on a large one; both must leave the
// same table after every step. GUI thread.
namespace UndoSequences {

enum class Op : std::uint8_t {
    CLICK,       // a cell
    CTRL_CLICK,  // a cell added to the selection
    SHIFT_CLICK, // the selection extended from the main cell (on a selected cell: a drag of the cells)
    ALT_CLICK,   // a cell cut out of the selection
    ROW_HEADER,  // a whole row
    COL_HEADER,  // a whole column
    SELECT_ALL,  // Ctrl+A
    TYPE,        // a text typed into the selected cells, then Return
    COMMAND,     // a command that changes the table or the selection, its prompts answered
    UNDO,
    REDO,
};

// One step. For clicks a and b are the row and the column, taken modulo the
// table's displayed size when the step runs; for a drag of cells (a
// shift-click on a selected cell) c and d are where the cells are dropped;
// for TYPE a picks the text and for COMMAND the command.
struct Action {
    Op op = Op::UNDO;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    std::uint32_t d = 0;
};

struct CommandStep {
    char const* slot;
    QStringList answers;
};

// The commands a sequence draws from: every command that changes the
// table's cells, lines, filters, hidden lines or save format, and those that
// change the selection in ways clicks do not. Prompts take the answers
// given, then what they propose. The commands whose result depends on the
// clock or draws a UUID are left out, so that both ways of a step write the
// same.
inline std::vector<CommandStep> const& commands()
{
    static std::vector<CommandStep> const list = {
        {"commandCutCells", {}},
        {"commandCopyCells", {}},
        {"commandPasteCells", {}},
        {"commandMoveCellContentsUp", {}},
        {"commandMoveCellContentsDown", {}},
        {"commandMoveCellContentsLeft", {}},
        {"commandMoveCellContentsRight", {}},
        {"commandMoveRowsUp", {}},
        {"commandMoveRowsDown", {}},
        {"commandMoveColumnsLeft", {}},
        {"commandMoveColumnsRight", {}},
        {"commandMoveCellContentsTo", {"3,2"}},
        {"commandMoveRowsJustAboveRow", {"2"}},
        {"commandMoveColumnsToTheLeftOfColumn", {"2"}},
        {"commandInsertRowsBefore", {}},
        {"commandInsertColumnsBefore", {}},
        {"commandInsertRowsAfter", {}},
        {"commandInsertColumnsAfter", {}},
        {"commandInsertRowsBeforeMultipleTimes", {"3"}},
        {"commandInsertColumnsBeforeMultipleTimes", {"2"}},
        {"commandInsertCellsMoveRestOfRowRight", {}},
        {"commandInsertCellsMoveRestOfColumnDown", {}},
        {"commandTransposeTable", {}},
        {"commandTransposeSelectedCells", {}},
        {"commandUpperCase", {}},
        {"commandLowerCase", {}},
        {"commandTitleCase", {}},
        {"commandLowerSnakeCase", {}},
        {"commandConvertToAcronym", {}},
        {"commandZeroFillWholeNumbers", {"6"}},
        {"commandRemoveLeadingZeros", {}},
        {"commandRandomIntegersInSelectedCells", {}},
        {"commandSetNumberOfDecimals", {"2"}},
        {"commandClearCellContentsNavigate", {}},
        {"commandRemoveRows", {}},
        {"commandRemoveColumns", {}},
        {"commandRemoveDuplicateRows", {}},
        {"commandRemoveDuplicateColumns", {}},
        {"commandRemoveDuplicateRowsBasedOnSelectedColumnsOnly", {}},
        {"commandRemoveEmptyRows", {}},
        {"commandRemoveEmptyColumns", {}},
        {"commandRemoveSelectedCellsMoveRestOfRowLeft", {}},
        {"commandRemoveSelectedCellsMoveRestOfColumnUp", {}},
        {"commandRemoveSelectedCellsAndTheRestOfTheirRows", {}},
        {"commandRemoveSelectedCellsAndTheRestOfTheirColumns", {}},
        {"commandRemoveAllFilteredOutAndHiddenData", {}},
        {"commandSortSelectedColumnAscending", {}},
        {"commandSortSelectedColumnDescending", {}},
        {"commandSortSelectedRowAscending", {}},
        {"commandSortSelectedCellsHorizontallyAscending", {}},
        {"commandSortSelectedCellsVerticallyDescending", {}},
        {"commandDuplicateCellContentsTo", {"28"}},
        {"commandDuplicateSelectedCellContentsUp", {}},
        {"commandDuplicateSelectedCellContentsDown", {}},
        {"commandDuplicateSelectedCellContentsLeft", {}},
        {"commandDuplicateSelectedCellContentsRight", {}},
        {"commandDuplicateRows", {}},
        {"commandDuplicateColumns", {}},
        {"commandDuplicateRowsMultipleTimes", {"2"}},
        {"commandDuplicateColumnsMultipleTimes", {"2"}},
        {"commandCopyMainCellContentsToAllSelectedCells", {}},
        {"commandFillSelectedCellsWithSeries", {}},
        {"commandReshapeSelectedCellsRowWise", {"3"}},
        {"commandReshapeSelectedCellsColumnWise", {"4"}},
        {"commandJoinSelectedCellsHorizontally", {";"}},
        {"commandJoinSelectedCellsVertically", {";"}},
        {"commandJoinSelectedCellsHorizontallyMoveRestOfRowLeft", {";"}},
        {"commandSplitSelectedCellsHorizontally", {" "}},
        {"commandSplitSelectedCellsVertically", {";"}},
        {"commandSplitSelectedCellsHorizontallyMoveRestOfRowRight", {";"}},
        {"commandKeepOnlyLeftPartOfSelectedCells", {"2"}},
        {"commandKeepOnlyRightPartOfSelectedCells", {"2"}},
        {"commandAddFilter", {"a"}},
        {"commandFilterSelectedColumn", {"a"}},
        {"commandFilterSelectedRowsWithSelectedCellContents", {}},
        {"commandFilterSelectedColumnsWithSelectedCellContents", {}},
        {"commandRemoveAllFilters", {}},
        {"commandHideSelectedRows", {}},
        {"commandHideSelectedColumns", {}},
        {"commandHideAllButSelectedRows", {}},
        {"commandHideEmptyRows", {}},
        {"commandShowAllHiddenRows", {}},
        {"commandShowAllHiddenColumns", {}},
        {"commandShowHiddenRowsInSelection", {}},
        {"commandPrependCellContents", {"", "p-"}},
        {"commandAppendCellContents", {"Same text", "-A"}},
        {"commandTrimSelectedCells", {}},
        {"commandRemoveExtraneousRowsAndColumns", {}},
        {"commandAddOrUpdateIdColumn", {}},
        {"commandParseSelectedCellContentsAsTable", {"", "Insert New Columns", ""}},
        // The find and replace bar's texts, then Replace All.
        {"commandReplaceAllMatches", {"a", "b"}},
        {"commandSetDelimiterForFileSave", {";"}},
        {"commandSetLineEndingForFileSave", {}},
        {"commandInvertSelectionByRowsHeaderExcluded", {}},
        {"commandInvertSelectionByColumnsHeaderExcluded", {}},
        {"commandSelectEntireColumns", {}},
        {"commandSelectEntireRows", {}},
        {"commandSelectDownToBottomOfColumn", {}},
        {"commandSelectDuplicateRows", {}},
    };
    return list;
}

inline int commandIndex(QByteArrayView slot)
{
    auto const& list = commands();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (slot == QByteArrayView(list[i].slot))
            return int(i);
    }
    return -1;
}

// The texts a TYPE step types.
inline QStringList const& typedTexts()
{
    static QStringList const texts = {
        QStringLiteral("q6"),    QStringLiteral("Zz"),  QStringLiteral("0042"),
        QStringLiteral("a;b c"), QStringLiteral(" x "),
    };
    return texts;
}

// ---- Tables and sequences --------------------------------------------------------------------

// A small comma-separated table for a seed: a header and 12 to 160 rows of 3
// to 8 cells of words, numbers with and without leading zeros, dates,
// repeated values, empty cells, cells quoted for their commas, quotes and
// line breaks, a few bytes UTF-8 cannot decode, and ragged rows (fewer or
// more cells than the header).
inline QByteArray tableFor(std::uint32_t seed)
{
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    int const rows = 12 + pick(149);
    int const cols = 3 + pick(6);
    bool const crlf = pick(4) == 0;
    bool const undecodable = pick(3) == 0;
    static char const* const words[] = {"alpha", "beta", "Gamma Ray", "delta-x", "Zürich", "a", "Lima", "mu eta"};
    QByteArray bytes;
    auto end = [&] { bytes += crlf ? "\r\n" : "\n"; };
    for (int c = 0; c < cols; ++c) {
        if (c > 0)
            bytes += ',';
        bytes += "h" + QByteArray::number(c);
    }
    end();
    for (int r = 0; r < rows; ++r) {
        int const width = pick(8) == 0 ? std::max(1, cols + pick(3) - 1) : cols;
        for (int c = 0; c < width; ++c) {
            if (c > 0)
                bytes += ',';
            switch (pick(12)) {
            case 0:
            case 1:
                break; // empty
            case 2:
                bytes += QByteArray::number(pick(40));
                break;
            case 3:
                bytes += "00" + QByteArray::number(pick(900));
                break;
            case 4:
                bytes += "20" + QByteArray::number(10 + pick(15)) + "-0" + QByteArray::number(1 + pick(9)) + "-1"
                    + QByteArray::number(pick(9));
                break;
            case 5:
                bytes += "\"" + QByteArray(words[pick(8)]) + ", " + QByteArray(words[pick(8)]) + "\"";
                break;
            case 6:
                bytes += "\"line " + QByteArray::number(pick(5)) + "\nbreak\"";
                break;
            case 7:
                bytes += "\"say \"\"" + QByteArray(words[pick(8)]) + "\"\"\"";
                break;
            case 8:
                bytes += undecodable && pick(3) == 0 ? QByteArray("b\xff\xfe") + QByteArray::number(pick(4))
                                                     : QByteArray(words[pick(8)]) + ";" + QByteArray(words[pick(8)]);
                break;
            case 9:
                bytes += QByteArray::number(pick(100)) + "." + QByteArray::number(pick(100));
                break;
            default:
                bytes += words[pick(8)];
                break;
            }
        }
        end();
    }
    return bytes;
}

// Whether the random sequence of a seed runs with its table saved without
// trailing delimiters (one seed in four), where a row keeps its own length
// on save.
inline bool untrailedSeed(std::uint32_t seed)
{
    return seed % 4 == 3;
}

// The same text in UTF-16LE with its byte-order mark; bytes UTF-8 cannot
// decode read as replacement characters.
inline QByteArray utf16(QByteArray const& utf8)
{
    QString const text = QString::fromUtf8(utf8);
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<char const*>(text.utf16()), text.size() * 2);
    return bytes;
}

// The file the random sequence of a seed opens: the seed's table, in
// UTF-16 for half the seeds run without trailing delimiters. A UTF-16 row
// keeps its stored empty cells on such a save, so that a row's length shows
// in its bytes; a single-byte row drops its empty cells at the end.
inline QByteArray fileFor(std::uint32_t seed)
{
    QByteArray const table = tableFor(seed);
    return untrailedSeed(seed) && seed % 8 == 7 ? utf16(table) : table;
}

// A sequence of `steps` steps for a seed: about half of them selections, a
// third commands, the rest typing, undo and redo.
inline std::vector<Action> sequenceFor(std::uint32_t seed, int steps)
{
    std::mt19937 rng(seed ^ 0x9e3779b9u);
    std::vector<Action> actions;
    actions.reserve(std::size_t(steps));
    for (int i = 0; i < steps; ++i) {
        Action action;
        action.a = rng();
        action.b = rng();
        action.c = rng();
        action.d = rng();
        unsigned const roll = rng() % 100;
        if (roll < 14)
            action.op = Op::CLICK;
        else if (roll < 22)
            action.op = Op::SHIFT_CLICK;
        else if (roll < 27)
            action.op = Op::CTRL_CLICK;
        else if (roll < 30)
            action.op = Op::ALT_CLICK;
        else if (roll < 34)
            action.op = Op::ROW_HEADER;
        else if (roll < 38)
            action.op = Op::COL_HEADER;
        else if (roll < 43)
            action.op = Op::SELECT_ALL;
        else if (roll < 47)
            action.op = Op::TYPE;
        else if (roll < 82)
            action.op = Op::COMMAND;
        else if (roll < 93)
            action.op = Op::UNDO;
        else
            action.op = Op::REDO;
        if (action.op == Op::COMMAND)
            action.a %= std::uint32_t(commands().size());
        actions.push_back(action);
    }
    return actions;
}

// The ways a step may take.
enum class Way {
    SMALL, // cell by cell, lines moved one by one: a small table's way
    LARGE, // the rows rebuilt and swapped in, as on a large table
    MIXED, // the thresholds scaled to the table, so that each step takes the
           // way its size gives it, as on a table near the thresholds: a
           // selection of half the cells shown or more, or a change of
           // whole columns of a table of half its rows or more, goes the
           // large way
};

// A step as it ran, in the notation that parse() reads back: "c 3 2"
// (click row 3, column 2), "cc", "sc", "ac" (with Ctrl, Shift, Alt), "sc 3 2
// > 5 1" (a drag of the selected cells to row 5, column 1), "rh 4", "ch 1"
// (headers), "all", "t 2" (typed text 2), "x SLOT" (a command, the slot's
// name without "command"), "z" (undo), "y" (redo).
inline QString format(Action const& action)
{
    auto cell = [&](char const* name) {
        return QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(action.a).arg(action.b);
    };
    switch (action.op) {
    case Op::CLICK:
        return cell("c");
    case Op::CTRL_CLICK:
        return cell("cc");
    case Op::SHIFT_CLICK:
        return cell("sc") + QStringLiteral(" > %1 %2").arg(action.c).arg(action.d);
    case Op::ALT_CLICK:
        return cell("ac");
    case Op::ROW_HEADER:
        return QStringLiteral("rh %1").arg(action.a);
    case Op::COL_HEADER:
        return QStringLiteral("ch %1").arg(action.a);
    case Op::SELECT_ALL:
        return QStringLiteral("all");
    case Op::TYPE:
        return QStringLiteral("t %1").arg(action.a);
    case Op::COMMAND:
        return QStringLiteral("x ") + QString::fromLatin1(commands()[action.a].slot).mid(7);
    case Op::UNDO:
        return QStringLiteral("z");
    case Op::REDO:
        return QStringLiteral("y");
    }
    return {};
}

inline QString format(std::vector<Action> const& actions)
{
    QStringList steps;
    for (Action const& action : actions)
        steps << format(action);
    return steps.join(QStringLiteral("; "));
}

// Reads steps written as format() writes them, separated by ";". Empty for
// a text it cannot read.
inline std::vector<Action> parse(QString const& text)
{
    std::vector<Action> actions;
    for (QString const& step : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QStringList const words = step.simplified().split(QLatin1Char(' '));
        QString const& op = words.value(0);
        Action action;
        auto number = [&](int i) { return std::uint32_t(words.value(i).toUInt()); };
        action.a = number(1);
        action.b = number(2);
        if (op == QLatin1String("c") || op == QLatin1String("cc") || op == QLatin1String("sc")
            || op == QLatin1String("ac")) {
            action.op = op == QLatin1String("c") ? Op::CLICK
                : op == QLatin1String("cc")      ? Op::CTRL_CLICK
                : op == QLatin1String("sc")      ? Op::SHIFT_CLICK
                                                 : Op::ALT_CLICK;
            if (words.value(3) == QLatin1String(">")) {
                action.c = number(4);
                action.d = number(5);
            }
        } else if (op == QLatin1String("rh")) {
            action.op = Op::ROW_HEADER;
        } else if (op == QLatin1String("ch")) {
            action.op = Op::COL_HEADER;
        } else if (op == QLatin1String("all")) {
            action.op = Op::SELECT_ALL;
        } else if (op == QLatin1String("t")) {
            action.op = Op::TYPE;
        } else if (op == QLatin1String("x")) {
            action.op = Op::COMMAND;
            int const index = commandIndex(QByteArray("command") + words.value(1).toLatin1());
            if (index < 0)
                return {};
            action.a = std::uint32_t(index);
        } else if (op == QLatin1String("z")) {
            action.op = Op::UNDO;
        } else if (op == QLatin1String("y")) {
            action.op = Op::REDO;
        } else {
            return {};
        }
        actions.push_back(action);
    }
    return actions;
}

// ---- The run ------------------------------------------------------------------------------

struct Outcome {
    // Empty when every check held; else what failed, at which step.
    QString failure;
    int failed_step = -1;
    // The steps as they ran, their cells taken modulo the table's size.
    std::vector<Action> ran;
    // The table after each step, for the comparison of the two ways.
    QList<QByteArray> states;
    // The bytes saved at the end of the sequence.
    QByteArray end_bytes;
    // The message boxes shown, with the step each came at.
    QStringList messages;
};

// Runs sequences on tables opened in a window, one table at a time, from
// files in a folder of the test's.
class Runner {
public:
    Runner(MainWindow& window, QString folder)
        : m_window(window)
        , m_folder(std::move(folder))
    {
        MsgBox::setAnswerer([this](MsgBox& box) -> QAbstractButton* {
            m_messages << QStringLiteral("step %1: %2").arg(m_step).arg(box.text());
            return box.defaultButton();
        });
        FileDialogHelper::setAnswerer([this](FileDialogHelper::Request const&) {
            return QStringList {QDir(m_folder).filePath(QStringLiteral("other.csv"))};
        });
    }
    ~Runner()
    {
        setTrailing(true);
        setEncoding(EncodingType::UTF_8);
        MsgBox::setAnswerer({});
        FileDialogHelper::setAnswerer({});
        AbstractTableView::setCellDragRunner({});
        ColumnRowsSwap::setRowsFrom(TableData::kOffThreadRows);
    }
    Runner(Runner const&) = delete;
    Runner& operator=(Runner const&) = delete;

    // Trailing false: the table is saved without trailing delimiters
    // throughout. A file that starts with the UTF-16LE byte-order mark opens
    // in that encoding.
    Outcome run(QByteArray const& file_bytes, std::vector<Action> const& actions, Way way, bool trailing = true)
    {
        Outcome outcome;
        m_messages.clear();
        m_step = -1;
        QString const path = QDir(m_folder).filePath(QStringLiteral("table.csv"));
        writeFile(path, file_bytes);
        setTrailing(trailing);
        setEncoding(file_bytes.startsWith(QByteArray("\xFF\xFE", 2)) ? EncodingType::UTF_16LE : EncodingType::UTF_8);
        writeFile(QDir(m_folder).filePath(QStringLiteral("other.csv")), "k,v\n1,2\n");
        QGuiApplication::clipboard()->clear();
        if (!m_window.openFiles({path})) {
            outcome.failure = QStringLiteral("the table did not open");
            return outcome;
        }
        TableView* table = access(m_window).current_table_view();
        waitForIdle(table);
        setWay(*table, way);
        ViewTestAccess::setRandomSeed(*table, 7);
        QUndoStack* stack = table->getUndoStack();

        auto fail = [&](int step, QString const& what) {
            outcome.failure = what;
            outcome.failed_step = step;
            outcome.messages = m_messages;
            close(table);
            return outcome;
        };
        // A file is saved as its table holds it: rows shorter than the
        // table are filled with delimiters, so a ragged file comes back with
        // them from a save of the table as loaded. Without trailing
        // delimiters a UTF-16 row is saved with the cells it was read with
        // (less the empty ones at its end, which a load does not store), a
        // single-byte row up to its last cell that holds a byte.
        QByteArray start_reference;
        if (!save(table, path, start_reference))
            return fail(-1, QStringLiteral("the save of the loaded table failed"));
        QString why = invariantFault(*table);
        if (!why.isEmpty())
            return fail(-1, QStringLiteral("the loaded table: ") + why);

        // GRIDLARK_UNDO_TRACE prints the table's size and undo index after
        // every step, undo and redo: a failing sequence read step by step.
        bool const trace = qEnvironmentVariableIsSet("GRIDLARK_UNDO_TRACE");
        bool const trace_state = qEnvironmentVariableIsSet("GRIDLARK_UNDO_TRACE_STATE");
        auto traced = [&](QString const& what) {
            if (trace_state)
                qInfo("%s:\n%s", qPrintable(what), state(*table).constData());
            // GRIDLARK_UNDO_TRACE_RANGES: the selection's ranges themselves
            // (type:row,col-end_row,end_col, * on the main cell's), which the
            // state shows only as the cells they cover.
            if (qEnvironmentVariableIsSet("GRIDLARK_UNDO_TRACE_RANGES")) {
                QStringList ranges;
                for (Range const& r : table->getModel()->selection)
                    ranges << QStringLiteral("%1:%2,%3-%4,%5%6")
                                  .arg(int(r.type))
                                  .arg(r.row)
                                  .arg(r.col)
                                  .arg(r.end_row)
                                  .arg(r.end_col)
                                  .arg(r.has_main_cell ? QStringLiteral("*") : QString());
                qInfo("%s ranges: %s", qPrintable(what), qPrintable(ranges.join(QLatin1Char(' ')).left(600)));
            }
            if (trace)
                qInfo("%s: stored %dx%d, shown %dx%d, undo %d of %d", qPrintable(what),
                      table->getModel()->rowCountRaw(), table->getModel()->columnCountRaw(),
                      table->getModel()->rowCount(), table->getModel()->columnCount(), stack->index(), stack->count());
        };
        for (std::size_t i = 0; i < actions.size(); ++i) {
            m_step = int(i);
            if (way == Way::MIXED)
                setScaledWay(*table);
            outcome.ran.push_back(perform(*table, actions[i]));
            waitForIdle(table);
            traced(format(outcome.ran.back()));
            why = invariantFault(*table);
            if (!why.isEmpty())
                return fail(int(i), why);
            outcome.states << state(*table);
        }
        m_step = int(actions.size());

        // Saved at the end, undone to the start, redone to the end.
        QByteArray end_bytes;
        if (!save(table, path, end_bytes))
            return fail(m_step, QStringLiteral("the save at the end failed: ") + m_messages.join(QLatin1Char('\n')));
        outcome.end_bytes = end_bytes;
        if (way == Way::MIXED)
            setWay(*table, Way::SMALL);
        int const count = stack->count();
        // Steps undone at the end stay undone: redo goes back to here.
        int const end_index = stack->index();
        for (int guard = 0; stack->index() > 0 && guard <= count; ++guard) {
            m_window.commandUndo();
            waitForIdle(table);
            traced(QStringLiteral("undo"));
            why = invariantFault(*table);
            if (!why.isEmpty())
                return fail(m_step, QStringLiteral("undo to step %1: ").arg(stack->index()) + why);
        }
        if (stack->index() != 0)
            return fail(m_step, QStringLiteral("undo stopped at %1 of %2 steps").arg(stack->index()).arg(count));
        QByteArray start_bytes;
        if (!save(table, path, start_bytes))
            return fail(m_step, QStringLiteral("the save after undo failed"));
        if (start_bytes != start_reference)
            return fail(m_step,
                        QStringLiteral("undone to the start, the save differs from the save of the file:\n")
                            + difference(start_reference, start_bytes));
        for (int guard = 0; stack->index() < end_index && guard <= count; ++guard) {
            m_window.commandRedo();
            waitForIdle(table);
            traced(QStringLiteral("redo"));
            why = invariantFault(*table);
            if (!why.isEmpty())
                return fail(m_step, QStringLiteral("redo to step %1: ").arg(stack->index()) + why);
        }
        QByteArray redone_bytes;
        if (!save(table, path, redone_bytes))
            return fail(m_step, QStringLiteral("the save after redo failed"));
        if (redone_bytes != end_bytes)
            return fail(m_step,
                        QStringLiteral("redone to the end, the save differs from the save at the end:\n")
                            + difference(end_bytes, redone_bytes));
        outcome.messages = m_messages;
        close(table);
        return outcome;
    }

    // The table's invariants: the storage's sizes and row lengths, the
    // concealed lines as the filters and hidden lists give them, and the
    // selection inside the displayed table. Empty when they hold.
    static QString invariantFault(TableView& table)
    {
        TableModel& model = *table.getModel();
        TableData& data = model.tableData;
        auto const d = access(data);
        AbstractDataContainer* container = d.m_dataContainer();
        if (!container)
            return QStringLiteral("no container");
        int const rows = d.m_numRawRows();
        int const cols = d.m_numRawCols();
        if (container->numRows() != rows || container->numCols() != cols)
            return QStringLiteral("stored %1x%2, the table says %3x%4")
                .arg(container->numRows())
                .arg(container->numCols())
                .arg(rows)
                .arg(cols);
        for (int r = 0; r < rows; ++r) {
            int const length = container->numColsInRow(r);
            if (length < 0 || length > cols)
                return QStringLiteral("stored row %1 has %2 cells of %3").arg(r).arg(length).arg(cols);
        }
        auto sortedWithin = [](std::vector<int> const& lines, int count) {
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (lines[i] < 0 || lines[i] >= count || (i > 0 && lines[i - 1] >= lines[i]))
                    return false;
            }
            return true;
        };
        bool const turned = d.m_transposed();
        int const storedRows = turned ? cols : rows;
        int const storedCols = turned ? rows : cols;
        if (!sortedWithin(d.m_concealedRawRows(), rows) || !sortedWithin(d.m_concealedRawCols(), cols))
            return QStringLiteral("concealed lines out of order or outside the table");
        auto const m = access(model);
        auto shown = [](std::vector<int> const& lines) {
            QStringList out;
            for (std::size_t i = 0; i < lines.size() && i < 12; ++i)
                out << QString::number(lines[i]);
            return out.join(QLatin1Char(' ')) + (lines.size() > 12 ? QStringLiteral(" ...") : QString());
        };
        struct Named {
            char const* name;
            std::vector<int> const* lines;
            int count;
        };
        // A hidden line may lie past the stored ones (a hidden empty line
        // shown after the data), where it conceals nothing.
        for (Named const& list :
             {Named {"filtered rows", &m.filtered_rows(), storedRows}, Named {"hidden rows", &m.hidden_rows(), INT_MAX},
              Named {"filtered columns", &m.filtered_cols(), storedCols},
              Named {"hidden columns", &m.hidden_cols(), INT_MAX}}) {
            if (!sortedWithin(*list.lines, list.count)) {
                std::size_t bad = 0;
                std::vector<int> const& lines = *list.lines;
                while (bad < lines.size() && lines[bad] >= 0 && lines[bad] < list.count
                       && (bad == 0 || lines[bad - 1] < lines[bad]))
                    ++bad;
                std::vector<int> const around(lines.begin() + std::ptrdiff_t(bad > 2 ? bad - 2 : 0),
                                              lines.begin() + std::ptrdiff_t(std::min(lines.size(), bad + 3)));
                return QStringLiteral("%1 out of order or outside the %2 lines: %3 of them, at %4: %5")
                    .arg(QLatin1String(list.name))
                    .arg(list.count)
                    .arg(lines.size())
                    .arg(bad)
                    .arg(shown(around));
            }
        }
        int const shownRows = model.rowCount();
        int const shownCols = model.columnCount();
        for (Range const& range : model.selection) {
            // A ROW range runs along its row, a COLUMN range down its column,
            // a TABLE range over a block; INT_MAX ends a line at the table's.
            int const endRow =
                range.type == RangeType::CELL || range.type == RangeType::ROW ? range.row : range.end_row;
            int const endCol =
                range.type == RangeType::CELL || range.type == RangeType::COLUMN ? range.col : range.end_col;
            auto inside = [](int first, int last, int count) {
                return first >= 0 && first < count && (last == INT_MAX || (last >= first && last < count));
            };
            if (range.type == RangeType::INVALID || !inside(range.row, endRow, shownRows)
                || !inside(range.col, endCol, shownCols))
                return QStringLiteral("a selected range outside the %1x%2 table: %3,%4 to %5,%6")
                    .arg(shownRows)
                    .arg(shownCols)
                    .arg(range.row)
                    .arg(range.col)
                    .arg(endRow)
                    .arg(endCol);
        }
        Range const& main = model.mainCell;
        if (main.row < 0 || main.row >= shownRows || main.col < 0 || main.col >= shownCols)
            return QStringLiteral("the main cell %1,%2 outside the %3x%4 table")
                .arg(main.row)
                .arg(main.col)
                .arg(shownRows)
                .arg(shownCols);
        return {};
    }

    // What a step leaves: the stored cells' bytes, sizes, concealed lines,
    // filters, sort marks, the save format and the selection.
    static QByteArray state(TableView& table)
    {
        TableModel& model = *table.getModel();
        auto const d = access(model.tableData);
        AbstractDataContainer* container = d.m_dataContainer();
        QByteArray out;
        out += "stored " + QByteArray::number(d.m_numRawRows()) + "x" + QByteArray::number(d.m_numRawCols())
            + (d.m_transposed() ? " turned\n" : "\n");
        for (int r = 0; r < d.m_numRawRows(); ++r) {
            for (int c = 0; c < container->numColsInRow(r); ++c) {
                std::vector<char> const bytes = container->getValue(r, c, false);
                out += QByteArray(bytes.data(), qsizetype(bytes.size()));
                out += '\x1f';
            }
            out += '\n';
        }
        auto list = [&](char const* name, std::vector<int> const& lines) {
            out += name;
            for (int line : lines)
                out += ' ' + QByteArray::number(line);
            out += '\n';
        };
        auto const m = access(model);
        list("concealed rows", d.m_concealedRawRows());
        list("concealed cols", d.m_concealedRawCols());
        list("hidden rows", m.hidden_rows());
        list("hidden cols", m.hidden_cols());
        for (FilterData const& filter : model.filter_list)
            out += "filter " + QByteArray::number(int(filter.range.type)) + ' ' + QByteArray::number(filter.range.row)
                + ' ' + QByteArray::number(filter.range.col) + ' ' + filter.filter_string.toUtf8() + '\n';
        out += "delimiter " + m.saveDelimiter().toUtf8() + " ending " + QByteArray::number(int(m.lineEnding())) + '\n';
        // The selected cells, whatever ranges hold them: each displayed row's
        // runs of selected columns.
        out += "selection";
        int const shownRows = model.rowCount();
        int const shownCols = model.columnCount();
        for (int r = 0; r < shownRows; ++r) {
            QByteArray runs;
            for (int c = 0; c < shownCols; ++c) {
                if (!model.isCellSelected(r, c))
                    continue;
                int end = c;
                while (end + 1 < shownCols && model.isCellSelected(r, end + 1))
                    ++end;
                runs += ' ' + QByteArray::number(c) + '-' + QByteArray::number(end);
                c = end;
            }
            if (!runs.isEmpty())
                out += "\n  " + QByteArray::number(r) + ':' + runs;
        }
        out += "\nmain " + QByteArray::number(model.mainCell.row) + ',' + QByteArray::number(model.mainCell.col) + '\n';
        return out;
    }

    // The first line where two texts differ, with its neighbours.
    static QString difference(QByteArray const& expected, QByteArray const& actual)
    {
        // UTF-16 files shown as the text they hold.
        auto readable = [](QByteArray const& bytes) {
            if (!bytes.startsWith(QByteArray("\xFF\xFE", 2)))
                return bytes;
            return QString::fromUtf16(reinterpret_cast<char16_t const*>(bytes.constData() + 2), (bytes.size() - 2) / 2)
                .toUtf8();
        };
        QList<QByteArray> const a = readable(expected).split('\n');
        QList<QByteArray> const b = readable(actual).split('\n');
        qsizetype line = 0;
        while (line < a.size() && line < b.size() && a[line] == b[line])
            ++line;
        QString out = QStringLiteral("  %1 lines expected, %2 found; first difference at line %3\n")
                          .arg(a.size())
                          .arg(b.size())
                          .arg(line + 1);
        for (qsizetype i = std::max<qsizetype>(0, line - 1); i < line + 3; ++i) {
            out += QStringLiteral("  expected: %1\n  found:    %2\n")
                       .arg(QString::fromUtf8(a.value(i).left(160)), QString::fromUtf8(b.value(i).left(160)));
        }
        return out;
    }

private:
    // Save With Trailing Delimiters, as the window's command toggles it; a
    // table opened after takes it.
    void setTrailing(bool trailing)
    {
        if (m_window.settings.getValueBool(SettingType::SAVE_WITH_TRAILING_DELIMITERS) != trailing)
            m_window.commandToggleSaveWithTrailingDelimiters();
    }
    // The encoding the csv files open in.
    void setEncoding(EncodingType encoding)
    {
        for (ExtensionData& extension : access(m_window).user_extensions())
            extension.encoding = encoding;
    }

    static void writeFile(QString const& path, QByteArray const& bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    static QByteArray readFile(QString const& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void setWay(TableView& table, Way way)
    {
        bool const large = way == Way::LARGE;
        ViewTestAccess::setManyCellsThreshold(table, large ? 1 : std::numeric_limits<std::int64_t>::max());
        ViewTestAccess::setCellsMovedAsRows(table, large);
        ColumnRowsSwap::setRowsFrom(large ? 1 : std::numeric_limits<int>::max());
    }

    static void setScaledWay(TableView& table)
    {
        TableModel const& model = *table.getModel();
        ViewTestAccess::setManyCellsThreshold(
            table, std::max<std::int64_t>(1, std::int64_t(model.rowCount()) * model.columnCount() / 2));
        if (qEnvironmentVariableIsSet("GRIDLARK_UNDO_THRESHOLD"))
            ViewTestAccess::setManyCellsThreshold(table, qEnvironmentVariableIntValue("GRIDLARK_UNDO_THRESHOLD"));
        ViewTestAccess::setCellsMovedAsRows(table, true);
        ColumnRowsSwap::setRowsFrom(std::max(1, model.rowCountRaw() / 2));
    }

    // Until the table has no load and no job running, and the events a step
    // posted have run.
    static void waitForIdle(TableView* table)
    {
        QDeadlineTimer const deadline(120'000);
        QCoreApplication::processEvents();
        while ((table->isLoading() || table->getModel()->isWorkerJobRunning()) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Saves the table as Ctrl+S does and reads the file back. The stack is
    // first marked as never saved: a save of a table taken for unchanged
    // (as loaded, or redone to where it was saved) writes nothing.
    bool save(TableView* table, QString const& path, QByteArray& bytes)
    {
        table->getUndoStack()->resetClean();
        if (!m_window.commandSaveFile())
            return false;
        waitForIdle(table);
        bytes = readFile(path);
        return true;
    }

    void close(TableView* table)
    {
        m_window.closeFileNoSave(table);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Clicks the model cell with the modifiers, scrolled into view first.
    static void click(TableView& table, int row, int col, Qt::KeyboardModifiers modifiers)
    {
        QModelIndex const index = table.model()->index(row, col);
        table.scrollTo(index);
        QCoreApplication::processEvents();
        QPoint const at = table.visualRect(index).center();
        QWidget* port = table.viewport();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(port->mapToGlobal(at)), Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        QApplication::sendEvent(port, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(port->mapToGlobal(at)), Qt::LeftButton,
                            Qt::NoButton, modifiers);
        QApplication::sendEvent(port, &release);
    }

    static void clickHeader(QHeaderView* header, int section, Qt::KeyboardModifiers modifiers)
    {
        QCoreApplication::processEvents();
        int const along = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        QPoint const at = header->orientation() == Qt::Vertical ? QPoint(header->width() / 2, along)
                                                                : QPoint(along, header->height() / 2);
        QWidget* port = header->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(port->mapToGlobal(at)), Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        QApplication::sendEvent(port, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(port->mapToGlobal(at)), Qt::LeftButton,
                            Qt::NoButton, modifiers);
        QApplication::sendEvent(port, &release);
    }

    // Runs one step; returns it with its cells as the table's size made them.
    Action perform(TableView& table, Action action)
    {
        TableModel& model = *table.getModel();
        int const rows = std::max(1, model.rowCount());
        int const cols = std::max(1, model.columnCount());
        switch (action.op) {
        case Op::CLICK:
        case Op::CTRL_CLICK:
        case Op::SHIFT_CLICK:
        case Op::ALT_CLICK: {
            action.a %= std::uint32_t(rows);
            action.b %= std::uint32_t(cols);
            Qt::KeyboardModifiers const modifiers = action.op == Op::CTRL_CLICK ? Qt::ControlModifier
                : action.op == Op::SHIFT_CLICK                                  ? Qt::ShiftModifier
                : action.op == Op::ALT_CLICK                                    ? Qt::AltModifier
                                                                                : Qt::NoModifier;
            // A shift-click on a selected cell drags the selection: dropped
            // at the step's other cell.
            action.c %= std::uint32_t(rows);
            action.d %= std::uint32_t(cols);
            if (action.op == Op::SHIFT_CLICK) {
                TableView* view = &table;
                QModelIndex const target = model.index(int(action.c), int(action.d));
                AbstractTableView::setCellDragRunner([view, target](QDrag* drag) {
                    view->scrollTo(target);
                    QPoint const to = view->visualRect(target).center();
                    QDragEnterEvent enter(to, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(view->viewport(), &enter);
                    QDragMoveEvent move(to, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(view->viewport(), &move);
                    QDropEvent drop(QPointF(to), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(view->viewport(), &drop);
                });
            } else {
                action.c = action.d = 0;
            }
            click(table, int(action.a), int(action.b), modifiers);
            AbstractTableView::setCellDragRunner({});
            break;
        }
        case Op::ROW_HEADER:
            action.a %= std::uint32_t(rows);
            clickHeader(table.verticalHeader(), int(action.a), Qt::NoModifier);
            break;
        case Op::COL_HEADER:
            action.a %= std::uint32_t(cols);
            clickHeader(table.horizontalHeader(), int(action.a), Qt::NoModifier);
            break;
        case Op::SELECT_ALL:
            m_window.commandSelectEntireTable();
            break;
        case Op::TYPE: {
            action.a %= std::uint32_t(typedTexts().size());
            QString const text = typedTexts()[int(action.a)];
            table.setFocus();
            QTest::keyClick(&table, text.at(0).toLatin1());
            // Each key goes to the editor open at the time, as the user's
            // keys go to the focused one: typing past the view's right edge
            // reopens the editor, and the one found first is gone.
            auto openEditor = [&table]() -> QuickEdit* {
                QuickEdit* editor = nullptr;
                for (QuickEdit* candidate : table.findChildren<QuickEdit*>()) {
                    if (candidate->isVisible())
                        editor = candidate;
                }
                return editor;
            };
            if (openEditor()) {
                for (QChar const key : text.mid(1)) {
                    if (QuickEdit* editor = openEditor())
                        QTest::keyClick(editor, key.toLatin1());
                }
                if (QuickEdit* editor = openEditor())
                    QTest::keyClick(editor, Qt::Key_Return);
            }
            break;
        }
        case Op::COMMAND: {
            action.a %= std::uint32_t(commands().size());
            CommandStep const& command = commands()[action.a];
            if (QByteArrayView(command.slot) == QByteArrayView("commandReplaceAllMatches")) {
                // Replace All takes its texts from the bar, which the user
                // opens and types into first; closed after, so that keys
                // typed later go to the table.
                m_window.commandReplacePrompt(QString());
                FindReplaceWidget* bar = access(m_window).find_replace_widget();
                bar->find_edit->setText(command.answers.value(0));
                bar->replace_edit->setText(command.answers.value(1));
                CommandSweep::runCommandSlot(m_window, command.slot, {});
                m_window.closeFindReplace();
            } else {
                CommandSweep::runCommandSlot(m_window, command.slot, command.answers);
            }
            break;
        }
        case Op::UNDO:
            m_window.commandUndo();
            break;
        case Op::REDO:
            m_window.commandRedo();
            break;
        }
        bool const cell = action.op == Op::CLICK || action.op == Op::CTRL_CLICK || action.op == Op::SHIFT_CLICK
            || action.op == Op::ALT_CLICK;
        if (!cell)
            action.b = 0;
        if (action.op != Op::SHIFT_CLICK)
            action.c = action.d = 0;
        if (action.op == Op::SELECT_ALL || action.op == Op::UNDO || action.op == Op::REDO)
            action.a = 0;
        return action;
    }

    MainWindow& m_window;
    QString m_folder;
    QStringList m_messages;
    int m_step = -1;
};

} // namespace UndoSequences
