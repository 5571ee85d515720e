#pragma once

class Open_Documents;
class QMenu;
class QMenuBar;

// The enable rules of the File, Edit, Window and Compile menus: when one of them opens, by mouse
// or by keyboard, the document entries of that menu are enabled while a document is active and
// disabled while none is. Nothing else enters the rule, and nothing else changes the states, so
// a shortcut acts on the state the last opening left (the shortcut of a disabled entry does
// nothing).
void Install_Enable_Rules(QMenuBar &menu_bar, const Open_Documents &documents);

// Runs the rule of one top-level menu; a menu without a rule is left as it is.
void Run_Enable_Rule(QMenu &menu, const Open_Documents &documents);
