#include "Application.h"
#include "Dialogs.h"
#include "Errors.h"
#include "FirstStartFixture.h"
#include "MainForm.h"
#include "PixelCount.h"
#include "TestSupport.h"
#include "Widgets.h"

#include <QAction>
#include <QExposeEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <QtWidgets>

#include <cmath>
#include <map>
#include <memory>

#include <malloc.h>

namespace {

// The figure turns about z by the pending increment DeltaPhi at every
// drawing. Point 2 starts at (1, 0, 0) and point 1 stays at the origin, so
// the angle of point 2 in the x-y plane counts the drawings.
constexpr long double TurnStep = 0.1L;

long double AngleOfPoint2(const TGravonWorld& w)
{
    return std::atan2(w.FigureY[2], w.FigureX[2]);
}

int TurnsSince(long double startAngle, const TGravonWorld& w)
{
    return static_cast<int>(std::lround(std::fabs(AngleOfPoint2(w) - startAngle) / TurnStep));
}

// Counts the paint requests of the window system that reach a window.
class TExposeCounter : public QObject {
public:
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose) ++Count;
        return false;
    }
};

void SendExpose(TMainForm& form)
{
    QExposeEvent expose(QRegion(QRect(QPoint(), form.size())));
    QCoreApplication::sendEvent(form.windowHandle(), &expose);
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TFirstStart> Started;
    std::unique_ptr<TDialogScript> Script;

    // A first start, the window shown and active.
    TMainForm& ShowFirstStart()
    {
        Started = std::make_unique<TFirstStart>();
        ShowActive(Started->Form);
        return Started->Form;
    }

private slots:
    void initTestCase() { UseTestConfiguration(); }
    void init() { Script = std::make_unique<TDialogScript>(); }
    void cleanup()
    {
        Started.reset();
        Script.reset();
    }

    void firstStartShowsTheFigureAndAnEmptyListing();
    void startUpDrawsNothingAndTheFirstShowDrawsTheSpiral();
    void designedSizeGivesTheDesignGeometry();
    void viewAreaLiesBetweenMenuAndPanel();
    void resizeFollowsTheLayoutRules_data();
    void resizeFollowsTheLayoutRules();
    void resizeTurnsThePendingFigureOnce();
    void everyResizeLeavesOnlyTheDrawing();
    void ownRepaintsDoNotRunFormPaintButExposesDo();
    void exposeInGravonModeResetsTheNameAndRefillsTheListing();
    void menuBarShowsFileViewHelpOnly();
    void menuItemsHaveTheirCaptionsAndShortcuts_data();
    void menuItemsHaveTheirCaptionsAndShortcuts();
    void shiftShortcutsFireWithoutAVisibleMenu_data();
    void shiftShortcutsFireWithoutAVisibleMenu();
    void timerTicksEvery300Milliseconds();
    void exitClosesTheWindow();
    void errorBoxText_data();
    void errorBoxText();
    void failingHandlerStopsAtTheFailureAndShowsOneBox();
    void failureOutsideHandlersShowsOneBoxAndTheProgramGoesOn();
};

void MainWindowTest::firstStartShowsTheFigureAndAnEmptyListing()
{
    TFirstStart f;
    QCOMPARE(f.Form.windowTitle(), QStringLiteral(" << The Kestrovane Kv48-5F5>>"));
    QCOMPARE(f.Form.windowIcon().pixmap(32, 32).toImage(),
        QPixmap(QStringLiteral(":/kestrovane/kestrovane.png")).toImage());
    QVERIFY(f.State.World.FigureMode);
    QVERIFY(!f.Form.Go->isEnabled());
    QCOMPARE(f.Form.Go->text(), QStringLiteral("Go"));
    // The field shows the default time step that a run would use.
    QCOMPARE(f.Form.EditDT->text(), QStringLiteral("0.0001"));
    QCOMPARE(f.Form.FName->text(), QStringLiteral("File Name"));
    QCOMPARE(f.Form.Comment->toPlainText(), QStringLiteral("No Comment"));
    QCOMPARE(f.Form.PageControl->currentWidget(), f.Form.TabSheet1);
    QCOMPARE(f.Form.PageControl->tabText(0), QStringLiteral("Listing"));
    QCOMPARE(f.Form.PageControl->tabText(1), QStringLiteral("Commentary"));
    QCOMPARE(f.Form.TrackBar->value(), 5);
    QVERIFY(f.Form.ShowList->isChecked());
    QVERIFY(f.Form.EGravons->isChecked());
    QVERIFY(f.Form.Timer->isActive());

    const QStringList header = { QStringLiteral("=A= false"), QStringLiteral("A"),
        QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z") };
    for (int column = 0; column < 6; ++column)
        QCOMPARE(f.Form.Listing->Cell(column, 0), header[column]);
    for (int row = 1; row <= MaxGravonCount; ++row) {
        QCOMPARE(f.Form.Listing->Cell(0, row), QString::number(row));
        for (int column = 1; column < 6; ++column)
            QVERIFY(f.Form.Listing->Cell(column, row).isEmpty());
    }

    // The closing defaults of start-up; the dt field showed the value before.
    QVERIFY(f.State.World.StopFlag);
    QCOMPARE(f.State.World.Dt, 0.0001L);
    QCOMPARE(f.State.World.AnnDistance, 0.01L);
    QCOMPARE(f.State.Camera.Zoom, 120.0L);
    QCOMPARE(f.State.Camera.AngleStep, 0.01L);
    QCOMPARE(f.State.Camera.ZoomStep, 3.0L);
    QCOMPARE(f.State.Camera.PanStep, 5.0L);
}

void MainWindowTest::startUpDrawsNothingAndTheFirstShowDrawsTheSpiral()
{
    TFirstStart f;
    const QImage& picture = f.Form.Canvas.Image;
    QVERIFY(!picture.isNull());
    QCOMPARE(CountPixels(picture, ViewBlack), picture.width() * picture.height());

    f.Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Form));
    QVERIFY(CountPixels(f.Form.Canvas.Image, ViewWhite) > 20);
    QVERIFY(CountPixels(f.Form.Canvas.Image, ViewRed) > 100);
    // What the view area shows on the screen is the picture.
    const QImage shown = f.Form.ViewArea->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(CountPixels(shown, ViewRed) > 100);
}

void MainWindowTest::designedSizeGivesTheDesignGeometry()
{
    TMainForm& form = ShowFirstStart();
    QCOMPARE(form.Client->size(), QSize(596, 385));
    QVERIFY(IsCentredOnScreen(form));
    QCOMPARE(form.Pan->geometry(), QRect(0, 203, 596, 182));
    QCOMPARE(form.Panel1->geometry(), QRect(352, 1, 243, 180));
    QCOMPARE(form.PageControl->geometry(), QRect(2, 0, 347, 152));
    QCOMPARE(form.FName->geometry(), QRect(0, 153, 350, 21));
    QCOMPARE(form.DaonsTable->width(), 345);
    QCOMPARE(form.DaonsTable->horizontalHeader()->defaultSectionSize(), 52);
    QCOMPARE(form.DaonsTable->verticalHeader()->defaultSectionSize(), 18);
    QCOMPARE(form.Comment->size(), QSize(350, 123));
    QCOMPARE(form.Go->geometry(), QRect(131, 140, 86, 29));
    QCOMPARE(form.EditDT->geometry(), QRect(144, 56, 49, 21));
    QCOMPARE(form.TrackBar->geometry(), QRect(114, 81, 119, 33));
    QCOMPARE(form.DaoStop->geometry(), QRect(60, 131, 23, 22));
}

void MainWindowTest::viewAreaLiesBetweenMenuAndPanel()
{
    TMainForm& form = ShowFirstStart();
    QCOMPARE(form.ViewArea->mapTo(&form, QPoint(0, 0)), QPoint(0, form.menuBar()->height()));
    QCOMPARE(form.ViewArea->size(), QSize(form.Client->width(), form.Pan->y()));
    QCOMPARE(form.Bevel->geometry(), QRect(0, 0, 4, 4));
    QVERIFY(form.Bevel->isHidden());
    // The picture spans the outer width, frame included.
    const int outerWidth = form.frameGeometry().width();
    QCOMPARE(form.Canvas.Image.size(), QSize(outerWidth, 203));
    QCOMPARE(form.State.Camera.ViewCenterX, RoundToPixel(outerWidth / 2.0L));
    // 203 / 2 = 101.5 goes to the even 102.
    QCOMPARE(form.State.Camera.ViewCenterY, 102);
}

void MainWindowTest::resizeFollowsTheLayoutRules_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("columnWidth");
    // L = 352 + change; the column width is (L - 35) / 6, truncated.
    QTest::newRow("wider by 60") << 60 << 412 << 62;
    QTest::newRow("narrower by 40") << -40 << 312 << 46;
    QTest::newRow("wider by 5 keeps the column") << 5 << 357 << 53;
}

void MainWindowTest::resizeFollowsTheLayoutRules()
{
    QFETCH(int, change);
    QFETCH(int, left);
    QFETCH(int, columnWidth);
    TMainForm& form = ShowFirstStart();
    const int outerBefore = form.frameGeometry().width();
    form.resize(form.width() + change, form.height());
    QTRY_COMPARE(form.Client->width(), 596 + change);

    QCOMPARE(form.Panel1->geometry(), QRect(left, 1, 243, 180));
    QCOMPARE(form.Pan->geometry(), QRect(0, 203, 596 + change, 182));
    QCOMPARE(form.FName->width(), left - 2);
    QCOMPARE(form.Comment->size(), QSize(left - 2, 123));
    QCOMPARE(form.PageControl->size(), QSize(left - 5, 152));
    QCOMPARE(form.DaonsTable->width(), left - 7);
    QCOMPARE(form.DaonsTable->horizontalHeader()->defaultSectionSize(), columnWidth);
    QCOMPARE(form.Canvas.Image.width(), outerBefore + change);
    QCOMPARE(form.State.Camera.ViewCenterX, RoundToPixel(form.frameGeometry().width() / 2.0L));
}

void MainWindowTest::resizeTurnsThePendingFigureOnce()
{
    TMainForm& form = ShowFirstStart();
    TGravonWorld& w = form.State.World;
    form.State.Camera.DeltaPhi = TurnStep;
    const long double start = AngleOfPoint2(w);
    TExposeCounter exposes;
    form.windowHandle()->installEventFilter(&exposes);

    form.resize(form.width() + 60, form.height());
    QTRY_COMPARE(form.Client->width(), 656);
    QTest::qWait(50);
    // One turn by the resize itself and one by every paint the window
    // system asked for.
    QCOMPARE(TurnsSince(start, w), 1 + exposes.Count);
    QVERIFY(CountPixels(form.Canvas.Image, ViewRed) > 100);
}

// Shrinking, growing, maximising and restoring give new pictures; each must
// hold nothing but the three gravons' pixels.
void MainWindowTest::everyResizeLeavesOnlyTheDrawing()
{
    TMainForm& form = ShowFirstStart();
    TGravonWorld& w = form.State.World;
    w.FigureMode = false;
    for (int k : { 6, 7, 8 }) {
        w.Present[k] = true;
        w.FigureX[k] = 0.25L * (k - 7);
        w.FigureY[k] = 0.0L;
        w.FigureZ[k] = 0.25L * (k - 7);
    }
    form.RedrawView();
    const struct {
        const char* Name;
        std::function<void()> Change;
    } steps[] = { { "1000 x 800", [&] { form.resize(1000, 800); } },
        { "700 x 500", [&] { form.resize(700, 500); } },
        { "596 x 403", [&] { form.resize(596, 403); } },
        { "maximised", [&] { form.showMaximized(); } }, { "restored", [&] { form.showNormal(); } },
        { "1000 x 800 again", [&] { form.resize(1000, 800); } } };
    for (const auto& step : steps) {
        const QSize before = form.size();
        step.Change();
        QVERIFY2(QTest::qWaitFor([&] { return form.size() != before; }), step.Name);
        QCoreApplication::processEvents();
        const QImage& picture = form.Canvas.Image;
        QCOMPARE(picture.size(), QSize(form.frameGeometry().width(), form.Pan->y()));
        QVERIFY2(CountPixels(picture, ViewLime) == 3, step.Name);
        QVERIFY2(
            CountPixels(picture, ViewBlack) == picture.width() * picture.height() - 3, step.Name);
    }
}

void MainWindowTest::ownRepaintsDoNotRunFormPaintButExposesDo()
{
    TMainForm& form = ShowFirstStart();
    TGravonWorld& w = form.State.World;
    form.State.Camera.DeltaPhi = TurnStep;
    const long double start = AngleOfPoint2(w);

    form.ViewArea->update();
    QCoreApplication::processEvents();
    form.ViewArea->repaint();
    form.update();
    form.FlushScreen();
    QCoreApplication::processEvents();
    QCOMPARE(TurnsSince(start, w), 0);

    SendExpose(form);
    QCOMPARE(TurnsSince(start, w), 1);
    SendExpose(form);
    QCOMPARE(TurnsSince(start, w), 2);
}

void MainWindowTest::exposeInGravonModeResetsTheNameAndRefillsTheListing()
{
    TMainForm& form = ShowFirstStart();
    TProgramState& s = form.State;
    s.World.FigureMode = false;
    s.World.Present[7] = true;
    s.World.A[7] = 2.0L;
    s.World.FigureX[7] = 0.0L;
    s.World.FigureY[7] = 0.0L;
    s.World.FigureZ[7] = 0.0L;
    s.Document.StartName = QStringLiteral("start.ulv");
    s.Document.CurrentFileName = QStringLiteral("other.ulv");

    form.ViewArea->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(s.Document.CurrentFileName, QStringLiteral("other.ulv"));
    QVERIFY(form.Listing->Cell(1, 7).isEmpty());

    SendExpose(form);
    QCOMPARE(s.Document.CurrentFileName, QStringLiteral("start.ulv"));
    QCOMPARE(form.Listing->Cell(1, 7), QStringLiteral("2"));
    // The gravon at the origin is the one lime pixel, at the view's centre.
    QCOMPARE(CountPixels(form.Canvas.Image, ViewLime), 1);
    QCOMPARE(form.Canvas.Image.pixel(s.Camera.ViewCenterX, s.Camera.ViewCenterY), ViewLime);
}

void MainWindowTest::menuBarShowsFileViewHelpOnly()
{
    TFirstStart f;
    QStringList captions;
    for (const QAction* action : f.Form.menuBar()->actions())
        captions << action->text();
    QCOMPARE(captions,
        QStringList({ QStringLiteral("File"), QStringLiteral("View"), QStringLiteral("Help") }));
    QCOMPARE(f.Form.Manager1->title(), QStringLiteral("Manager"));
    QVERIFY(!f.Form.menuBar()->actions().contains(f.Form.Manager1->menuAction()));

    const QList<QAction*> file = f.Form.File0->actions();
    QCOMPARE(file.size(), 7);
    QCOMPARE(file[3], f.Form.Saveas1);
    QCOMPARE(file[4], f.Form.ExportPicture);
    QVERIFY(file[5]->isSeparator());
    QCOMPARE(f.Form.View0->actions().first(), f.Form.Images->menuAction());
    QCOMPARE(f.Form.Images->title(), QStringLiteral("Show Images"));
    QCOMPARE(f.Form.Images->actions(), QList<QAction*>({ f.Form.Daons1, f.Form.Spiral1 }));
    QCOMPARE(f.Form.Help0->actions(),
        QList<QAction*>({ f.Form.Help1, f.Form.RusHelp, f.Form.PolHelp, f.Form.About1 }));
}

void MainWindowTest::menuItemsHaveTheirCaptionsAndShortcuts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("checkable");
    const auto row = [](const char* name, const char* caption, QKeySequence key, bool check) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption) << key
                            << check;
    };
    row("New1", "New", QKeySequence(Qt::Key_F2), false);
    row("Open1", "Open", QKeySequence(Qt::Key_F3), false);
    row("Save1", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), false);
    row("Saveas1", "Save As ...", QKeySequence(), false);
    row("ExportPicture", "Export Picture", QKeySequence(), false);
    row("Exit1", "Exit", QKeySequence(Qt::ALT | Qt::Key_X), false);
    row("Daons1", "Ulvos", QKeySequence(Qt::Key_F5), false);
    row("Spiral1", "Spiral", QKeySequence(), false);
    row("ShowSpin", "ShowSpin", QKeySequence(Qt::Key_F6), true);
    row("ShowNumbersOfPoints", "Show Numbers of Points", QKeySequence(Qt::Key_F7), true);
    row("ShowTrails", "Show Trails", QKeySequence(), true);
    row("MoveToCenter", "Move to center", QKeySequence(Qt::Key_F8), false);
    row("Left1", "Left", QKeySequence(Qt::CTRL | Qt::Key_Left), false);
    row("Right1", "Right", QKeySequence(Qt::CTRL | Qt::Key_Right), false);
    row("Up1", "Up", QKeySequence(Qt::CTRL | Qt::Key_Up), false);
    row("Down1", "Down", QKeySequence(Qt::CTRL | Qt::Key_Down), false);
    row("Help1", "English Help", QKeySequence(Qt::Key_F1), false);
    row("RusHelp", "Russian Help", QKeySequence(Qt::CTRL | Qt::Key_F1), false);
    row("PolHelp", "Poland Help", QKeySequence(Qt::SHIFT | Qt::Key_F1), false);
    row("About1", "About", QKeySequence(), false);
}

void MainWindowTest::menuItemsHaveTheirCaptionsAndShortcuts()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, checkable);
    TFirstStart f;
    const std::map<QString, QAction*> items = { { QStringLiteral("New1"), f.Form.New1 },
        { QStringLiteral("Open1"), f.Form.Open1 }, { QStringLiteral("Save1"), f.Form.Save1 },
        { QStringLiteral("Saveas1"), f.Form.Saveas1 },
        { QStringLiteral("ExportPicture"), f.Form.ExportPicture },
        { QStringLiteral("Exit1"), f.Form.Exit1 },
        { QStringLiteral("Daons1"), f.Form.Daons1 }, { QStringLiteral("Spiral1"), f.Form.Spiral1 },
        { QStringLiteral("ShowSpin"), f.Form.ShowSpin },
        { QStringLiteral("ShowNumbersOfPoints"), f.Form.ShowNumbersOfPoints },
        { QStringLiteral("ShowTrails"), f.Form.ShowTrails },
        { QStringLiteral("MoveToCenter"), f.Form.MoveToCenter },
        { QStringLiteral("Left1"), f.Form.Left1 }, { QStringLiteral("Right1"), f.Form.Right1 },
        { QStringLiteral("Up1"), f.Form.Up1 }, { QStringLiteral("Down1"), f.Form.Down1 },
        { QStringLiteral("Help1"), f.Form.Help1 }, { QStringLiteral("RusHelp"), f.Form.RusHelp },
        { QStringLiteral("PolHelp"), f.Form.PolHelp },
        { QStringLiteral("About1"), f.Form.About1 } };
    const QAction* action = items.at(name);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    QCOMPARE(action->isCheckable(), checkable);
    QVERIFY(!action->isChecked());
    QVERIFY(action->isEnabled());
}

void MainWindowTest::shiftShortcutsFireWithoutAVisibleMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    QTest::newRow("Ctrl+Left on the grid") << int(Qt::Key_Left) << QStringLiteral("grid");
    QTest::newRow("Ctrl+Right on the grid") << int(Qt::Key_Right) << QStringLiteral("grid");
    QTest::newRow("Ctrl+Up on the grid") << int(Qt::Key_Up) << QStringLiteral("grid");
    QTest::newRow("Ctrl+Down on the grid") << int(Qt::Key_Down) << QStringLiteral("grid");
    // Text fields move their cursor by words with Ctrl+arrows; the menu's
    // shortcuts come first.
    QTest::newRow("Ctrl+Left in the dt field") << int(Qt::Key_Left) << QStringLiteral("dt");
    QTest::newRow("Ctrl+Right in the dt field") << int(Qt::Key_Right) << QStringLiteral("dt");
    QTest::newRow("Ctrl+Right in the file name") << int(Qt::Key_Right) << QStringLiteral("name");
    QTest::newRow("Ctrl+Up in the commentary") << int(Qt::Key_Up) << QStringLiteral("memo");
    QTest::newRow("Ctrl+Left in the commentary") << int(Qt::Key_Left) << QStringLiteral("memo");
}

void MainWindowTest::shiftShortcutsFireWithoutAVisibleMenu()
{
    QFETCH(int, key);
    QFETCH(QString, focus);
    TMainForm& form = ShowFirstStart();
    QWidget* target = form.DaonsTable;
    if (focus == QStringLiteral("dt"))
        target = form.EditDT;
    else if (focus == QStringLiteral("name"))
        target = form.FName;
    else if (focus == QStringLiteral("memo")) {
        form.PageControl->setCurrentWidget(form.TabSheet2);
        target = form.Comment;
    }
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);

    const std::map<int, QAction*> actions = { { Qt::Key_Left, form.Left1 },
        { Qt::Key_Right, form.Right1 }, { Qt::Key_Up, form.Up1 }, { Qt::Key_Down, form.Down1 } };
    std::map<QAction*, std::unique_ptr<QSignalSpy>> spies;
    for (const auto& [k, action] : actions)
        spies[action] = std::make_unique<QSignalSpy>(action, &QAction::triggered);

    QTest::keyClick(target, static_cast<Qt::Key>(key), Qt::ControlModifier);
    for (const auto& [k, action] : actions)
        QCOMPARE(spies[action]->count(), k == key ? 1 : 0);
}

void MainWindowTest::timerTicksEvery300Milliseconds()
{
    TFirstStart f;
    QVERIFY(f.Form.Timer->isActive());
    QCOMPARE(f.Form.Timer->interval(), 300);
    QVERIFY(!f.Form.Timer->isSingleShot());
}

void MainWindowTest::exitClosesTheWindow()
{
    TMainForm& form = ShowFirstStart();
    form.Exit1->trigger();
    QVERIFY(!form.isVisible());
}

void MainWindowTest::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    const auto row = [](const char* name, const char* message, const char* text) {
        QTest::newRow(name) << QString::fromLatin1(message) << QString::fromLatin1(text);
    };
    row("a letter gets a full stop", "File not found", "File not found.");
    row("a quote gets a full stop", "'1-2' is not a valid floating point value",
        "'1-2' is not a valid floating point value.");
    row("a full stop stays alone", "Read beyond end of file.", "Read beyond end of file.");
    row("a minus is below the full stop", "ends in -", "ends in -");
    row("a comma is below the full stop", "ends in,", "ends in,");
    row("a blank is below the full stop", "ends in ", "ends in ");
    row("a bracket is below the full stop", "(bracket)", "(bracket)");
    row("a slash is above the full stop", "path/", "path/.");
    row("a digit is above the full stop", "error 103", "error 103.");
    row("an empty message stays empty", "", "");
}

void MainWindowTest::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(ErrorBoxText(message), text);
}

void MainWindowTest::failingHandlerStopsAtTheFailureAndShowsOneBox()
{
    TFirstStart f;
    QStringList steps;
    Guarded(&f.Form, [&] {
        steps << QStringLiteral("before");
        throw TConvertError("'x' is not a valid floating point value");
        steps << QStringLiteral("after");
    });
    QCOMPARE(steps, QStringList({ QStringLiteral("before") }));
    QCOMPARE(Script->Errors,
        QStringList({ QStringLiteral("'x' is not a valid floating point value.") }));
    QCOMPARE(ApplicationTitle(), QStringLiteral("The Kestrovane"));
}

void MainWindowTest::failureOutsideHandlersShowsOneBoxAndTheProgramGoesOn()
{
    // A slot that throws without a guard of its own: the application's net
    // catches it in the event that delivered it.
    QTimer failing;
    failing.setSingleShot(true);
    connect(&failing, &QTimer::timeout, this, [] { throw TFileError("Disk full"); });
    QTimer next;
    next.setSingleShot(true);
    QSignalSpy nextFired(&next, &QTimer::timeout);
    failing.start(0);
    next.start(20);
    QVERIFY(nextFired.wait(1000));
    QCOMPARE(Script->Errors, QStringList({ QStringLiteral("Disk full.") }));

    // A guarded handler inside an event: its own box only, not a second.
    QTimer guarded;
    guarded.setSingleShot(true);
    connect(&guarded, &QTimer::timeout, this,
        [] { Guarded(nullptr, [] { throw TFloatingPointError("Floating point overflow"); }); });
    QSignalSpy guardedFired(&guarded, &QTimer::timeout);
    guarded.start(0);
    QVERIFY(guardedFired.wait(1000));
    QCOMPARE(Script->Errors,
        QStringList({ QStringLiteral("Disk full."), QStringLiteral("Floating point overflow.") }));
}

int main(int argc, char* argv[])
{
    // Fresh memory comes filled with a non-zero byte, as reused memory holds
    // old contents: whatever the window shows must have been drawn.
    mallopt(M_PERTURB, 0x55);
    TApplication application(argc, argv);
    // Tests close windows; the test program goes on.
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowTest.moc"
