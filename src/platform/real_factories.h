#pragma once

// Factories of the real implementations, one file each; Make_Real_Platform puts them together.

#include "platform/platform.h"

namespace platform {

std::unique_ptr<Message_Boxes> Make_Real_Message_Boxes();
std::unique_ptr<File_Dialogs> Make_Real_File_Dialogs();
std::unique_ptr<Settings_Store> Make_Real_Settings_Store();
std::unique_ptr<Clipboard> Make_Real_Clipboard();
std::unique_ptr<Clock> Make_Real_Clock();
std::unique_ptr<Keyboard_Locks> Make_Real_Keyboard_Locks();
std::unique_ptr<Processes> Make_Real_Processes();
std::unique_ptr<Url_Opener> Make_Real_Url_Opener();
std::unique_ptr<Window_Stacking> Make_Real_Window_Stacking();

} // namespace platform
