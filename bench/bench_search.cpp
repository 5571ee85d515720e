// Times one find step of the search dialog over a 10 MB script against the floor of the same
// scan done by std::search over a plain std::string (with an ASCII case-folding comparison when
// case is ignored), and prints the ratios. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_search
#include "app/mdi_frm_main.h"
#include "documents/frm_document.h"
#include "documents/new_document.h"
#include "platform/fake_platform.h"
#include "search/frm_search.h"
#include "shared/mod_var.h"

#include "bench_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

// Built at compile time: 'A' (65) maps to 97, while every byte outside A to Z maps to itself,
// including the bytes of UTF-8 letters beyond ASCII.
constexpr std::array<unsigned char, 256> Make_Fold()
{
    std::array<unsigned char, 256> fold{};
    for (int c = 0; c < 256; ++c)
        fold[size_t(c)] = (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : (unsigned char)c;
    return fold;
}
constexpr std::array<unsigned char, 256> kFold = Make_Fold();

// Returns the byte offset of the first match, or -1. It knows nothing of whole words, so those
// cases are measured against a plain scan.
std::ptrdiff_t Floor_Search(const std::string &text, const std::string &wanted, bool match_case)
{
    auto hit = match_case
                   ? std::search(text.begin(), text.end(), wanted.begin(), wanted.end())
                   : std::search(text.begin(), text.end(), wanted.begin(), wanted.end(), [](char a, char b) {
                         // char may be signed, so without the casts a byte such as 0xC3 would
                         // become a negative index.
                         return kFold[(unsigned char)a] == kFold[(unsigned char)b];
                     });
    return hit == text.end() ? -1 : hit - text.begin();
}

// Counts slow cases and disagreements over both scripts; main turns it into the exit code.
int failures = 0;

void Run(const char *title, const QByteArray &script)
{
    std::printf("%s (%.1f MB)\n", title, double(script.size()) / 1e6);
    Frm_Document *doc = Start_With_New_Script();
    doc->Set_Text(script);
    // The menu command opens the dialog, so it has to run before Search_Dialog() is asked for it.
    mnu_Search_Click(Mod_Var::Main_Form->Documents());
    Frm_Search *dialog = Search_Dialog();
    const std::string plain = script.toStdString();

    struct Case {
        const char *what;
        const char *wanted;
        bool whole_word;
        bool match_case;
    };
    // The hits near the end come from the lines main appends. The English script has "Welcome to
    // the realm." in every handler, so the first wanted text matches there up to the full stop and
    // succeeds only at the tail's comma. The German wanted texts differ from the tail in ASCII
    // case at most, because the floor folds nothing else.
    const Case cases[] = {
        {"match near the end, case ignored", "welcome TO the REALM, wanderer", false, false},
        {"match near the end, match case", "Welcome to the realm, wanderer", false, true},
        {"miss, case ignored", "Call TakeItem", false, false},
        {"miss, match case", "Call TakeItem", false, true},
        {"miss, beginning with the commonest letter", "elephant", false, false},
        {"match near the end, whole word, case ignored", "WANDERER", true, false},
        {"miss, whole word, match case", "Call TakeItem", true, true},
        {"non-ASCII wanted text near the end", "größere Ärger", false, false},
        {"wanted text beginning with an umlaut", "Ärger", false, false},
        {"one letter with three forms (k, K, Kelvin sign)", "k", false, false},
    };
    bool first = true;
    for (const Case &c : cases) {
        dialog->Txt_Search()->setText(QString::fromUtf8(c.wanted));
        dialog->Chk_Match_Word()->setChecked(c.whole_word);
        dialog->Chk_Match_Case()->setChecked(c.match_case);
        const auto step = [&] {
            // Put back before every call, so that repeated runs all start from the same setting
            // instead of what the previous step left.
            Mod_Var::Search_Continue = 0;
            dialog->s_Search_Text();
        };
        if (first) {
            // The first step that scrolls far into a fresh text lets the editor lay out the
            // lines on the way; a user pays this once.
            QElapsedTimer timer;
            timer.start();
            step();
            std::printf("  %-44s %10.1f us (once)\n", "first step after loading the text",
                        double(timer.nsecsElapsed()) / 1000.0);
            first = false;
        }
        const double ours = Time_Us(step);
        std::ptrdiff_t floor_hit = 0;
        const double floor = Time_Us([&] { floor_hit = Floor_Search(plain, c.wanted, c.match_case); });
        const double ratio = ours / floor;
        std::printf("  %-44s %10.1f us  floor %10.1f us  ratio %6.2f%s\n", c.what, ours, floor, ratio,
                    ratio > 2.0 ? "  OVER 2" : "");
        // A step of 5000 us against a floor of 2000 us has the ratio 2.50 and makes the whole
        // benchmark fail.
        if (ratio > 2.0)
            ++failures;
        // Both values are left from the last timed run. Only whether there is a match is compared,
        // not where, as the floor's offset counts bytes.
        const bool found = Mod_Var::Search_Result >= 0;
        if (found != (floor_hit >= 0)) {
            std::printf("  !! the step and the floor disagree on whether there is a match\n");
            ++failures;
        }
    }
    // Both go before the next Run, which opens a new main window and fetches its dialog again.
    delete dialog;
    delete Mod_Var::Main_Form.data();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    platform::Install_Fakes();
    // Appending the wanted lines at the very end makes a search from the start pass over the whole
    // 10 MB before it finds them.
    const auto with_tail = [](QByteArray script) {
        return script + "    Call SendMessage(Player, \"Welcome to the realm, wanderer\")\r\n"
                        "    ' Größere Ärger\r\nEnd Sub\r\n";
    };
    Run("ASCII script", with_tail(Make_Script(10 * 1000 * 1000, false)));
    Run("Script with German messages in a quarter of its lines", with_tail(Make_Script(10 * 1000 * 1000, true)));
    return failures == 0 ? 0 : 1;
}
