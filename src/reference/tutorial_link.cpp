#include "reference/tutorial_link.h"

#include "platform/failure_report.h"
#include "platform/platform.h"

void mnu_Toskel_Click()
{
    // Each choice starts one more handler; nothing of it is kept or waited for.
    Run_Reporting_Failures([] { platform::Sys().urls->Open_Url(Tutorial_Address); });
}
