// Stand-in for the game server's script compiler, installed as VELK.EXE in a
// workspace. The editor only ever looks at the first line of the log ("" on
// success, "N:message" on failure) and at whether the compiled file exists, so
// that hand-off is all this program reproduces: it checks the block structure
// of a script and stops at the first error it meets. A script's routines are
// named after the server's events (Sub Joingame, Function Getobj12, ...); which
// names the server calls is for the server to know, so no name is an error.
//
// Usage: velk_compiler SOURCE ASM BIN LOG   (run in the workspace folder)

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// File names. The real compiler runs on Windows, where SCRIPT.BAS and
// script.bas are the same file, and the editor relies on that. Matching is
// ASCII-only: the names involved are plain 8.3 names.

char Ascii_Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Same_Ignoring_Case(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return Ascii_Lower(x) == Ascii_Lower(y); });
}

bool Has_Separator(std::string_view name)
{
    return name.find_first_of("/\\") != std::string_view::npos;
}

// Every entry of the working folder that names the same file as `name` on
// Windows. A case-sensitive file system may hold several; the exact spelling
// comes first, the rest in a stable order so repeated runs pick the same one.
std::vector<std::string> Case_Insensitive_Matches(const std::string& name)
{
    std::vector<std::string> matches;
    std::error_code ec;
    for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (Same_Ignoring_Case(entry, name))
            matches.push_back(std::move(entry));
    }
    std::sort(matches.begin(), matches.end(), [&](const std::string& a, const std::string& b) {
        if ((a == name) != (b == name))
            return a == name;
        return a < b;
    });
    return matches;
}

// The file to open or rewrite for `name`: the existing entry that matches it,
// otherwise the name as given (which then creates it with that spelling).
std::string Resolve(const std::string& name)
{
    if (name.empty() || Has_Separator(name))
        return name;
    std::vector<std::string> matches = Case_Insensitive_Matches(name);
    return matches.empty() ? name : matches.front();
}

std::optional<std::string> Read_File(const std::string& name)
{
    const std::string path = Resolve(name);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return content;
}

bool Write_File(const std::string& name, const std::string& content)
{
    std::ofstream out(Resolve(name), std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    return !out.fail();
}

// A compiled file left over from an earlier run would make the editor believe
// this run succeeded, so every spelling of it goes.
void Remove_Stale(const std::string& name)
{
    std::vector<std::string> victims;
    if (Has_Separator(name))
        victims.push_back(name);
    else
        victims = Case_Insensitive_Matches(name);
    for (const std::string& victim : victims) {
        std::error_code ec;
        if (fs::is_regular_file(victim, ec) && !fs::remove(victim, ec) && ec)
            std::cerr << "velk_compiler: cannot remove " << victim << ": " << ec.message() << '\n';
    }
}

// Tokens. Scripts are Windows-1252; bytes above 0x7F only ever matter inside
// strings and comments, so everything here works on ASCII classes.

bool Is_Blank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

bool Is_Digit(char c)
{
    return c >= '0' && c <= '9';
}

bool Is_Word_Start(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool Is_Word_Char(char c)
{
    return Is_Word_Start(c) || Is_Digit(c);
}

struct Token {
    enum Kind { Word, Literal, Symbol } kind;
    std::string text;

    bool Is(std::string_view keyword) const { return kind == Word && Same_Ignoring_Case(text, keyword); }
};

using Statement = std::vector<Token>;

// Breaks one line into its colon-separated statements with comments dropped.
// Returns nothing when a string literal is still open at the end of the line.
std::optional<std::vector<Statement>> Split_Statements(std::string_view line)
{
    std::vector<Statement> statements;
    Statement current;
    auto finish_statement = [&] {
        if (!current.empty())
            statements.push_back(std::move(current));
        current.clear();
    };

    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (Is_Blank(c)) {
            ++i;
        } else if (c == '\'') {
            break;
        } else if (c == ':') {
            finish_statement();
            ++i;
        } else if (c == '"') {
            size_t end = i + 1;
            bool closed = false;
            while (end < line.size()) {
                if (line[end] == '"') {
                    if (end + 1 < line.size() && line[end + 1] == '"') {
                        end += 2;  // "" is a quote inside the string
                        continue;
                    }
                    closed = true;
                    ++end;
                    break;
                }
                ++end;
            }
            if (!closed)
                return std::nullopt;
            current.push_back({Token::Literal, std::string(line.substr(i, end - i))});
            i = end;
        } else if (Is_Word_Start(c) || Is_Digit(c)) {
            // Numbers ride along as words that never match a keyword; "1E3"
            // and "2nd" are not worth telling apart for a structure check.
            size_t end = i;
            while (end < line.size() && Is_Word_Char(line[end]))
                ++end;
            Token word{Token::Word, std::string(line.substr(i, end - i))};
            // Rem is reserved, so outside a string it can only be the comment
            // statement ("Rem ...", "x = 1: Rem ...", "If x Then Rem ...").
            if (word.Is("Rem"))
                break;
            current.push_back(std::move(word));
            i = end;
        } else {
            current.push_back({Token::Symbol, std::string(1, c)});
            ++i;
        }
    }
    finish_statement();
    return statements;
}

// The blocks that a script nests, each opened and closed by its own words.
enum class Block { Sub, Function, If, For, Do, While, Select };

struct Block_Words {
    const char *opener, *closer;
};

Block_Words Words_For(Block kind)
{
    switch (kind) {
    case Block::Sub: return {"Sub", "End Sub"};
    case Block::Function: return {"Function", "End Function"};
    case Block::If: return {"If", "End If"};
    case Block::For: return {"For", "Next"};
    case Block::Do: return {"Do", "Loop"};
    case Block::While: return {"While", "Wend"};
    case Block::Select: return {"Select Case", "End Select"};
    }
    return {"?", "?"};
}

bool Is_Routine(Block kind)
{
    return kind == Block::Sub || kind == Block::Function;
}

struct Check_Error {
    int line;
    std::string message;
};

using Outcome = std::optional<Check_Error>;

class Structure_Checker {
public:
    Outcome Check_Line(int line, std::string_view text)
    {
        std::optional<std::vector<Statement>> statements = Split_Statements(text);
        if (!statements)
            return Check_Error{line, "Unterminated string"};
        bool in_single_line_if = false;
        for (size_t i = 0; i < statements->size(); ++i) {
            const bool last_on_line = i + 1 == statements->size();
            if (Outcome error = Check_Statement((*statements)[i], line, last_on_line, in_single_line_if))
                return error;
        }
        return std::nullopt;
    }

    // Anything still open when the file ends is reported where it was opened:
    // there is no line at the end of the file to point the editor at.
    Outcome Check_End() const
    {
        if (open_.empty())
            return std::nullopt;
        const Open_Block& innermost = open_.back();
        const Block_Words words = Words_For(innermost.kind);
        return Check_Error{innermost.line, std::string(words.opener) + " without " + words.closer};
    }

    const std::vector<std::string>& Routines() const { return routines_; }

private:
    struct Open_Block {
        Block kind;
        int line;
        bool saw_else = false;
    };

    Outcome Check_Statement(const Statement& s, int line, bool last_on_line, bool& in_single_line_if)
    {
        size_t first = 0;
        while (first < s.size() && (s[first].Is("Public") || s[first].Is("Private")
                                    || s[first].Is("Friend") || s[first].Is("Static")))
            ++first;
        if (first < s.size() && (s[first].Is("Sub") || s[first].Is("Function")))
            return Open_Routine(s, first, line);
        if (first != 0)
            return std::nullopt;  // "Static x", "Private Declare Function ..."

        const Token& keyword = s.front();
        const bool has_second = s.size() > 1;
        if (keyword.Is("End") && has_second) {
            if (s[1].Is("Sub")) return Close(Block::Sub, line);
            if (s[1].Is("Function")) return Close(Block::Function, line);
            if (s[1].Is("If")) return Close(Block::If, line);
            if (s[1].Is("Select")) return Close(Block::Select, line);
            return std::nullopt;
        }
        if (keyword.Is("If")) {
            if (!Contains_Then(s))
                return Check_Error{line, "Then expected"};
            // Only "If ... Then" with nothing after it opens a block; anything
            // following Then on the same line is the body of a one-line If,
            // including an Else further along.
            if (s.back().Is("Then") && last_on_line)
                open_.push_back({Block::If, line});
            else
                in_single_line_if = true;
            return std::nullopt;
        }
        if (keyword.Is("ElseIf")) {
            if (Outcome error = Require_Innermost(Block::If, "ElseIf", line))
                return error;
            if (open_.back().saw_else)
                return Check_Error{line, "ElseIf after Else"};
            if (!Contains_Then(s))
                return Check_Error{line, "Then expected"};
            return std::nullopt;
        }
        if (keyword.Is("Else")) {
            if (in_single_line_if)
                return std::nullopt;
            if (Outcome error = Require_Innermost(Block::If, "Else", line))
                return error;
            if (open_.back().saw_else)
                return Check_Error{line, "Else after Else"};
            open_.back().saw_else = true;
            return std::nullopt;
        }
        if (keyword.Is("For")) return Open(Block::For, line);
        if (keyword.Is("Do")) return Open(Block::Do, line);
        if (keyword.Is("While")) return Open(Block::While, line);
        if (keyword.Is("Select")) return Open(Block::Select, line);
        if (keyword.Is("Loop")) return Close(Block::Do, line);
        if (keyword.Is("Wend")) return Close(Block::While, line);
        if (keyword.Is("Case")) return Require_Innermost(Block::Select, "Case", line);
        if (keyword.Is("Next")) {
            // "Next j, i" closes two loops at once.
            const auto commas = std::count_if(s.begin(), s.end(), [](const Token& t) {
                return t.kind == Token::Symbol && t.text == ",";
            });
            for (auto loops = commas + 1; loops > 0; --loops)
                if (Outcome error = Close(Block::For, line))
                    return error;
            return std::nullopt;
        }
        return std::nullopt;
    }

    static bool Contains_Then(const Statement& s)
    {
        return std::any_of(s.begin(), s.end(), [](const Token& t) { return t.Is("Then"); });
    }

    Outcome Open_Routine(const Statement& s, size_t keyword_index, int line)
    {
        if (!open_.empty())
            return Expected_Here(line);
        const Block kind = s[keyword_index].Is("Sub") ? Block::Sub : Block::Function;
        open_.push_back({kind, line});
        const bool named = keyword_index + 1 < s.size() && s[keyword_index + 1].kind == Token::Word;
        routines_.push_back(named ? s[keyword_index + 1].text : std::string());
        return std::nullopt;
    }

    Outcome Open(Block kind, int line)
    {
        open_.push_back({kind, line});
        return std::nullopt;
    }

    // A closer must match the innermost open block: whatever was opened last
    // has to be closed first, so a mismatch names the closer that block needs
    // ("For ... End If" is "Next expected"). Only with nothing of the right
    // sort left to close is the closer itself the stray one.
    Outcome Close(Block kind, int line)
    {
        const Block_Words words = Words_For(kind);
        if (open_.empty() || (Is_Routine(open_.back().kind) && !Is_Routine(kind)))
            return Check_Error{line, std::string(words.closer) + " without " + words.opener};
        if (open_.back().kind != kind)
            return Expected_Here(line);
        open_.pop_back();
        return std::nullopt;
    }

    // Else, ElseIf and Case close nothing, so when their block is not open at
    // all they are reported as stray rather than as a missing closer.
    Outcome Require_Innermost(Block kind, const char* keyword, int line) const
    {
        if (!open_.empty() && open_.back().kind == kind)
            return std::nullopt;
        if (Is_Open_In_Routine(kind))
            return Expected_Here(line);
        return Check_Error{line, std::string(keyword) + " without " + Words_For(kind).opener};
    }

    bool Is_Open_In_Routine(Block kind) const
    {
        for (auto it = open_.rbegin(); it != open_.rend() && !Is_Routine(it->kind); ++it)
            if (it->kind == kind)
                return true;
        return false;
    }

    Check_Error Expected_Here(int line) const
    {
        return {line, std::string(Words_For(open_.back().kind).closer) + " expected"};
    }

    std::vector<Open_Block> open_;
    std::vector<std::string> routines_;
};

struct Check_Result {
    Outcome error;
    int lines = 0;
    std::vector<std::string> routines;
};

// Lines end in CR LF in files from the game server's tools, but hand-edited
// files turn up with bare LF or CR, so each of the three ends a line.
Check_Result Check_Script(std::string_view source)
{
    Structure_Checker checker;
    Check_Result result;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = source.size();
        ++result.lines;
        if ((result.error = checker.Check_Line(result.lines, source.substr(start, end - start))))
            return result;
        const bool crlf = source.compare(end, 2, "\r\n") == 0;
        start = end + (crlf ? 2 : 1);
    }
    result.error = checker.Check_End();
    result.routines = checker.Routines();
    return result;
}

std::string Compiled_Image(const std::string& source_name, const Check_Result& result)
{
    std::string image = "VELK stand-in compiled script\r\n";
    image += "Source: " + source_name + "\r\n";
    image += "Lines: " + std::to_string(result.lines) + "\r\n";
    image += "Routines: " + std::to_string(result.routines.size()) + "\r\n";
    for (const std::string& name : result.routines)
        image += "  " + name + "\r\n";
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: " << (argc > 0 ? argv[0] : "velk_compiler")
                  << " SOURCE ASM BIN LOG\n"
                     "Checks SOURCE; writes the first error as \"line:message\" (or an empty\n"
                     "line on success) to LOG and, on success only, the compiled file to BIN.\n";
        return 2;
    }
    const std::string source_name = argv[1];
    const std::string bin_name = argv[3];
    const std::string log_name = argv[4];

    auto write_log = [&](const std::string& first_line) {
        if (Write_File(log_name, first_line + "\r\n"))
            return true;
        std::cerr << "velk_compiler: cannot write " << log_name << '\n';
        return false;
    };

    const std::optional<std::string> source = Read_File(source_name);
    if (!source) {
        Remove_Stale(bin_name);
        write_log("0:Cannot read " + source_name);
        return 1;
    }

    const Check_Result result = Check_Script(*source);
    if (result.error) {
        Remove_Stale(bin_name);
        return write_log(std::to_string(result.error->line) + ":" + result.error->message) ? 0 : 1;
    }
    if (!Write_File(bin_name, Compiled_Image(source_name, result))) {
        Remove_Stale(bin_name);
        write_log("0:Cannot write " + bin_name);
        return 1;
    }
    return write_log(std::string()) ? 0 : 1;
}
