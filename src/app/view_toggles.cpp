#include "app/view_toggles.h"

#include "platform/failure_report.h"

#include <QAction>
#include <QWidget>

void Toggle_Bar(QWidget &bar, QAction &entry)
{
    Run_Reporting_Failures([&bar, &entry] {
        // The bar's own flag: isVisible() would also answer false while the main window is hidden.
        const bool show = bar.isHidden();
        bar.setVisible(show);
        entry.setChecked(show);
    });
}
