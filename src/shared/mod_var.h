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

// Tests start each case from the state of a fresh run.
void Reset();

} // namespace Mod_Var
