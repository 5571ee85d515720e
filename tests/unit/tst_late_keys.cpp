// Keys that reach the program addressed to a menu that has already closed, as they do when the
// user types on right after choosing a command on a busy machine: they go to the window the
// user works in, or to the box the command opened, and the closed menu takes none of them.

#include "platform/late_keys.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <xcb/xcb.h>

#include <memory>
#include <utility>

namespace {

// Sends a typed letter to the window as the toolkit hands on a key the window system gave it.
void Type_To(QWindow *window, QChar letter)
{
    const int key = letter.toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(letter));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(letter));
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
}

} // namespace

class Tst_Late_Keys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keys_for_a_closed_menu_reach_the_window_the_user_works_in_data();
    void keys_for_a_closed_menu_reach_the_window_the_user_works_in();
    void keys_for_a_closed_menu_reach_the_box_the_command_opened();
    void a_key_for_a_native_window_that_is_gone_is_readdressed();

private:
    // The menu is shown and closed again, as choosing a command does.
    QWindow *Closed_Menu();

    std::unique_ptr<QWidget> main_;
    QLineEdit *edit_ = nullptr;
    QMenu *menu_ = nullptr;
};

void Tst_Late_Keys::initTestCase()
{
    platform::Deliver_Late_Keys();
}

void Tst_Late_Keys::init()
{
    main_ = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(main_.get());
    edit_ = new QLineEdit(main_.get());
    layout->addWidget(edit_);
    // Its access key is the letter the tests type.
    menu_ = new QMenu(main_.get());
    menu_->addAction(QStringLiteral("&Exit"), main_.get(), &QWidget::close);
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

void Tst_Late_Keys::keys_for_a_closed_menu_reach_the_window_the_user_works_in_data()
{
    QTest::addColumn<bool>("menu_active");
    QTest::newRow("the window the user works in is the active one") << false;
    // The toolkit made the menu the active window when it took the keyboard, and has not yet
    // heard otherwise.
    QTest::newRow("the closed menu is the active window") << true;
}

void Tst_Late_Keys::keys_for_a_closed_menu_reach_the_window_the_user_works_in()
{
    QFETCH(bool, menu_active);
    QWindow *menu = Closed_Menu();
    QVERIFY(menu);
    if (menu_active) {
        QApplication::setActiveWindow(menu_);
        QCOMPARE(QApplication::activeWindow(), menu_);
    }
    for (const QChar letter : QStringLiteral("Exe"))
        Type_To(menu, letter);
    QCOMPARE(edit_->text(), QStringLiteral("Exe"));
    QVERIFY(main_->isVisible());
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
    Type_To(menu, QLatin1Char('e'));
    QCOMPARE(answer->text(), QStringLiteral("e"));
    QCOMPARE(edit_->text(), QString());
}

void Tst_Late_Keys::a_key_for_a_native_window_that_is_gone_is_readdressed()
{
    const auto main_id = static_cast<xcb_window_t>(main_->windowHandle()->winId());
    QWindow other;
    other.create();
    const auto other_id = static_cast<xcb_window_t>(other.winId());
    QWindow gone;
    gone.create();
    const auto gone_id = static_cast<xcb_window_t>(gone.winId());
    gone.destroy();
    // addressed to, and then addressed to
    const std::pair<xcb_window_t, xcb_window_t> cases[] = {{main_id, main_id}, {other_id, other_id}, {gone_id, main_id}};
    for (const uint8_t kind : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        for (const auto &[addressed, expected] : cases) {
            xcb_key_press_event_t key{};
            key.response_type = kind;
            key.event = addressed;
            qintptr result = 0;
            QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), &key, &result);
            QCOMPARE(key.event, expected);
        }
    }
}

QTEST_MAIN(Tst_Late_Keys)
#include "tst_late_keys.moc"
