#pragma once

// What a line costs the editor to lay out. The editor lays out a line as a whole whenever it
// wraps it or shows any part of it, and the window answers no key meanwhile, so a line that
// costs too much is no script line: Open refuses a file that holds one, and Paste refuses to
// make one. The cost counts characters by what each kind costs, in units of a printable ASCII
// character in a line that holds nothing else as our patched editor widget lays it out (the
// cheapest kind).
//
// The weights are measured, not guessed: bench_x11_large_scripts times, on an X display, how
// long a line of each kind keeps the window from answering a key. The editor's fixed-pitch font
// draws printable ASCII, tabs and the printable letters and signs of the Windows-1252 code page
// with one advance, so with our patches a line of nothing else is measured by arithmetic, without
// laying out a glyph. A control character is drawn as a box of its own, and the plain characters
// between boxes are still measured by arithmetic; any other character (a letter the code page
// lacks) is shaped with the text around it, so its line counts as shaped, its plain characters
// included. A build that could not build our widget links the installed one
// (cmake/qscintilla.cmake), which shapes every line: there a plain line costs what shaping it
// costs, and the limits below hold lines to what that library lays out in time.

#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

namespace Layout_Weight {
// Measured on Xvfb as the slowest of keys that scroll through and type into one line of 200,000
// characters of a kind, per character, against a line of plain ASCII (about 0.5 us a character
// on a busy machine).
// A plain character in a line of nothing else, per byte the editor holds of it (ASCII and a tab
// one, 'ä' two, '€' three).
#ifdef VELK_PATCHED_QSCINTILLA
constexpr qint64 kPlainAscii = 1;
#else
// The installed library shapes such a line too, its bytes at about four times the cost (measured
// as above on that library: a line of 65,536 ASCII characters kept the slowest key at 72-133 ms,
// one of 262,144 at 139-619 ms, 32,768 'ä' at 18-38 ms; three runs each, release build, Xvfb,
// load about 24 on 8 cores).
constexpr qint64 kPlainAscii = 4;
#endif
// A letter beyond ASCII of the code page, such as 'ä', in such a line: its two bytes.
constexpr qint64 kCodePageLetter = 2 * kPlainAscii;
// A plain character's byte in a line that holds a character shaped with the text around it (a
// letter the code page lacks), and at most in a line with control characters (measured with a
// control character every 64 characters: 11 us a character).
constexpr qint64 kAscii = 24;
// NUL and the other control characters, drawn as a named box each (NUL 2.6 us, SOH 1.6 us).
constexpr qint64 kControl = 6;
// A box stands on its own, and the plain characters between boxes are still measured by
// arithmetic: one control character in 200,000 plain ones, or one in every 1,000, costs as
// much to lay out as the plain line (0.51 and 0.49 against 0.47 billion instructions to wrap
// it on a display). Only dense boxes cost more, so each one is charged for the 64 plain
// characters beside it at kAscii, which gives the measure above for one in every 64.
constexpr qint64 kBesideControl = 64 * kAscii;
// Any other character, the soft hyphen among them (drawn without width); only Paste brings in
// characters the code page lacks, and a font may lack them (then the editor looks for another
// font), so they count as twice a shaped code-page letter's measure ('ä' shaped 10 us, '€' 15 us).
constexpr qint64 kOtherLetter = 64;
} // namespace Layout_Weight

// The most a line may cost: about 0.15 s for any key that makes the editor lay it out again on
// a busy machine; 43,690 NUL bytes, and with our patched widget 262,144 characters of plain
// ASCII or 131,072 'ä' (with the installed one 65,536 or 32,768).
constexpr qint64 kLongestLineCost = qint64(1) << 18;
// While idle, the editor wraps lines in batches of up to this many at a time, and the window
// answers no key during a batch, so no run of this many lines may cost more than
// kWrapBatchCost together. A line of up to kShortLineCost (any script line written by hand) costs
// the wrapping next to nothing, and only what a line costs beyond that counts towards the batch:
// the per-character weights, measured on very long lines, overstate short ones many times over.
constexpr qsizetype kWrapBatchLines = 10000;
constexpr qint64 kWrapBatchCost = 4 * kLongestLineCost;
constexpr qint64 kShortLineCost = 1024;

// Follows the cost of the lines of a UTF-8 text given in pieces (a line ends at CR LF, a lone CR
// or a lone LF; a piece may end inside a character or between CR and LF). False once a line, or a run of kWrapBatchLines lines,
// costs more than its limit; it then stays false.
class Line_Cost_Check {
public:
    Line_Cost_Check();
    bool Take(QByteArrayView utf8);

    // What went over its limit, once Take has said so: one line, or a run of lines together.
    // Lines count from 0, a line ending at CR LF, a lone CR or a lone LF.
    struct Excess {
        bool run_of_lines = false;
        // The line; for a run, its first line that costs the run anything, and its last line.
        qsizetype first_line = 0;
        qsizetype last_line = 0;
        // The line's characters as far as they were read, and whether that is all of them.
        qint64 characters = 0;
        bool line_ended = false;
        // Whether the line holds ASCII and tabs only, which cost the least.
        bool plain = true;
    };
    const Excess &What_Went_Over() const { return excess_; }
    // How many bytes of the text last given to Take were looked at.
    qsizetype Taken() const { return taken_; }

private:
    void End_Line();
    qint64 Current_Cost() const;
    // Whether a line of this cost may follow the lines counted so far.
    bool Fits(qint64 line_cost) const;
    // Notes what went over when the line being read, at this cost, does not fit.
    void Check(qint64 line_cost, bool line_ended);

    bool over_ = false;
    Excess excess_;
    qint64 characters_ = 0;
    qsizetype taken_ = 0;
    // The line being read: its characters by kind, and the bytes of a character cut by a piece.
    qint64 plain_ = 0;
    qint64 weighted_ = 0;
    qint64 controls_ = 0;
    bool only_plain_ = true;
    // Whether the line holds a character that is shaped with the text around it.
    bool shaped_ = false;
    char32_t pending_ = 0;
    int pending_bytes_ = 0;
    int pending_length_ = 0;
    bool after_cr_ = false;
    // The costs of the last lines, for the batch sum.
    std::vector<qint64> recent_;
    qsizetype lines_ = 0;
    qint64 batch_ = 0;
};
