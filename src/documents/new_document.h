#pragma once

// New: a new, empty document window captioned "Script" and the next number of the run.
void mnu_New_Click();
