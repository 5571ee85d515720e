#include "reference/tutorial_link.h"

#include "platform/platform.h"
#include "shared/failure_report.h"

void mnu_Toskel_Click()
{
    // Each choice starts one more handler; nothing of it is kept or waited for.
    Run_Reporting_Failures([] { platform::Sys().urls->Open_Url(Tutorial_Address); });
}
