// Closing documents: the save prompt on every way a document window closes, Close, Close All,
// Close All Without Save and the main window's close, with fake boxes and dialog and real files.

#include "main_window_fixture.h"
#include "test_files.h"

#include "app/mdi_frm_main.h"
#include "documents/close_commands.h"
#include "documents/frm_document.h"
#include "documents/loaded_forms.h"
#include "documents/new_document.h"
#include "platform/fake_platform.h"
#include "shared/mod_var.h"

#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using platform::Box_Answer;

class Tst_Close_Commands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void prompt_names_the_window();
    void answers_decide_close_and_write_data();
    void answers_decide_close_and_write();
    void saving_while_closing_belongs_to_the_closing_document();
    void close_all_asks_position_one_pass_by_pass_data();
    void close_all_asks_position_one_pass_by_pass();
    void close_all_closes_other_windows_without_a_prompt();
    void close_all_without_save_data();
    void close_all_without_save();
    void close_all_without_save_needs_an_active_document();
    void closing_the_main_window_stops_at_the_first_refusal();
    void closing_the_main_window_leaves_other_windows_open();

private:
    QString Path(const QString &name) const { return dir_->filePath(name); }
    Frm_Document *New_Script(const QByteArray &utf8);
    QStringList Open_Captions() const;
    QStringList Prompts() const;

    std::unique_ptr<QTemporaryDir> dir_;
    Main_Window_Fixture run_;
};

void Tst_Close_Commands::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    run_.Start();
}

void Tst_Close_Commands::cleanup()
{
    // Whatever a case left open closes without questions.
    Mod_Var::Close_Without_Save = 1;
    run_.Finish();
    dir_.reset();
}

Frm_Document *Tst_Close_Commands::New_Script(const QByteArray &utf8)
{
    mnu_New_Click(run_.main->Documents());
    Frm_Document *document = run_.main->Documents().Active();
    if (document)
        document->Set_Text(utf8);
    return document;
}

QStringList Tst_Close_Commands::Open_Captions() const
{
    QStringList captions;
    for (QMdiSubWindow *sub : run_.main->Mdi_Area()->subWindowList(QMdiArea::CreationOrder)) {
        // A window whose close was granted is on its way out.
        if (auto *document = qobject_cast<Frm_Document *>(sub->widget()); document && sub->isVisible())
            captions << document->Caption();
    }
    return captions;
}

QStringList Tst_Close_Commands::Prompts() const
{
    QStringList texts;
    for (const platform::Box_Request &box : run_.fakes.boxes->shown)
        texts << box.text;
    return texts;
}

void Tst_Close_Commands::prompt_names_the_window()
{
    New_Script("unedited");
    run_.fakes.boxes->answers.push_back(Box_Answer::Cancel);
    mnu_Close_Click(run_.main->Documents());

    QCOMPARE(run_.fakes.boxes->shown.size(), 1);
    const platform::Box_Request &box = run_.fakes.boxes->shown.constFirst();
    QCOMPARE(box.text, QStringLiteral("Save Script 1 before closing?"));
    QCOMPARE(box.title, std::optional<QString>(QStringLiteral("Save File?")));
    QCOMPARE(box.icon, platform::Box_Icon::Question);
    QCOMPARE(box.buttons, platform::Box_Buttons::Yes_No_Cancel);
    QCOMPARE(Open_Captions(), QStringList{QStringLiteral("Script 1")});

    // Close without a document does nothing at all.
    Mod_Var::Close_Without_Save = 1;
    mnu_Close_Click(run_.main->Documents());
    Mod_Var::Close_Without_Save = 0;
    QTRY_VERIFY(!run_.main->Documents().Active());
    mnu_Close_Click(run_.main->Documents());
    QCOMPARE(run_.fakes.boxes->shown.size(), 1);
}

void Tst_Close_Commands::answers_decide_close_and_write_data()
{
    QTest::addColumn<QString>("file_name");   // the document's File_Name; empty: a new script
    QTest::addColumn<bool>("read_only");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("dialog");  // queued names; "-" cancels
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("written");     // the file expected to hold the text, empty: none

    QTest::newRow("Yes with a file writes it, no dialog")
        << "saved.bas" << false << int(Box_Answer::Yes) << QStringList{} << true << "saved.bas";
    QTest::newRow("Yes on a new script, dialog cancelled")
        << "" << false << int(Box_Answer::Yes) << QStringList{"-"} << false << "";
    QTest::newRow("Yes on a new script, name without extension")
        << "" << false << int(Box_Answer::Yes) << QStringList{"noext"} << true << "noext";
    QTest::newRow("Yes on a read-only file refuses")
        << "locked.bas" << true << int(Box_Answer::Yes) << QStringList{} << false << "";
    QTest::newRow("No closes and writes nothing")
        << "saved.bas" << false << int(Box_Answer::No) << QStringList{} << true << "";
    QTest::newRow("Cancel keeps the window")
        << "saved.bas" << false << int(Box_Answer::Cancel) << QStringList{} << false << "";
}

void Tst_Close_Commands::answers_decide_close_and_write()
{
    QFETCH(QString, file_name);
    QFETCH(bool, read_only);
    QFETCH(int, answer);
    QFETCH(QStringList, dialog);
    QFETCH(bool, closes);
    QFETCH(QString, written);

    const QByteArray text = "Sub Main()\r\n  Say \"Hi\"\r\nEnd Sub";
    const QByteArray old_content = "old content\r\n";
    QPointer<Frm_Document> document = New_Script(text);
    if (!file_name.isEmpty()) {
        document->Set_File_Name(Path(file_name));
        QFile file(Path(file_name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old_content);
        file.close();
        if (read_only)
            QVERIFY(::chmod(QFile::encodeName(Path(file_name)).constData(), 0444) == 0);
    }
    for (const QString &name : dialog)
        run_.fakes.dialogs->answers.push_back(name == QLatin1String("-") ? std::nullopt
                                                                          : std::optional<QString>(Path(name)));
    run_.fakes.boxes->answers.push_back(Box_Answer(answer));

    run_.main->Mdi_Area()->subWindowList().constFirst()->close();

    // Only the prompt was shown: refusals are silent.
    QCOMPARE(Prompts(), QStringList{QStringLiteral("Save Script 1 before closing?")});
    QCOMPARE(run_.fakes.dialogs->requests.size(), dialog.size());
    if (!dialog.isEmpty()) {
        QCOMPARE(run_.fakes.dialogs->requests.constFirst().mode, platform::Dialog_Mode::Save);
        QCOMPARE(run_.fakes.dialogs->requests.constFirst().filter, QStringLiteral("*.*|*.*"));
    }
    if (closes) {
        QTRY_VERIFY(!document);
    } else {
        QVERIFY(document);
        QCOMPARE(Open_Captions(), QStringList{QStringLiteral("Script 1")});
        QCOMPARE(document->File_Name(), file_name.isEmpty() ? QString() : Path(file_name));
        QCOMPARE(document->Text(), text);
    }
    if (!written.isEmpty())
        QCOMPARE(Read_File(Path(written)), text);
    else if (!file_name.isEmpty())
        QCOMPARE(Read_File(Path(file_name)), old_content);
    QCOMPARE(Loaded_Forms::Count(), closes ? 1 : 2);
}

void Tst_Close_Commands::saving_while_closing_belongs_to_the_closing_document()
{
    New_Script("first text");
    QPointer<Frm_Document> second = New_Script("second text");
    second->Set_File_Name(Path(QStringLiteral("second.bas")));
    QCOMPARE(run_.main->Documents().Active(), second.data());
    run_.fakes.dialogs->answers.push_back(Path(QStringLiteral("first.bas")));
    // Yes for Script 1, Cancel for Script 2.
    run_.fakes.boxes->answers = {Box_Answer::Yes, Box_Answer::Cancel};

    mnu_Close_All_Click();

    QCOMPARE(Read_File(Path(QStringLiteral("first.bas"))), QByteArray("first text"));
    QVERIFY(!QFile::exists(Path(QStringLiteral("second.bas"))));
    QVERIFY(second);
    QCOMPARE(second->Caption(), QStringLiteral("Script 2"));
    QCOMPARE(second->File_Name(), Path(QStringLiteral("second.bas")));
}

void Tst_Close_Commands::close_all_asks_position_one_pass_by_pass_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("left_open");

    QTest::newRow("Cancel three times")
        << QList<int>{int(Box_Answer::Cancel), int(Box_Answer::Cancel), int(Box_Answer::Cancel)}
        << QStringList{"Save Script 1 before closing?", "Save Script 1 before closing?", "Save Script 1 before closing?"}
        << QStringList{"Script 1", "Script 2", "Script 3"};
    QTest::newRow("Cancel, No, No")
        << QList<int>{int(Box_Answer::Cancel), int(Box_Answer::No), int(Box_Answer::No)}
        << QStringList{"Save Script 1 before closing?", "Save Script 1 before closing?", "Save Script 2 before closing?"}
        << QStringList{"Script 3"};
    QTest::newRow("No for all")
        << QList<int>{int(Box_Answer::No), int(Box_Answer::No), int(Box_Answer::No)}
        << QStringList{"Save Script 1 before closing?", "Save Script 2 before closing?", "Save Script 3 before closing?"}
        << QStringList{};
}

void Tst_Close_Commands::close_all_asks_position_one_pass_by_pass()
{
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, left_open);

    for (int i = 0; i < 3; ++i)
        New_Script("text");
    for (const int answer : answers)
        run_.fakes.boxes->answers.push_back(Box_Answer(answer));

    mnu_Close_All_Click();

    QCOMPARE(Prompts(), asked);
    QCOMPARE(Open_Captions(), left_open);
    QCOMPARE(Loaded_Forms::Count(), 1 + left_open.size());
    QCOMPARE(Mod_Var::Close_Without_Save, qint16(0));

    // New numbers go on from the highest ever given.
    mnu_New_Click(run_.main->Documents());
    QCOMPARE(run_.main->Documents().Active()->Caption(), QStringLiteral("Script 4"));
}

void Tst_Close_Commands::close_all_closes_other_windows_without_a_prompt()
{
    // Only the main window: nothing to do.
    mnu_Close_All_Click();
    QCOMPARE(Loaded_Forms::Count(), 1);
    QVERIFY(run_.main->isVisible());

    auto *other = new QDialog;
    other->setAttribute(Qt::WA_DeleteOnClose);
    other->setWindowTitle(QStringLiteral("Search"));
    Loaded_Forms::Add(other);
    other->show();
    New_Script("text");
    run_.fakes.boxes->answers.push_back(Box_Answer::No);

    mnu_Close_All_Click();

    QCOMPARE(Prompts(), QStringList{QStringLiteral("Save Script 1 before closing?")});
    QCOMPARE(Loaded_Forms::Count(), 1);
    QVERIFY(Open_Captions().isEmpty());
}

void Tst_Close_Commands::close_all_without_save_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("left_open");
    QTest::newRow("No changes nothing") << int(Box_Answer::No) << 2;
    QTest::newRow("Yes closes everything unasked") << int(Box_Answer::Yes) << 0;
}

void Tst_Close_Commands::close_all_without_save()
{
    QFETCH(int, answer);
    QFETCH(int, left_open);

    New_Script("one")->Set_File_Name(Path(QStringLiteral("one.bas")));
    New_Script("two");
    run_.fakes.boxes->answers.push_back(Box_Answer(answer));

    mnu_Close_All_Without_Save_Click(run_.main->Documents());

    QCOMPARE(run_.fakes.boxes->shown.size(), 1);
    const platform::Box_Request &box = run_.fakes.boxes->shown.constFirst();
    QCOMPARE(box.text, QStringLiteral("Are you sure you want to close everything without saving?"));
    QCOMPARE(box.icon, platform::Box_Icon::Question);
    QCOMPARE(box.buttons, platform::Box_Buttons::Yes_No);
    QCOMPARE(box.title, std::optional<QString>()); // the application title
    QCOMPARE(Open_Captions().size(), left_open);
    QVERIFY(!QFile::exists(Path(QStringLiteral("one.bas"))));
    QVERIFY(run_.fakes.dialogs->requests.isEmpty());
    QCOMPARE(Mod_Var::Close_Without_Save, qint16(0));

    // The prompt is back for the next window that closes.
    New_Script("three");
    run_.fakes.boxes->answers.push_back(Box_Answer::Cancel);
    mnu_Close_Click(run_.main->Documents());
    QCOMPARE(run_.fakes.boxes->shown.constLast().text, QStringLiteral("Save Script 3 before closing?"));
}

void Tst_Close_Commands::close_all_without_save_needs_an_active_document()
{
    QDialog other;
    Loaded_Forms::Add(&other);
    other.show();

    mnu_Close_All_Without_Save_Click(run_.main->Documents());

    QVERIFY(run_.fakes.boxes->shown.isEmpty());
    QVERIFY(other.isVisible());
    QCOMPARE(Loaded_Forms::Count(), 2);
}

void Tst_Close_Commands::closing_the_main_window_stops_at_the_first_refusal()
{
    New_Script("one");
    New_Script("two");
    run_.fakes.boxes->answers.push_back(Box_Answer::Cancel);

    QVERIFY(!run_.main->close());

    QCOMPARE(Prompts(), QStringList{QStringLiteral("Save Script 1 before closing?")});
    QVERIFY(run_.main->isVisible());
    QCOMPARE(Open_Captions(), (QStringList{QStringLiteral("Script 1"), QStringLiteral("Script 2")}));
    QCOMPARE(Loaded_Forms::Count(), 3);

    // Granted for the first, refused for the second: the first is gone, the rest stays.
    run_.fakes.boxes->answers = {Box_Answer::No, Box_Answer::Cancel};
    QVERIFY(!run_.main->close());
    QCOMPARE(Open_Captions(), QStringList{QStringLiteral("Script 2")});
    QVERIFY(run_.main->isVisible());
}

void Tst_Close_Commands::closing_the_main_window_leaves_other_windows_open()
{
    QDialog other;
    Loaded_Forms::Add(&other);
    other.show();
    New_Script("one");
    run_.fakes.boxes->answers.push_back(Box_Answer::No);
    bool last_closed = false;
    Loaded_Forms::When_Last_Closed([&last_closed] { last_closed = true; });

    QVERIFY(run_.main->close());

    QVERIFY(!run_.main->isVisible());
    QVERIFY(other.isVisible());
    QCOMPARE(Loaded_Forms::Count(), 1);
    QCOMPARE(Loaded_Forms::At(0), &other);
    QVERIFY(!last_closed);

    other.close();
    Loaded_Forms::Remove(&other);
    QVERIFY(last_closed);
    Loaded_Forms::When_Last_Closed({});
}

QTEST_MAIN(Tst_Close_Commands)
#include "tst_close_commands.moc"
