#include "documents/file_commands.h"

void mnu_Open_Click() {}
void mnu_Save_Click() {}
void mnu_Save_As_Click() {}
