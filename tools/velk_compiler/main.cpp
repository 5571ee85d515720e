// Stand-in for the game server's script compiler, installed as VELK.EXE in a
// workspace. The editor only ever looks at the first line of the log ("" on
// success, "N:message" on failure) and at whether the compiled file exists, so
// that hand-off is all this program reproduces: it checks the block structure
// of a script and stops at the first error it meets.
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

// ---------------------------------------------------------------------------
// File names. The real compiler runs on Windows, where SCRIPT.BAS and
// script.bas are the same file, and the editor relies on that. Matching is
// ASCII-only: the names involved are plain 8.3 names.

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool hasSeparator(std::string_view name)
{
    return name.find_first_of("/\\") != std::string_view::npos;
}

// Every entry of the working folder that names the same file as `name` on
// Windows. A case-sensitive file system may hold several; the exact spelling
// comes first, the rest in a stable order so repeated runs pick the same one.
std::vector<std::string> caseInsensitiveMatches(const std::string& name)
{
    std::vector<std::string> matches;
    std::error_code ec;
    for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (sameIgnoringCase(entry, name))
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
std::string resolve(const std::string& name)
{
    if (name.empty() || hasSeparator(name))
        return name;
    std::vector<std::string> matches = caseInsensitiveMatches(name);
    return matches.empty() ? name : matches.front();
}

std::optional<std::string> readFile(const std::string& name)
{
    const std::string path = resolve(name);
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

bool writeFile(const std::string& name, const std::string& content)
{
    std::ofstream out(resolve(name), std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    return !out.fail();
}

// A compiled file left over from an earlier run would make the editor believe
// this run succeeded, so every spelling of it goes.
void removeStale(const std::string& name)
{
    std::vector<std::string> victims;
    if (hasSeparator(name))
        victims.push_back(name);
    else
        victims = caseInsensitiveMatches(name);
    for (const std::string& victim : victims) {
        std::error_code ec;
        if (fs::is_regular_file(victim, ec) && !fs::remove(victim, ec) && ec)
            std::cerr << "velk_compiler: cannot remove " << victim << ": " << ec.message() << '\n';
    }
}

// ---------------------------------------------------------------------------
// Tokens. Scripts are Windows-1252; bytes above 0x7F only ever matter inside
// strings and comments, so everything here works on ASCII classes.

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isWordStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isWordChar(char c)
{
    return isWordStart(c) || isDigit(c);
}

struct Token {
    enum Kind { Word, Literal, Symbol } kind;
    std::string text;

    bool is(std::string_view keyword) const { return kind == Word && sameIgnoringCase(text, keyword); }
};

using Statement = std::vector<Token>;

// Breaks one line into its colon-separated statements with comments dropped.
// Returns nothing when a string literal is still open at the end of the line.
std::optional<std::vector<Statement>> splitStatements(std::string_view line)
{
    std::vector<Statement> statements;
    Statement current;
    auto finishStatement = [&] {
        if (!current.empty())
            statements.push_back(std::move(current));
        current.clear();
    };

    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (isBlank(c)) {
            ++i;
        } else if (c == '\'') {
            break;
        } else if (c == ':') {
            finishStatement();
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
        } else if (isWordStart(c) || isDigit(c)) {
            // Numbers ride along as words that never match a keyword; "1E3"
            // and "2nd" are not worth telling apart for a structure check.
            size_t end = i;
            while (end < line.size() && isWordChar(line[end]))
                ++end;
            Token word{Token::Word, std::string(line.substr(i, end - i))};
            // Rem is reserved, so outside a string it can only be the comment
            // statement ("Rem ...", "x = 1: Rem ...", "If x Then Rem ...").
            if (word.is("Rem"))
                break;
            current.push_back(std::move(word));
            i = end;
        } else {
            current.push_back({Token::Symbol, std::string(1, c)});
            ++i;
        }
    }
    finishStatement();
    return statements;
}

// ---------------------------------------------------------------------------
// Structure check.

enum class Block { Sub, Function, If, For, Do, While, Select };

struct BlockWords {
    const char *opener, *closer;
};

BlockWords wordsFor(Block kind)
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

bool isRoutine(Block kind)
{
    return kind == Block::Sub || kind == Block::Function;
}

struct CheckError {
    int line;
    std::string message;
};

using Outcome = std::optional<CheckError>;

class StructureChecker {
public:
    Outcome checkLine(int line, std::string_view text)
    {
        std::optional<std::vector<Statement>> statements = splitStatements(text);
        if (!statements)
            return CheckError{line, "Unterminated string"};
        bool inSingleLineIf = false;
        for (size_t i = 0; i < statements->size(); ++i) {
            const bool lastOnLine = i + 1 == statements->size();
            if (Outcome error = checkStatement((*statements)[i], line, lastOnLine, inSingleLineIf))
                return error;
        }
        return std::nullopt;
    }

    // Anything still open when the file ends is reported where it was opened:
    // there is no line at the end of the file to point the editor at.
    Outcome checkEnd() const
    {
        if (open_.empty())
            return std::nullopt;
        const OpenBlock& innermost = open_.back();
        const BlockWords words = wordsFor(innermost.kind);
        return CheckError{innermost.line, std::string(words.opener) + " without " + words.closer};
    }

    const std::vector<std::string>& routines() const { return routines_; }

private:
    struct OpenBlock {
        Block kind;
        int line;
        bool sawElse = false;
    };

    Outcome checkStatement(const Statement& s, int line, bool lastOnLine, bool& inSingleLineIf)
    {
        size_t first = 0;
        while (first < s.size() && (s[first].is("Public") || s[first].is("Private")
                                    || s[first].is("Friend") || s[first].is("Static")))
            ++first;
        if (first < s.size() && (s[first].is("Sub") || s[first].is("Function")))
            return openRoutine(s, first, line);
        if (first != 0)
            return std::nullopt;  // "Static x", "Private Declare Function ..."

        const Token& keyword = s.front();
        const bool hasSecond = s.size() > 1;
        if (keyword.is("End") && hasSecond) {
            if (s[1].is("Sub")) return close(Block::Sub, line);
            if (s[1].is("Function")) return close(Block::Function, line);
            if (s[1].is("If")) return close(Block::If, line);
            if (s[1].is("Select")) return close(Block::Select, line);
            return std::nullopt;
        }
        if (keyword.is("If")) {
            if (!containsThen(s))
                return CheckError{line, "Then expected"};
            // Only "If ... Then" with nothing after it opens a block; anything
            // following Then on the same line is the body of a one-line If,
            // including an Else further along.
            if (s.back().is("Then") && lastOnLine)
                open_.push_back({Block::If, line});
            else
                inSingleLineIf = true;
            return std::nullopt;
        }
        if (keyword.is("ElseIf")) {
            if (Outcome error = requireInnermost(Block::If, "ElseIf", line))
                return error;
            if (open_.back().sawElse)
                return CheckError{line, "ElseIf after Else"};
            if (!containsThen(s))
                return CheckError{line, "Then expected"};
            return std::nullopt;
        }
        if (keyword.is("Else")) {
            if (inSingleLineIf)
                return std::nullopt;
            if (Outcome error = requireInnermost(Block::If, "Else", line))
                return error;
            if (open_.back().sawElse)
                return CheckError{line, "Else after Else"};
            open_.back().sawElse = true;
            return std::nullopt;
        }
        if (keyword.is("For")) return open(Block::For, line);
        if (keyword.is("Do")) return open(Block::Do, line);
        if (keyword.is("While")) return open(Block::While, line);
        if (keyword.is("Select")) return open(Block::Select, line);
        if (keyword.is("Loop")) return close(Block::Do, line);
        if (keyword.is("Wend")) return close(Block::While, line);
        if (keyword.is("Case")) return requireInnermost(Block::Select, "Case", line);
        if (keyword.is("Next")) {
            // "Next j, i" closes two loops at once.
            const auto commas = std::count_if(s.begin(), s.end(), [](const Token& t) {
                return t.kind == Token::Symbol && t.text == ",";
            });
            for (auto loops = commas + 1; loops > 0; --loops)
                if (Outcome error = close(Block::For, line))
                    return error;
            return std::nullopt;
        }
        return std::nullopt;
    }

    static bool containsThen(const Statement& s)
    {
        return std::any_of(s.begin(), s.end(), [](const Token& t) { return t.is("Then"); });
    }

    Outcome openRoutine(const Statement& s, size_t keywordIndex, int line)
    {
        if (!open_.empty())
            return expectedHere(line);
        const Block kind = s[keywordIndex].is("Sub") ? Block::Sub : Block::Function;
        open_.push_back({kind, line});
        const bool named = keywordIndex + 1 < s.size() && s[keywordIndex + 1].kind == Token::Word;
        routines_.push_back(named ? s[keywordIndex + 1].text : std::string());
        return std::nullopt;
    }

    Outcome open(Block kind, int line)
    {
        open_.push_back({kind, line});
        return std::nullopt;
    }

    // A closer must match the innermost open block: whatever was opened last
    // has to be closed first, so a mismatch names the closer that block needs
    // ("For ... End If" is "Next expected"). Only with nothing of the right
    // sort left to close is the closer itself the stray one.
    Outcome close(Block kind, int line)
    {
        const BlockWords words = wordsFor(kind);
        if (open_.empty() || (isRoutine(open_.back().kind) && !isRoutine(kind)))
            return CheckError{line, std::string(words.closer) + " without " + words.opener};
        if (open_.back().kind != kind)
            return expectedHere(line);
        open_.pop_back();
        return std::nullopt;
    }

    // Else, ElseIf and Case close nothing, so when their block is not open at
    // all they are reported as stray rather than as a missing closer.
    Outcome requireInnermost(Block kind, const char* keyword, int line) const
    {
        if (!open_.empty() && open_.back().kind == kind)
            return std::nullopt;
        if (isOpenInRoutine(kind))
            return expectedHere(line);
        return CheckError{line, std::string(keyword) + " without " + wordsFor(kind).opener};
    }

    bool isOpenInRoutine(Block kind) const
    {
        for (auto it = open_.rbegin(); it != open_.rend() && !isRoutine(it->kind); ++it)
            if (it->kind == kind)
                return true;
        return false;
    }

    CheckError expectedHere(int line) const
    {
        return {line, std::string(wordsFor(open_.back().kind).closer) + " expected"};
    }

    std::vector<OpenBlock> open_;
    std::vector<std::string> routines_;
};

struct CheckResult {
    Outcome error;
    int lines = 0;
    std::vector<std::string> routines;
};

// Lines end in CR LF in files from the game server's tools, but hand-edited
// files turn up with bare LF or CR, so each of the three ends a line.
CheckResult checkScript(std::string_view source)
{
    StructureChecker checker;
    CheckResult result;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = source.size();
        ++result.lines;
        if ((result.error = checker.checkLine(result.lines, source.substr(start, end - start))))
            return result;
        const bool crlf = source.compare(end, 2, "\r\n") == 0;
        start = end + (crlf ? 2 : 1);
    }
    result.error = checker.checkEnd();
    result.routines = checker.routines();
    return result;
}

std::string compiledImage(const std::string& sourceName, const CheckResult& result)
{
    std::string image = "VELK stand-in compiled script\r\n";
    image += "Source: " + sourceName + "\r\n";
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
    const std::string sourceName = argv[1];
    const std::string binName = argv[3];
    const std::string logName = argv[4];

    auto writeLog = [&](const std::string& firstLine) {
        if (writeFile(logName, firstLine + "\r\n"))
            return true;
        std::cerr << "velk_compiler: cannot write " << logName << '\n';
        return false;
    };

    const std::optional<std::string> source = readFile(sourceName);
    if (!source) {
        removeStale(binName);
        writeLog("0:Cannot read " + sourceName);
        return 1;
    }

    const CheckResult result = checkScript(*source);
    if (result.error) {
        removeStale(binName);
        return writeLog(std::to_string(result.error->line) + ":" + result.error->message) ? 0 : 1;
    }
    if (!writeFile(binName, compiledImage(sourceName, result))) {
        removeStale(binName);
        writeLog("0:Cannot write " + binName);
        return 1;
    }
    return writeLog(std::string()) ? 0 : 1;
}
