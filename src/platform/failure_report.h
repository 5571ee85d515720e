#pragma once

#include <QString>

#include <exception>
#include <stdexcept>
#include <utility>

// A failure of one of a command's steps. Its text is the failing operation's own description,
// which the standard failure report shows unchanged.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString &description)
        : std::runtime_error(description.toStdString())
    {
    }
};

// The standard failure report: critical icon, OK, title "VELKIDE", the failure's own text.
void Report_Failure(const QString &description);

// Runs one command; a failure in any of its steps ends it with the standard failure report.
// Whatever the command changed before the failure stays changed.
template <typename Command>
void Run_Reporting_Failures(Command &&command)
{
    try {
        std::forward<Command>(command)();
    } catch (const std::exception &failure) {
        Report_Failure(QString::fromUtf8(failure.what()));
    }
}
