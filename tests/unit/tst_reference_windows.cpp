// The Resources and ? entries: the scripting events window, the about box and the tutorial link,
// chosen from the main window's menus.
#include "main_window_fixture.h"

#include "app/mod_subs.h"
#include "documents/loaded_forms.h"
#include "reference/frm_info.h"
#include "reference/frm_scripting_events.h"
#include "reference/tutorial_link.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

// Triggers the entry's action directly, without opening a menu. What the action does runs inside
// this call, so for mnu_Info it does not return until the modal about box has closed.
void Choose(Mdi_Frm_Main *main, const char *entry)
{
    main->Menu_Entry(QString::fromLatin1(entry))->trigger();
}

// Counts what the user can see: an events window that is closed but not yet deleted is left out,
// while a minimized one is still visible in Qt's sense and is kept.
QList<frmScriptingEvents *> Events_Windows()
{
    QList<frmScriptingEvents *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *events = qobject_cast<frmScriptingEvents *>(widget); events && events->isVisible())
            found << events;
    }
    return found;
}

// The reference as the text box shows it: one line break per CR LF.
QString Shown_Text()
{
    // The text box hands its text back with a bare line feed for each break, so the two forms can
    // be compared only after this replacement. It also makes character offsets here equal to
    // positions in the box's document.
    return QString::fromLatin1(Scripting_Events_Text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Runs a check on the about box while it is open, from inside its modal loop, then closes it.
void While_Info_Open(Mdi_Frm_Main *main, const std::function<void(Frm_Info *)> &check)
{
    // The timer has to be set before the menu entry is chosen, because that call blocks until the
    // box closes. The modal loop then fires it. If no modal box is up, the check gets null, so it
    // must test its argument first.
    QTimer::singleShot(0, [check] {
        auto *box = qobject_cast<Frm_Info *>(QApplication::activeModalWidget());
        check(box);
        // A check may already have closed the box itself. Otherwise this click ends the modal
        // loop, also when a QVERIFY in the check has failed, since that returns from the check
        // alone.
        if (box && box->isVisible())
            box->Cmd_Ok()->click();
    });
    Choose(main, "mnu_Info");
}

} // namespace

// Qt Test calls the private slots in the order they are declared, with init and cleanup around
// each test and each data row. A slot whose name ends in _data is no test but supplies the rows
// for its namesake.
class Tst_Reference_Windows : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        run_.Start();
    }

    // Runs after a failed test too, so an events window that a test left open does not reach the
    // next one. These windows have no parent, so the main window's end would not take them along.
    // The list of top-level widgets is a copy, which makes deleting during the loop harmless to
    // the iteration.
    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmScriptingEvents *>(widget))
                delete widget;
        }
        run_.Finish();
        // The clipboard outlives a single test, and text_is_read_only_but_copyable fills it.
        QApplication::clipboard()->clear();
    }

    void events_window_as_designed()
    {
        Choose(run_.main, "mnu_ScrptingEvents");
        frmScriptingEvents *events = Open_Scripting_Events();
        QVERIFY(events);
        QVERIFY(QTest::qWaitForWindowExposed(events));
        QCOMPARE(events->windowTitle(), QStringLiteral("Scripting Events"));
        // Its own window with no owner, so it neither closes nor hides with the main window.
        QVERIFY(!events->parentWidget());
        QCOMPARE(events->windowType(), Qt::Window);
        // With this attribute Qt counts the window among those whose closing decides whether the
        // last window has gone.
        QVERIFY(events->testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(events->windowIcon().isNull());
        QCOMPARE(events->font(), QApplication::font());
        // 15 twips to the pixel.
        QCOMPARE(events->size(), QSize(547, 439));
        // At that scale the text box measures 8175 by 6015 twips. It ends at pixel 401, and the
        // button starts 7 pixels below it, at 408.
        QCOMPARE(events->Text1()->geometry(), QRect(0, 0, 545, 401));
        QCOMPARE(events->cmdOK()->geometry(), QRect(240, 408, 65, 25));
        QCOMPARE(events->cmdOK()->text(), QStringLiteral("OK"));
        QCOMPARE(events->Text1()->toPlainText(), Shown_Text());
        QCOMPARE(events->Text1()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(events->Text1()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(events->Text1()->verticalScrollBar()->value(), 0);
        // The main window and this one. The entry at index 1 is the events window, as forms are
        // listed in the order they were loaded.
        QCOMPARE(Loaded_Forms::Count(), 2);
        QCOMPARE(Loaded_Forms::At(1), events);
        QCOMPARE(Loaded_Forms::Caption(1), QStringLiteral("Scripting Events"));
    }

    void focus_on_ok_so_space_closes()
    {
        Choose(run_.main, "mnu_ScrptingEvents");
        QPointer<frmScriptingEvents> events = Open_Scripting_Events();
        // Until the window is active the application has no focus widget in it, and the key press
        // below is sent to whatever that call returns.
        QVERIFY(QTest::qWaitForWindowActive(events));
        QCOMPARE(QApplication::focusWidget(), events->cmdOK());
        QCOMPARE(events->cmdOK()->nextInFocusChain(), events->Text1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // The QPointer turns null when the window is deleted, not merely hidden. The retry lets
        // the event loop run, so a deletion that comes later is seen too.
        QTRY_VERIFY(!events);
        QVERIFY(!Open_Scripting_Events());
        QCOMPARE(Loaded_Forms::Count(), 1);
    }

    void two_choices_give_one_window()
    {
        Choose(run_.main, "mnu_ScrptingEvents");
        frmScriptingEvents *first = Open_Scripting_Events();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        // Puts the window in the state hardest to return from: minimized, with the main window in
        // front. The second choice must then restore it and bring it forward, not just find it.
        first->showMinimized();
        run_.main->activateWindow();
        Choose(run_.main, "mnu_ScrptingEvents");
        QCOMPARE(Events_Windows(), QList<frmScriptingEvents *>{first});
        QCOMPARE(Open_Scripting_Events(), first);
        QVERIFY(!first->isMinimized());
        // Activation is up to the window system and may arrive after the call that asked for it,
        // hence the retry.
        QTRY_COMPARE(QApplication::activeWindow(), first);
        QCOMPARE(Loaded_Forms::Count(), 2);
    }

    void closing_discards_and_reopening_builds_anew()
    {
        Choose(run_.main, "mnu_ScrptingEvents");
        QPointer<frmScriptingEvents> first = Open_Scripting_Events();
        // Leaves a trace in the first window. Were it hidden and shown again, the scroll bar would
        // still stand at its end, whereas a newly built window starts at 0.
        first->Text1()->verticalScrollBar()->setValue(first->Text1()->verticalScrollBar()->maximum());
        first->close();
        QTRY_VERIFY(!first);
        QCOMPARE(Loaded_Forms::Count(), 1);
        Choose(run_.main, "mnu_ScrptingEvents");
        frmScriptingEvents *second = Open_Scripting_Events();
        QVERIFY(second);
        QCOMPARE(second->Text1()->verticalScrollBar()->value(), 0);
        QCOMPARE(second->Text1()->toPlainText(), Shown_Text());
        QCOMPARE(Loaded_Forms::Count(), 2);
    }

    void ok_button_closes()
    {
        Choose(run_.main, "mnu_ScrptingEvents");
        QPointer<frmScriptingEvents> events = Open_Scripting_Events();
        QTest::mouseClick(events->cmdOK(), Qt::LeftButton);
        QTRY_VERIFY(!events);
        QCOMPARE(Loaded_Forms::Count(), 1);
        QCOMPARE(run_.fakes.boxes->shown.size(), 0);
    }

    void text_is_read_only_but_copyable()
    {
        Choose(run_.main, "mnu_ScrptingEvents");
        frmScriptingEvents *events = Open_Scripting_Events();
        QVERIFY(QTest::qWaitForWindowActive(events));
        QPlainTextEdit *text = events->Text1();
        // The OK button holds the focus when the window opens, so the text box must be given it
        // before keys are tried on it.
        text->setFocus();
        QTest::keyClicks(text, "typed");
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClick(text, Qt::Key_Delete);
        QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
        // One comparison covers typing, Return, Delete and paste, as any of them taking effect
        // would make the text differ.
        QCOMPARE(text->toPlainText(), Shown_Text());
        // Select the header line from the keyboard and copy it.
        QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
        // Shift+End selects to the end of the line as displayed, so the header must fit on one row
        // for the whole of it to be copied. This also needs a box that allows selection by
        // keyboard, which being read-only does not by itself grant.
        QTest::keyClick(text, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("--Parameter0 is assumed to be Index(player) unless otherwise stated--"));
        QCOMPARE(text->toPlainText(), Shown_Text());
    }

    void long_lines_wrap_within_the_box()
    {
        Choose(run_.main, "mnu_ScrptingEvents");
        frmScriptingEvents *events = Open_Scripting_Events();
        QVERIFY(QTest::qWaitForWindowExposed(events));
        QPlainTextEdit *text = events->Text1();
        QCOMPARE(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // A maximum of 0 means nothing reaches past the right edge. It matters because the
        // horizontal bar is never shown, so text out there would have no bar to reach it by.
        QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
        const QTextBlock longest = text->document()->findBlock(
            int(Shown_Text().indexOf(QStringLiteral("-Parameter3=Hit accuracy"))));
        // The layout of a plain text document is worked out block by block when needed. Asking for
        // the rectangle forces it for this block, so that lineCount below tells the wrapped rows.
        text->document()->documentLayout()->blockBoundingRect(longest);
        QVERIFY(longest.lineCount() > 1);
    }

    void resizing_moves_nothing()
    {
        Choose(run_.main, "mnu_ScrptingEvents");
        frmScriptingEvents *events = Open_Scripting_Events();
        QVERIFY(QTest::qWaitForWindowExposed(events));
        const QRect text = events->Text1()->geometry();
        const QRect ok = events->cmdOK()->geometry();
        // The size is tried both ways. At 200 by 150 the button, at 240, 408, lies wholly outside
        // the window and still must keep its place.
        events->resize(900, 700);
        QTRY_COMPARE(events->size(), QSize(900, 700));
        QCOMPARE(events->Text1()->geometry(), text);
        QCOMPARE(events->cmdOK()->geometry(), ok);
        events->resize(200, 150);
        QTRY_COMPARE(events->size(), QSize(200, 150));
        QCOMPARE(events->Text1()->geometry(), text);
        QCOMPARE(events->cmdOK()->geometry(), ok);
    }

    void about_box_modal_and_centred()
    {
        // Set as the last step of the check. A QVERIFY that fails inside the lambda leaves only
        // the lambda, so this flag is how the test itself learns that the check ran to its end.
        bool checked = false;
        While_Info_Open(run_.main, [&](Frm_Info *box) {
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("Info"));
            QCOMPARE(box->parentWidget(), run_.main);
            QCOMPARE(box->windowModality(), Qt::ApplicationModal);
            QCOMPARE(box->windowType(), Qt::Tool);
            QVERIFY(!(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            // Equal minimum and maximum sizes are what fix the size of the box.
            QCOMPARE(box->minimumSize(), QSize(438, 174));
            QCOMPARE(box->maximumSize(), QSize(438, 174));
            const QPoint offset = box->geometry().center() - run_.main->frameGeometry().center();
            // Allows for rounding of the centres and sums both directions: an offset of 1, 1 gives
            // 2 and passes, 2, 1 gives 3 and does not.
            QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QStringLiteral("off centre by %1, %2")
                                                                   .arg(offset.x()).arg(offset.y())));
            QCOMPARE(box->font().family(), QStringLiteral("Arial"));
            QCOMPARE(box->font().pointSizeF(), 8.25);
            QCOMPARE(box->Frame_Main()->title(), QStringLiteral("Info"));
            QCOMPARE(box->Frame_Main()->geometry(), QRect(6, 2, 305, 165));
            QCOMPARE(box->Label1()->geometry(), QRect(6, 72, 289, 31));
            QVERIFY(box->Label1()->wordWrap());
            QVERIFY(!box->Label1()->text().isEmpty());
            QCOMPARE(box->Cmd_Ok()->geometry(), QRect(314, 10, 121, 25));
            QCOMPARE(box->Cmd_Ok()->text(), QStringLiteral("OK"));
            // Asks the box for its own focus widget, which is known even while the box is not the
            // active window, so no wait is needed here.
            QCOMPARE(box->focusWidget(), box->Cmd_Ok());
            QCOMPARE(Loaded_Forms::Count(), 2);
            QCOMPARE(Loaded_Forms::At(1), box);
            checked = true;
        });
        QVERIFY(checked);
        QVERIFY(!QApplication::activeModalWidget());
        // The box is off the list as soon as the menu entry returns, although the object itself
        // may live a little longer.
        QCOMPARE(Loaded_Forms::Count(), 1);
        // Gone once the event loop has run again.
        QTRY_VERIFY(run_.main->findChildren<Frm_Info *>().isEmpty());
        QCOMPARE(run_.fakes.boxes->shown.size(), 0);
    }

    void about_box_closes_with_space_and_close_box_data()
    {
        QTest::addColumn<bool>("by_space");
        QTest::newRow("space on OK") << true;
        QTest::newRow("close box") << false;
    }

    void about_box_closes_with_space_and_close_box()
    {
        QFETCH(bool, by_space);
        bool closed_by_it = false;
        While_Info_Open(run_.main, [&](Frm_Info *box) {
            QVERIFY(box);
            if (by_space) {
                QVERIFY(QTest::qWaitForWindowActive(box));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            } else {
                box->close();
            }
            // Must be read before the check returns, because While_Info_Open then clicks OK on a
            // box that is still open. Without this flag that click would cover up a space key or
            // close box that did nothing.
            closed_by_it = !box->isVisible();
        });
        QVERIFY(closed_by_it);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(Loaded_Forms::Count(), 1);
    }

    void tutorial_hands_the_address_each_time()
    {
        // Counts the visible top-level windows before and after, to show that the entry opens none
        // of the program's own.
        const auto visible_windows = [] {
            qsizetype count = 0;
            for (QWidget *widget : QApplication::topLevelWidgets())
                count += widget->isVisible() ? 1 : 0;
            return count;
        };
        const qsizetype before = visible_windows();
        Choose(run_.main, "mnu_Toskel");
        Choose(run_.main, "mnu_Toskel");
        // Two choices must give two entries: the address is handed over again, not remembered as
        // already opened.
        QCOMPARE(run_.fakes.urls->opened, (QStringList{Tutorial_Address(), Tutorial_Address()}));
        QCOMPARE(run_.fakes.boxes->shown.size(), 0);
        QCOMPARE(visible_windows(), before);

        // A page of ours on this machine, that teaches the reference's events, with its pictures.
        const QUrl address(run_.fakes.urls->opened.first());
        QCOMPARE(address.scheme(), QStringLiteral("file"));
        QFile page(address.toLocalFile());
        QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(address.toString()));
        const QString html = QString::fromUtf8(page.readAll());
        QVERIFY(html.startsWith(QLatin1String("<!DOCTYPE html>")));
        // Every event the reference window lists, with its kind and all its names.
        for (const QByteArray &line : Scripting_Events_Text().split('\n')) {
            if (!line.startsWith("Sub ") && !line.startsWith("Function "))
                continue;
            // Splitting at the line feed leaves a carriage return at the end, which simplified()
            // removes while it reduces runs of blanks to one. A line such as "Sub A / B   # note"
            // becomes "Sub A / B", giving the kind "Sub" and the names "A / B". The page must hold
            // them in exactly that form, in two neighbouring cells.
            const QByteArray entry = line.split('#').first().simplified();
            const qsizetype blank = entry.indexOf(' ');
            const QString row = QStringLiteral("<td>%1</td><td><code>%2</code>")
                                    .arg(QString::fromLatin1(entry.left(blank)), QString::fromLatin1(entry.mid(blank + 1)));
            QVERIFY2(html.contains(row), qPrintable(row));
        }
        static const QRegularExpression picture(QStringLiteral("<img src=\"([^\"]+)\""));
        for (const QRegularExpressionMatch &match : picture.globalMatch(html)) {
            // Picture paths are taken relative to the page's own folder. A web address would not
            // resolve to a file here, so the pictures have to lie on this machine.
            const QString file = QFileInfo(page).dir().filePath(match.captured(1));
            QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        }
    }

    // A name in files that ends in a slash is made as a folder, the others as empty files. A
    // relative expected path lies in the scratch folder, an absolute one is taken as it stands.
    void tutorial_page_is_found_where_the_program_lies_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");
        const QString repository = QStringLiteral(VELK_SOURCE_DIR "/resources/tutorial/index.html");
        QTest::newRow("installed: beside the bin folder")
            << QStringList{"usr/bin/velk-ide", "usr/share/velk-ide/tutorial/index.html"}
            << "usr/share/velk-ide/tutorial/index.html";
        QTest::newRow("a build tree: the repository's copy")
            << QStringList{"usr/bin/velk-ide"} << repository;
        QTest::newRow("a folder where the page should be is no page")
            << QStringList{"usr/bin/velk-ide", "usr/share/velk-ide/tutorial/index.html/"} << repository;
    }

    void tutorial_page_is_found_where_the_program_lies()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (const QString &file : files) {
            if (file.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir(root.path()).mkpath(file));
                continue;
            }
            // Makes the folders above the file: for usr/bin/velk-ide that is usr/bin. The file
            // stays empty, so the search can go only by what exists, not by what a page contains.
            QVERIFY(QDir(root.path()).mkpath(QFileInfo(file).path()));
            QFile made(root.filePath(file));
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
        const QString found = Tutorial_Page(root.filePath(QStringLiteral("usr/bin")));
        // Compares the paths as text, so the page beside the bin folder must be returned without a
        // ".." in it.
        QCOMPARE(found, QDir::isAbsolutePath(expected) ? expected : root.filePath(expected));
    }

    void tutorial_handler_that_cannot_start_is_reported()
    {
        run_.fakes.urls->start_failure = QStringLiteral("execv: No such file or directory");
        Choose(run_.main, "mnu_Toskel");
        // Checked first, since taking the first element below requires the list not to be empty.
        QCOMPARE(run_.fakes.boxes->shown.size(), 1);
        const platform::Box_Request &box = run_.fakes.boxes->shown.first();
        QCOMPARE(box.text, QStringLiteral("execv: No such file or directory"));
        QCOMPARE(box.icon, platform::Box_Icon::Critical);
        QCOMPARE(box.title, std::optional<QString>(QStringLiteral("VELKIDE")));
    }

    // Kept last: it runs the application's own event loop to its end.
    void events_window_keeps_the_program_running_after_the_main_window()
    {
        End_With_The_Last_Window();
        Choose(run_.main, "mnu_ScrptingEvents");
        QPointer<frmScriptingEvents> events = Open_Scripting_Events();
        QVERIFY(QTest::qWaitForWindowExposed(events));
        bool open_after_main_closed = false;
        // Fires once exec() is running, so the main window closes inside the loop. If that ended
        // the loop, the inner timer would not run, the flag would stay false and the check after
        // exec() would show it.
        QTimer::singleShot(0, [&] {
            run_.main->close();
            QTimer::singleShot(100, [&] {
                open_after_main_closed = events && events->isVisible();
                // Closing the last window is what should end the loop with 0. The QPointer is null
                // if the window has already gone with the main window.
                if (events)
                    events->close();
            });
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // Keeps a loop that nobody ends from hanging the run. After ten seconds it leaves with 2,
        // which the comparison with 0 tells apart from a proper end.
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        watchdog.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        // Takes the callback away again, so that it is not called when cleanup removes what is
        // left.
        Loaded_Forms::When_Last_Closed({});
        QVERIFY(open_after_main_closed);
        QVERIFY(!run_.main->isVisible());
    }

private:
    // One fixture serves all tests, started in init and finished in cleanup. Its fakes record
    // message boxes and opened addresses, which the tests read instead of looking at the desktop.
    Main_Window_Fixture run_;
};

// Creates the QApplication that widgets, focus and clipboard need, then runs the slots in order.
QTEST_MAIN(Tst_Reference_Windows)
#include "tst_reference_windows.moc"
