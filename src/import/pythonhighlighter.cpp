/*
 * Builds highlighting rules from the keyword list once, then applies them to each line in three
 * passes: calls, single-line rules, triple-quoted strings. A later setFormat replaces an earlier
 * one on the same characters, so the order of the passes and of the rules decides which colour
 * wins. The block state carries an open triple-quoted string from one line to the next.
 */
#include "pythonhighlighter.h"

#include <QtCore/QFile>

#include "codeeditorresources.h"
#include "language.h"

PythonHighlighter::PythonHighlighter(QTextDocument* document)
    : StyleSyntaxHighlighter(document)
    // The import and declaration patterns take no part in highlighting.
    , m_includePattern(QStringLiteral(R"(import \w+)"))
    , m_functionPattern(QStringLiteral(R"(\b([A-Za-z0-9_]+(?:\.))*([A-Za-z0-9_]+)(?=\())"))
    , m_defTypePattern(QStringLiteral(R"(\b([A-Za-z0-9_]+)\s+[A-Za-z]{1}[A-Za-z0-9_]+\s*[;=])"))
{
    ensureCodeEditorResources();
    QFile file(QStringLiteral(":/languages/python.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    Language language(&file);
    // Without the keyword list only calls are coloured.
    if (!language.isLoaded())
        return;

    for (QString const& key : language.keys()) {
        // The section name doubles as the format name, so the style scheme needs a style of that
        // name for its words to be coloured. The word boundaries keep a word from matching inside
        // a longer identifier.
        for (QString const& name : language.names(key))
            m_highlightRules.append({QRegularExpression(QStringLiteral(R"(\b%1\b)").arg(name)), key});
    }
    m_highlightRules.append(
        {QRegularExpression(QStringLiteral(R"(\b(0b|0x){0,1}[\d.']+\b)")), QStringLiteral("Number")});
    // Added after the keywords and numbers, so that those inside a string take the string's
    // colour.
    m_highlightRules.append({QRegularExpression(QStringLiteral(R"("[^\n"]*")")), QStringLiteral("String")});
    // Excludes double quotes, not single ones.
    m_highlightRules.append({QRegularExpression(QStringLiteral(R"('[^\n"]*')")), QStringLiteral("String")});
    m_highlightRules.append({QRegularExpression(QStringLiteral("#[^\n]*")), QStringLiteral("Comment")});

    // The position in this list, counted from 1, is the line state saved for an open string;
    // reordering the rules changes what the states mean.
    m_highlightBlockRules.append({QRegularExpression(QStringLiteral("(''')")),
                                  QRegularExpression(QStringLiteral("(''')")), QStringLiteral("String")});
    m_highlightBlockRules.append({QRegularExpression(QStringLiteral("(\"\"\")")),
                                  QRegularExpression(QStringLiteral("(\"\"\")")), QStringLiteral("String")});
}

void PythonHighlighter::highlightBlock(QString const& text)
{
    QTextCharFormat const typeFormat = styleFormat(QStringLiteral("Type"));
    QTextCharFormat const functionFormat = styleFormat(QStringLiteral("Function"));
    for (auto it = m_functionPattern.globalMatch(text); it.hasNext();) {
        QRegularExpressionMatch const match = it.next();
        // The whole match is coloured first, then the last name over it: in "os.path.join(" the
        // part "os.path." keeps the type format and "join" gets the function format. The
        // parenthesis is only looked ahead at and stays out of the match.
        setFormat(int(match.capturedStart()), int(match.capturedLength()), typeFormat);
        setFormat(int(match.capturedStart(2)), int(match.capturedLength(2)), functionFormat);
    }

    for (HighlightRule const& rule : std::as_const(m_highlightRules)) {
        QTextCharFormat const format = styleFormat(rule.formatName);
        for (auto it = rule.pattern.globalMatch(text); it.hasNext();) {
            QRegularExpressionMatch const match = it.next();
            setFormat(int(match.capturedStart()), int(match.capturedLength()), format);
        }
    }

    // Strings in triple quotes. Only the end of the rule that opened the
    // string is sought, so the other kind of triple quote inside it is text.
    setCurrentBlockState(0);
    qsizetype start = 0;
    int ruleNumber = previousBlockState();
    // A state in range means the line begins inside a string, so start stays 0 and no opening
    // quotes are sought. The first line of a document has state -1, and the upper bound keeps the
    // lookup below within the list, even when it is empty.
    if (ruleNumber < 1 || ruleNumber > m_highlightBlockRules.size()) {
        ruleNumber = 0;
        for (int i = 0; i < m_highlightBlockRules.size(); ++i) {
            start = text.indexOf(m_highlightBlockRules.at(i).startPattern);
            if (start >= 0) {
                ruleNumber = i + 1;
                break;
            }
        }
        if (ruleNumber == 0)
            return;
    }

    HighlightBlockRule const& rule = m_highlightBlockRules.at(ruleNumber - 1);
    QTextCharFormat const format = styleFormat(rule.formatName);
    while (start >= 0) {
        QRegularExpressionMatch const end = rule.endPattern.match(text, start + 1);
        qsizetype length = 0;
        if (!end.hasMatch()) {
            // Saving the rule number makes the next line continue this string, and the rest of
            // this line is coloured.
            setCurrentBlockState(ruleNumber);
            length = text.size() - start;
        } else {
            // The closing quotes are included: in "x = '''a'''" the string starts at 4 and its end
            // matches at 8, so the length is 8 - 4 + 3 = 7.
            length = end.capturedStart() - start + end.capturedLength();
        }
        setFormat(int(start), int(length), format);
        // After an unclosed string this searches from the end of the line, finds nothing and ends
        // the loop.
        start = text.indexOf(rule.startPattern, start + length);
    }
}
