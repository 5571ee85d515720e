// The editor widget asks Scintilla to link its catalogue of lexers when the first widget is made.
// We build Scintilla without lexers, so there is nothing to link.
#include "Scintilla.h"

int Scintilla_LinkLexers()
{
    return 0;
}
