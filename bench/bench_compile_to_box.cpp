// Times F5 on a script of the demo workspace that does not compile, with the stand-in compiler,
// from the key to the compiler's message box: the whole hand-off, the compiler's own run and the
// editor's waiting for its end included. Prints the median of many runs with their range. Run
// offscreen from the source tree's root:
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_compile_to_box
#include "bench_support.h"

#include "app/mdi_frm_main.h"
#include "compile/compile_pipeline.h"
#include "documents/frm_document.h"
#include "platform/fake_platform.h"
#include "shared/mod_var.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QByteArray script = Read_File(QStringLiteral("demo/broken_door.bas"));
    const QByteArray include = Read_File(QStringLiteral("demo/VELK.INC"));
    QTemporaryDir work;
    const QString old_cwd = QDir::currentPath();
    if (script.isEmpty() || include.isEmpty()) {
        std::fprintf(stderr, "run from the source tree's root: demo/ is missing\n");
        return 1;
    }
    if (!work.isValid() || !QDir::setCurrent(work.path()) ||
        !QFile::copy(QStringLiteral(VELK_COMPILER_PATH), QStringLiteral("VELK.EXE"))) {
        return 1;
    }
    QFile include_file(QStringLiteral("VELK.INC"));
    if (!include_file.open(QIODevice::WriteOnly) || include_file.write(include) != include.size())
        return 1;
    include_file.close();

    auto fakes = platform::Install_Fakes();
    Frm_Document *document = Start_With_New_Script();
    Mdi_Frm_Main *main_form = Mod_Var::Main_Form;
    document->Set_Text(script);
    QCoreApplication::processEvents();

    constexpr int kRuns = 41;
    std::vector<double> to_box;
    bool reported = true;
    for (int run = 0; run < kRuns; ++run) {
        fakes.boxes->shown.clear();
        QElapsedTimer timer;
        timer.start();
        mnu_Test_Click(main_form->Documents());
        to_box.push_back(double(timer.nsecsElapsed()) / 1e6);
        reported = reported && fakes.boxes->shown.size() == 1;
    }
    std::sort(to_box.begin(), to_box.end());
    std::printf("F5 on demo/broken_door.bas with the stand-in compiler, %d runs%s\n", kRuns,
                reported ? "" : " (RUN FAILED: no message box)");
    std::printf("  %-44s %8.2f ms  (range %.2f to %.2f ms)\n", "time to the message box, median",
                to_box[to_box.size() / 2], to_box.front(), to_box.back());

    delete main_form;
    Mod_Var::Reset();
    QDir::setCurrent(old_cwd);
    return reported ? 0 : 1;
}
