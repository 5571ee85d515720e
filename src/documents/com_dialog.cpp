#include "documents/com_dialog.h"

#include "platform/platform.h"

bool Common_Dialog::ShowOpen()
{
    return Show(true);
}

bool Common_Dialog::ShowSave()
{
    return Show(false);
}

bool Common_Dialog::Show(bool open)
{
    platform::Dialog_Request request;
    request.mode = open ? platform::Dialog_Mode::Open : platform::Dialog_Mode::Save;
    request.init_dir = InitDir;
    request.filter = Filter;
    request.file_name = FileName;
    const std::optional<QString> chosen = platform::Sys().dialogs->Run(request);
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}
