// The Window menu's arrangements: the tile and icon geometry on its own, and the four entries on
// document windows in the main window.

#include "main_window_fixture.h"

#include "app/mdi_frm_main.h"
#include "app/window_arrangement.h"
#include "documents/frm_document.h"
#include "documents/new_document.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTest>
#include <QTextItem>

namespace {

QString Overlap_Or_Gap(const QRect &area, const QList<QRect> &cells)
{
    qint64 covered = 0;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (!area.contains(cells[i]))
            return QStringLiteral("cell %1 leaves the area").arg(i);
        for (qsizetype j = i + 1; j < cells.size(); ++j) {
            if (cells[i].intersects(cells[j]))
                return QStringLiteral("cells %1 and %2 overlap").arg(i).arg(j);
        }
        covered += qint64(cells[i].width()) * cells[i].height();
    }
    if (covered != qint64(area.width()) * area.height())
        return QStringLiteral("the cells leave part of the area unused");
    return {};
}

QList<QRect> Geometries(const QList<QMdiSubWindow *> &windows)
{
    QList<QRect> geometries;
    for (const QMdiSubWindow *window : windows)
        geometries << window->geometry();
    return geometries;
}

// A paint device that keeps the texts drawn on it, so a test can read what a window shows.
class Text_Recorder final : public QPaintDevice {
public:
    explicit Text_Recorder(QSize size) : engine_(this), size_(size) {}
    QPaintEngine *paintEngine() const override { return const_cast<Engine *>(&engine_); }
    QStringList texts;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 1000;
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(Text_Recorder *device) : QPaintEngine(AllFeatures), device_(device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { device_->texts << item.text(); }
        Type type() const override { return User; }

    private:
        Text_Recorder *device_;
    };
    Engine engine_;
    QSize size_;
};

QStringList Texts_Shown(QWidget *window)
{
    Text_Recorder recorder(window->size());
    window->render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return recorder.texts;
}

} // namespace

class Tst_Window_Arrangement : public QObject {
    Q_OBJECT

private:
    Main_Window_Fixture run_;

    QList<QMdiSubWindow *> New_Documents(int count)
    {
        QList<QMdiSubWindow *> windows;
        for (int i = 0; i < count; ++i) {
            mnu_New_Click(run_.main->Documents());
            windows << run_.main->Documents().Active()->Sub_Window();
        }
        return windows;
    }

    void Choose(const char *entry) { run_.main->Menu_Entry(QString::fromLatin1(entry))->trigger(); }

private slots:
    void init() { run_.Start(); }
    void cleanup() { run_.Finish(); }

    void tiles_share_the_area_without_overlap_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("least");
        QTest::newRow("one window takes it all") << QRect(0, 0, 700, 500) << 1 << 30;
        QTest::newRow("three, sizes that do not divide") << QRect(0, 0, 701, 502) << 3 << 30;
        QTest::newRow("an area away from the origin") << QRect(5, 7, 400, 300) << 4 << 30;
        QTest::newRow("more windows than fit one to a band") << QRect(0, 0, 600, 300) << 25 << 40;
        QTest::newRow("a minimum larger than the area") << QRect(0, 0, 200, 100) << 3 << 500;
    }

    void tiles_share_the_area_without_overlap()
    {
        QFETCH(QRect, area);
        QFETCH(int, count);
        QFETCH(int, least);
        const QList<QRect> bands = Tile_Bands(area, count, least);
        QCOMPARE(bands.size(), count);
        const QString bands_fault = Overlap_Or_Gap(area, bands);
        QVERIFY2(bands_fault.isEmpty(), qPrintable(bands_fault));
        const QList<QRect> columns = Tile_Columns(area, count, least);
        QCOMPARE(columns.size(), count);
        const QString columns_fault = Overlap_Or_Gap(area, columns);
        QVERIFY2(columns_fault.isEmpty(), qPrintable(columns_fault));
        for (qsizetype i = 0; i < count; ++i) {
            if (area.height() >= least)
                QVERIFY(bands[i].height() >= least);
            if (area.width() >= least)
                QVERIFY(columns[i].width() >= least);
        }
    }

    void few_windows_tile_as_whole_bands_and_columns()
    {
        const QRect area(0, 0, 600, 450);
        const QList<QRect> bands = Tile_Bands(area, 3, 30);
        const QList<QRect> columns = Tile_Columns(area, 3, 30);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(bands[i], QRect(0, 150 * i, 600, 150));
            QCOMPARE(columns[i], QRect(200 * i, 0, 200, 450));
        }
    }

    void icons_line_up_along_the_bottom()
    {
        const QRect area(0, 0, 300, 400);
        const QList<QPoint> places = Icon_Positions(area, QList<QSize>(5, QSize(100, 20)));
        const QList<QPoint> expected = {{0, 380}, {100, 380}, {200, 380}, {0, 360}, {100, 360}};
        QCOMPARE(places, expected);
        QVERIFY(Icon_Positions(area, {}).isEmpty());
    }

    void tile_horizontal_gives_bands_leaving_minimised_windows_out()
    {
        const QList<QMdiSubWindow *> windows = New_Documents(3);
        windows[1]->showMinimized();
        const QRect minimised = windows[1]->geometry();
        Choose("mnu_Horizontal");
        const QRect area = run_.main->Mdi_Area()->viewport()->rect();
        QCOMPARE(windows[0]->geometry(), QRect(0, 0, area.width(), area.height() / 2));
        QCOMPARE(windows[2]->geometry().top(), area.height() / 2);
        QCOMPARE(windows[2]->geometry().bottom(), area.bottom());
        QCOMPARE(windows[2]->geometry().width(), area.width());
        QCOMPARE(windows[1]->geometry(), minimised);
        QVERIFY(windows[1]->isMinimized());
    }

    void tile_vertical_gives_columns_leaving_minimised_windows_out()
    {
        const QList<QMdiSubWindow *> windows = New_Documents(3);
        windows[0]->showMinimized();
        const QRect minimised = windows[0]->geometry();
        windows[2]->showMaximized();
        Choose("mnu_Vertical");
        const QRect area = run_.main->Mdi_Area()->viewport()->rect();
        QCOMPARE(windows[1]->geometry(), QRect(0, 0, area.width() / 2, area.height()));
        QCOMPARE(windows[2]->geometry().left(), area.width() / 2);
        QCOMPARE(windows[2]->geometry().right(), area.right());
        QCOMPARE(windows[2]->geometry().height(), area.height());
        QVERIFY(!windows[2]->isMaximized());
        QCOMPARE(windows[0]->geometry(), minimised);
    }

    void arrange_icons_moves_minimised_windows_to_the_bottom()
    {
        const QList<QMdiSubWindow *> windows = New_Documents(3);
        windows[0]->showMinimized();
        windows[2]->showMinimized();
        const QRect open = windows[1]->geometry();
        Choose("mnu_Symbols");
        const QRect area = run_.main->Mdi_Area()->viewport()->rect();
        QCOMPARE(windows[0]->geometry().bottomLeft(), area.bottomLeft());
        QCOMPARE(windows[2]->geometry().left(), windows[0]->geometry().right() + 1);
        QCOMPARE(windows[2]->geometry().bottom(), area.bottom());
        QCOMPARE(windows[1]->geometry(), open);
    }

    void arrange_icons_with_nothing_minimised_changes_nothing()
    {
        const QList<QMdiSubWindow *> windows = New_Documents(3);
        const QList<QRect> before = Geometries(windows);
        Choose("mnu_Symbols");
        QCOMPARE(Geometries(windows), before);
    }

    void cascade_moves_each_window_down_and_right_of_the_one_before()
    {
        const QList<QMdiSubWindow *> windows = New_Documents(3);
        Choose("mnu_Horizontal");
        Choose("mnu_Cascade");
        QList<QMdiSubWindow *> stacked = run_.main->Mdi_Area()->subWindowList(QMdiArea::StackingOrder);
        QCOMPARE(stacked.size(), 3);
        for (int i = 1; i < 3; ++i) {
            QVERIFY(stacked[i]->x() > stacked[i - 1]->x());
            QVERIFY(stacked[i]->y() > stacked[i - 1]->y());
        }
        QVERIFY(run_.fakes.boxes->shown.isEmpty());
    }

    // A caption that does not fit its title bar loses its middle, not the file's own name.
    void captions_too_long_for_their_title_bars_keep_the_file_name_data()
    {
        QTest::addColumn<QString>("arranged");
        QTest::newRow("tiled side by side") << "mnu_Vertical";
        QTest::newRow("minimised and lined up") << "mnu_Symbols";
        QTest::newRow("a window made narrow") << "";
    }

    void captions_too_long_for_their_title_bars_keep_the_file_name()
    {
        QFETCH(QString, arranged);
        // Room for each of three columns to show a name whole, not for a whole caption.
        run_.main->resize(1500, 700);
        const QList<QMdiSubWindow *> windows = New_Documents(3);
        const QString folder = QStringLiteral("/home/operator/servers/northern-realm/build/workspace/scripts/");
        const QStringList names = {QStringLiteral("door_of_the_north_tower.bas"), QStringLiteral("door_of_the_south_tower.bas"),
                                   QStringLiteral("joingame.bas")};
        for (int i = 0; i < 3; ++i)
            qobject_cast<Frm_Document *>(windows[i]->widget())->Set_Caption(folder + names[i]);
        if (arranged == QLatin1String("mnu_Symbols")) {
            for (QMdiSubWindow *window : windows)
                window->showMinimized();
        }
        if (arranged.isEmpty()) {
            for (QMdiSubWindow *window : windows)
                window->resize(420, window->height());
        } else {
            Choose(arranged.toLatin1().constData());
        }
        for (int i = 0; i < 3; ++i) {
            const QString caption = folder + names[i];
            const QStringList shown = Texts_Shown(windows[i]);
            QString title;
            for (const QString &text : shown) {
                if (text.startsWith(QLatin1Char('/')))
                    title = text;
            }
            QVERIFY2(title.endsWith(names[i]), qPrintable(shown.join(QLatin1Char('|'))));
            // What is left of the start stands before the one ellipsis.
            const qsizetype cut = title.indexOf(QChar(0x2026));
            QVERIFY2(cut > 0 && caption.startsWith(title.left(cut)), qPrintable(title));
            QCOMPARE(windows[i]->windowTitle(), caption);
            QCOMPARE(windows[i]->widget()->accessibleName(), caption);
        }
    }

    void with_no_document_the_arrangements_do_nothing()
    {
        for (const char *entry : {"mnu_Cascade", "mnu_Horizontal", "mnu_Vertical", "mnu_Symbols"})
            Choose(entry);
        QVERIFY(run_.main->Mdi_Area()->subWindowList().isEmpty());
        QVERIFY(run_.fakes.boxes->shown.isEmpty());
    }
};

QTEST_MAIN(Tst_Window_Arrangement)
#include "tst_window_arrangement.moc"
