#pragma once

#include <QString>

class Open_Documents;

// Open, Save and Save As on the active document.
void mnu_Open_Click(Open_Documents &documents);
void mnu_Save_Click(Open_Documents &documents);
void mnu_Save_As_Click(Open_Documents &documents);

// Measures the tail of a name chosen in Save As into Ext_Length: the characters from the last
// "." to the end, the dot included, or the whole name when it holds no ".".
void Count_Extension(const QString &file_name);
