#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Document_Recovery;
class Recovery_Folder;
struct Recovered_Window;
class QFrame;
class QMdiSubWindow;
class Text_Box;

// A document window: one script in a child window of the main window. Its members are the
// document record through which every command reads and changes the document. Texts are the
// editor's UTF-8; offsets count characters, a CR LF line break counting as two.
class Frm_Document : public QWidget {
    Q_OBJECT
public:
    // The close request, run on every way the window closes: whether it may close. The commands
    // that own it hand it in; none grants every close.
    using Close_Request_Handler = std::function<bool(Frm_Document &)>;

    explicit Frm_Document(Close_Request_Handler close_request = {}, QWidget *parent = nullptr);
    ~Frm_Document() override;

    QString Caption() const;
    void Set_Caption(const QString &caption);

    QByteArray Text() const;
    // The editor's bytes without a copy; valid until the text next changes.
    QByteArrayView Text_View() const;
    // Loads a text, as Open does with a file's: the text is then the file's, so the window
    // counts as unchanged (its recovery store goes). file: the file it was read from, on which
    // the store of the first edit may then stand; none for a text from elsewhere.
    void Set_Text(const QByteArray &utf8, const QString &file = QString());
    // The same for a text read into a box of its own (Read_Script_File), taken from it.
    void Set_Loaded_Text(Text_Box &loaded, const QString &file);
    // Loads a text that is in no file, brought back from the recovery stores a window left
    // behind: the window's text is unsaved from the start, and those stores are its own until
    // the text is edited, saved or thrown away.
    void Set_Unsaved_Text(const QByteArray &utf8, const Recovered_Window &window);

    qint32 SelStart() const;
    void Set_SelStart(qint32 offset);
    qint32 SelLength() const;
    void Set_SelLength(qint32 length);
    QByteArray SelText() const;
    void Set_SelText(QByteArrayView utf8);
    // Inserts a text in front of a character offset, leaving the rest of the text and the view
    // where they are; the caret then stands right after it, nothing selected.
    void Insert_Text(qint32 offset, QByteArrayView utf8);

    QColor BackColor() const;
    // A light paper, with black text and light-paper selection colours on it in any colour scheme.
    void Set_BackColor(const QColor &color);

    // The file that Save writes this document to; empty until one is chosen.
    QString File_Name() const { return file_name_; }
    // The one way to change it (Save As, a failed write, the save prompt, a window brought back
    // after a crash), so that the recovery store keeps up.
    void Set_File_Name(const QString &file_name);

    // From now on the window keeps its unsaved text in a store of the recovery folder.
    void Keep_For_Recovery(std::shared_ptr<Recovery_Folder> folder);
    // The text has just been written to a file: the window counts as unchanged until its next
    // edit (its recovery store goes, and that edit's may stand on the file as after Set_Text).
    void Text_Saved(const QString &file);

    void Repaint();
    // The line operations of the edit control that the record stands in for, by display line (a
    // wrapped line counts as several). Nothing in the program asks for them: the test compile
    // counts the script's own lines (Script_Line_Start below). They stay as the record's promise
    // for a caller that wants the lines as the user sees them, and they cost what that means:
    // the first call after any change of the text wraps every line of it (for a 20 MB script a
    // fraction of a second with the patched editor widget, about 25 s with the stock one; see
    // bench_document_record, "first display-line query"), where Script_Line_* cost a lookup.
    // Do not call them on a path that a key or F5 takes.
    // The offset of the first character of a display line (-1: the caret's line); -1 past the end.
    qint32 Line_Start(qint32 line);
    // The number of characters of the display line that holds an offset, without its line break.
    qint32 Line_Length(qint32 offset);
    // The first occurrence of a text that begins at or after start and ends at or before end,
    // which becomes the selection, scrolled into view; options are Find_Option bits (text_find.h).
    // Returns its offset, or -1 with the selection left alone.
    qint32 Find(QByteArrayView utf8, qint32 start, qint32 end, int options = 0);
    // The same for the script's own lines, however they wrap on screen: the offset of the first
    // character of a line (-1: the caret's line); -1 past the last line.
    qint32 Script_Line_Start(qint32 line);
    // The number of characters of the script line that holds an offset, without its line break.
    qint32 Script_Line_Length(qint32 offset);
    // The first character of the text that the scripts' code page cannot hold, which keeps the
    // text from being saved or compiled: its offset, the script line that holds it (from 0, as
    // Script_Line_Start counts) and the character (kNot_Utf8 for a byte that is no UTF-8).
    struct Unwritable_Character {
        qint32 offset;
        qint32 script_line;
        char32_t code_point;
    };
    std::optional<Unwritable_Character> First_Unwritable_Character() const;
    // Selects the one character at an offset and scrolls it into view.
    void Select_Character(qint32 offset);
    // Scrolls the selection into view, its start before its end.
    void Scroll_To_Selection();
    // Scrolls by whole lines so that the selection lies clear of a screen area that covers part
    // of the editor (a window above it), where the editor has room to show it above or below it.
    void Scroll_Selection_Clear_Of(const QRect &screen_area);

    Text_Box *rtf_Text() const { return rtf_text_; }
    QFrame *Frame_Main() const { return frame_main_; }
    QMdiSubWindow *Sub_Window() const;

    // The layout of frame and text box; runs on load and on every resize.
    void Form_Resize();

    // The designed client area, 5565 x 4530 twips.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The whole text replaced, with a fresh undo history and the caret at the start.
    void Load_Text(const QByteArray &utf8);

    Close_Request_Handler close_request_;
    QFrame *frame_main_;
    Text_Box *rtf_text_;
    QColor back_color_;
    QString file_name_;
    std::unique_ptr<Document_Recovery> recovery_;
};
