// The main window's menus and toolbar as a whole: the enable rules when a menu opens, F5 on the
// state the last opening left, the toolbar's dispatch by button index and the view toggles.

#include "main_window_fixture.h"

#include "app/mdi_frm_main.h"
#include "app/status_panels.h"
#include "documents/frm_document.h"
#include "documents/loaded_forms.h"
#include "documents/new_document.h"
#include "platform/fake_platform.h"

#include <QAction>
#include <QDir>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

// For each menu with a rule, the entries it enables when a document is open and disables when none
// is. Entries such as mnu_New or mnu_Exit are left out because opening the menu must not touch
// them. The data function walks the keys, so a new row here brings two more test cases.
const QMap<QString, QStringList> kRuleRows = {
    {"mnu_File", {"mnu_Close", "mnu_Close_All", "mnu_Close_All_Without_Save", "mnu_Save", "mnu_Save_As"}},
    {"mnu_Edit", {"mnu_Copy", "mnu_Cut", "mnu_Paste", "mnu_Search"}},
    {"mnu_Window", {"mnu_Cascade", "mnu_Horizontal", "mnu_Symbols", "mnu_Vertical"}},
    {"mnu_Compile", {"mnu_Test"}},
};

} // namespace

// Checks when menu entries change state and which commands heed that state. Open_Menu() makes a
// rule run, States() and Enabled() read the result, and Press_F5() or the toolbar then tries a
// command against it. Each test starts with a new window whose rules have not run yet, so the
// order in which it opens menus and creates or closes documents decides what it sees.
class Tst_Menu_Rules : public QObject {
    Q_OBJECT

private:
    Main_Window_Fixture run_;
    // Empty directory that is the working directory during the run. As a member it outlives the
    // tests and is removed only after cleanupTestCase() has moved out of it.
    QTemporaryDir no_compiler_;
    QString start_dir_;

    QMenu *Menu(const QString &name)
    {
        for (QAction *top : run_.main->menuBar()->actions()) {
            if (top->menu() && top->menu()->objectName() == name)
                return top->menu();
        }
        return nullptr;
    }

    // Opens a top-level menu as the user does and closes it again.
    void Open_Menu(const QString &name)
    {
        QMenu *menu = Menu(name);
        // A failed check here leaves only this helper. The calling test is marked as failed but
        // goes on.
        QVERIFY(menu);
        // popup() announces the opening through aboutToShow and then returns without waiting,
        // unlike exec(), so the test can go on and hide the menu.
        menu->popup(run_.main->mapToGlobal(QPoint(10, 10)));
        QVERIFY(menu->isVisible());
        menu->hide();
    }

    bool Enabled(const QString &entry) { return run_.main->Menu_Entry(entry)->isEnabled(); }

    // Every entry's enabled state, by name.
    QMap<QString, bool> States()
    {
        QMap<QString, bool> states;
        for (QAction *top : run_.main->menuBar()->actions()) {
            // The map is keyed by object name, separators included, so names must differ across
            // all menus; of two equal ones only the later state would be kept.
            for (QAction *entry : top->menu()->actions())
                states.insert(entry->objectName(), entry->isEnabled());
        }
        return states;
    }

    // The fake keeps the boxes it was asked to show, so this is a running total within a test:
    // callers compare it with the previous total to see whether the last key press ran the
    // compile.
    int Compile_Runs()
    {
        int runs = 0;
        for (const platform::Box_Request &box : run_.fakes.boxes->shown)
            runs += box.text == QLatin1String("Unable to execute velk.exe!");
        return runs;
    }

    void Press_F5()
    {
        // A menu that opened and closed may have taken the activation; shortcuts go to the
        // active window.
        run_.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(run_.main));
        QTest::keyClick(run_.main, Qt::Key_F5);
        // Handles what the key press may have queued before the caller counts boxes.
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // Test Compile shows a box when it runs with a document and no compiler beside it: the
        // sign that F5 reached it.
        start_dir_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(no_compiler_.path()));
    }

    // Goes back before the temporary directory is removed, since some systems refuse to delete a
    // current directory.
    void cleanupTestCase() { QDir::setCurrent(start_dir_); }

    void init()
    {
        run_.Start();
        run_.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(run_.main));
    }

    void cleanup() { run_.Finish(); }

    void a_rule_sets_its_row_and_nothing_else_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("with_document");
        for (const QString &menu : kRuleRows.keys()) {
            QTest::addRow("%s without a document", qPrintable(menu)) << menu << false;
            QTest::addRow("%s with a document", qPrintable(menu)) << menu << true;
        }
    }

    void a_rule_sets_its_row_and_nothing_else()
    {
        QFETCH(QString, menu);
        QFETCH(bool, with_document);
        if (with_document) {
            // First let the rule disable the row, so that enabling it is seen.
            Open_Menu(menu);
            mnu_New_Click(run_.main->Documents());
            QVERIFY(run_.main->Documents().Active());
        }
        // The whole state is taken after the document exists and just before the menu opens; only
        // the row's entries are then overwritten. For mnu_Edit without a document, four entries
        // are expected to be false and mnu_Save must keep its value, so a rule that reaches beyond
        // its row fails.
        QMap<QString, bool> expected = States();
        for (const QString &entry : kRuleRows[menu])
            expected[entry] = with_document;
        Open_Menu(menu);
        QCOMPARE(States(), expected);
        // These three start disabled, and even an open document must not enable them.
        QVERIFY(!Enabled("mnu_Files_Opened_Last"));
        QVERIFY(!Enabled("mnu_View_New"));
        QVERIFY(!Enabled("mnu_Help"));
    }

    void menus_without_a_rule_change_nothing()
    {
        // Running the rules without a document disables their rows first. If a menu without a rule
        // ran one after the document is created below, entries would become enabled and the
        // comparison would fail.
        for (const QString &menu : kRuleRows.keys())
            Open_Menu(menu);
        const QMap<QString, bool> before = States();
        for (const char *menu : {"mnu_View", "mnu_Resources", "mnu_Help_Help"})
            Open_Menu(QString::fromLatin1(menu));
        mnu_New_Click(run_.main->Documents());
        for (const char *menu : {"mnu_View", "mnu_Resources", "mnu_Help_Help"})
            Open_Menu(QString::fromLatin1(menu));
        QCOMPARE(States(), before);
    }

    void states_change_only_when_a_menu_opens()
    {
        Open_Menu("mnu_File");
        QVERIFY(!Enabled("mnu_Save"));
        mnu_New_Click(run_.main->Documents());
        // Creating a document does not run the rule, so the entry keeps the state from the last
        // opening.
        QVERIFY(!Enabled("mnu_Save"));
        Open_Menu("mnu_File");
        QVERIFY(Enabled("mnu_Save"));
        // Queued before close(), because closing the document asks a question and the fake needs
        // its answer by then.
        run_.fakes.boxes->answers.push_back(platform::Box_Answer::No);
        run_.main->Documents().Active()->Sub_Window()->close();
        QTRY_VERIFY(!run_.main->Documents().Active());
        // The document is gone but no menu has opened since, so the entry stays enabled.
        QVERIFY(Enabled("mnu_Save"));
    }

    void f5_acts_on_the_state_the_last_compile_opening_left()
    {
        // At start no rule has run: F5 reaches Test Compile.
        run_.main->tbToolBar_ButtonClick(1);
        Press_F5();
        QCOMPARE(Compile_Runs(), 1);
        // With the document closed, F5 still reaches Test Compile, which does nothing.
        run_.fakes.boxes->answers.push_back(platform::Box_Answer::No);
        run_.main->Documents().Active()->Sub_Window()->close();
        QTRY_VERIFY(!run_.main->Documents().Active());
        Press_F5();
        QCOMPARE(Compile_Runs(), 1);
        // The entry is still enabled, so the shortcut was not blocked: the count stayed at 1
        // because the command does nothing without a document.
        QVERIFY(Enabled("mnu_Test"));
        // Compile opened with no document: F5 does nothing, also once a document is open.
        Open_Menu("mnu_Compile");
        run_.main->tbToolBar_ButtonClick(1);
        QVERIFY(run_.main->Documents().Active());
        // Qt does not fire the shortcut of a disabled action, so the document that is now open
        // makes no difference.
        Press_F5();
        QCOMPARE(Compile_Runs(), 1);
        // Opened again with a document: F5 runs it.
        Open_Menu("mnu_Compile");
        Press_F5();
        QCOMPARE(Compile_Runs(), 2);
    }

    // The toolbar calls the command without going through the menu entry, so a disabled entry does
    // not hold it back.
    void toolbar_save_acts_while_the_menu_entry_is_disabled()
    {
        Open_Menu("mnu_File");
        QVERIFY(!Enabled("mnu_Save"));
        run_.main->Toolbar_Items()[0]->trigger();
        QVERIFY(run_.main->Documents().Active());
        // An unnamed script: Save goes on to Save As and its dialog.
        run_.main->Toolbar_Items()[2]->trigger();
        QCOMPARE(run_.fakes.dialogs->requests.size(), 1);
        QCOMPARE(run_.fakes.dialogs->requests[0].mode, platform::Dialog_Mode::Save);
        // Saving from the toolbar opened no menu, so the entry has not been updated.
        QVERIFY(!Enabled("mnu_Save"));
    }

    void toolbar_clipboard_buttons_act_while_the_entries_are_disabled()
    {
        Open_Menu("mnu_Edit");
        QVERIFY(!Enabled("mnu_Copy") && !Enabled("mnu_Cut") && !Enabled("mnu_Paste"));
        run_.main->tbToolBar_ButtonClick(1);
        Frm_Document *document = run_.main->Documents().Active();
        document->Set_Text("xabcx");
        // Start 1 and length 3 select "abc" in "xabcx".
        document->Set_SelStart(1);
        document->Set_SelLength(3);
        // Items 7, 6 and 8 are copy, cut and paste. Copy must keep the selection, because cut then
        // removes the same "abc" and leaves "xx" with the caret at 1. Paste puts it back there and
        // the caret ends at 1 + 3 = 4.
        run_.main->Toolbar_Items()[7]->trigger();
        QCOMPARE(run_.fakes.clipboard->text, QStringLiteral("abc"));
        run_.main->Toolbar_Items()[6]->trigger();
        QCOMPARE(document->Text(), QByteArray("xx"));
        run_.main->Toolbar_Items()[8]->trigger();
        QCOMPARE(document->Text(), QByteArray("xabcx"));
        QCOMPARE(document->SelStart(), 4);
    }

    // Indexes count from 1, as tbToolBar_ButtonClick() takes them. 0 and 11 lie just outside the
    // ten items.
    void other_buttons_start_nothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("print button") << 5;
        QTest::newRow("separator 4") << 4;
        QTest::newRow("separator 6") << 6;
        QTest::newRow("separator 10") << 10;
        QTest::newRow("before the first") << 0;
        QTest::newRow("past the last") << 11;
    }

    void other_buttons_start_nothing()
    {
        QFETCH(int, index);
        run_.main->tbToolBar_ButtonClick(1);
        Frm_Document *document = run_.main->Documents().Active();
        // The selection and the clipboard text give a stray copy, cut or paste something to
        // change, so it would show in the checks below.
        document->Set_Text("xabcx");
        document->Set_SelStart(1);
        document->Set_SelLength(3);
        run_.fakes.clipboard->text = QStringLiteral("kept");
        // Only 1 to 10 have an action to trigger, index 5 being item 4. Those are tried both
        // through the action and by index; 0 and 11 by index alone.
        if (index >= 1 && index <= 10)
            run_.main->Toolbar_Items()[index - 1]->trigger();
        run_.main->tbToolBar_ButtonClick(index);
        QCOMPARE(Loaded_Forms::Count(), 2);
        QCOMPARE(document->Text(), QByteArray("xabcx"));
        QCOMPARE(document->SelLength(), 3);
        QCOMPARE(run_.fakes.clipboard->text, QStringLiteral("kept"));
        QVERIFY(run_.fakes.dialogs->requests.isEmpty());
        QVERIFY(run_.fakes.boxes->shown.isEmpty());
    }

    void a_view_toggle_twice_hides_and_shows_its_bar_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("Toolbar") << "mnu_Toolbar";
        QTest::newRow("Status bar") << "mnu_Status_Bar";
    }

    void a_view_toggle_twice_hides_and_shows_its_bar()
    {
        QFETCH(QString, entry);
        // The casts give both branches one pointer type, which the conditional operator needs.
        QWidget *bar = entry == QLatin1String("mnu_Toolbar") ? static_cast<QWidget *>(run_.main->tbToolBar())
                                                             : static_cast<QWidget *>(run_.main->StatusBar());
        QAction *action = run_.main->Menu_Entry(entry);
        QMdiArea *area = run_.main->Mdi_Area();
        // Both heights are measured while the bar is visible, as the reference for the two steps
        // below.
        const int shown_height = area->height();
        const int band = bar->height();

        action->trigger();
        QVERIFY(bar->isHidden());
        QVERIFY(!action->isChecked());
        // The document area takes over the strip the bar leaves: a bar 24 high makes it 24 higher.
        // The check waits because the layout settles only when events are handled.
        QTRY_COMPARE(area->height(), shown_height + band);

        action->trigger();
        QVERIFY(!bar->isHidden());
        QVERIFY(action->isChecked());
        QTRY_COMPARE(area->height(), shown_height);
    }

    void a_view_toggle_reads_the_bar_not_the_check_mark()
    {
        QAction *action = run_.main->Menu_Entry("mnu_Toolbar");
        // Puts the mark at odds with the toolbar, which is still visible. trigger() flips the mark
        // back to checked, so a handler that followed the mark would leave the toolbar showing;
        // one that reads the bar hides it and clears the mark.
        action->setChecked(false);
        action->trigger();
        QVERIFY(run_.main->tbToolBar()->isHidden());
        QVERIFY(!action->isChecked());
    }
};

QTEST_MAIN(Tst_Menu_Rules)
#include "tst_menu_rules.moc"
