#include "reference/tutorial_link.h"

#include "platform/failure_report.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// As cmake/install.cmake lays the program out: bin/velk-ide and share/velk-ide/.
constexpr char kInstalledPage[] = "../share/velk-ide/tutorial/index.html";

} // namespace

QString Tutorial_Page(const QString &program_folder)
{
    const QString installed = QDir::cleanPath(QDir(program_folder).filePath(QLatin1String(kInstalledPage)));
    if (QFileInfo(installed).isFile())
        return installed;
    const QString repository = QStringLiteral(VELK_TUTORIAL_SOURCE_DIR "/index.html");
    if (QFileInfo(repository).isFile())
        return repository;
    return installed;
}

QString Tutorial_Address()
{
    return QUrl::fromLocalFile(Tutorial_Page(QCoreApplication::applicationDirPath())).toString(QUrl::FullyEncoded);
}

void mnu_Toskel_Click()
{
    // Each choice starts one more handler; nothing of it is kept or waited for.
    Run_Reporting_Failures([] { platform::Sys().urls->Open_Url(Tutorial_Address()); });
}
