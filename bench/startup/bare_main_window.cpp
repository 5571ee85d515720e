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
#include <QPixmap>
#include <QToolBar>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("VELK IDE by Ulmoth"));
    // Plain pictures: asking the style for its standard icons would search the icon theme, work
    // that the editor does not do.
    const auto picture = [](int size, Qt::GlobalColor colour) {
        QPixmap pixmap(size, size);
        pixmap.fill(colour);
        return QIcon(pixmap);
    };
    window.setWindowIcon(picture(32, Qt::darkRed));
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
    const Qt::GlobalColor colours[] = {Qt::white, Qt::yellow, Qt::blue, Qt::gray, Qt::red, Qt::cyan, Qt::green};
    for (int i = 0; i < 7; ++i) {
        if (i == 3 || i == 4)
            toolbar->addSeparator();
        toolbar->addAction(picture(16, colours[i]), QString());
    }
    toolbar->addSeparator();

    for (const char *text : {"EINFG", "ROLL", "NUM", "18. December 2026", ""})
        window.statusBar()->addWidget(new QLabel(QString::fromLatin1(text)), text[0] ? 0 : 1);

    // 783 x 602 below the menu bar, as the editor's main window.
    window.resize(783, 602 + window.menuBar()->heightForWidth(783));
    window.show();
    return app.exec();
}
