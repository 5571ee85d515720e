#pragma once

class Open_Documents;

// New: a new, empty document window captioned "Script" and the next number of the run.
void mnu_New_Click(Open_Documents &documents);
