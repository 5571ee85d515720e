#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

// Every loaded window of the program in load order: the main window at position 0, then the
// document windows and any other window that is open. A window that closes leaves the list and
// the ones behind it move up.
namespace Loaded_Forms {

void Add(QWidget *form);
void Remove(QWidget *form);
qsizetype Count();
QWidget *At(qsizetype position);
QString Caption(qsizetype position);
// Runs the window's close request; a document window closes together with its child window.
// Returns whether the window closed.
bool Close(qsizetype position);

} // namespace Loaded_Forms
