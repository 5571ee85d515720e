#pragma once

class Open_Documents;

// Test Compile (F5): runs the script compiler on the active document and shows its first error.
void mnu_Test_Click(const Open_Documents &documents);
