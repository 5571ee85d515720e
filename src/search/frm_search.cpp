#include "search/frm_search.h"

#include "documents/frm_document.h"
#include "documents/loaded_forms.h"
#include "documents/open_documents.h"
#include "editor/text_box.h"
#include "platform/failure_report.h"
#include "platform/late_keys.h"
#include "platform/platform.h"
#include "search/whole_area_check_box.h"
#include "shared/mod_var.h"
#include "shared/program_busy.h"
#include "shared/text_find.h"
#include "shared/twips.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScreen>

namespace {

QPointer<Frm_Search> &Open_Dialog()
{
    static QPointer<Frm_Search> dialog;
    return dialog;
}

QFrame *Plain_Box(QWidget *parent, const char *name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    return frame;
}

QFont Arial(double points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    return font;
}

// Neither button is pressed by Enter or Esc.
QPushButton *Plain_Button(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

Frm_Search::Frm_Search(Open_Documents &documents)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , documents_(&documents)
    , area_(&documents.Area())
    , cmd_ok_(Plain_Button(this, "Cmd_Ok", QStringLiteral("Search")))
    , cmd_cancel_(Plain_Button(this, "Cmd_Cancel", QStringLiteral("Cancel")))
    , frame_main_(new QGroupBox(QStringLiteral("Search"), this))
    , frame_search_(Plain_Box(frame_main_, "Frame_Search"))
    , lab_search_(new QLabel(QStringLiteral("Search For:"), frame_search_))
    , frame_search_text_(Plain_Box(frame_main_, "Frame_Search_Text"))
    , txt_search_(new QLineEdit(frame_search_text_))
    , frame_search_options_(Plain_Box(frame_main_, "Frame_Search_Options"))
    , chk_match_word_(new Whole_Area_Check_Box(QStringLiteral("Match Whole Word"), frame_search_options_))
    , chk_match_case_(new Whole_Area_Check_Box(QStringLiteral("Case Sensitive"), frame_search_options_))
{
    setObjectName(QStringLiteral("Frm_Search"));
    setWindowTitle(QStringLiteral("Search"));
    focus_return_ = std::make_unique<platform::Focus_Return>(this);
    platform::Forward_Late_Keys(*this);
    // A tool window of its own would not keep the program running; this one does, after the
    // main window has closed, until it is closed too.
    setAttribute(Qt::WA_QuitOnClose);
    setFont(Arial(8.25));
    setFixedSize(sizeHint());

    frame_main_->setObjectName(QStringLiteral("Frame_Main"));
    lab_search_->setObjectName(QStringLiteral("Lab_Search"));
    txt_search_->setObjectName(QStringLiteral("Txt_Search"));
    txt_search_->setFrame(false);
    txt_search_->setFont(Arial(9.75));
    txt_search_->setAccessibleName(QStringLiteral("Search For:"));
    lab_search_->setBuddy(txt_search_);
    chk_match_word_->setObjectName(QStringLiteral("Chk_Match_Word"));
    chk_match_case_->setObjectName(QStringLiteral("Chk_Match_Case"));

    cmd_ok_->setGeometry(Twips_Rect(7350, 150, 1845, 375));
    cmd_cancel_->setGeometry(Twips_Rect(7350, 600, 1845, 375));
    frame_main_->setGeometry(Twips_Rect(150, 60, 7125, 2025));
    frame_search_->setGeometry(Twips_Rect(120, 180, 1395, 450));
    lab_search_->setGeometry(Twips_Rect(90, 180, 855, 210));
    // The label sizes itself to its caption, from the same top-left corner.
    lab_search_->resize(lab_search_->sizeHint());
    frame_search_text_->setGeometry(Twips_Rect(1560, 180, 5445, 450));
    txt_search_->setGeometry(Twips_Rect(60, 150, 5325, 240));
    frame_search_options_->setGeometry(Twips_Rect(120, 600, 6885, 1275));
    chk_match_word_->setGeometry(Twips_Rect(180, 360, 2085, 210));
    chk_match_case_->setGeometry(Twips_Rect(180, 780, 2715, 210));

    // The tab order follows the creation order, as the controls were laid out.
    setTabOrder(txt_search_, chk_match_word_);
    setTabOrder(chk_match_word_, chk_match_case_);
    setTabOrder(chk_match_case_, cmd_ok_);
    setTabOrder(cmd_ok_, cmd_cancel_);
    // The dialog opens ready for typing.
    txt_search_->setFocus();

    connect(cmd_ok_, &QPushButton::clicked, this, [this] {
        // No search while the compiler runs, also when a screen reader presses the button.
        if (!Program_Busy())
            Cmd_Ok_Click();
    });
    connect(cmd_cancel_, &QPushButton::clicked, this, [this] { Cmd_Cancel_Click(); });

    // No owner is named when the dialog is shown, so it opens centred on the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Loaded_Forms::Add(this);
    Run_Reporting_Failures([this] { Form_Load(); });
}

QSize Frm_Search::sizeHint() const
{
    return {Twips_To_Pixels_X(9255), Twips_To_Pixels_Y(2265)};
}

void Frm_Search::Form_Load()
{
    platform::Sys().stacking->Set_Topmost(*this, true);
}

void Frm_Search::Cmd_Ok_Click()
{
    s_Search_Text();
}

void Frm_Search::Cmd_Cancel_Click()
{
    close();
}

void Frm_Search::closeEvent(QCloseEvent *event)
{
    event->accept();
    Loaded_Forms::Remove(this);
    // Closed for good: the next Search opens a new dialog.
    if (Open_Dialog() == this)
        Open_Dialog() = nullptr;
    platform::Delete_When_Keys_Are_In(*this);
}

Frm_Document &Frm_Search::Active_Document() const
{
    Frm_Document *document = area_ ? documents_->Active() : nullptr;
    if (!document)
        throw Failure(QStringLiteral("There is no active document"));
    return *document;
}

void Frm_Search::s_Search_Text()
{
    Run_Reporting_Failures([this] {
        const bool whole_word = chk_match_word_->isChecked();
        const bool match_case = chk_match_case_->isChecked();
        int options = 0;
        if (whole_word && !match_case) {
            Mod_Var::Search_Mode = 0;
            options = Find_Whole_Word;
        } else if (!whole_word && match_case) {
            Mod_Var::Search_Mode = 1;
            options = Find_Match_Case;
        } else if (whole_word && match_case) {
            Mod_Var::Search_Mode = 2;
            options = Find_Whole_Word | Find_Match_Case;
        } else {
            Mod_Var::Search_Mode = 3;
        }

        Mod_Var::Search_Text = txt_search_->text();
        if (Mod_Var::Search_Continue == 0) {
            Mod_Var::Search_Start = 0;
        } else {
            const Frm_Document &document = Active_Document();
            Mod_Var::Search_Start = document.SelStart() + document.SelLength();
        }
        Frm_Document &document = Active_Document();
        Mod_Var::Search_End = document.rtf_Text()->Length_In_Characters();
        Mod_Var::Search_Result = document.Find(Mod_Var::Search_Text.toUtf8(), Mod_Var::Search_Start,
                                               Mod_Var::Search_End, options);
        Mod_Var::Search_Continue = 1;

        if (Mod_Var::Search_Result == -1) {
            document.Set_SelStart(0);
            document.Set_SelLength(0);
            Mod_Var::Search_Continue = 0;
            cmd_ok_->setText(QStringLiteral("Suchen"));
        } else {
            cmd_ok_->setText(QStringLiteral("Weitersuchen"));
            // The dialog stays where the user put it, so the text moves out from under it.
            if (isVisible())
                document.Scroll_Selection_Clear_Of(frameGeometry());
        }
    });
}

void mnu_Search_Click(Open_Documents &documents)
{
    Run_Reporting_Failures([&documents] {
        if (!documents.Active())
            return;
        if (!Open_Dialog())
            Open_Dialog() = new Frm_Search(documents);
        Frm_Search *dialog = Open_Dialog();
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    });
}

Frm_Search *Search_Dialog()
{
    return Open_Dialog();
}
