#include "shared/process_table.h"

#include "shared/descriptor.h"
#include "shared/posix_io.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace {

// The fields of /proc/<pid>/stat after the command name, which may itself hold spaces and
// parentheses: state, then parent, group, ... and the start time as the 19th number.
std::optional<Process_Entry> Parse_Stat(pid_t pid, char *stat)
{
    char *close = std::strrchr(stat, ')');
    if (!close || close[1] != ' ')
        return std::nullopt;
    Process_Entry entry;
    entry.pid = pid;
    entry.state = close[2];
    char *field = close + 3;
    for (int index = 1; index < 19; ++index) {
        char *end = nullptr;
        const long long value = std::strtoll(field, &end, 10);
        if (end == field)
            return std::nullopt;
        if (index == 1)
            entry.parent = pid_t(value);
        else if (index == 2)
            entry.group = pid_t(value);
        field = end;
    }
    char *end = nullptr;
    entry.start = std::strtoull(field, &end, 10);
    if (end == field)
        return std::nullopt;
    return entry;
}

} // namespace

std::optional<Process_Entry> Read_Process_Entry(pid_t pid)
{
    char path[40];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const Descriptor file(::open(path, O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        return std::nullopt;
    char stat[1024];
    const qsizetype length = Read_All(file.Get(), stat, sizeof stat - 1);
    if (length <= 0)
        return std::nullopt;
    stat[length] = '\0';
    return Parse_Stat(pid, stat);
}

std::vector<Process_Entry> Read_Process_Table()
{
    std::vector<Process_Entry> table;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return table;
    while (const dirent *item = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(item->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        if (std::optional<Process_Entry> entry = Read_Process_Entry(pid_t(pid)))
            table.push_back(*entry);
    }
    ::closedir(proc);
    return table;
}

std::vector<Process_Entry> Descendants(const std::vector<Process_Entry> &table, const std::set<Process_Key> &roots)
{
    std::multimap<pid_t, const Process_Entry *> children;
    for (const Process_Entry &entry : table)
        children.emplace(entry.parent, &entry);
    std::vector<Process_Entry> found;
    std::set<pid_t> seen;
    std::vector<pid_t> parents;
    for (const Process_Entry &entry : table) {
        if (roots.count({entry.pid, entry.start}) && seen.insert(entry.pid).second) {
            found.push_back(entry);
            parents.push_back(entry.pid);
        }
    }
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto child = first; child != last; ++child) {
            if (seen.insert(child->second->pid).second) {
                found.push_back(*child->second);
                parents.push_back(child->second->pid);
            }
        }
    }
    return found;
}

