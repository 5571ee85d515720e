#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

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
// What happens when the last loaded window has left the list: the program's end.
void When_Last_Closed(std::function<void()> action);

} // namespace Loaded_Forms
