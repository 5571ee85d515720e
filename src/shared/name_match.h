#pragma once

// Names on the scripts' home platform are matched without regard to case.

#include <QString>
#include <QStringList>

#include <optional>

// The entry that a name stands for, matched without regard to case; the exact spelling wins
// when there are several. No value when none matches.
std::optional<QString> Match_Name(const QStringList &entries, const QString &name);
