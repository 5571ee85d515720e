// Unsaved text survives the end of the program: windows typed into and left without saving come
// back at the next start with caption, file name and text as they were; saved, untouched and
// properly closed windows ask nothing. The end of a run is the main window destroyed without its
// windows closing, as Exit or a crash leave them.

#include "main_window_fixture.h"
#include "test_files.h"

#include "app/recovery_question.h"
#include "documents/clipboard_commands.h"
#include "documents/close_commands.h"
#include "documents/file_commands.h"
#include "documents/frm_document.h"
#include "documents/loaded_forms.h"
#include "documents/new_document.h"
#include "documents/text_box.h"
#include "recovery/recovery_folder.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using platform::Box_Answer;

class Tst_Document_Recovery : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nothing_kept_starts_as_before();
    void typed_windows_come_back_as_they_were();
    void answers_decide_what_stays_data();
    void answers_decide_what_stays();
    void unchanged_windows_ask_nothing_data();
    void unchanged_windows_ask_nothing();
    void closing_through_the_user_leaves_nothing_data();
    void closing_through_the_user_leaves_nothing();
    void every_kind_of_edit_is_kept_data();
    void every_kind_of_edit_is_kept();
    void every_byte_value_comes_back_into_its_file();
    void a_file_name_chosen_without_saving_is_kept();
    void an_unwritable_folder_stops_nothing();

private:
    // Starts a run on the recovery folder; the box is answered from the queue.
    void Start(std::initializer_list<Box_Answer> answers = {});
    // Ends the run as Exit or a crash do: no window is closed.
    void End_Abruptly() { run_.Finish(); }
    Frm_Document *New_Script(const QString &typed);
    Frm_Document *Open_File(const QString &name);
    QStringList Captions() const;
    std::vector<Recovered_Window> Left() const { return Recovery_Folder::Open(Folder())->Left_Behind(); }
    QByteArray Folder() const { return QFile::encodeName(dir_->filePath(QStringLiteral("recovery"))); }
    QString Path(const QString &name) const { return dir_->filePath(name); }

    std::unique_ptr<QTemporaryDir> dir_;
    Main_Window_Fixture run_;
};

const QString kQuestion = QStringLiteral("Some scripts were not saved when VELK IDE last ended. Open them again?");

void Tst_Document_Recovery::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void Tst_Document_Recovery::cleanup()
{
    if (run_.main) {
        Mod_Var::Close_Without_Save = 1;
        run_.Finish();
    }
    dir_.reset();
}

void Tst_Document_Recovery::Start(std::initializer_list<Box_Answer> answers)
{
    run_.Start();
    for (const Box_Answer answer : answers)
        run_.fakes.boxes->answers.push_back(answer);
    Start_Recovery(run_.main->Documents(), Folder());
}

Frm_Document *Tst_Document_Recovery::New_Script(const QString &typed)
{
    mnu_New_Click(run_.main->Documents());
    Frm_Document *document = run_.main->Documents().Active();
    if (document && !typed.isEmpty())
        QTest::keyClicks(document->rtf_Text(), typed);
    return document;
}

Frm_Document *Tst_Document_Recovery::Open_File(const QString &name)
{
    run_.fakes.dialogs->answers.push_back(Path(name));
    mnu_Open_Click(run_.main->Documents());
    return run_.main->Documents().Active();
}

QStringList Tst_Document_Recovery::Captions() const
{
    QStringList captions;
    for (QMdiSubWindow *sub : run_.main->Mdi_Area()->subWindowList(QMdiArea::CreationOrder))
        captions << qobject_cast<Frm_Document *>(sub->widget())->Caption();
    return captions;
}

void Tst_Document_Recovery::nothing_kept_starts_as_before()
{
    Start();
    QVERIFY(run_.fakes.boxes->shown.isEmpty());
    QCOMPARE(Loaded_Forms::Count(), 1);
    QVERIFY(Captions().isEmpty());
}

void Tst_Document_Recovery::typed_windows_come_back_as_they_were()
{
    QVERIFY(Write_File(Path("join.bas"), "Sub OnJoin()\r\nEnd Sub\r\n"));
    Start();
    Frm_Document *first = New_Script(QStringLiteral("Sub A"));
    QTest::keyClick(first->rtf_Text(), Qt::Key_Return);
    QTest::keyClicks(first->rtf_Text(), QStringLiteral("End Sub"));
    New_Script(QString());
    Frm_Document *third = New_Script(QStringLiteral("third"));
    Frm_Document *opened = Open_File("join.bas");
    QTest::keyClick(opened->rtf_Text(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(opened->rtf_Text(), QStringLiteral("' \xc3\xa4nderung"));
    const QByteArray opened_text = opened->Text();
    third->Set_File_Name(Path("third.bas"));
    End_Abruptly();

    Start({Box_Answer::Yes});
    QCOMPARE(run_.fakes.boxes->shown.size(), 1);
    const platform::Box_Request &box = run_.fakes.boxes->shown.constFirst();
    QCOMPARE(box.text, kQuestion);
    QCOMPARE(box.icon, platform::Box_Icon::Question);
    QCOMPARE(box.buttons, platform::Box_Buttons::Yes_No);
    QCOMPARE(box.title, std::optional<QString>());
    QVERIFY(box.may_go_unanswered);
    // The untouched Script 2 asks nothing; the others come back in the order they were opened.
    QCOMPARE(Captions(), QStringList({"Script 1", "Script 3", Path("join.bas")}));
    const QList<QMdiSubWindow *> subs = run_.main->Mdi_Area()->subWindowList(QMdiArea::CreationOrder);
    auto document = [&subs](int i) { return qobject_cast<Frm_Document *>(subs[i]->widget()); };
    QCOMPARE(document(0)->Text(), QByteArray("Sub A\r\nEnd Sub"));
    QCOMPARE(document(0)->File_Name(), QString());
    QCOMPARE(document(1)->Text(), QByteArray("third"));
    QCOMPARE(document(1)->File_Name(), Path("third.bas"));
    QCOMPARE(document(2)->Text(), opened_text);
    QCOMPARE(document(2)->File_Name(), QString());
    // New's numbering is not touched.
    QCOMPARE(Mod_Var::Script_Count, 0);
    QCOMPARE(run_.main->Documents().Active(), document(2));

    // The windows keep their text in stores of their own: ended again, they come back again.
    End_Abruptly();
    QCOMPARE(Left().size(), size_t(3));
}

void Tst_Document_Recovery::answers_decide_what_stays_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<bool>("asked_again");
    QTest::newRow("Yes opens them, and their old stores go") << int(Box_Answer::Yes) << QStringList {"Script 1"} << false;
    QTest::newRow("No removes them") << int(Box_Answer::No) << QStringList {} << false;
    QTest::newRow("closing the box keeps them for the next start") << int(Box_Answer::Unanswered) << QStringList {} << true;
}

void Tst_Document_Recovery::answers_decide_what_stays()
{
    QFETCH(int, answer);
    QFETCH(QStringList, windows);
    QFETCH(bool, asked_again);
    Start();
    New_Script(QStringLiteral("typed"));
    End_Abruptly();

    Start({Box_Answer(answer)});
    QCOMPARE(Captions(), windows);
    // The restored window closes through its prompt, answered No: the user decided.
    if (!windows.isEmpty()) {
        run_.fakes.boxes->answers.push_back(Box_Answer::No);
        mnu_Close_Click(run_.main->Documents());
    }
    End_Abruptly();

    Start();
    QCOMPARE(run_.fakes.boxes->shown.size(), asked_again ? 1 : 0);
}

void Tst_Document_Recovery::unchanged_windows_ask_nothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a new script never typed into") << "new";
    QTest::newRow("an opened file never typed into") << "open";
    QTest::newRow("a script saved after typing") << "save";
    QTest::newRow("a file saved with Save As after typing") << "save as";
}

void Tst_Document_Recovery::unchanged_windows_ask_nothing()
{
    QFETCH(QString, how);
    QVERIFY(Write_File(Path("a.bas"), "text"));
    Start();
    if (how == "new") {
        New_Script(QString());
    } else if (how == "open") {
        Open_File("a.bas");
    } else if (how == "save") {
        Frm_Document *document = Open_File("a.bas");
        QTest::keyClicks(document->rtf_Text(), QStringLiteral("more "));
        document->Set_File_Name(Path("a.bas"));
        mnu_Save_Click(run_.main->Documents());
        QCOMPARE(Read_File(Path("a.bas")), QByteArray("more text\r\n"));
    } else {
        New_Script(QStringLiteral("typed"));
        run_.fakes.dialogs->answers.push_back(Path("b.bas"));
        mnu_Save_As_Click(run_.main->Documents());
        QCOMPARE(Read_File(Path("b.bas")), QByteArray("typed\r\n"));
    }
    QVERIFY(QDir(QFile::decodeName(Folder())).isEmpty());
    End_Abruptly();
    QVERIFY(Left().empty());

    // The next edit makes the window unsaved again.
    if (how.startsWith("save")) {
        Start();
        Frm_Document *document = New_Script(QStringLiteral("x"));
        document->Set_File_Name(Path("c.bas"));
        mnu_Save_Click(run_.main->Documents());
        QVERIFY(Left().empty());
        QTest::keyClicks(document->rtf_Text(), QStringLiteral("y"));
        End_Abruptly();
        QCOMPARE(Left().size(), size_t(1));
        QCOMPARE(Left().front().text, QByteArray("xy"));
    }
}

void Tst_Document_Recovery::closing_through_the_user_leaves_nothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the prompt answered No") << "No";
    QTest::newRow("the prompt answered Yes") << "Yes";
    QTest::newRow("Close All Without Save") << "without save";
    QTest::newRow("the main window closed, prompts answered No") << "main window";
}

void Tst_Document_Recovery::closing_through_the_user_leaves_nothing()
{
    QFETCH(QString, how);
    Start();
    New_Script(QStringLiteral("one"))->Set_File_Name(Path("one.bas"));
    New_Script(QStringLiteral("two"))->Set_File_Name(Path("two.bas"));
    if (how == "without save") {
        run_.fakes.boxes->answers.push_back(Box_Answer::Yes);
        mnu_Close_All_Without_Save_Click(run_.main->Documents());
    } else if (how == "main window") {
        run_.fakes.boxes->answers = {Box_Answer::No, Box_Answer::No};
        run_.main->close();
    } else {
        const Box_Answer answer = how == "Yes" ? Box_Answer::Yes : Box_Answer::No;
        run_.fakes.boxes->answers = {answer, answer};
        mnu_Close_Click(run_.main->Documents());
        QTRY_COMPARE(Captions().size(), 1);
        mnu_Close_Click(run_.main->Documents());
    }
    QTRY_VERIFY(Captions().isEmpty());
    QVERIFY(QDir(QFile::decodeName(Folder())).isEmpty());
    End_Abruptly();
    Start();
    QVERIFY(run_.fakes.boxes->shown.isEmpty());
}

void Tst_Document_Recovery::every_kind_of_edit_is_kept_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("typing and Backspace") << "backspace" << QByteArray("Sub Joi");
    QTest::newRow("Undo and Redo") << "undo" << QByteArray("Sub Join");
    QTest::newRow("Cut") << "cut" << QByteArray("Join");
    QTest::newRow("Paste") << "paste" << QByteArray("Sub \r\nJoin");
    QTest::newRow("a selection typed over") << "overtype" << QByteArray("Function Join");
}

void Tst_Document_Recovery::every_kind_of_edit_is_kept()
{
    QFETCH(QString, edit);
    QFETCH(QByteArray, text);
    Start();
    Frm_Document *document = New_Script(QStringLiteral("Sub Join"));
    Text_Box *box = document->rtf_Text();
    if (edit == "backspace") {
        QTest::keyClick(box, Qt::Key_Backspace);
    } else if (edit == "undo") {
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier);
    } else if (edit == "cut") {
        document->Set_SelStart(0);
        document->Set_SelLength(4);
        mnu_Cut_Click(run_.main->Documents());
    } else if (edit == "paste") {
        run_.fakes.clipboard->text = QStringLiteral("\n");
        document->Set_SelStart(4);
        mnu_Paste_Click(run_.main->Documents());
    } else {
        document->Set_SelStart(0);
        document->Set_SelLength(3);
        QTest::keyClicks(box, QStringLiteral("Function"));
    }
    QCOMPARE(document->Text(), text);
    End_Abruptly();
    const std::vector<Recovered_Window> left = Left();
    QCOMPARE(left.size(), size_t(1));
    QCOMPARE(left.front().text, text);
}

void Tst_Document_Recovery::every_byte_value_comes_back_into_its_file()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes += char(value);
    QVERIFY(Write_File(Path("bytes.bas"), bytes));
    Start();
    Frm_Document *document = Open_File("bytes.bas");
    document->Set_SelStart(0);
    QTest::keyClicks(document->rtf_Text(), QStringLiteral("x"));
    End_Abruptly();

    Start({Box_Answer::Yes});
    QCOMPARE(Captions(), QStringList {Path("bytes.bas")});
    run_.fakes.dialogs->answers.push_back(Path("back.bas"));
    mnu_Save_Click(run_.main->Documents());
    QCOMPARE(Read_File(Path("back.bas")), "x" + bytes + "\r\n");
}

void Tst_Document_Recovery::a_file_name_chosen_without_saving_is_kept()
{
    Start();
    New_Script(QStringLiteral("typed"));
    // Save As with a tail too short: the name is the document's, nothing is written.
    run_.fakes.dialogs->answers.push_back(Path("short.c"));
    mnu_Save_As_Click(run_.main->Documents());
    End_Abruptly();
    QCOMPARE(Left().size(), size_t(1));
    QCOMPARE(Left().front().names.file_name, Path("short.c"));
}

void Tst_Document_Recovery::an_unwritable_folder_stops_nothing()
{
    if (::geteuid() == 0)
        QSKIP("root writes into any folder");
    QVERIFY(QDir().mkpath(QFile::decodeName(Folder())));
    QVERIFY(QFile::setPermissions(QFile::decodeName(Folder()), QFile::ReadOwner | QFile::ExeOwner));
    Start();
    Frm_Document *document = New_Script(QStringLiteral("still typed"));
    QCOMPARE(document->Text(), QByteArray("still typed"));
    run_.fakes.dialogs->answers.push_back(Path("saved.bas"));
    mnu_Save_Click(run_.main->Documents());
    QCOMPARE(Read_File(Path("saved.bas")), QByteArray("still typed\r\n"));
    QVERIFY(QDir(QFile::decodeName(Folder())).isEmpty());
    QVERIFY(QFile::setPermissions(QFile::decodeName(Folder()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QTEST_MAIN(Tst_Document_Recovery)
#include "tst_document_recovery.moc"
