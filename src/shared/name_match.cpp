#include "shared/name_match.h"

std::optional<QString> Match_Name(const QStringList &entries, const QString &name)
{
    std::optional<QString> found;
    for (const QString &entry : entries) {
        if (entry == name)
            return entry;
        if (!found && entry.compare(name, Qt::CaseInsensitive) == 0)
            found = entry;
    }
    return found;
}
