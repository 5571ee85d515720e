#pragma once

// The editor of a document window: QScintilla set up as a plain multi-line text box.
//
// Scintilla keeps the text as UTF-8 bytes with the real line breaks in them; the program speaks in
// character offsets, a CR LF counting as two. Both directions go through Scintilla's UTF-32 line
// index, so no conversion is linear in the size of the document.

#include <Qsci/qsciscintilla.h>

class QAccessibleEvent;

#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

class Text_Box : public QsciScintilla {
    Q_OBJECT
public:
    explicit Text_Box(QWidget *parent = nullptr);

    // What leaves the box by its copy and cut keys, the selection clipboard or a drag: the text
    // with LF line breaks, as Edit, Copy gives it and as the programs of this desktop expect.
    QMimeData *toMimeData(const QByteArray &text, bool rectangular) const override;

    // A character the scripts' code page cannot hold keeps the script from being saved or
    // compiled, and many of them look like nothing or like a plain blank (a zero-width space, a
    // line separator, a space of another width). Each is drawn as a box naming it ("U+200B"), as
    // control characters are, from the moment it first arrives; the text keeps the character
    // itself. Every way text goes in calls this with the text before it goes in.
    void Mark_Unwritable(QByteArrayView utf8) const;
    // The same for characters already found (by Lines_Fit), by code point.
    using Unwritable_Characters = std::unordered_map<char32_t, QByteArray>;
    void Mark_Unwritable(const Unwritable_Characters &found) const;

    // Replaces the whole text in one insertion, as fast as a large script needs. It is no edit:
    // the listener below is not told of it.
    void Replace_All(QByteArrayView utf8);

    // A large script read into a box of its own, which no window shows, before a window is
    // made for it (Open refuses some files only once it has read them): Begin_Loading with
    // about as many bytes as will come, then Append_Loaded with each piece of the text in
    // turn. A window's box then takes the text, its lines and its character index with
    // Take_Loaded_Text, with no copy of the whole text in between; like Replace_All, that is
    // no edit. The loading box shares the text until it goes.
    // Changes larger than this are not spelled out to a screen reader (a whole script put into
    // the editor would be hundreds of megabytes on the accessibility bus), so a text loaded so
    // tells it no less than Replace_All would.
    static constexpr qsizetype kLargestToldChange = qsizetype(1) << 20;
    void Begin_Loading(qsizetype expected);
    void Append_Loaded(QByteArrayView utf8);
    void Take_Loaded_Text(Text_Box &loaded);

    // A change of the text: bytes inserted at a position (they stand there now), or removed.
    struct Edit {
        bool inserted;
        long position;
        long length;
    };
    // The listener is told of every edit once it is made, and before the box handles its next
    // event. The library reports an edit only before making it, so it is held until one of the
    // three points that come after it, whichever comes first: the next change (edits are heard
    // in order); the end of the box's own event that made it (a key, an input method's text, a
    // click or a drop: event and viewportEvent), so the listener has it before the next key is
    // handled; or right after a command of the program that edits outside those events, which
    // calls Finish_Edit. No edit is made any other way, so nothing waits for the event loop.
    void Tell_Edits_To(std::function<void(const Edit &)> listener);
    void Finish_Edit();

    // Character offsets (text_box_offsets.cpp).
    qint32 Length_In_Characters() const;
    // Byte position of a character offset; offsets past the end give the end.
    long Position_Of(qint32 offset) const;
    qint32 Offset_Of(long position) const;

    // The paste guard (text_box_paste_guard.cpp).
    // Whether utf8 put in place of the bytes between two positions leaves every line one the
    // editor can lay out without keeping the window from answering (see shared/layout_cost.h).
    // The characters of utf8 that Mark_Unwritable would mark go into unwritable if it is given,
    // found on the same pass (as far as the check went: all of them when the lines fit).
    bool Lines_Fit(long from, long to, QByteArrayView utf8, Unwritable_Characters *unwritable = nullptr) const;
    // What a paste is told when it would make a line too long.
    static QString Line_Too_Long();

    // Display lines, for the document record's line operations and for tests of the wrapping.
    // Each of these first wraps every line that still waits to be wrapped, all of them after a
    // change of the text: the freeze the lazy wrapping exists to avoid, so no key and no command
    // of the program asks for them.
    qint32 Display_Line_Count();
    // The display line (a wrapped line counts as several) that holds a byte position.
    qint32 Display_Line_Of(long position);
    // Byte position where a display line starts; -1 past the last one.
    long Display_Line_Start(qint32 display_line);
    // Byte position where a display line ends, before any line break.
    long Display_Line_End(qint32 display_line);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The box's own paste (Ctrl+V, Shift+Insert, the middle button) and drops take only what
    // Lines_Fit allows; a paste that is refused says so, a drag is only not accepted.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    QByteArray fromMimeData(const QMimeData *source, bool &rectangular) const override;

    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // A change of the text that a screen reader has yet to be told of.
    struct Text_Change {
        bool inserted;
        qint32 offset;
        long position;
        long length;
        QString removed;
    };

    void Mark_Character(char32_t code_point, QByteArrayView character) const;
    bool Line_Is_Single_Byte(long line, long line_start, long line_index) const;
    void Finish_Wrapping();
    void Note_Change(int position, int modification, long length);
    void Tell_Change();
    void Tell_Caret();
    void Wake_Caret();

    std::optional<Text_Change> untold_change_;
    std::function<void(const Edit &)> edit_listener_;
    std::optional<Edit> untold_edit_;
    bool replacing_all_ = false;
    // A loading box tells no one of its text.
    bool loading_ = false;
    bool dragging_ = false;
    // Where a drag would drop its text now; a drop is measured there, not at the selection.
    long drop_position_ = 0;
    void Follow_Drag(const QDropEvent *event);
    // What a paste or a drop is about to take, read once: another program's clipboard is asked
    // anew at every read, a megabyte taking tens of milliseconds.
    struct Offer {
        const QMimeData *source = nullptr;
        QByteArray text;
        // Those of text, once canInsertFromMimeData has checked it (checked).
        Unwritable_Characters unwritable;
        bool checked = false;
        bool rectangular = false;
    };
    const Offer &Offered_By(const QMimeData *source) const;
    mutable Offer offer_;
    // The characters the code page cannot hold that have been given their mark so far.
    mutable std::unordered_set<char32_t> marked_;
    qint32 told_caret_ = -1;
    qint32 told_anchor_ = -1;
    // Runs while the caret blinks; when it runs out, the caret rests.
    QTimer caret_blinking_;
};

// Whether the editor should report its changes and caret moves: while a screen reader listens,
// or a test in its place.
bool Text_Box_Reports_Wanted();
void Send_Text_Box_Report(QAccessibleEvent *event);
// Tests take the reports themselves (an empty listener gives them back to Qt).
void Listen_To_Text_Box_Reports(std::function<void(QAccessibleEvent *)> listener);
