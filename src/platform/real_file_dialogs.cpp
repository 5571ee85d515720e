#include "platform/answer_keys.h"
#include "platform/box_stacking.h"
#include "platform/focus_return.h"
#include "platform/late_keys.h"
#include "platform/real_factories.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace platform {

namespace {

// "All Types (*.*)|*.*|Text Files (*.txt)|*.txt" becomes Qt's "All Types (*.*) (*);;...".
// On Windows "*.*" lists every file, also those without a dot; "*" does that here.
QStringList Qt_Name_Filters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            if (pattern.trimmed() == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

// Saving onto a file that exists asks first, as the dialog offers the last chosen name again and
// one Enter would otherwise replace another script. The question is the program's own box
// rather than the one the toolkit's dialog would make and destroy within itself, so that it is
// answered at once by its access keys and the keys typed on after it reach the script.
class Com_File_Dialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        if (acceptMode() == AcceptSave && !Replacing_Agreed())
            return;
        QFileDialog::accept();
    }

private:
    bool Replacing_Agreed()
    {
        const QStringList files = selectedFiles();
        if (files.isEmpty())
            return true;
        // A folder is opened by the dialog, a new name needs no question.
        const QFileInfo chosen(files.constFirst());
        if (!chosen.exists() || chosen.isDir())
            return true;
        const Closing_Window<QMessageBox> question(new QMessageBox(
            QMessageBox::Warning, windowTitle(),
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(chosen.fileName()),
            QMessageBox::Yes | QMessageBox::No, this));
        question->setDefaultButton(QMessageBox::No);
        Answer_At_Once(*question);
        Forward_Late_Keys(*question);
        Place_Box(*question);
        return question->exec() == QMessageBox::Yes;
    }
};

class Qt_File_Dialogs final : public File_Dialogs {
public:
    std::optional<QString> Run(const Dialog_Request &request) override
    {
        // Made first, so that it hands the focus back after the dialog has gone.
        const Focus_Return focus_return;
        const Closing_Window<Com_File_Dialog> dialog(new Com_File_Dialog(focus_return.Owner()));
        dialog->setObjectName(QStringLiteral("Com_Dialog"));
        Forward_Late_Keys(*dialog);
        // The same dialog on every desktop; it asks its own question before replacing a file.
        dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails
                           | QFileDialog::DontConfirmOverwrite);
        const bool opening = request.mode == Dialog_Mode::Open;
        dialog->setAcceptMode(opening ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog->setFileMode(opening ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        dialog->setWindowTitle(opening ? QStringLiteral("Open") : QStringLiteral("Save As"));
        const QFileInfo dir(request.init_dir);
        dialog->setDirectory(dir.isDir() ? dir.absoluteFilePath() : QDir::currentPath());
        dialog->setNameFilters(Qt_Name_Filters(request.filter));
        if (!request.file_name.isEmpty())
            dialog->selectFile(request.file_name);
        // Its own questions (replace a file?) belong to it and stay above it.
        Place_Box(*dialog);
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return std::nullopt;
        return QDir::toNativeSeparators(dialog->selectedFiles().constFirst());
    }
};

} // namespace

std::unique_ptr<File_Dialogs> Make_Real_File_Dialogs() { return std::make_unique<Qt_File_Dialogs>(); }

} // namespace platform
