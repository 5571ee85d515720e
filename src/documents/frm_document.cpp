#include "documents/frm_document.h"

#include "documents/document_layout.h"
#include "documents/document_recovery.h"
#include "documents/loaded_forms.h"
#include "editor/text_box.h"
#include "editor/text_box_accessible.h"
#include "platform/failure_report.h"
#include "shared/ansi_text.h"
#include "shared/program_icon.h"
#include "shared/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QIcon>
#include <QMdiSubWindow>
#include <QPalette>
#include <QStyle>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The layout speaks twips; the widgets hold pixels.
class Widget_Layout_Target final : public Layout_Target {
public:
    Widget_Layout_Target(QWidget *frame, QWidget *text)
        : frame_(frame), text_(text)
    {
    }

    float Get(Layout_Field field) const override
    {
        const QRect f = frame_->geometry();
        const QRect t = text_->geometry();
        const double x = Twips_Per_Pixel_X();
        const double y = Twips_Per_Pixel_Y();
        switch (field) {
        case Layout_Field::Frame_Left: return float(f.x() * x);
        case Layout_Field::Frame_Top: return float(f.y() * y);
        case Layout_Field::Frame_Width: return float(f.width() * x);
        case Layout_Field::Frame_Height: return float(f.height() * y);
        case Layout_Field::Text_Left: return float(t.x() * x);
        case Layout_Field::Text_Top: return float(t.y() * y);
        case Layout_Field::Text_Width: return float(t.width() * x);
        case Layout_Field::Text_Height: return float(t.height() * y);
        }
        return 0;
    }

    bool Set(Layout_Field field, float twips) override
    {
        const bool horizontal = field == Layout_Field::Frame_Left || field == Layout_Field::Frame_Width ||
                                field == Layout_Field::Text_Left || field == Layout_Field::Text_Width;
        const bool size = field == Layout_Field::Frame_Width || field == Layout_Field::Frame_Height ||
                          field == Layout_Field::Text_Width || field == Layout_Field::Text_Height;
        if (size && twips < 0)
            return false;
        const int px = horizontal ? Twips_To_Pixels_X(twips) : Twips_To_Pixels_Y(twips);
        QWidget *w = (field <= Layout_Field::Frame_Height) ? frame_ : text_;
        QRect g = w->geometry();
        switch (field) {
        case Layout_Field::Frame_Left: case Layout_Field::Text_Left: g.moveLeft(px); break;
        case Layout_Field::Frame_Top: case Layout_Field::Text_Top: g.moveTop(px); break;
        case Layout_Field::Frame_Width: case Layout_Field::Text_Width: g.setWidth(px); break;
        case Layout_Field::Frame_Height: case Layout_Field::Text_Height: g.setHeight(px); break;
        }
        w->setGeometry(g);
        return true;
    }

private:
    QWidget *frame_;
    QWidget *text_;
};

} // namespace

Frm_Document::Frm_Document(Close_Request_Handler close_request, QWidget *parent)
    : QWidget(parent)
    , close_request_(std::move(close_request))
    , frame_main_(new QFrame(this))
    , rtf_text_(new Text_Box(frame_main_))
{
    // A screen reader sees the editor through our accessible rather than the library's.
    Install_Text_Box_Accessible();
    setObjectName(QStringLiteral("Frm_Document"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(Program_Icon());
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    setFont(font);
    frame_main_->setObjectName(QStringLiteral("Frame_Main"));
    frame_main_->setFrameShape(QFrame::Box);
    frame_main_->setFrameShadow(QFrame::Plain);
    rtf_text_->setObjectName(QStringLiteral("rtf_Text"));
    rtf_text_->setAccessibleName(QStringLiteral("Script text"));
    back_color_ = rtf_text_->paper();
    resize(sizeHint());
}

Frm_Document::~Frm_Document() = default;

void Frm_Document::Keep_For_Recovery(std::shared_ptr<Recovery_Folder> folder)
{
    recovery_ = std::make_unique<Document_Recovery>(
        *rtf_text_, [this] { return Recovery_Names {Caption(), file_name_}; }, std::move(folder));
}

void Frm_Document::Text_Saved(const QString &file)
{
    if (recovery_)
        recovery_->Text_In_File(file);
}

void Frm_Document::Set_File_Name(const QString &file_name)
{
    file_name_ = file_name;
    if (recovery_)
        recovery_->Names_Changed();
}

QSize Frm_Document::sizeHint() const
{
    return {Twips_To_Pixels_X(5565), Twips_To_Pixels_Y(4530)};
}

QMdiSubWindow *Frm_Document::Sub_Window() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

QString Frm_Document::Caption() const
{
    return windowTitle();
}

void Frm_Document::Set_Caption(const QString &caption)
{
    setWindowTitle(caption);
    setAccessibleName(caption);
    if (recovery_)
        recovery_->Names_Changed();
}

QByteArray Frm_Document::Text() const
{
    return Text_View().toByteArray();
}

QByteArrayView Frm_Document::Text_View() const
{
    const long length = rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const auto *bytes = reinterpret_cast<const char *>(
        rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return QByteArrayView(bytes, length);
}

void Frm_Document::Load_Text(const QByteArray &utf8)
{
    // Replacing the whole text starts a fresh undo history, with the caret at the start. The
    // length travels with the bytes, so NUL bytes in a file survive.
    rtf_text_->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
    rtf_text_->Replace_All(utf8);
    rtf_text_->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1L);
    rtf_text_->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    rtf_text_->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0L);
}

void Frm_Document::Set_Text(const QByteArray &utf8, const QString &file)
{
    Load_Text(utf8);
    if (recovery_)
        recovery_->Text_In_File(file);
}

void Frm_Document::Set_Loaded_Text(Text_Box &loaded, const QString &file)
{
    // As Load_Text leaves a text: a fresh undo history, the caret at the start.
    rtf_text_->Take_Loaded_Text(loaded);
    rtf_text_->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1L);
    rtf_text_->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    rtf_text_->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0L);
    if (recovery_)
        recovery_->Text_In_File(file);
}

void Frm_Document::Set_Unsaved_Text(const QByteArray &utf8, const Recovered_Window &window)
{
    Load_Text(utf8);
    if (recovery_)
        recovery_->Go_On_From(window);
}

qint32 Frm_Document::SelStart() const
{
    return rtf_text_->Offset_Of(rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
}

void Frm_Document::Set_SelStart(qint32 offset)
{
    if (offset < 0)
        throw Failure(QStringLiteral("Invalid property value"));
    rtf_text_->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, rtf_text_->Position_Of(offset));
}

qint32 Frm_Document::SelLength() const
{
    const long start = rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long end = rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    return qint32(rtf_text_->SendScintilla(QsciScintillaBase::SCI_COUNTCHARACTERS, start, end));
}

void Frm_Document::Set_SelLength(qint32 length)
{
    if (length < 0)
        throw Failure(QStringLiteral("Invalid property value"));
    const qint32 start = SelStart();
    const qint64 end = qint64(start) + length;
    const long start_pos = rtf_text_->Position_Of(start);
    const long end_pos = rtf_text_->Position_Of(qint32(qMin<qint64>(end, INT32_MAX)));
    rtf_text_->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start_pos), end_pos);
}

QByteArray Frm_Document::SelText() const
{
    const long start = rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long end = rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    return Text_View().sliced(start, end - start).toByteArray();
}

void Frm_Document::Set_SelText(QByteArrayView utf8)
{
    // Replace the selection by target so that NUL bytes are kept as well.
    const long start = rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long end = rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    rtf_text_->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
    rtf_text_->Mark_Unwritable(utf8);
    // The library rejects a null text even with a length of zero.
    rtf_text_->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()),
                             utf8.isNull() ? "" : utf8.data());
    rtf_text_->Finish_Edit();
    rtf_text_->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, start + long(utf8.size()));
}

void Frm_Document::Insert_Text(qint32 offset, QByteArrayView utf8)
{
    if (offset < 0)
        throw Failure(QStringLiteral("Invalid property value"));
    // By target, so that NUL bytes go in as well.
    const long at = rtf_text_->Position_Of(offset);
    if (!utf8.isEmpty()) {
        rtf_text_->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(at), at);
        rtf_text_->Mark_Unwritable(utf8);
        rtf_text_->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()),
                                 utf8.data());
        rtf_text_->Finish_Edit();
    }
    rtf_text_->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, at + long(utf8.size()));
}

QColor Frm_Document::BackColor() const
{
    return back_color_;
}

// The program only ever sets light papers (the grey of a test compile, the white after it). The
// text and selection colours of a dark colour scheme would not read on them, so the paper comes
// with black text and selection colours made for light paper: the scheme's own when its paper is
// light too, otherwise those of the style's light palette.
void Frm_Document::Set_BackColor(const QColor &color)
{
    back_color_ = color;
    rtf_text_->setPaper(color);
    rtf_text_->setColor(Qt::black);
    QPalette light = QApplication::palette();
    if (light.color(QPalette::Base).lightness() < 128)
        light = rtf_text_->style()->standardPalette();
    rtf_text_->setSelectionBackgroundColor(light.color(QPalette::Active, QPalette::Highlight));
    rtf_text_->setSelectionForegroundColor(light.color(QPalette::Active, QPalette::HighlightedText));
}

void Frm_Document::Repaint()
{
    rtf_text_->viewport()->repaint();
}

qint32 Frm_Document::Line_Start(qint32 line)
{
    if (line == -1)
        line = rtf_text_->Display_Line_Of(rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    const long start = rtf_text_->Display_Line_Start(line);
    return start < 0 ? -1 : rtf_text_->Offset_Of(start);
}

qint32 Frm_Document::Line_Length(qint32 offset)
{
    Text_Box *box = rtf_text_;
    auto line_of = [box](long position) { return box->Display_Line_Of(position); };
    auto length_between = [box](long from, long to) {
        return qint32(box->SendScintilla(QsciScintillaBase::SCI_COUNTCHARACTERS, static_cast<unsigned long>(from), to));
    };
    if (offset < 0) {
        // As a Windows edit control does: the unselected characters on the lines that the
        // selection touches.
        const long start = box->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
        const long end = box->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
        const qint32 first = line_of(start);
        const qint32 last = line_of(end);
        return length_between(box->Display_Line_Start(first), start) +
               length_between(end, box->Display_Line_End(last));
    }
    if (offset > box->Length_In_Characters())
        return 0;
    const qint32 line = line_of(box->Position_Of(offset));
    return length_between(box->Display_Line_Start(line), box->Display_Line_End(line));
}

// Scintilla's line index knows the script's lines, so none of this waits for the wrapping.
qint32 Frm_Document::Script_Line_Start(qint32 line)
{
    if (line == -1)
        line = qint32(rtf_text_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                               rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
    if (line < 0 || line >= rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT))
        return -1;
    return rtf_text_->Offset_Of(rtf_text_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(line)));
}

qint32 Frm_Document::Script_Line_Length(qint32 offset)
{
    if (offset < 0 || offset > rtf_text_->Length_In_Characters())
        return 0;
    const long line = rtf_text_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, rtf_text_->Position_Of(offset));
    const long start = rtf_text_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long end = rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    return qint32(rtf_text_->SendScintilla(QsciScintillaBase::SCI_COUNTCHARACTERS, static_cast<unsigned long>(start), end));
}

std::optional<Frm_Document::Unwritable_Character> Frm_Document::First_Unwritable_Character() const
{
    const Unheld_Character found = First_Unheld(Text_View());
    if (found.position < 0)
        return std::nullopt;
    const long line = rtf_text_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, long(found.position));
    return Unwritable_Character {rtf_text_->Offset_Of(long(found.position)), qint32(line), found.code_point};
}

void Frm_Document::Select_Character(qint32 offset)
{
    Set_SelStart(offset);
    Set_SelLength(1);
    Scroll_To_Selection();
}

// Scintilla wraps lines lazily, the lines on screen first, so a scroll far into a fresh text
// rests on lines counted as one display line each. Painting wraps the lines then on screen; the
// second scroll lands on their true heights.
void Frm_Document::Scroll_To_Selection()
{
    const long start = rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long end = rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    rtf_text_->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, static_cast<unsigned long>(end), start);
    rtf_text_->viewport()->repaint();
    rtf_text_->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, static_cast<unsigned long>(end), start);
}

void Frm_Document::Scroll_Selection_Clear_Of(const QRect &screen_area)
{
    QWidget *view = rtf_text_->viewport();
    const QRect covered = QRect(view->mapFromGlobal(screen_area.topLeft()), screen_area.size()) & view->rect();
    if (covered.isEmpty())
        return;
    // Measured on the true heights of the wrapped lines on screen.
    Scroll_To_Selection();
    const long start = rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long end = rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    const int line_height = int(std::max(1L, rtf_text_->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL)));
    auto selection_on_screen = [&] {
        auto point_of = [&](long position) {
            return QPoint(int(rtf_text_->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position)),
                          int(rtf_text_->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position)));
        };
        const QPoint first = point_of(start);
        const QPoint last = point_of(end);
        // A selection over several display lines takes their whole width.
        const bool one_line = first.y() == last.y();
        const int left = one_line ? first.x() : 0;
        const int right = one_line ? last.x() : view->width();
        return QRect(left, first.y(), std::max(1, right - left), last.y() + line_height - first.y());
    };
    const QRect shown = selection_on_screen();
    if (!shown.intersects(covered))
        return;
    // Positive counts move the text up: the selection ends above the covered area, or with a
    // negative count starts below it. The shorter scroll is tried first.
    const int up = (shown.bottom() + 1 - covered.top() + line_height - 1) / line_height;
    const int down = (covered.bottom() + 1 - shown.top() + line_height - 1) / line_height;
    const long first_line = rtf_text_->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    for (const int lines : up <= down ? std::array{up, -down} : std::array{-down, up}) {
        rtf_text_->SendScintilla(QsciScintillaBase::SCI_LINESCROLL, 0UL, long(lines));
        // Lines that came into view above wrap when painted, which may move the selection.
        rtf_text_->viewport()->repaint();
        const QRect moved = selection_on_screen();
        if (!moved.intersects(covered) && view->rect().contains(moved))
            return;
        rtf_text_->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(first_line));
    }
}

void Frm_Document::Form_Resize()
{
    Widget_Layout_Target target(frame_main_, rtf_text_);
    Layout_Document(target, float(width() * Twips_Per_Pixel_X()), float(height() * Twips_Per_Pixel_Y()));
}

void Frm_Document::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void Frm_Document::closeEvent(QCloseEvent *event)
{
    if (close_request_ && !close_request_(*this)) {
        event->ignore();
        return;
    }
    event->accept();
    // The user has decided what becomes of the text.
    if (recovery_)
        recovery_->Forget();
    Loaded_Forms::Remove(this);
}
