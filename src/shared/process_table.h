#pragma once

// What the system tells about its processes through /proc: enough to find every process that
// descends from one, including those that left its process group or session.

#include <sys/types.h>

#include <QtGlobal>

#include <optional>
#include <set>
#include <utility>
#include <vector>

struct Process_Entry {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    // When the process started, in clock ticks since boot: a process id together with its start
    // names one process, even once the id has been given to another.
    quint64 start = 0;
    char state = '?';
};

std::optional<Process_Entry> Read_Process_Entry(pid_t pid);

// Every process the system shows at this moment.
std::vector<Process_Entry> Read_Process_Table();

// One process: its id and start.
using Process_Key = std::pair<pid_t, quint64>;

// The processes of the table that are one of the roots or descend from one of them. A root
// counts only while the table shows that very process (id and start), so that an id given to
// some other process in the meantime leads nowhere.
std::vector<Process_Entry> Descendants(const std::vector<Process_Entry> &table, const std::set<Process_Key> &roots);

