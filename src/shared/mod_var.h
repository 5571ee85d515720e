#pragma once

#include <QPointer>
#include <QString>
#include <QtGlobal>

class Mdi_Frm_Main;
class Frm_Document;

// The program's shared variables: alive for the whole run, zero or empty at start. The window
// references clear themselves when their window is destroyed, so they never name a window
// that is gone.
namespace Mod_Var {

inline QPointer<Mdi_Frm_Main> Main_Form;
inline QPointer<Frm_Document> New_Doc;
inline qint32 Script_Count = 0;
inline QString Open_File_Name;
inline QString Active_Dir_Value;
inline qint32 Ext_Length = 0;
inline qint16 Close_Without_Save = 0;

// The state of the find step; only the step itself reads or changes it.
inline QString Search_Text;
inline qint32 Search_Start = 0;
inline qint32 Search_End = 0;
inline qint16 Search_Continue = 0;
inline qint16 Search_Mode = 0;
// The latest find's offset, or -1. Held in 32 bits like every other offset, so a match anywhere
// in a long script fits.
inline qint32 Search_Result = 0;

// Tests start each case from the state of a fresh run.
void Reset();

} // namespace Mod_Var
