#pragma once

#include <QString>
#include <QtGlobal>

class Mdi_Frm_Main;
class Frm_Document;

// The program's shared variables: alive for the whole run, zero or empty at start.
namespace Mod_Var {

inline Mdi_Frm_Main *Main_Form = nullptr;
inline Frm_Document *New_Doc = nullptr;
inline qint32 Script_Count = 0;
inline QString Open_File_Name;
inline QString Active_Dir_Value;
inline qint32 Ext_Length = 0;
inline qint16 Close_Without_Save = 0;

// Tests start each case from the state of a fresh run.
void Reset();

} // namespace Mod_Var
