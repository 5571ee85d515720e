// The real file dialog, shown offscreen and looked at while it is open: where it starts, what
// its filter shows, which name it offers, and that saving onto an existing file asks first.

#include "test_files.h"

#include "platform/real_factories.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

class Tst_Real_File_Dialogs : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void dialog_starts_in_the_initial_directory_data();
    void dialog_starts_in_the_initial_directory();
    void filter_shows_its_descriptions();
    void last_name_is_offered_again();
    void saving_onto_an_existing_file_asks_first();
    void opening_an_existing_file_asks_nothing();

private:
    // Runs the dialog; the inspection runs once it is open and must close it.
    std::optional<QString> Run_And_Inspect(const platform::Dialog_Request &request,
                                           const std::function<void(QFileDialog *)> &inspect);
};

std::optional<QString> Tst_Real_File_Dialogs::Run_And_Inspect(const platform::Dialog_Request &request,
                                                              const std::function<void(QFileDialog *)> &inspect)
{
    QTimer::singleShot(0, this, [inspect] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QWidget *other = QApplication::activeModalWidget();
            if (other)
                other->close();
            return;
        }
        inspect(dialog);
    });
    return platform::Make_Real_File_Dialogs()->Run(request);
}

void Tst_Real_File_Dialogs::cleanup()
{
    // The dialog and its questions are gone once the event loop has run again.
    const auto none_left = [] {
        for (QWidget *window : QApplication::allWidgets()) {
            if (qobject_cast<QFileDialog *>(window) || qobject_cast<QMessageBox *>(window))
                return false;
        }
        return true;
    };
    QTRY_VERIFY(none_left());
}

void Tst_Real_File_Dialogs::dialog_starts_in_the_initial_directory_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing directory") << true;
    QTest::newRow("missing directory: the working directory") << false;
}

void Tst_Real_File_Dialogs::dialog_starts_in_the_initial_directory()
{
    QFETCH(bool, exists);
    QTemporaryDir dir;
    platform::Dialog_Request request;
    request.mode = platform::Dialog_Mode::Open;
    request.init_dir = exists ? dir.path() : QStringLiteral("C:\\");
    request.filter = QStringLiteral("All Types (*.*)|*.*|Text Files (*.txt)|*.txt");
    QString shown;
    const std::optional<QString> chosen = Run_And_Inspect(request, [&shown](QFileDialog *dialog) {
        shown = dialog->directory().absolutePath();
        dialog->reject();
    });
    QVERIFY(!chosen);
    QCOMPARE(shown, exists ? QDir(dir.path()).absolutePath() : QDir::currentPath());
}

void Tst_Real_File_Dialogs::filter_shows_its_descriptions()
{
    platform::Dialog_Request request;
    request.filter = QStringLiteral("All Types (*.*)|*.*|Text Files (*.txt)|*.txt");
    QStringList filters;
    QStringList shown;
    Run_And_Inspect(request, [&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        if (auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
        }
        dialog->reject();
    });
    // "*.*" lists every file here too, those without a dot in their name as well.
    QCOMPARE(filters, QStringList({"All Types (*.*) (*)", "Text Files (*.txt) (*.txt)"}));
    QCOMPARE(shown, QStringList({"All Types (*.*)", "Text Files (*.txt)"}));
}

void Tst_Real_File_Dialogs::last_name_is_offered_again()
{
    QTemporaryDir dir;
    platform::Dialog_Request request;
    request.mode = platform::Dialog_Mode::Save;
    request.init_dir = dir.path();
    request.file_name = dir.filePath(QStringLiteral("last.bas"));
    QString offered;
    const std::optional<QString> chosen = Run_And_Inspect(request, [&offered](QFileDialog *dialog) {
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            offered = edit->text();
        static_cast<QDialog *>(dialog)->accept();
    });
    QCOMPARE(offered, QStringLiteral("last.bas"));
    QCOMPARE(chosen, std::optional<QString>(dir.filePath(QStringLiteral("last.bas"))));
}

void Tst_Real_File_Dialogs::saving_onto_an_existing_file_asks_first()
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("existing.bas"));
    QVERIFY(Write_File(existing, QByteArray()));
    platform::Dialog_Request request;
    request.mode = platform::Dialog_Mode::Save;
    request.init_dir = dir.path();
    QStringList questions;
    bool open_after_no = false;
    const auto answer_next_question = [this, &questions](QMessageBox::StandardButton answer) {
        QTimer::singleShot(0, this, [&questions, answer] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // One Enter keeps the file.
                if (box->defaultButton() == box->button(QMessageBox::No))
                    questions << box->windowTitle() + QLatin1Char('|') + box->text();
                box->button(answer)->click();
            }
        });
    };
    const std::optional<QString> chosen = Run_And_Inspect(request, [&](QFileDialog *dialog) {
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(QStringLiteral("existing.bas"));
        answer_next_question(QMessageBox::No);
        static_cast<QDialog *>(dialog)->accept();
        // No goes back to the dialog; Yes takes the name.
        open_after_no = dialog->isVisible();
        answer_next_question(QMessageBox::Yes);
        static_cast<QDialog *>(dialog)->accept();
        if (dialog->isVisible())
            dialog->reject();
    });
    QVERIFY(open_after_no);
    QCOMPARE(questions.size(), 2);
    QCOMPARE(questions.constFirst(), QStringLiteral("Save As|existing.bas already exists.\nDo you want to replace it?"));
    QCOMPARE(chosen, std::optional<QString>(existing));
}

void Tst_Real_File_Dialogs::opening_an_existing_file_asks_nothing()
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("existing.bas"));
    QVERIFY(Write_File(existing, QByteArray()));
    platform::Dialog_Request request;
    request.mode = platform::Dialog_Mode::Open;
    request.init_dir = dir.path();
    bool asked = false;
    const std::optional<QString> chosen = Run_And_Inspect(request, [&asked, this](QFileDialog *dialog) {
        QTimer::singleShot(0, this, [&asked] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                asked = true;
                box->reject();
            }
        });
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(QStringLiteral("existing.bas"));
        static_cast<QDialog *>(dialog)->accept();
        if (dialog->isVisible())
            dialog->reject();
    });
    QVERIFY(!asked);
    QCOMPARE(chosen, std::optional<QString>(existing));
}

QTEST_MAIN(Tst_Real_File_Dialogs)
#include "tst_real_file_dialogs.moc"
