// The reference text of the scripting events window: its size and form, every entry in order,
// the notes, and every parameter line that is fixed word for word.

#include "reference/frm_scripting_events.h"

#include <QFile>
#include <QPair>
#include <QRegularExpression>
#include <QTest>

namespace {

// Takes the reference text apart and compares it with tables of what it must say. Lines() splits
// the raw text, and Entries() gathers those lines into entries, each a line starting with "Sub "
// or "Function " together with the lines up to the next one. The tests then check the totals, the
// order of entries, the notes and the parameter lines. kFixedLines and the rule for the remaining
// entries divide the entries between them, so a change to the text usually needs a table and
// several totals changed together. Finally, Routines_Of turns entries into name patterns, against
// which the routines of the demo scripts are matched.
struct Entry {
    QString line;
    QStringList following;
};

// This line sets the default that the rest of the text relies on: an entry without a
// "-Parameter0=" line still passes parameter 0, the player's index. Routines_Of counts on the same
// rule.
const QString kHeader = QStringLiteral("--Parameter0 is assumed to be Index(player) unless otherwise stated--");

// The entry lines in order, without their notes.
const QStringList kEntries = {
    "Function Gainexp", "Sub Playerlevelup", "Sub Joingame", "Sub Joinmap[MAP NUMBER] Joinmap",
    "Sub Partmap[MAP NUMBER] Partmap", "Function Playerdie",
    "Function Dropobj[OBJECT NUMBER] Diedropobj[OBJECT NUMBER] Dropobj Diedropobj",
    "Function Mapsay[MAP NUMBER] Mapsay", "Function Playerwalking", "Sub Playerwalk",
    "Function Monstersee[Monster Number] Monstersee",
    "Sub Warptile[MAP NUMBER]_[X LOCATION]_[Y LOCATION] Warptile", "Sub Doortile",
    "Sub Tilescript_[TILESCRIPT NUMBER] TS[TILESCRIPT NUMBER]",
    "Sub Map[MAP NUMBER]_[X LOCATION]_[Y LOCATION]", "Function Getobj[OBJECT NUMBER] Getobj",
    "Sub Gotobj[OBJECT NUMBER] Gotobj", "Function Dropobj[OBJECT NUMBER] Dropobj", "Function Uploadmap",
    "Sub Playertell", "Function Broadcast", "Sub Globalmessage Godmotd Godchat", "Sub Godwarp",
    "Sub Godwarpme Godwarpto", "Sub Goddeleteguild", "Sub Godsetsprite", "Sub Godsetname",
    "Sub Godresetmap", "Sub Godboot", "Sub Godunban", "Sub Godsetguildsprite", "Sub Godeditobject",
    "Sub Godeditmonster", "Function Attackplayer", "Sub Killplayer", "Function Attackmonster",
    "Function Monsterdie[MONSTER NUMBER] Monsterdie", "Function Clickplayer", "Sub Describe",
    "Sub Joinguild Partguild Createguild", "Sub Inviteguild Kickguild", "Sub Setguildrank",
    "Sub Addguilddeclaration", "Sub Removedeclaration", "Sub Payguild", "Sub Guildchat",
    "Sub Disbandguild", "Sub Buyguildhall Leaveguildhall", "Function Useobj[OBJECT NUMBER] Useobj",
    "Function Unuseobj[OBJECT NUMBER] Unuseobj", "Sub Guildbalance",
    "Function Npctrade[NPC NUMBER] Npctrade",
    "Function Buyobj[RECEIVING OBJECT NUMBER] Sellobj[OBJECT NUMBER TO BE SOLD(money)] Tradeobj",
    "Sub Deposit Withdraw Balance", "Function Godeditscript", "Function Goduploadscript",
    "Function Command", "Function Editmap",
    "Sub Destroywall[MAP NUMBER]_[X LOCATION]_[Y LOCATION] Destroywall",
    "Sub Clickmap Clickmap[MAP NUMBER]", "Function Connect", "Sub Partgame",
    "Function Daytime Nighttime", "Function Monsterattack Monsterattack[MONSTER NUMBER]",
    "Sub Minutetimer", "Sub Boot", "Sub Changedirection",
};

// Each note behind its entry's names, then the lines that carry it on.
const QList<std::pair<QString, QStringList>> kNotes = {
    {"Sub Tilescript_[TILESCRIPT NUMBER] TS[TILESCRIPT NUMBER]",
     {"##Used in conjunction with the News ", "attribute##"}},
    {"Sub Map[MAP NUMBER]_[X LOCATION]_[Y LOCATION]", {"##Used in conjunction with the S attribute##"}},
    {"Function Getobj[OBJECT NUMBER] Getobj",
     {"##Function status does not apply to items bought from npc though ", "the function ",
      "is called, it is a sub in this case##"}},
    {"Function Dropobj[OBJECT NUMBER] Dropobj",
     {"##Function status does not apply to items sold to npc though ", "the function ",
      "is called, it is a sub in this case##"}},
    {"Sub Minutetimer", {"##Script runs once per minute##"}},
    {"Sub Boot", {"##Script runs once, when the server is started##"}},
};

// Entries whose following lines are fixed word for word (after any note's own lines).
const QList<std::pair<QString, QStringList>> kFixedLines = {
    {"Function Gainexp", {"-Parameter0=Index", "-Parameter1=Exp", "-Parameter2=Gained through party (1 or 0)"}},
    {"Sub Playerlevelup", {"-Parameter0=Index"}},
    {"Sub Joingame", {}},
    {"Sub Joinmap[MAP NUMBER] Joinmap", {"-Parameter1=MapNumber"}},
    {"Function Playerdie", {}},
    {"Function Dropobj[OBJECT NUMBER] Diedropobj[OBJECT NUMBER] Dropobj Diedropobj",
     {"-Parameter1=Object Number", "-Parameter2=Inventory slot number"}},
    {"Function Playerwalking",
     {"-Parameter1=DestinationX", "-Parameter2=DestinationY", "-Parameter3=Speed(4 is walk,8 is run)"}},
    {"Function Monstersee[Monster Number] Monstersee",
     {"-Parameter1=Map monster number(0-5)", "-Parameter2=Global monster number(1-255)"}},
    {"Sub Warptile[MAP NUMBER]_[X LOCATION]_[Y LOCATION] Warptile",
     {"-Parameter1=Target map", "-Parameter2=Target X", "-Parameter3=Target Y"}},
    {"Sub Doortile", {}},
    {"Sub Tilescript_[TILESCRIPT NUMBER] TS[TILESCRIPT NUMBER]", {"-Parameter1=X", "-Parameter2=Y"}},
    {"Sub Map[MAP NUMBER]_[X LOCATION]_[Y LOCATION]", {}},
    {"Function Getobj[OBJECT NUMBER] Getobj", {"-Parameter1=Object number", "-Parameter2=Inventory Slot"}},
    {"Function Dropobj[OBJECT NUMBER] Dropobj",
     {"-Parameter1=Inventory Slot", "-Parameter2=Object Number", "-Parameter3=How Much"}},
    {"Function Attackplayer",
     {"-Parameter1=Target player", "-Parameter2=Damage",
      "-Parameter3=Hit accuracy (if greater than targets agility then the hit is successful) defined by the equation ",
      "Int(Rnd * (100 + player(A).Agility / 4))"}},
    {"Sub Killplayer", {"-Parameter0=Killer", "-Parameter1=Player that died"}},
    {"Function Buyobj[RECEIVING OBJECT NUMBER] Sellobj[OBJECT NUMBER TO BE SOLD(money)] Tradeobj",
     {"-Parameter1=Object player will recieve after transaction", "-Parameter2=Value of revieved object",
      "-Parameter3=Object player will give after transaction",
      "-Parameter4=Value of given object(or ammount of money)"}},
    {"Function Command",
     {"-Parameter1=Word1(String)", "-Parameter2=Word2(String)", "-Parameter3=Word3(String)",
      "-Parameter4=Word4(String)", "-Parameter5=Word5(String)"}},
    {"Function Connect", {"-Parameter0=Connecting player's IP(String)"}},
    {"Sub Partgame", {}},
    {"Function Daytime Nighttime", {"-NO PARAMETERS"}},
    {"Sub Minutetimer", {}},
    {"Sub Boot", {"-NO PARAMETERS"}},
};

// The blank after the word is part of the test, so a line that merely begins with the same
// letters, such as "Subject", does not start an entry.
bool Is_Entry_Line(const QString &line)
{
    return line.startsWith(QLatin1String("Sub ")) || line.startsWith(QLatin1String("Function "));
}

// "-NO PARAMETERS" does not match, because the comparison is case-sensitive; callers handle that
// line separately. The prefix is 10 characters long, a length that Routines_Of uses to find the
// number.
bool Is_Parameter_Line(const QString &line)
{
    return line.startsWith(QLatin1String("-Parameter"));
}

// Cuts at the blank before "##", so the result has no trailing blank and can be compared with the
// tables directly: "Sub Boot ##Script runs once..." becomes "Sub Boot". A line without a note
// comes back whole.
QString Without_Note(const QString &entry_line)
{
    const qsizetype note = entry_line.indexOf(QLatin1String(" ##"));
    return note < 0 ? entry_line : entry_line.left(note);
}

// The text's lines without their CR LF.
QStringList Lines()
{
    QString text = QString::fromLatin1(Scripting_Events_Text());
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The text ends with a line break, so the split leaves an empty string behind it: 184 breaks
    // give 185 pieces. Dropping the last piece would lose a real line if the final break were
    // missing, which size_and_form rules out.
    lines.removeLast();
    return lines;
}

QList<Entry> Entries()
{
    QList<Entry> entries;
    // The first two lines, the header and the empty line below it, belong to no entry. Each later
    // line that does not start an entry goes to the latest one, so parameter lines and continued
    // notes stay in their order.
    for (const QString &line : Lines().mid(2)) {
        if (Is_Entry_Line(line))
            entries.append({line, {}});
        else if (!entries.isEmpty())
            entries.last().following << line;
    }
    return entries;
}


// A routine that a script declares to receive an event.
struct Event_Routine {
    QString kind;
    QString name;
    int parameters = 0;
};

// The routines that an entry stands for: one per name, a placeholder such as "[MAP NUMBER]"
// standing for the number a script writes in its place. The server passes parameter 0 and each
// numbered one after it, or nothing at all for "-NO PARAMETERS".
QList<QPair<QRegularExpression, Event_Routine>> Routines_Of(const Entry &entry)
{
    QString names = Without_Note(entry.line);
    // Placeholders must go before the split, since they contain blanks themselves. "Sub
    // Destroywall[MAP NUMBER]_[X LOCATION]_[Y LOCATION] Destroywall" becomes "Sub Destroywall#_#_#
    // Destroywall", which splits cleanly into the kind and two names.
    names.replace(QRegularExpression(QStringLiteral("\\[[^\\]]*\\]")), QStringLiteral("#"));
    QStringList words = names.split(QLatin1Char(' '));
    const QString kind = words.takeFirst();
    // Starts at 1 for the parameter 0 that is passed even when no line mentions it. An entry with
    // no parameter lines, such as Joingame, therefore expects one parameter.
    int parameters = 1;
    // The highest number plus one gives the count, as numbering starts at 0: Gainexp ends with
    // "-Parameter2=", so a script must declare 3. Taking the highest number rather than counting
    // lines gives the same result whether or not parameter 0 has a line of its own. Note lines and
    // other continuations match neither branch and change nothing.
    for (const QString &line : entry.following) {
        if (line == QLatin1String("-NO PARAMETERS"))
            parameters = 0;
        else if (Is_Parameter_Line(line))
            parameters = std::max(parameters, line.mid(10, line.indexOf(QLatin1Char('=')) - 10).toInt() + 1);
    }
    QList<QPair<QRegularExpression, Event_Routine>> routines;
    for (const QString &word : words) {
        // Escaping turns "#" into "\#", which is then replaced by "\d+", so "Destroywall#_#_#"
        // matches Destroywall12_3_4.
        const QString pattern = QRegularExpression::escape(word).replace(QLatin1String("\\#"), QLatin1String("\\d+"));
        // Anchoring makes the pattern cover the whole name: without it "Getobj" would also match
        // Getobj12. The stored name keeps its "#" for use in failure messages.
        routines.append({QRegularExpression(QRegularExpression::anchoredPattern(pattern)), {kind, word, parameters}});
    }
    return routines;
}

} // namespace

class Tst_Scripting_Events_Text : public QObject {
    Q_OBJECT

private slots:
    void size_and_form()
    {
        const QByteArray text = Scripting_Events_Text();
        QCOMPARE(text.size(), 5418);
        QVERIFY(text.endsWith("\r\n"));
        // The three equal counts belong together: with 184 pairs and just 184 of each character,
        // no CR or LF can stand alone.
        QCOMPARE(text.count("\r\n"), 184);
        // No line break other than CR LF.
        QCOMPARE(text.count('\r'), 184);
        QCOMPARE(text.count('\n'), 184);
        // Plain ASCII also means that decoding as Latin-1 in Lines() gives one character per byte,
        // so lengths and positions in the strings agree with the bytes.
        for (const char byte : text)
            QVERIFY2(byte == '\r' || byte == '\n' || (byte >= 0x20 && byte <= 0x7e), "not printable ASCII");
        const QStringList lines = Lines();
        QCOMPARE(lines.size(), 184);
        qsizetype longest = 0;
        for (const QString &line : lines)
            longest = std::max(longest, line.size());
        // The length is counted without the line break.
        QCOMPARE(longest, 110);
        QCOMPARE(lines.at(0), kHeader);
        QCOMPARE(lines.at(1), QString());
    }

    // Sorts every line after the header into one of five kinds. The totals 42 + 25 + 107 + 2 + 6
    // make 182, and the two header lines bring that to the 184 lines of size_and_form.
    void line_kinds_add_up()
    {
        int subs = 0, functions = 0, parameters = 0, none = 0, continuations = 0;
        const QStringList lines = Lines();
        for (qsizetype index = 2; index < lines.size(); ++index) {
            const QString &line = lines.at(index);
            if (line.startsWith(QLatin1String("Sub ")))
                ++subs;
            else if (line.startsWith(QLatin1String("Function ")))
                ++functions;
            else if (Is_Parameter_Line(line))
                ++parameters;
            else if (line == QLatin1String("-NO PARAMETERS"))
                ++none;
            else {
                // Whatever fits no other kind counts as carrying on the line above, which must
                // then end with a blank. That catches a mistyped "Sub" or "-Parameter" as well.
                // Five of the six continue notes; the sixth is the formula below Attackplayer's
                // "-Parameter3=" line.
                ++continuations;
                QVERIFY2(lines.at(index - 1).endsWith(QLatin1Char(' ')),
                         qPrintable(QStringLiteral("continued line %1 does not end with a blank").arg(index)));
            }
        }
        QCOMPARE(subs, 42);
        QCOMPARE(functions, 25);
        QCOMPARE(parameters, 107);
        QCOMPARE(none, 2);
        QCOMPARE(continuations, 6);
    }

    void entries_in_order()
    {
        QStringList names;
        for (const Entry &entry : Entries())
            names << Without_Note(entry.line);
        // Comparing the whole lists catches a missing, added, repeated or swapped entry at once.
        // Its 67 names match the 42 subs and 25 functions counted above.
        QCOMPARE(names, kEntries);
    }

    void notes_exactly()
    {
        const QList<Entry> entries = Entries();
        int notes = 0;
        for (const Entry &entry : entries) {
            const QString names = Without_Note(entry.line);
            // Nothing was cut off, so this entry has no note to check.
            if (names == entry.line)
                continue;
            ++notes;
            const auto expected = std::find_if(kNotes.begin(), kNotes.end(),
                                               [&](const auto &note) { return note.first == names; });
            // A note on an entry that kNotes does not list is a failure, and the check also keeps
            // the iterator from being used at the end of the list.
            QVERIFY2(expected != kNotes.end(), qPrintable(names));
            QStringList note_lines{entry.line.mid(names.size() + 1)};
            // The first piece of the note stands on the entry line itself, so one fewer is taken
            // from the lines below. Getobj's note has three pieces: one from the entry line and
            // two from here. A note of a single piece takes none.
            note_lines << entry.following.mid(0, expected->second.size() - 1);
            QCOMPARE(note_lines, expected->second);
        }
        // The loop only sees notes that are in the text; this total makes a note lost from it fail
        // too.
        QCOMPARE(notes, 6);
    }

    void fixed_lines_exactly()
    {
        const QList<Entry> entries = Entries();
        for (const auto &[names, fixed] : kFixedLines) {
            // The full list of names is compared because a single name is not unique: two entries
            // begin with "Function Dropobj[OBJECT NUMBER]" and differ only in what follows.
            const auto entry = std::find_if(entries.begin(), entries.end(),
                                            [&](const Entry &e) { return Without_Note(e.line) == names; });
            QVERIFY2(entry != entries.end(), qPrintable(names));
            QStringList following = entry->following;
            // A note's own continuation lines come first.
            for (const auto &note : kNotes) {
                // Getobj's note takes up two following lines, so mid(2) leaves its two parameter
                // lines. For a note that fits on the entry line, mid(0) leaves everything in
                // place.
                if (note.first == names)
                    following = following.mid(note.second.size() - 1);
            }
            // An empty list in the table is a check as well: Joingame, for example, must have no
            // lines below it.
            QCOMPARE(following, fixed);
        }
    }

    void other_entries_have_one_to_three_parameters_from_one()
    {
        // One digit, then at least one visible character directly after the equals sign. A
        // description that ran on to a second line would fail here, as that line does not have
        // this form.
        const QRegularExpression form(QStringLiteral("^-Parameter(\\d)=\\S.*$"));
        int invented = 0;
        for (const Entry &entry : Entries()) {
            const QString names = Without_Note(entry.line);
            // Entries in kFixedLines are checked word for word elsewhere; those left over get only
            // this check of their form.
            const bool fixed = std::any_of(kFixedLines.begin(), kFixedLines.end(),
                                           [&](const auto &f) { return f.first == names; });
            if (fixed)
                continue;
            QVERIFY2(!entry.following.isEmpty() && entry.following.size() <= 3, qPrintable(names));
            for (qsizetype index = 0; index < entry.following.size(); ++index) {
                const QRegularExpressionMatch match = form.match(entry.following.at(index));
                QVERIFY2(match.hasMatch(), qPrintable(entry.following.at(index)));
                // Numbers must run 1, 2, 3 without gaps, and parameter 0 may not be listed, since
                // the header line already covers it.
                QCOMPARE(match.captured(1).toInt(), int(index) + 1);
                ++invented;
            }
        }
        // These 70 and the 37 parameter lines in kFixedLines make up the 107 that
        // line_kinds_add_up counts.
        QCOMPARE(invented, 70);
    }

    // The demo workspace teaches by example: each of its routines receives an event of this text,
    // spelt as here, with the parameters that the server passes.
    void demo_scripts_receive_events_of_this_text_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("welcome") << QStringLiteral("welcome.bas");
        QTest::newRow("treasure chest") << QStringLiteral("treasure_chest.bas");
        QTest::newRow("broken door") << QStringLiteral("broken_door.bas");
    }

    void demo_scripts_receive_events_of_this_text()
    {
        QFETCH(QString, script);
        QFile file(QStringLiteral(VELK_SOURCE_DIR "/demo/") + script);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());
        QList<QPair<QRegularExpression, Event_Routine>> events;
        for (const Entry &entry : Entries())
            events << Routines_Of(entry);

        // The multiline option lets "^" match at the start of each line. Only blanks may come
        // before the keyword, so "End Sub" is not taken for a declaration. The parameter list is
        // optional, and without one the third capture is empty.
        const QRegularExpression declaration(
            QStringLiteral("^\\s*(Sub|Function)\\s+(\\w+)\\s*(?:\\(([^)]*)\\))?"),
            QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
        int routines = 0;
        for (const QRegularExpressionMatch &routine : declaration.globalMatch(text)) {
            ++routines;
            const QString kind = routine.captured(1);
            const QString name = routine.captured(2);
            const QString list = routine.captured(3).trimmed();
            // Commas separate parameters, so "Index, Exp" gives 1 + 1 = 2. An empty or absent list
            // must be handled apart, or it would count as one.
            const int parameters = list.isEmpty() ? 0 : int(list.count(QLatin1Char(',')) + 1);
            QStringList received;
            bool found = false;
            // The search goes on after a match because one name can belong to several entries.
            // Dropobj5 fits both Dropobj entries, one passing 3 parameters and the other 4, and a
            // script may follow either.
            for (const auto &[pattern, event] : events) {
                if (!pattern.match(name).hasMatch())
                    continue;
                received << QStringLiteral("%1 %2 with %3").arg(event.kind, event.name).arg(event.parameters);
                // Kind and number must agree within the same event. The kind is compared with its
                // capitals, so a routine declared as "sub" is found by the search above but
                // rejected here.
                found = found || (event.kind == kind && event.parameters == parameters);
            }
            // The message lists each event whose name matched, which tells a wrong kind or
            // parameter count apart from a name the text does not have.
            QVERIFY2(found, qPrintable(QStringLiteral("%1 %2 with %3 parameters; the text has: %4")
                                           .arg(kind, name).arg(parameters)
                                           .arg(received.isEmpty() ? QStringLiteral("nothing") : received.join(", "))));
        }
        // A script in which no declaration was found would otherwise pass without a single check.
        QVERIFY(routines > 0);
    }
};

QTEST_GUILESS_MAIN(Tst_Scripting_Events_Text)
#include "tst_scripting_events_text.moc"
