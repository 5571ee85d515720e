#pragma once

class QAction;
class QWidget;

// Toolbar and Status bar in the View menu: hides a shown bar and clears the entry's check mark,
// or shows a hidden bar and sets it. The bar's own visibility decides, not the check mark; the
// main window's layout gives a hidden bar's band to the document area and takes it back.
void Toggle_Bar(QWidget &bar, QAction &entry);
