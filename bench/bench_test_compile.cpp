// Times one test compile of a 10 MB script against the floor of writing the same bytes to a file,
// and prints the ratios: with a compiler that does nothing, and with one that reports an error in
// the script's last line right after the script was loaded, its lines wrapping and not yet laid
// out (time to the message box). Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_test_compile
#include "bench_support.h"

#include "app/mdi_frm_main.h"
#include "compile/compile_pipeline.h"
#include "documents/frm_document.h"
#include "documents/new_document.h"
#include "platform/fake_platform.h"
#include "shared/mod_var.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

bool Write_File(const QString &name, const QByteArray &bytes, bool executable = false)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !executable || file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir work;
    const QString old_cwd = QDir::currentPath();
    if (!work.isValid() || !QDir::setCurrent(work.path()))
        return 1;
    // The compiler does nothing; the log and compiled file of an earlier run make it a success.
    if (!Write_File("VELK.EXE", "#!/bin/sh\nexit 0\n", true) || !Write_File("VELK.INC", "Const A = 1\r\n") ||
        !Write_File("SCRIPT.LOG", "\r\n") || !Write_File("SCRIPT.BIN", "compiled"))
        return 1;

    auto fakes = platform::Install_Fakes();
    Frm_Document *document = Start_With_New_Script();
    Mdi_Frm_Main *main_form = Mod_Var::Main_Form;
    const QByteArray script = Make_Script(10 * 1024 * 1024);
    document->Set_Text(script);

    const double ours = Time_Us([main_form] { mnu_Test_Click(main_form->Documents()); }, 7);
    const QByteArray written = Read_File("script.bas");
    const double floor = Time_Us([&written] { Write_File("floor.bas", written); }, 7);
    const bool clean = fakes.boxes->shown.isEmpty() && written.size() > script.size();

    std::printf("test compile of a %.1f MB script, compiler doing nothing%s\n", script.size() / 1048576.0,
                clean ? "" : " (RUN FAILED: a box was shown or script.bas is short)");
    std::printf("  %-44s %10.1f us  floor %10.1f us  ratio %6.2f\n", "one run against writing script.bas", ours,
                floor, floor > 0 ? ours / floor : 0.0);

    // Lines of about 150 characters: each wraps in the window. The compiler blames the last one.
    QByteArray wrapping;
    wrapping.reserve(10 * 1024 * 1024 + 200);
    while (wrapping.size() < 10 * 1024 * 1024)
        wrapping += "    Call SendMessage(Player, \"The gate of the northern keep stays shut until the bell in the "
                    "chapel has rung three times at dusk\", COLOR_GOLD)\r\n";
    wrapping += "End Sub";
    const QByteArray last_line = QByteArray::number(1 + wrapping.count('\n') + 1);
    if (!Write_File("VELK.EXE", "#!/bin/sh\nprintf '" + last_line + ":Syntax error\\r\\n' > \"$4\"\n", true))
        return 1;
    std::vector<double> to_box;
    bool selected = true;
    for (int run = 0; run < 5; ++run) {
        document->Set_Text(wrapping);
        QCoreApplication::processEvents();
        fakes.boxes->shown.clear();
        QElapsedTimer timer;
        timer.start();
        mnu_Test_Click(main_form->Documents());
        to_box.push_back(double(timer.nsecsElapsed()) / 1000.0);
        selected = selected && fakes.boxes->shown.size() == 1 && document->SelText() == "End Sub";
    }
    const double reported = *std::min_element(to_box.begin(), to_box.end());
    const QByteArray written_wrapping = Read_File("script.bas");
    // The floor under the same conditions: right after loading, when the memory and the file
    // cache have just been churned by the load.
    std::vector<double> floors;
    for (int run = 0; run < 5; ++run) {
        document->Set_Text(wrapping);
        QCoreApplication::processEvents();
        floors.push_back(Time_Us([&written_wrapping] { Write_File("floor.bas", written_wrapping); }, 1));
    }
    const double wrapping_floor = *std::min_element(floors.begin(), floors.end());
    std::printf("F5 right after loading a %.1f MB script of wrapping lines, error in its last line%s\n",
                wrapping.size() / 1048576.0, selected ? "" : " (RUN FAILED: the last line was not selected)");
    std::printf("  %-44s %10.1f us  floor %10.1f us  ratio %6.2f\n", "time to the box against writing script.bas",
                reported, wrapping_floor, wrapping_floor > 0 ? reported / wrapping_floor : 0.0);

    delete main_form;
    Mod_Var::Reset();
    QDir::setCurrent(old_cwd);
    return clean && selected ? 0 : 1;
}
