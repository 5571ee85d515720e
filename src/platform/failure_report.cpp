/*
 * Shows a failure through the installed platform's message boxes, so a platform must be installed
 * first.
 */
#include "platform/failure_report.h"

#include "platform/platform.h"

void Report_Failure(const QString &description)
{
    platform::Sys().boxes->Show({description, platform::Box_Icon::Critical, platform::Box_Buttons::Ok,
                                 QStringLiteral("VELKIDE")});
}
