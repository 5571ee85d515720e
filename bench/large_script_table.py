#!/usr/bin/env python3
"""The figures of large-script rounds, from rows of section, script, round, who, measure, value
(tab-separated), as bench/open/run_open_through_dialogs.sh and bench/run_large_script_table.sh
write them. Each figure is the median of its rounds with their range (lowest-highest); each ratio
the median of the per-round ratios, with their range. A negative value is a round that was not
answered (left out, and counted); a net figure may be below zero (the rounds' noise).
  large_script_table.py open <rows>    the open figures of each script, every way measured
  large_script_table.py table <rows>   the table of the large-script issue, ours beside SciTE
                                       and Geany
"""
import statistics
import sys

OPEN_MEASURES = (("first page", "Enter → first page, ms"), ("idle", "Enter → idle, ms"),
                 ("CPU", "CPU Enter → idle, ms"), ("resident MB", "resident memory at rest, MB"))
# Only the times take the dialog's own cost off: the memory is the program's.
NET_MEASURES = ("first page", "idle", "CPU")
SUBJECTS = (("ours", "VELK IDE, its dialog"), ("scite-dialog", "SciTE, its dialog"),
            ("scite-file", "SciTE, started with the script"), ("geany-dialog", "Geany, its dialog"),
            ("geany-file", "Geany, started with the script"))


def read_rows(path):
    """{(section, script): {who: {measure: {round: value}}}}, in the order met."""
    rows = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 6:
                continue
            section, script, round_, who, measure, value = fields
            try:
                number = float(value)
            except ValueError:
                continue
            rows.setdefault((section, script), {}).setdefault(who, {}).setdefault(measure, {})[round_] = (
                number if number >= 0 else None)
    return rows


def net_of(runs, who):
    """The per-round figures of a dialog less those of the tiny script in the same round."""
    tiny_who = "ours-tiny" if who == "ours" else who.replace("-dialog", "-tiny")
    if tiny_who == who or who not in runs or tiny_who not in runs:
        return {}
    net = {}
    for measure in NET_MEASURES:
        values = runs[who].get(measure, {})
        tiny = runs[tiny_who].get(measure, {})
        net[measure] = {r: (v - tiny[r] if v is not None and tiny[r] is not None else None)
                        for r, v in values.items() if r in tiny}
    return net


def number(value):
    return ("%.2f" % value) if abs(value) < 10 else ("%.0f" % value) if abs(value) >= 100 else ("%.1f" % value)


def cell(by_round):
    values = [v for v in by_round.values() if v is not None]
    missing = len(by_round) - len(values)
    if not values:
        return "-" if not by_round else "none answered"
    text = "%s (%s-%s)" % (number(statistics.median(values)), number(min(values)), number(max(values)))
    return text + (" %d unanswered" % missing if missing else "")


def ratio(ours, peer):
    ratios = [ours[r] / peer[r] for r in ours if r in peer and ours[r] is not None and peer[r]]
    if not ratios:
        return "-"
    return "%.2f (%.2f-%.2f)" % (statistics.median(ratios), min(ratios), max(ratios))


def print_open(rows):
    for (section, script), runs in rows.items():
        if section != "open":
            continue
        rounds = max((len(m) for who in runs.values() for m in who.values()), default=0)
        print("  %s, %d rounds: median (lowest-highest)" % (script, rounds))
        for measure, title in OPEN_MEASURES:
            print("    %s" % title)
            for who, name in SUBJECTS:
                if who not in runs:
                    continue
                line = "      %-34s %-24s" % (name, cell(runs[who].get(measure, {})))
                net = net_of(runs, who).get(measure)
                if net is not None:
                    line += "  net %s" % cell(net)
                print(line)
            ours = runs.get("ours", {}).get(measure, {})
            ours_net = net_of(runs, "ours").get(measure, {})
            for peer, name in (("scite", "SciTE"), ("geany", "Geany")):
                dialog = runs.get(peer + "-dialog", {}).get(measure, {})
                file = runs.get(peer + "-file", {}).get(measure, {})
                peer_net = net_of(runs, peer + "-dialog").get(measure, {})
                if not dialog and not file:
                    continue
                line = "      VELK/%s: dialog/dialog %s" % (name, ratio(ours, dialog))
                if measure in NET_MEASURES:
                    line += ", net/net %s" % ratio(ours_net, peer_net)
                line += ", our dialog/%s started with the script %s" % (name, ratio(ours, file))
                print(line)


def table_row(title, ours, scite, geany):
    """A line of the table: ours, the peers and the ratios, each as median (range)."""
    print("| %s | %s | %s | %s | %s | %s |" % (title, cell(ours), cell(scite), cell(geany),
                                                ratio(ours, scite), ratio(ours, geany)))


def print_table(rows):
    def runs_of(section, script):
        return rows.get((section, script), {})

    def scripts_of(section):
        return [script for (s, script) in rows if s == section]

    def figure(section, script, who, measure):
        return runs_of(section, script).get(who, {}).get(measure, {})

    print("| measure | VELK IDE | SciTE | Geany | VELK/SciTE | VELK/Geany |")
    print("|---|---|---|---|---|---|")
    for script in scripts_of("keys"):
        m = "type or erase a character at the end"
        table_row("key at the end, %s, ms (median of 50)" % script, figure("keys", script, "ours", m),
                  figure("keys", script, "scite", m), figure("keys", script, "geany", m))
    for measure, title in OPEN_MEASURES:
        for script in scripts_of("open"):
            runs = runs_of("open", script)
            get = lambda who: runs.get(who, {}).get(measure, {})
            table_row("%s, %s, each through its dialog" % (title, script), get("ours"), get("scite-dialog"),
                      get("geany-dialog"))
            if measure in NET_MEASURES:
                table_row("%s, %s, net of the dialog's own" % (title, script), net_of(runs, "ours").get(measure, {}),
                          net_of(runs, "scite-dialog").get(measure, {}), net_of(runs, "geany-dialog").get(measure, {}))
            # The goal's comparison: the peers' cheapest way against ours through its dialog.
            if measure in ("CPU", "resident MB"):
                table_row("%s, %s, ours through its dialog, the peers started with it" % (title, script),
                          get("ours"), get("scite-file"), get("geany-file"))
    for script in scripts_of("burst-end"):
        first = "first key after the first page at the end (after Ctrl+End)"
        table_row("the first key at the end after opening, %s, ms" % script,
                  *(figure("burst-end", script, who, first) for who in ("ours", "scite", "geany")))
        slowest = "keys of a burst, slowest at the end (after Ctrl+End)"
        median = "keys of a burst, median at the end (after Ctrl+End)"
        quotients = []
        for who in ("ours", "scite", "geany"):
            s = figure("burst-end", script, who, slowest)
            m = figure("burst-end", script, who, median)
            quotients.append({r: (s[r] / m[r] if s[r] is not None and m.get(r) else None) for r in s})
        table_row("keys typed at the end right after opening, %s: slowest ÷ median" % script, *quotients)
    for script in scripts_of("burst"):
        slowest = "keys of a burst, slowest at the start"
        table_row("typing burst after opening %s: longest freeze, ms" % script,
                  *(figure("burst", script, who, slowest) for who in ("ours", "scite", "geany")))
    for script in scripts_of("paste"):
        for m, title in (("the paste's processor time", "CPU"),
                         ("the paste's processor time, window's thread", "CPU of the window's thread")):
            table_row("Paste 1 MB at the end of %s: %s, ms" % (script, title),
                      *(figure("paste", script, who, m) for who in ("ours", "scite", "geany")))
    for script in scripts_of("wake-ups"):
        table_row("wake-ups while the caret blinks (%s), per s" % script,
                  *(figure("wake-ups", script, who, "blinking") for who in ("ours", "scite", "geany")))


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("open", "table"):
        sys.exit(__doc__)
    rows = read_rows(sys.argv[2])
    if sys.argv[1] == "open":
        print_open(rows)
    else:
        print_table(rows)


if __name__ == "__main__":
    main()
