#include "compile/test_compile.h"

void mnu_Test_Click() {}
