#include "documents/text_box.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QFont>

#include <algorithm>
#include <cmath>

namespace {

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
    accessibilityActiveChanged(QAccessible::isActive());
    QAccessible::installActivationObserver(this);
}

Text_Box::~Text_Box()
{
    QAccessible::removeActivationObserver(this);
}

// QScintilla tells accessibility clients of every insertion and deletion, and finds the
// character offset for that by counting from the start of the text each time: tens of
// milliseconds per keystroke near the end of a large script. Nothing else in the program listens
// to change notifications, so Scintilla sends them only while a screen reader is listening.
void Text_Box::accessibilityActiveChanged(bool active)
{
    SendScintilla(SCI_SETMODEVENTMASK, active ? static_cast<unsigned long>(SC_MODEVENTMASKALL) : 0UL);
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
    const long wrap_mode = SendScintilla(SCI_GETWRAPMODE);
    SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_NONE));
    SendScintilla(SCI_RELEASELINECHARACTERINDEX, static_cast<unsigned long>(SC_LINECHARACTERINDEX_UTF32));
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.data());
    SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, static_cast<unsigned long>(SC_LINECHARACTERINDEX_UTF32));
    SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(wrap_mode));
}

qint32 Text_Box::Length_In_Characters() const
{
    const long lines = SendScintilla(SCI_GETLINECOUNT);
    const long last = lines - 1;
    const long last_start = SendScintilla(SCI_POSITIONFROMLINE, last);
    return qint32(SendScintilla(SCI_INDEXPOSITIONFROMLINE, last, long(SC_LINECHARACTERINDEX_UTF32)) +
                  SendScintilla(SCI_COUNTCHARACTERS, last_start, SendScintilla(SCI_GETLENGTH)));
}

long Text_Box::Position_Of(qint32 offset) const
{
    if (offset <= 0)
        return 0;
    if (offset >= Length_In_Characters())
        return SendScintilla(SCI_GETLENGTH);
    const long line = SendScintilla(SCI_LINEFROMINDEXPOSITION, long(offset), long(SC_LINECHARACTERINDEX_UTF32));
    const long line_index = SendScintilla(SCI_INDEXPOSITIONFROMLINE, line, long(SC_LINECHARACTERINDEX_UTF32));
    const long line_start = SendScintilla(SCI_POSITIONFROMLINE, line);
    return SendScintilla(SCI_POSITIONRELATIVE, line_start, long(offset) - line_index);
}

qint32 Text_Box::Offset_Of(long position) const
{
    const long line = SendScintilla(SCI_LINEFROMPOSITION, position);
    const long line_start = SendScintilla(SCI_POSITIONFROMLINE, line);
    return qint32(SendScintilla(SCI_INDEXPOSITIONFROMLINE, line, long(SC_LINECHARACTERINDEX_UTF32)) +
                  SendScintilla(SCI_COUNTCHARACTERS, line_start, position));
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
