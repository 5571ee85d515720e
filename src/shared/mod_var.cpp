#include "shared/mod_var.h"

namespace Mod_Var {

void Reset()
{
    Main_Form.clear();
    New_Doc.clear();
    Script_Count = 0;
    Open_File_Name.clear();
    Active_Dir_Value.clear();
    Ext_Length = 0;
    Close_Without_Save = 0;
    Search_Text.clear();
    Search_Start = 0;
    Search_End = 0;
    Search_Continue = 0;
    Search_Mode = 0;
    Search_Result = 0;
}

} // namespace Mod_Var
