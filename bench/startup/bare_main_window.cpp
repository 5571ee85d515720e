// The yardstick for the editor's start-up: a bare Qt program with the same widgets as the
// editor's main window (a QMainWindow around a QMdiArea, the same menu tree, a toolbar of seven
// picture buttons and a status bar of five panels, the same size and title) and nothing else.
// bench_startup starts it beside the editor.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("VELK IDE by Ulmoth"));
    window.setWindowIcon(app.style()->standardIcon(QStyle::SP_FileIcon));
    window.setCentralWidget(new QMdiArea);

    const QList<QStringList> menus = {
        {"&File", "&New", "&Open...", "-", "&Close", "&Close All", "C&lose All Without Save", "-", "S&ave",
         "Save &As...", "-", "&Recent Scripts", "-", "&Exit"},
        {"&Edit", "&Copy", "&Cut", "&Paste", "-", "&Search"},
        {"&View", "&Toolbar", "S&tatus bar"},
        {"&Compile", "&Test Compile"},
        {"&Resources", "&Scripting Events", "Toskel's Scripting Tutorial"},
        {"&Window", "&View New", "-", "&Cascade", "&Tile Horizontal", "&Tile Vertical", "&Symbole anordnen"},
        {"&?", "&Help...", "-", "&Info..."},
    };
    for (const QStringList &entries : menus) {
        QMenu *menu = window.menuBar()->addMenu(entries.first());
        for (const QString &entry : entries.mid(1)) {
            if (entry == QLatin1String("-"))
                menu->addSeparator();
            else
                menu->addAction(entry);
        }
    }

    QToolBar *toolbar = window.addToolBar(QStringLiteral("Toolbar"));
    toolbar->setIconSize(QSize(16, 16));
    const QStyle::StandardPixmap pictures[] = {QStyle::SP_FileIcon, QStyle::SP_DirOpenIcon,
                                               QStyle::SP_DialogSaveButton, QStyle::SP_ComputerIcon,
                                               QStyle::SP_DialogDiscardButton, QStyle::SP_FileLinkIcon,
                                               QStyle::SP_DialogApplyButton};
    for (int i = 0; i < 7; ++i) {
        if (i == 3 || i == 4)
            toolbar->addSeparator();
        toolbar->addAction(app.style()->standardIcon(pictures[i]), QString());
    }
    toolbar->addSeparator();

    for (const char *text : {"EINFG", "ROLL", "NUM", "18. December 2026", ""})
        window.statusBar()->addWidget(new QLabel(QString::fromLatin1(text)), text[0] ? 0 : 1);

    window.resize(783, 602);
    window.show();
    return app.exec();
}
