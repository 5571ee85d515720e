// Keys that reach the program for a menu or a box that has already closed, as they do when the
// user types on right after choosing a command or answering a question on a busy machine: they
// go to the window the user works in, or to the box the command opened, in the order typed; the
// closed menu takes none of them, shortcuts still match, and a filter of the whole application
// sees each of them once; a box that has closed stays until its keys are in. Typed through the
// toolkit's own path for keys from the window system.

#include "platform/focus_return.h"
#include "platform/late_keys.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <memory>
#include <utility>

namespace {

// Counts the presses of a key as the status bar does: at the window they came in for, which
// is where the toolkit hands a key first.
class Key_Count final : public QObject {
public:
    explicit Key_Count(int key)
        : key_(key)
    {
        qApp->installEventFilter(this);
    }

    int presses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWindowType()
            && static_cast<QKeyEvent *>(event)->key() == key_)
            ++presses;
        return false;
    }

private:
    int key_;
};

} // namespace

class Tst_Late_Keys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void a_key_for_a_closed_menu_data();
    void a_key_for_a_closed_menu();
    void keys_come_in_the_order_typed();
    void the_next_command_typed_for_a_closed_menu_opens_its_menu();
    void keys_for_a_closed_menu_reach_the_box_the_command_opened();
    void a_key_for_a_box_that_has_closed_reaches_the_window_it_belongs_to();
    void a_closed_box_stays_until_its_keys_are_in_data();
    void a_closed_box_stays_until_its_keys_are_in();

private:
    // The menu is shown and closed again, as choosing a command does; its native window.
    QWindow *Closed_Menu();

    std::unique_ptr<QMainWindow> main_;
    QLineEdit *edit_ = nullptr;
    QMenu *menu_ = nullptr;
    int tests_run_ = 0;
};

void Tst_Late_Keys::initTestCase()
{
    platform::Follow_The_Focus();
}

void Tst_Late_Keys::init()
{
    main_ = std::make_unique<QMainWindow>();
    edit_ = new QLineEdit(main_.get());
    main_->setCentralWidget(edit_);
    menu_ = main_->menuBar()->addMenu(QStringLiteral("&File"));
    platform::Forward_Late_Keys(*menu_);
    // Its access key is a letter the tests type.
    menu_->addAction(QStringLiteral("&Exit"), main_.get(), &QWidget::close);
    QAction *test = menu_->addAction(QStringLiteral("&Test Compile"));
    test->setShortcut(QKeySequence(Qt::Key_F5));
    tests_run_ = 0;
    connect(test, &QAction::triggered, this, [this] { ++tests_run_; });
    main_->show();
    main_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    edit_->setFocus();
}

void Tst_Late_Keys::cleanup()
{
    main_.reset();
}

QWindow *Tst_Late_Keys::Closed_Menu()
{
    menu_->popup(main_->mapToGlobal(QPoint(10, 10)));
    if (!QTest::qWaitForWindowExposed(menu_))
        return nullptr;
    menu_->hide();
    return menu_->windowHandle();
}

void Tst_Late_Keys::a_key_for_a_closed_menu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("menu_active");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("tests_run");
    // The toolkit made the menu the active window when it took the keyboard, and has not yet
    // heard otherwise.
    for (const bool menu_active : {false, true}) {
        const char *state = menu_active ? ", the closed menu the active window" : "";
        QTest::addRow("a letter, the access key of Exit%s", state) << int(Qt::Key_E) << menu_active << "e" << 0;
        QTest::addRow("F5, the shortcut of Test Compile%s", state) << int(Qt::Key_F5) << menu_active << "" << 1;
        QTest::addRow("Insert%s", state) << int(Qt::Key_Insert) << menu_active << "" << 0;
    }
}

void Tst_Late_Keys::a_key_for_a_closed_menu()
{
    QFETCH(int, key);
    QFETCH(bool, menu_active);
    QFETCH(QString, typed);
    QFETCH(int, tests_run);
    QWindow *menu = Closed_Menu();
    QVERIFY(menu);
    if (menu_active) {
        QApplication::setActiveWindow(menu_);
        QCOMPARE(QApplication::activeWindow(), menu_);
    }
    // Installed after the menus were watched, as the status bar's is.
    const Key_Count inserts(Qt::Key_Insert);
    QTest::keyClick(menu, Qt::Key(key), Qt::NoModifier);
    QCoreApplication::processEvents();
    QCOMPARE(edit_->text(), typed);
    QCOMPARE(tests_run_, tests_run);
    QCOMPARE(inserts.presses, key == Qt::Key_Insert ? 1 : 0);
    QVERIFY(main_->isVisible());
    QCOMPARE(QApplication::activeWindow(), main_.get());
}

void Tst_Late_Keys::keys_come_in_the_order_typed()
{
    QWindow *menu = Closed_Menu();
    QVERIFY(menu);
    // The test compile reads the text typed before F5, and the keys after it come after.
    QAction *test = nullptr;
    for (QAction *action : menu_->actions()) {
        if (action->shortcut() == QKeySequence(Qt::Key_F5))
            test = action;
    }
    QVERIFY(test);
    connect(test, &QAction::triggered, edit_, [this] { edit_->insert(QStringLiteral("|")); });
    for (const char letter : {'S', 'u', 'b'})
        QTest::keyClick(menu, letter);
    QTest::keyClick(menu, Qt::Key_F5);
    for (const char letter : {'e', 'x'})
        QTest::keyClick(menu, letter);
    QCoreApplication::processEvents();
    QCOMPARE(edit_->text(), QStringLiteral("Sub|ex"));
    QCOMPARE(tests_run_, 1);
}

// Alt+F of the next command, typed while the menu still held the keyboard and read once it has
// closed, while the toolkit still takes the closed menu for the active window.
void Tst_Late_Keys::the_next_command_typed_for_a_closed_menu_opens_its_menu()
{
    QWindow *menu = Closed_Menu();
    QVERIFY(menu);
    QApplication::setActiveWindow(menu_);
    QTest::keyClick(menu, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(menu_->isVisible());
    QCOMPARE(edit_->text(), QString());
    QTest::keyClick(menu_->windowHandle(), Qt::Key_T);
    QTRY_COMPARE(tests_run_, 1);
    QVERIFY(!menu_->isVisible());
}

void Tst_Late_Keys::keys_for_a_closed_menu_reach_the_box_the_command_opened()
{
    QWindow *menu = Closed_Menu();
    QVERIFY(menu);
    QDialog box(main_.get());
    box.setWindowModality(Qt::ApplicationModal);
    auto *answer = new QLineEdit(&box);
    answer->setFocus();
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(menu, Qt::Key_E);
    QCoreApplication::processEvents();
    QCOMPARE(answer->text(), QStringLiteral("e"));
    QCOMPARE(edit_->text(), QString());
}

void Tst_Late_Keys::a_key_for_a_box_that_has_closed_reaches_the_window_it_belongs_to()
{
    QDialog box(main_.get());
    platform::Forward_Late_Keys(box);
    box.setWindowModality(Qt::ApplicationModal);
    auto *answer = new QLineEdit(&box);
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    answer->setFocus();
    QWindow *native = box.windowHandle();
    box.hide();
    QTest::keyClick(native, Qt::Key_K);
    QTest::keyClick(native, Qt::Key_F5);
    QCoreApplication::processEvents();
    QCOMPARE(edit_->text(), QStringLiteral("k"));
    QCOMPARE(answer->text(), QString());
    QCOMPARE(tests_run_, 1);
}

void Tst_Late_Keys::a_closed_box_stays_until_its_keys_are_in_data()
{
    QTest::addColumn<bool>("box_follows");
    QTest::newRow("nothing follows") << false;
    // The toolkit blocks the closed box as every window outside the new one.
    QTest::newRow("the command shows a box") << true;
}

void Tst_Late_Keys::a_closed_box_stays_until_its_keys_are_in()
{
    QFETCH(bool, box_follows);
    QPointer<QDialog> closed = new QDialog(main_.get());
    closed->setWindowModality(Qt::ApplicationModal);
    platform::Forward_Late_Keys(*closed);
    closed->show();
    closed->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(closed));
    QWindow *native = closed->windowHandle();
    closed->hide();
    platform::Delete_When_Keys_Are_In(*closed);
    QDialog next(main_.get());
    next.setWindowModality(Qt::ApplicationModal);
    auto *answer = new QLineEdit(&next);
    answer->setFocus();
    if (box_follows)
        next.show();
    // Read before the event loop has run again, as on a busy machine.
    QVERIFY(closed);
    QTest::keyClick(native, Qt::Key_K);
    QTRY_VERIFY(!closed);
    QCOMPARE(answer->text(), box_follows ? QStringLiteral("k") : QString());
    QCOMPARE(edit_->text(), box_follows ? QString() : QStringLiteral("k"));
}

QTEST_MAIN(Tst_Late_Keys)
#include "tst_late_keys.moc"
