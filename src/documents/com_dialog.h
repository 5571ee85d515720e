#pragma once

#include <QString>

// The file dialog component. The commands set its filter (and, for Open and Save As, its
// initial directory) before each use; everything else carries over, the name chosen last too,
// which the dialog offers again as its initial name.
class Common_Dialog {
public:
    QString InitDir;
    QString Filter;
    QString FileName;

    // False when the user cancelled; FileName then keeps its value.
    bool ShowOpen();
    bool ShowSave();

private:
    bool Show(bool open);
};
