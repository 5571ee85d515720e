#include "editor/text_box.h"

#include "shared/ansi_text.h"
#include "shared/line_breaks.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QAccessible>
#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>
#include <cmath>

namespace {

// A caret that blinks for ever wakes the program twice a second while the user only reads. Like
// the desktop's own text fields, it stops blinking and stays on after this long without a key or
// a click in the box, and blinks again with the next one.
constexpr int kCaretBlinksForMs = 10000;

// Keys that a plain text box offers: typing, moving, selecting, undo and the clipboard.
bool Is_Plain_Text_Box_Command(QsciCommand::Command command)
{
    using C = QsciCommand;
    switch (command) {
    case C::LineDown: case C::LineDownExtend: case C::LineUp: case C::LineUpExtend:
    case C::CharLeft: case C::CharLeftExtend: case C::CharRight: case C::CharRightExtend:
    case C::WordLeft: case C::WordLeftExtend: case C::WordRight: case C::WordRightExtend:
    case C::Home: case C::HomeExtend: case C::HomeDisplay: case C::HomeDisplayExtend:
    case C::HomeWrap: case C::HomeWrapExtend: case C::VCHome: case C::VCHomeExtend:
    case C::VCHomeWrap: case C::VCHomeWrapExtend:
    case C::LineEnd: case C::LineEndExtend: case C::LineEndDisplay: case C::LineEndDisplayExtend:
    case C::LineEndWrap: case C::LineEndWrapExtend:
    case C::DocumentStart: case C::DocumentStartExtend: case C::DocumentEnd: case C::DocumentEndExtend:
    case C::PageUp: case C::PageUpExtend: case C::PageDown: case C::PageDownExtend:
    case C::StutteredPageUp: case C::StutteredPageUpExtend:
    case C::StutteredPageDown: case C::StutteredPageDownExtend:
    case C::Delete: case C::DeleteBack: case C::DeleteBackNotLine:
    case C::DeleteWordLeft: case C::DeleteWordRight:
    case C::SelectAll: case C::SelectionCut: case C::SelectionCopy: case C::Paste:
    case C::Newline: case C::Tab: case C::Backtab: case C::Cancel: case C::Undo: case C::Redo:
        return true;
    default:
        return false;
    }
}

} // namespace

Text_Box::Text_Box(QWidget *parent)
    : QsciScintilla(parent)
{
    // The box styles nothing, so its document keeps no style byte beside each character: that is
    // a megabyte of memory for every megabyte of script, filled on every load. The settings below
    // that belong to the document (UTF-8, tabs, line breaks) go to this one.
    auto *const unstyled = reinterpret_cast<void *>(
        SendScintilla(SCI_CREATEDOCUMENT, 0UL, long(SC_DOCUMENTOPTION_STYLES_NONE)));
    SendScintilla(SCI_SETDOCPOINTER, 0UL, unstyled);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, unstyled);
    setUtf8(true);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    SendScintilla(SCI_SETMARGINLEFT, 0, 2L);
    SendScintilla(SCI_SETMARGINRIGHT, 0, 2L);
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(14.25);
    setFont(font);
    setWrapMode(WrapWord);
    // QScintilla keeps the layout of every line once wrapping is on: several hundred megabytes
    // for a large script, with no gain in speed. The lines on screen are enough.
    SendScintilla(SCI_SETLAYOUTCACHE, static_cast<unsigned long>(SC_CACHE_PAGE));
    setEolMode(EolWindows);
    SendScintilla(SCI_SETHSCROLLBAR, 0L);
    SendScintilla(SCI_SETVSCROLLBAR, 1L);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFolding(NoFoldStyle);
    setAutoIndent(false);
    setBraceMatching(NoBraceMatch);
    // No annotations are shown; while they may be, the library lays out every line of a
    // multi-line insertion (a paste) at once to count the display lines it needs.
    setAnnotationDisplay(AnnotationHidden);
    setCaretLineVisible(false);
    setTabWidth(8);
    SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF32);
    for (QsciCommand *command : standardCommands()->commands()) {
        if (!Is_Plain_Text_Box_Command(command->command())) {
            command->setKey(0);
            command->setAlternateKey(0);
        }
    }
    // The selection shows only while the box has the focus.
    SendScintilla(SCI_HIDESELECTION, 1L);

    // Scintilla reports a change before it is made as well as after. The library's own handling
    // of the reports after the change counts characters from the start of the text each time,
    // so only the reports before it are asked for: enough to tell a screen reader what changed.
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE));
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int modification, const char *, int length) {
                Note_Change(position, modification, length);
            });
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { Tell_Caret(); });

    caret_blinking_.setSingleShot(true);
    caret_blinking_.setInterval(kCaretBlinksForMs);
    connect(&caret_blinking_, &QTimer::timeout, this, [this] { SendScintilla(SCI_SETCARETPERIOD, 0L); });
    installEventFilter(this);
    viewport()->installEventFilter(this);
}

void Text_Box::Wake_Caret()
{
    // Set only when it rested: setting it restarts the blink, which a key must not do each time.
    if (!caret_blinking_.isActive())
        SendScintilla(SCI_SETCARETPERIOD, long(QApplication::cursorFlashTime() / 2));
    caret_blinking_.start();
}

bool Text_Box::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
        Wake_Caret();
        break;
    default:
        break;
    }
    return QsciScintilla::eventFilter(watched, event);
}

// Only the bytes about to go in are looked at, and a character is registered once, so a key
// costs nothing more. Registered before the text goes in, the mark is there when its line is
// first laid out: the library does not lay out again the lines a new mark would change.
void Text_Box::Mark_Unwritable(QByteArrayView utf8) const
{
    for (Unheld_Character found = First_Unheld(utf8); found.position >= 0;
         found = First_Unheld(utf8, found.position + found.length)) {
        // Bytes that are no UTF-8 have boxes of their own already.
        if (found.code_point != kNot_Utf8)
            Mark_Character(found.code_point, utf8.sliced(found.position, found.length));
    }
}

void Text_Box::Mark_Unwritable(const Unwritable_Characters &found) const
{
    for (const auto &[code_point, character] : found)
        Mark_Character(code_point, character);
}

void Text_Box::Mark_Character(char32_t code_point, QByteArrayView character) const
{
    if (!marked_.insert(code_point).second)
        return;
    const QByteArray bytes = character.toByteArray();
    SendScintilla(SCI_SETREPRESENTATION, bytes.constData(), Code_Point_Name(code_point).constData());
}

// What a loaded text is given room for beyond an eighth of its size, for typing and pasting
// without moving it.
constexpr qsizetype kEditingRoom = qsizetype(1) << 20;

void Text_Box::Note_Change(int position, int modification, long length)
{
    Finish_Edit();
    Tell_Change();
    if (edit_listener_ && !replacing_all_ && !loading_)
        untold_edit_ = Edit {(modification & SC_MOD_BEFOREINSERT) != 0, long(position), length};
    if (loading_ || !Text_Box_Reports_Wanted() || length > kLargestToldChange)
        return;
    Text_Change change {(modification & SC_MOD_BEFOREINSERT) != 0, Offset_Of(position), position, length, {}};
    if (!change.inserted) {
        const auto *bytes = reinterpret_cast<const char *>(
            SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), length));
        change.removed = QString::fromUtf8(bytes, length);
    }
    untold_change_ = change;
    // Told once the change is made: at the next change, at the next caret report, or when the
    // event loop next turns, whichever comes first.
    QMetaObject::invokeMethod(this, &Text_Box::Tell_Change, Qt::QueuedConnection);
}

void Text_Box::Tell_Change()
{
    if (!untold_change_)
        return;
    const Text_Change change = std::move(*untold_change_);
    untold_change_.reset();
    if (change.inserted) {
        const auto *bytes = reinterpret_cast<const char *>(
            SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(change.position), change.length));
        QAccessibleTextInsertEvent event(this, change.offset, QString::fromUtf8(bytes, change.length));
        Send_Text_Box_Report(&event);
    } else {
        QAccessibleTextRemoveEvent event(this, change.offset, change.removed);
        Send_Text_Box_Report(&event);
    }
}

void Text_Box::Tell_Edits_To(std::function<void(const Edit &)> listener)
{
    untold_edit_.reset();
    edit_listener_ = std::move(listener);
}

void Text_Box::Finish_Edit()
{
    if (!untold_edit_)
        return;
    const Edit edit = *untold_edit_;
    untold_edit_.reset();
    if (edit_listener_)
        edit_listener_(edit);
}

bool Text_Box::event(QEvent *event)
{
    const bool handled = QsciScintilla::event(event);
    Finish_Edit();
    return handled;
}

bool Text_Box::viewportEvent(QEvent *event)
{
    const bool handled = QsciScintilla::viewportEvent(event);
    Finish_Edit();
    return handled;
}

void Text_Box::Tell_Caret()
{
    Tell_Change();
    if (!Text_Box_Reports_Wanted())
        return;
    const qint32 caret = Offset_Of(SendScintilla(SCI_GETCURRENTPOS));
    const qint32 anchor = Offset_Of(SendScintilla(SCI_GETANCHOR));
    if (caret == told_caret_ && anchor == told_anchor_)
        return;
    if (anchor != caret || told_anchor_ != told_caret_) {
        QAccessibleTextSelectionEvent event(this, std::min(caret, anchor), std::max(caret, anchor));
        Send_Text_Box_Report(&event);
    }
    told_caret_ = caret;
    told_anchor_ = anchor;
    QAccessibleTextCursorEvent event(this, caret);
    Send_Text_Box_Report(&event);
}

// The library types only what Qt calls printable, so a key that gives a zero-width space, a
// joiner or anything beyond the first 65536 code points (an emoji) would be dropped without a
// word. Those go in as typed; ASCII control characters and keys held with Ctrl or Alt stay
// commands.
void Text_Box::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    Mark_Unwritable(text.toUtf8());
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!text.isEmpty() && !text[0].isPrint() && !(event->modifiers() & commands)) {
        const char32_t first = QStringView(text).toUcs4().value(0);
        if (first >= 0x80 && QChar::category(first) != QChar::Other_Surrogate) {
            SendScintilla(SCI_REPLACESEL, text.toUtf8().constData());
            SendScintilla(SCI_SCROLLCARET);
            event->accept();
            return;
        }
    }
    QsciScintilla::keyPressEvent(event);
}

void Text_Box::inputMethodEvent(QInputMethodEvent *event)
{
    Mark_Unwritable(event->preeditString().toUtf8());
    Mark_Unwritable(event->commitString().toUtf8());
    QsciScintilla::inputMethodEvent(event);
}

void Text_Box::focusInEvent(QFocusEvent *event)
{
    SendScintilla(SCI_HIDESELECTION, 0L);
    QsciScintilla::focusInEvent(event);
}

void Text_Box::focusOutEvent(QFocusEvent *event)
{
    SendScintilla(SCI_HIDESELECTION, 1L);
    QsciScintilla::focusOutEvent(event);
}

// With wrapping on, Scintilla wraps every line of an inserted text at once, seconds for a large
// script; switched off for the insertion, the visible lines wrap when painted and the rest while
// idle. The character index is cheaper built once for the whole text than kept up line by line.
void Text_Box::Replace_All(QByteArrayView utf8)
{
    Finish_Edit();
    Mark_Unwritable(utf8);
    replacing_all_ = true;
    const long wrap_mode = SendScintilla(SCI_GETWRAPMODE);
    SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_NONE));
    SendScintilla(SCI_RELEASELINECHARACTERINDEX, static_cast<unsigned long>(SC_LINECHARACTERINDEX_UTF32));
    SendScintilla(SCI_CLEARALL);
    // The buffer is sized once, with room to spare: left the size of the text, it would grow on
    // the eighth key typed, moving the whole text while the user waits (more than a second for
    // 200 MB). The room is only address space until something is written into it.
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(utf8.size() + utf8.size() / 8 + kEditingRoom));
    // Put into the empty buffer, the text has half that room in front of it and half behind it
    // (our patch 0012): the first key at either end moves none of it.
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.data());
    SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, static_cast<unsigned long>(SC_LINECHARACTERINDEX_UTF32));
    SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(wrap_mode));
    replacing_all_ = false;
}

void Text_Box::Begin_Loading(qsizetype expected)
{
    Finish_Edit();
    loading_ = true;
    // The box is never shown, so it never wraps; its document takes the text as Replace_All's
    // does, without undo, and keeps its character index up piece by piece while each is at hand.
    SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_NONE));
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    SendScintilla(SCI_CLEARALL);
    // The first piece goes into the middle of the room the buffer has (our patch 0012), and
    // the rest of the text behind it: room for the text twice over, and the editing room,
    // leaves the text with room at both ends once it is all in, half the editing room and more
    // behind it. The room in front is address space only until a key is typed there.
    const qsizetype room = expected / 8 + kEditingRoom;
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(2 * expected + room));
}

void Text_Box::Append_Loaded(QByteArrayView utf8)
{
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.data());
}

void Text_Box::Take_Loaded_Text(Text_Box &loaded)
{
    Finish_Edit();
    replacing_all_ = true;
    void *const document = reinterpret_cast<void *>(loaded.SendScintilla(SCI_GETDOCPOINTER));
    // The document brings its text, lines, character index and settings (UTF-8, tabs, line
    // breaks, no styles: those of every box's); this box's view of it starts afresh, its
    // characters' marks among them.
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    marked_.clear();
    const long length = SendScintilla(SCI_GETLENGTH);
    Mark_Unwritable(QByteArrayView(reinterpret_cast<const char *>(SendScintilla(SCI_GETCHARACTERPOINTER)), length));
    replacing_all_ = false;
}

// A drop back into the box, like every paste, turns the breaks into CR LF again.
QMimeData *Text_Box::toMimeData(const QByteArray &text, bool rectangular) const
{
    return QsciScintilla::toMimeData(To_Lf_Breaks(text), rectangular);
}

// Scintilla wraps lines lazily while idle; asking to make the last line visible wraps every
// line that is still pending (only once after a change), so display line numbers are exact.
void Text_Box::Finish_Wrapping()
{
    SendScintilla(SCI_ENSUREVISIBLE, SendScintilla(SCI_GETLINECOUNT) - 1);
}

qint32 Text_Box::Display_Line_Count()
{
    Finish_Wrapping();
    const long last = SendScintilla(SCI_GETLINECOUNT) - 1;
    return qint32(SendScintilla(SCI_VISIBLEFROMDOCLINE, last) + SendScintilla(SCI_WRAPCOUNT, last));
}

qint32 Text_Box::Display_Line_Of(long position)
{
    Finish_Wrapping();
    const long line = SendScintilla(SCI_LINEFROMPOSITION, position);
    const long first = SendScintilla(SCI_VISIBLEFROMDOCLINE, line);
    if (SendScintilla(SCI_WRAPCOUNT, line) <= 1)
        return qint32(first);
    // Within a wrapped line, count the sub-lines by their height. Scintilla measures in single
    // precision from the top of the view, so far from it the values carry an error of a few
    // pixels; rounding to whole lines absorbs it.
    const long line_start = SendScintilla(SCI_POSITIONFROMLINE, line);
    const double height = double(std::max(1L, SendScintilla(SCI_TEXTHEIGHT, line)));
    const long sub = std::lround(double(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, position) -
                                        SendScintilla(SCI_POINTYFROMPOSITION, 0UL, line_start)) / height);
    return qint32(first + sub);
}

long Text_Box::Display_Line_Start(qint32 display_line)
{
    if (display_line < 0 || display_line >= Display_Line_Count())
        return -1;
    const long line = SendScintilla(SCI_DOCLINEFROMVISIBLE, long(display_line));
    const long first = SendScintilla(SCI_VISIBLEFROMDOCLINE, line);
    const long line_start = SendScintilla(SCI_POSITIONFROMLINE, line);
    const long sub = display_line - first;
    if (sub == 0)
        return line_start;
    const long height = std::max(1L, SendScintilla(SCI_TEXTHEIGHT, line));
    const long y = SendScintilla(SCI_POINTYFROMPOSITION, 0UL, line_start) + sub * height + height / 2;
    const long start = SendScintilla(SCI_POSITIONFROMPOINT, 0UL, y);
    return start;
}

long Text_Box::Display_Line_End(qint32 display_line)
{
    const long line = SendScintilla(SCI_DOCLINEFROMVISIBLE, long(display_line));
    const long last_sub = SendScintilla(SCI_VISIBLEFROMDOCLINE, line) + SendScintilla(SCI_WRAPCOUNT, line) - 1;
    if (display_line >= last_sub)
        return SendScintilla(SCI_GETLINEENDPOSITION, line);
    return Display_Line_Start(display_line + 1);
}

namespace {

std::function<void(QAccessibleEvent *)> &Report_Listener()
{
    static std::function<void(QAccessibleEvent *)> listener;
    return listener;
}

} // namespace

bool Text_Box_Reports_Wanted()
{
    return Report_Listener() || QAccessible::isActive();
}

void Send_Text_Box_Report(QAccessibleEvent *event)
{
    if (Report_Listener())
        Report_Listener()(event);
    else
        QAccessible::updateAccessibility(event);
}

void Listen_To_Text_Box_Reports(std::function<void(QAccessibleEvent *)> listener)
{
    Report_Listener() = std::move(listener);
}
