#pragma once

#include <QtCore/QObject>
#include <QtGui/QTextCursor>
#include <QtGui/QTextObjectInterface>

class SyntaxStyle;

// A text object (type 101) that draws a frame with rounded corners around a
// piece of text. The object takes no room: it is one U+FFFC character just
// before the framed text, whose format carries the framed text as property 1.
// The code editor creates it as its child and registers it with its
// document's layout. GUI thread only.
class FramedTextAttribute : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit FramedTextAttribute(QObject* parent = nullptr);

    static int type() { return 101; }

    // The frame's colour is the background of the scheme's "Occurrences"
    // style. The scheme is not owned.
    void setSyntaxStyle(SyntaxStyle* style) { m_syntaxStyle = style; }
    SyntaxStyle* syntaxStyle() const { return m_syntaxStyle; }

    QSizeF intrinsicSize(QTextDocument* document, int positionInDocument, QTextFormat const& format) override;
    void drawObject(QPainter* painter, QRectF const& rect, QTextDocument* document, int positionInDocument,
                    QTextFormat const& format) override;

    // Puts a frame object before the cursor's selection; the text stays.
    void frame(QTextCursor cursor);
    // Removes every frame object from the cursor's document.
    void clear(QTextCursor cursor);

private:
    SyntaxStyle* m_syntaxStyle = nullptr;
};
