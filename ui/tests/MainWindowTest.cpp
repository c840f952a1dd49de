/*
 * Checks the main window from its first start on: start values, geometry, menus and shortcuts,
 * resizing, painting and the error box. Tests that need a visible, active window get it from
 * ShowFirstStart(), which keeps it until cleanup(); some others start with a hidden one of their
 * own. Drawings are counted by their effect: with a turn step set, the figure turns once per
 * drawing, and the angle of one point gives the number. The script made by init() gathers the
 * texts of the error boxes for comparison. main() is written out because the tests need
 * TApplication and prepared memory.
 */
#include "Application.h"
#include "Colours.h"
#include "Dialogs.h"
#include "Errors.h"
#include "MainForm.h"
#include "PixelCount.h"
#include "TestSupport.h"
#include "Widgets.h"
#include "WindowFixture.h"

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

// In radians, from -pi to pi. The z coordinate can be left out because the turn is about z.
long double AngleOfPoint2(const TGravonWorld& w)
{
    return std::atan2(w.FigureY[2], w.FigureX[2]);
}

// Divides the angle covered by the step and rounds, so that small errors of repeated turning do
// not matter: 0.2 / 0.1 gives 2. fabs() makes the direction irrelevant. The count holds while the
// angle stays below pi, which is 31 turns from a start at 0; a 32nd would make 3.2, read back as
// about -3.083, and count as 31 again.
int TurnsSince(long double startAngle, const TGravonWorld& w)
{
    return static_cast<int>(std::lround(std::fabs(AngleOfPoint2(w) - startAngle) / TurnStep));
}

// Counts the paint requests of the window system that reach a window.
class TExposeCounter : public QObject {
public:
    // Counts from the moment the filter is installed; earlier requests are not in it.
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose) ++Count;
        // false lets the event go on to the window; true would swallow the very paint requests
        // that are counted.
        return false;
    }
};

// The design names of a menu's items, a submenu by its own name.
QStringList ItemNames(const QWidget& holder)
{
    // A submenu sits in its holder as an action, while the design name is on the menu behind that
    // action. Order is kept, so a comparison checks the sequence of the items as well.
    QStringList names;
    for (const QAction* action : holder.actions())
        names << (action->menu() ? action->menu()->objectName() : action->objectName());
    return names;
}

// The nearest ancestor with a design name; Qt's own inner widgets, such as
// a tab widget's page stack, are passed over.
QString DesignParent(const QWidget& widget)
{
    // Qt names some inner widgets itself, with the prefix qt_, so looking for a non-empty name is
    // not enough. TabSheet1 lies in such a page stack, and the walk goes on from there to
    // PageControl.
    for (const QWidget* p = widget.parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QStringLiteral("qt_")))
            return p->objectName();
    // Reached when no ancestor has a design name; the empty text matches none of the parents in
    // the table of controls.
    return {};
}

void SendExpose(TMainForm& form)
{
    // The region covers the whole window, as if all of it had to be painted again.
    QExposeEvent expose(QRegion(QRect(QPoint(), form.size())));
    // sendEvent() delivers at once, so the handler has run when this returns and its drawing can
    // be counted without waiting. The window must have been shown before: windowHandle() is null
    // until the native window exists.
    QCoreApplication::sendEvent(form.windowHandle(), &expose);
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Holds the window of ShowFirstStart(); stays empty in tests that make their own.
    std::unique_ptr<TWindow> Started;
    // Made before the test's window and kept until that window is gone.
    std::unique_ptr<TDialogScript> Script;

    // A first start, the window shown and active.
    TMainForm& ShowFirstStart()
    {
        Started = std::make_unique<TWindow>(TWindow::FirstStart(TShown::Active));
        // The first * gives the TWindow, the second its form. The reference is good until
        // cleanup() or another call replaces the window.
        return **Started;
    }

private slots:
    void initTestCase() { UseTestConfiguration(); }
    void init() { Script = std::make_unique<TDialogScript>(); }
    void cleanup()
    {
        // The window goes first, so that the script is still there while the window is torn down.
        Started.reset();
        Script.reset();
    }

    void firstStartShowsTheFigureAndAnEmptyListing();
    void startUpDrawsNothingAndTheFirstShowDrawsTheSpiral();
    void designedSizeGivesTheDesignGeometry();
    void viewAreaLiesBetweenMenuAndPanel();
    void resizeFollowsTheLayoutRules_data();
    void resizeFollowsTheLayoutRules();
    void windowShrinksNoFurtherThanItsControlsStayUsable_data();
    void windowShrinksNoFurtherThanItsControlsStayUsable();
    void resizeTurnsThePendingFigureOnce();
    void everyResizeLeavesOnlyTheDrawing();
    void ownRepaintsDoNotRunFormPaintButExposesDo();
    void exposeInGravonModeResetsTheNameAndRefillsTheListing();
    void menuBarShowsFileViewHelpOnly();
    void captionsHaveTheirDesignColours_data();
    void captionsHaveTheirDesignColours();
    void everyControlHasItsDesignName_data();
    void everyControlHasItsDesignName();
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
    // The window is not shown: these values must be in place after construction alone.
    TWindow f = TWindow::FirstStart(TShown::No);
    QCOMPARE(f->windowTitle(), QStringLiteral(" << The Kestrovane Kv48-5F5>>"));
    // Compared as images, since pixmaps have no comparison of their contents. The icon has to
    // match the resource pixel by pixel at 32 x 32.
    QCOMPARE(f->windowIcon().pixmap(32, 32).toImage(),
        QPixmap(QStringLiteral(":/kestrovane/kestrovane.png")).toImage());
    QVERIFY(f.State->World.FigureMode);
    QVERIFY(!f.Button("Go")->isEnabled());
    QCOMPARE(f.Button("Go")->text(), QStringLiteral("Go"));
    // The field shows the default time step that a run would use.
    QCOMPARE(f.Field("EditDT")->text(), QStringLiteral("0.0001"));
    QCOMPARE(f.Field("FName")->text(), QStringLiteral("File Name"));
    QCOMPARE(f.Find<QPlainTextEdit>("Comment")->toPlainText(), QStringLiteral("No Comment"));
    const QTabWidget* pages = f.Find<QTabWidget>("PageControl");
    QCOMPARE(pages->currentWidget(), f.Find("TabSheet1"));
    QCOMPARE(pages->tabText(0), QStringLiteral("Listing"));
    QCOMPARE(pages->tabText(1), QStringLiteral("Commentary"));
    QCOMPARE(f.Find<QSlider>("TrackBar")->value(), 5);
    QVERIFY(f.Button("ShowList")->isChecked());
    QVERIFY(f.Button("EGravons")->isChecked());
    QVERIFY(f.Find<QTimer>("Timer")->isActive());

    const QStringList header = { QStringLiteral("=A= false"), QStringLiteral("A"),
        QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z") };
    for (int column = 0; column < 6; ++column)
        QCOMPARE(f.Listing().Cell(column, 0), header[column]);
    // Rows start at 1 because row 0 is the heading. An empty slot still shows its number in column
    // 0, and its other five cells hold no text, not a 0.
    for (int row = 1; row <= MaxGravonCount; ++row) {
        QCOMPARE(f.Listing().Cell(0, row), QString::number(row));
        for (int column = 1; column < 6; ++column)
            QVERIFY(f.Listing().Cell(column, row).isEmpty());
    }

    // The closing defaults of start-up; the dt field showed the value before.
    QVERIFY(f.State->World.StopFlag);
    QCOMPARE(f.State->World.Dt, 0.0001L);
    QCOMPARE(f.State->World.AnnDistance, 0.01L);
    QCOMPARE(f.State->Camera.Zoom, 120.0L);
    QCOMPARE(f.State->Camera.AngleStep, 0.01L);
    QCOMPARE(f.State->Camera.ZoomStep, 3.0L);
    QCOMPARE(f.State->Camera.PanStep, 5.0L);
}

void MainWindowTest::startUpDrawsNothingAndTheFirstShowDrawsTheSpiral()
{
    TWindow f = TWindow::FirstStart(TShown::No);
    const QImage& picture = f->Canvas.Image;
    QVERIFY(!picture.isNull());
    // The number of black pixels must equal the area. As main() has fresh memory filled with
    // another byte, a picture that was allocated but not cleared would fail here.
    QCOMPARE(CountPixels(picture, ViewBlack), picture.width() * picture.height());

    f->show();
    // The window system exposes the window some time after show(), so the spiral is looked for
    // once that has happened.
    QVERIFY(QTest::qWaitForWindowExposed(f.Form.get()));
    // Lower limits instead of exact counts: the question is whether the white and the red parts of
    // the figure are there.
    QVERIFY(CountPixels(f->Canvas.Image, ViewWhite) > 20);
    QVERIFY(CountPixels(f->Canvas.Image, ViewRed) > 100);
    // What the view area shows on the screen is the picture.
    const QImage shown = f.Find("ViewArea")->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The grabbed image was converted to RGB32 so that its pixels compare with the same colour
    // constants as the picture's.
    QVERIFY(CountPixels(shown, ViewRed) > 100);
}

void MainWindowTest::designedSizeGivesTheDesignGeometry()
{
    TMainForm& form = ShowFirstStart();
    // The numbers below fit into this size: Pan begins at 203 and is 182 high, which makes 385;
    // Panel1 begins at 352 and is 243 wide, which leaves one of the 596 pixels at the right.
    QCOMPARE(Named<QWidget>(&form, "Client")->size(), QSize(596, 385));
    QVERIFY(IsCentredOnScreen(form));
    QCOMPARE(Named<QWidget>(&form, "Pan")->geometry(), QRect(0, 203, 596, 182));
    QCOMPARE(Named<QWidget>(&form, "Panel1")->geometry(), QRect(352, 1, 243, 180));
    QCOMPARE(Named<QTabWidget>(&form, "PageControl")->geometry(), QRect(2, 0, 347, 152));
    QCOMPARE(Named<QLineEdit>(&form, "FName")->geometry(), QRect(0, 153, 350, 21));
    const QTableView* grid = Named<QTableView>(&form, "DaonsTable");
    QCOMPARE(grid->width(), 345);
    // The column width follows from Panel1's left edge: (352 - 35) / 6 = 52.8, cut to 52.
    QCOMPARE(grid->horizontalHeader()->defaultSectionSize(), 52);
    QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 18);
    QCOMPARE(Named<QPlainTextEdit>(&form, "Comment")->size(), QSize(350, 123));
    QCOMPARE(Named<QAbstractButton>(&form, "Go")->geometry(), QRect(131, 140, 86, 29));
    QCOMPARE(Named<QLineEdit>(&form, "EditDT")->geometry(), QRect(144, 56, 49, 21));
    QCOMPARE(Named<QSlider>(&form, "TrackBar")->geometry(), QRect(114, 81, 119, 33));
    QCOMPARE(Named<QAbstractButton>(&form, "DaoStop")->geometry(), QRect(60, 131, 23, 22));
}

// Colours read from what the control shows: the field's face and text,
// the caption's text.
void MainWindowTest::captionsHaveTheirDesignColours_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("file name face silver") << "FName" << Silver;
    QTest::newRow("file name text blue") << "FName" << Blue;
    QTest::newRow("Time: navy") << "Label1" << Navy;
}

void MainWindowTest::captionsHaveTheirDesignColours()
{
    QFETCH(QString, control);
    QFETCH(QColor, colour);
    TMainForm& form = ShowFirstStart();
    // grab() renders the control by itself, so that neighbouring controls or other windows on the
    // screen add no colours.
    const QImage shown = Named<QWidget>(&form, control.toUtf8().constData())
                             ->grab()
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // The colour must occur in more than ten pixels. The smoothed edges of letters have mixed
    // colours, so a thin text offers fewer matches than its size suggests.
    QVERIFY(CountPixels(shown, colour.rgb()) > 10);
}

void MainWindowTest::viewAreaLiesBetweenMenuAndPanel()
{
    TMainForm& form = ShowFirstStart();
    const QWidget* view = Named<QWidget>(&form, "ViewArea");
    // Mapped into the form, because the view's own position is relative to Client. The view begins
    // at the left edge, right below the menu bar.
    QCOMPARE(view->mapTo(&form, QPoint(0, 0)), QPoint(0, form.menuBar()->height()));
    // The view gets what Pan leaves of the client area, so its height is the y of Pan's top edge.
    QCOMPARE(view->size(),
        QSize(Named<QWidget>(&form, "Client")->width(), Named<QWidget>(&form, "Pan")->y()));
    QCOMPARE(Named<QWidget>(&form, "Bevel")->geometry(), QRect(0, 0, 4, 4));
    // isHidden() asks whether Bevel itself was hidden; it would not be true merely because a
    // parent is not shown.
    QVERIFY(Named<QWidget>(&form, "Bevel")->isHidden());
    // The picture spans the outer width, frame included.
    const int outerWidth = form.frameGeometry().width();
    // Where the window system draws side borders, the picture is wider than the view area. The
    // horizontal centre is half of this outer width, not half of the view's.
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
    row("wider by 60", 60, 412, 62);
    // Here (312 - 35) / 6 = 46.2 is cut to 46.
    row("narrower by 40", -40, 312, 46);
    row("wider by 5 keeps the column", 5, 357, 53);
}

void MainWindowTest::resizeFollowsTheLayoutRules()
{
    QFETCH(int, change);
    QFETCH(int, left);
    QFETCH(int, columnWidth);
    TMainForm& form = ShowFirstStart();
    // Taken before the resize: the picture follows the outer width, whose borders depend on the
    // window system, so the test can state only the change.
    const int outerBefore = form.frameGeometry().width();
    form.resize(form.width() + change, form.height());
    // The window system may carry out the resize later, so the test waits for the client area
    // before it reads the rest.
    QTRY_COMPARE(Named<QWidget>(&form, "Client")->width(), 596 + change);

    QCOMPARE(Named<QWidget>(&form, "Panel1")->geometry(), QRect(left, 1, 243, 180));
    // The height was not changed, so Pan keeps its top at 203 and just becomes wider or narrower.
    QCOMPARE(Named<QWidget>(&form, "Pan")->geometry(), QRect(0, 203, 596 + change, 182));
    // The left part hangs on Panel1's left edge: with 412 the name field gets 410 pixels, the
    // pages 407 and the grid 405.
    QCOMPARE(Named<QLineEdit>(&form, "FName")->width(), left - 2);
    QCOMPARE(Named<QPlainTextEdit>(&form, "Comment")->size(), QSize(left - 2, 123));
    QCOMPARE(Named<QTabWidget>(&form, "PageControl")->size(), QSize(left - 5, 152));
    const QTableView* grid = Named<QTableView>(&form, "DaonsTable");
    QCOMPARE(grid->width(), left - 7);
    QCOMPARE(grid->horizontalHeader()->defaultSectionSize(), columnWidth);
    QCOMPARE(form.Canvas.Image.width(), outerBefore + change);
    QCOMPARE(form.State.Camera.ViewCenterX, RoundToPixel(form.frameGeometry().width() / 2.0L));
}

void MainWindowTest::windowShrinksNoFurtherThanItsControlsStayUsable_data()
{
    QTest::addColumn<QSize>("asked");
    // Asks for too little in both directions; the other two rows do so in one direction each.
    row("1 x 1", QSize(1, 1));
    row("300 wide", QSize(300, 403));
    row("100 high", QSize(596, 100));
}

// At any size the window takes, every control lies whole within the
// window, the left part keeps clear of Panel1, the page control shows both
// tab captions, the listing its six columns with a few characters each,
// and the view area room for the cloud; the resize rules still hold.
void MainWindowTest::windowShrinksNoFurtherThanItsControlsStayUsable()
{
    QFETCH(QSize, asked);
    TMainForm& form = ShowFirstStart();
    // The window may take a larger size than asked for. The test names no smallest size but
    // measures the parts against the size that came out.
    form.resize(asked);
    const QWidget* client = Named<QWidget>(&form, "Client");
    // The client area fills the window below the menu bar.
    QTRY_COMPARE(client->size(), QSize(form.width(), form.height() - form.menuBar()->height()));
    const QWidget* pan = Named<QWidget>(&form, "Pan");
    const QWidget* panel1 = Named<QWidget>(&form, "Panel1");
    // Pan keeps its 182 pixels at the bottom, so a lower window takes the height from the view
    // area.
    QCOMPARE(pan->geometry(), QRect(0, client->height() - 182, client->width(), 182));
    // 244 is the panel's width of 243 and the one pixel to its right.
    QCOMPARE(panel1->geometry(), QRect(client->width() - 244, 1, 243, 180));
    // Direct children only: their geometry is in the panel's coordinates, while that of deeper
    // widgets is relative to some other parent.
    for (const QWidget* control : panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(QRect(QPoint(0, 0), panel1->size()).contains(control->geometry()),
            qPrintable(control->objectName()));

    const int left = panel1->x();
    const auto* pages = Named<QTabWidget>(&form, "PageControl");
    const auto* name = Named<QLineEdit>(&form, "FName");
    QCOMPARE(pages->width(), left - 5);
    QCOMPARE(name->width(), left - 2);
    // The size hint of the tab bar is the width it wants for both captions; with less, they would
    // be cut or need scrolling.
    QVERIFY(pages->tabBar()->sizeHint().width() <= pages->width());
    const auto* grid = Named<QTableView>(&form, "DaonsTable");
    QCOMPARE(grid->width(), left - 7);
    const int column = grid->horizontalHeader()->defaultSectionSize();
    // The integer division truncates, the same rule as for a widened window.
    QCOMPARE(column, (left - 35) / 6);
    // Asks for room for five characters in the grid's own font and 4 pixels beside them.
    QVERIFY2(grid->fontMetrics().horizontalAdvance(QStringLiteral("-0.25")) + 4 <= column,
        qPrintable(QStringLiteral("columns of %1 pixels").arg(column)));
    // At the start zoom a point at distance 0.8 from the middle lies 48
    // pixels from the view's centre.
    QVERIFY(Named<QWidget>(&form, "ViewArea")->height() >= 2 * 48);
}

void MainWindowTest::resizeTurnsThePendingFigureOnce()
{
    TMainForm& form = ShowFirstStart();
    TGravonWorld& w = form.State.World;
    // The step stays set after a drawing, so that each further drawing adds another 0.1 to the
    // angle.
    form.State.Camera.DeltaPhi = TurnStep;
    // Taken after the window was shown, so the drawings of the start are not counted.
    const long double start = AngleOfPoint2(w);
    TExposeCounter exposes;
    // Installed before the resize, so that the paint requests it brings are counted from the first
    // one on.
    form.windowHandle()->installEventFilter(&exposes);

    form.resize(form.width() + 60, form.height());
    // 656 is the designed 596 and the 60 added.
    QTRY_COMPARE(Named<QWidget>(&form, "Client")->width(), 656);
    // Leaves time for paint requests that trail behind the resize, so that both the figure and the
    // counter have seen them.
    QTest::qWait(50);
    // One turn by the resize itself and one by every paint the window
    // system asked for.
    QCOMPARE(TurnsSince(start, w), 1 + exposes.Count);
    // Besides the coordinates, the new picture is checked: the turned figure must be drawn in it.
    QVERIFY(CountPixels(form.Canvas.Image, ViewRed) > 100);
}

// Shrinking, growing, maximising and restoring give new pictures; each must
// hold nothing but the three gravons' pixels.
void MainWindowTest::everyResizeLeavesOnlyTheDrawing()
{
    TMainForm& form = ShowFirstStart();
    TGravonWorld& w = form.State.World;
    // Outside the figure mode the present slots are drawn, a single lime pixel for each.
    w.FigureMode = false;
    for (int k : { 6, 7, 8 }) {
        w.Present[k] = true;
        // Gives -0.25, 0 and 0.25 for slots 6, 7 and 8, in x and z alike, so that the three
        // gravons fall on three different pixels.
        w.FigureX[k] = 0.25L * (k - 7);
        w.FigureY[k] = 0.0L;
        w.FigureZ[k] = 0.25L * (k - 7);
    }
    // The test wrote into the world directly; this draws the new state before the first resize.
    form.RedrawView();
    // The order matters: a step must end in another size than the one before it, or the wait in
    // the loop runs out. Restoring goes back to the size before maximising, so the final 1000 x
    // 800 is a change again.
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
        // Waits for a change of size instead of a given one, because the window system decides how
        // large a maximised window is.
        QVERIFY2(QTest::qWaitFor([&] { return form.size() != before; }), step.Name);
        // Lets the repaints set off by the resize run before the picture is examined.
        QCoreApplication::processEvents();
        const QImage& picture = form.Canvas.Image;
        QCOMPARE(
            picture.size(), QSize(form.frameGeometry().width(), Named<QWidget>(&form, "Pan")->y()));
        // Both counts are needed: the three lime pixels show that the gravons were drawn, and the
        // black remainder shows that nothing of an old picture or of fresh memory is left.
        QVERIFY2(CountPixels(picture, ViewLime) == 3, step.Name);
        QVERIFY2(
            CountPixels(picture, ViewBlack) == picture.width() * picture.height() - 3, step.Name);
    }
}

void MainWindowTest::ownRepaintsDoNotRunFormPaintButExposesDo()
{
    TMainForm& form = ShowFirstStart();
    TGravonWorld& w = form.State.World;
    // Makes drawings countable: if one of the repaints below ran the drawing, the figure would
    // turn by 0.1.
    form.State.Camera.DeltaPhi = TurnStep;
    const long double start = AngleOfPoint2(w);

    // update() merely queues a repaint, so processEvents() has to follow for it to take place;
    // repaint() paints at once. Both ways are tried.
    Named<QWidget>(&form, "ViewArea")->update();
    QCoreApplication::processEvents();
    Named<QWidget>(&form, "ViewArea")->repaint();
    form.update();
    form.FlushScreen();
    QCoreApplication::processEvents();
    // Still at the start angle: the repaints showed the finished picture again without another
    // drawing.
    QCOMPARE(TurnsSince(start, w), 0);

    SendExpose(form);
    QCOMPARE(TurnsSince(start, w), 1);
    SendExpose(form);
    // Counted from the same start as before, so the second expose makes 2.
    QCOMPARE(TurnsSince(start, w), 2);
}

void MainWindowTest::exposeInGravonModeResetsTheNameAndRefillsTheListing()
{
    TMainForm& form = ShowFirstStart();
    TProgramState& s = form.State;
    // In this mode an expose also sets the current file name back to the start name and refills
    // the listing. A plain repaint does neither, which is checked first.
    s.World.FigureMode = false;
    s.World.Present[7] = true;
    s.World.A[7] = 2.0L;
    // A gravon in the origin falls on the view's centre whatever the zoom or the angles are.
    s.World.FigureX[7] = 0.0L;
    s.World.FigureY[7] = 0.0L;
    s.World.FigureZ[7] = 0.0L;
    s.Document.StartName = QStringLiteral("start.ulv");
    // Differs from the start name, so that the reset can be seen.
    s.Document.CurrentFileName = QStringLiteral("other.ulv");

    Named<QWidget>(&form, "ViewArea")->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(s.Document.CurrentFileName, QStringLiteral("other.ulv"));
    // The world has held the slot since the lines above, but no refill has run yet.
    QVERIFY(Listing(form).Cell(1, 7).isEmpty());

    SendExpose(form);
    QCOMPARE(s.Document.CurrentFileName, QStringLiteral("start.ulv"));
    QCOMPARE(Listing(form).Cell(1, 7), QStringLiteral("2"));
    // The gravon at the origin is the one lime pixel, at the view's centre.
    QCOMPARE(CountPixels(form.Canvas.Image, ViewLime), 1);
    // The place is read from the camera, because the centre goes by the outer width and cannot be
    // taken from the view's size.
    QCOMPARE(form.Canvas.Image.pixel(s.Camera.ViewCenterX, s.Camera.ViewCenterY), ViewLime);
}

void MainWindowTest::menuBarShowsFileViewHelpOnly()
{
    TWindow f = TWindow::FirstStart(TShown::No);
    QStringList captions;
    for (const QAction* action : f->menuBar()->actions())
        captions << action->text();
    QCOMPARE(captions,
        QStringList({ QStringLiteral("File"), QStringLiteral("View"), QStringLiteral("Help") }));
    QCOMPARE(f.Find<QMenu>("Manager1")->title(), QStringLiteral("Manager"));
    // A menu sits in a bar through its menuAction(), so this is the object to look for. Manager1
    // exists, with title and items, but is not in the bar.
    QVERIFY(!f->menuBar()->actions().contains(f.Find<QMenu>("Manager1")->menuAction()));

    const QList<QAction*> file = f.Find<QMenu>("File0")->actions();
    // The separator at index 6 counts as one of the eight.
    QCOMPARE(file.size(), 8);
    QCOMPARE(file[3], f.Action("Saveas1"));
    QCOMPARE(file[4], f.Action("ExportPicture"));
    QCOMPARE(file[5], f.Action("RecordFilm"));
    QVERIFY(file[6]->isSeparator());
    // menuAction() returns the same object each time, so the entry can be compared by identity.
    QCOMPARE(f.Find<QMenu>("View0")->actions().first(), f.Find<QMenu>("Images")->menuAction());
    QCOMPARE(f.Find<QMenu>("Images")->title(), QStringLiteral("Show Images"));
    QCOMPARE(f.Find<QMenu>("Images")->actions(),
        QList<QAction*>({ f.Action("Daons1"), f.Action("Spiral1") }));
    QCOMPARE(f.Find<QMenu>("Help0")->actions(),
        QList<QAction*>(
            { f.Action("Help1"), f.Action("RusHelp"), f.Action("PolHelp"), f.Action("About1") }));
    QCOMPARE(ItemNames(*f.Find<QMenu>("View0")),
        QStringList({ QStringLiteral("Images"), QStringLiteral("ShowSpin"),
            QStringLiteral("ShowNumbersOfPoints"), QStringLiteral("ShowTrails"),
            QStringLiteral("MoveToCenter") }));
    // The hidden menu's commands are the window's own, so their shortcuts work.
    const QStringList manager = { QStringLiteral("Left1"), QStringLiteral("Right1"),
        QStringLiteral("Up1"), QStringLiteral("Down1") };
    QCOMPARE(ItemNames(*f.Find<QMenu>("Manager1")), manager);
    // An exact match: the window has these four actions of its own and no others.
    QCOMPARE(ItemNames(*f), manager);
}

void MainWindowTest::everyControlHasItsDesignName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    // The design name is the row's title as well, so a failure names the control at once.
    const auto control = [](const char* name, const char* kind, const char* parent) {
        row(name, name, kind, parent);
    };
    control("Client", "QWidget", "MainForm");
    control("ViewArea", "TViewArea", "Client");
    control("Bevel", "QFrame", "Client");
    control("Pan", "QFrame", "Client");
    control("PageControl", "QTabWidget", "Pan");
    control("TabSheet1", "QWidget", "PageControl");
    control("DaonsTable", "QTableView", "TabSheet1");
    control("TabSheet2", "QWidget", "PageControl");
    control("Comment", "QPlainTextEdit", "TabSheet2");
    control("FName", "QLineEdit", "Pan");
    control("Panel1", "QFrame", "Pan");
    // A frame only: the radio buttons lie over it, on the panel.
    control("RadioGroup1", "QGroupBox", "Panel1");
    control("EGravons", "QRadioButton", "Panel1");
    control("PGravons", "QRadioButton", "Panel1");
    control("SEGravons", "QRadioButton", "Panel1");
    control("SPGravons", "QRadioButton", "Panel1");
    control("AcceleratZero", "QRadioButton", "Panel1");
    control("Label1", "QLabel", "Panel1");
    control("LTime", "TTimeLabel", "Panel1");
    control("ShowList", "QCheckBox", "Panel1");
    control("DtLabel", "QLabel", "Panel1");
    control("EditDT", "QLineEdit", "Panel1");
    control("Null00", "TCaptionButton", "Panel1");
    control("TrackBar", "QSlider", "Panel1");
    control("ShapeLime", "TShape", "Panel1");
    control("ShapeRed", "TShape", "Panel1");
    control("Go", "QPushButton", "Panel1");
    for (const char* arrow : { "DaoBack", "DaoTeta", "DaoPsi", "DaoPhi", "DaoStop", "DaoPhi1",
             "DaoForvard", "DaoTeta1", "DaoPsi1" })
        control(arrow, "QToolButton", "Panel1");
}

// What a person sees in the form's design is what the window holds.
void MainWindowTest::everyControlHasItsDesignName()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    TWindow f = TWindow::FirstStart(TShown::No);
    const QWidget* control = f.Find(qPrintable(name));
    // className() names the object's own class, so a plain QFrame in place of a TShape fails, and
    // so does a derived class with its own meta-object in place of a QLabel.
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    QCOMPARE(DesignParent(*control), parent);
}

void MainWindowTest::menuItemsHaveTheirCaptionsAndShortcuts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("checkable");
    const auto item = [](const char* name, const char* caption, QKeySequence key, bool check) {
        row(name, name, caption, key, check);
    };
    item("New1", "New", QKeySequence(Qt::Key_F2), false);
    item("Open1", "Open", QKeySequence(Qt::Key_F3), false);
    item("Save1", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), false);
    // An empty key sequence is an expectation too: the item must have no shortcut.
    item("Saveas1", "Save As ...", QKeySequence(), false);
    item("ExportPicture", "Export Picture", QKeySequence(), false);
    item("Exit1", "Exit", QKeySequence(Qt::ALT | Qt::Key_X), false);
    item("Daons1", "Ulvos", QKeySequence(Qt::Key_F5), false);
    item("Spiral1", "Spiral", QKeySequence(), false);
    item("ShowSpin", "ShowSpin", QKeySequence(Qt::Key_F6), true);
    item("ShowNumbersOfPoints", "Show Numbers of Points", QKeySequence(Qt::Key_F7), true);
    item("ShowTrails", "Show Trails", QKeySequence(), true);
    item("MoveToCenter", "Move to center", QKeySequence(Qt::Key_F8), false);
    item("Left1", "Left", QKeySequence(Qt::CTRL | Qt::Key_Left), false);
    item("Right1", "Right", QKeySequence(Qt::CTRL | Qt::Key_Right), false);
    item("Up1", "Up", QKeySequence(Qt::CTRL | Qt::Key_Up), false);
    item("Down1", "Down", QKeySequence(Qt::CTRL | Qt::Key_Down), false);
    item("Help1", "English Help", QKeySequence(Qt::Key_F1), false);
    item("RusHelp", "Russian Help", QKeySequence(Qt::CTRL | Qt::Key_F1), false);
    item("PolHelp", "Poland Help", QKeySequence(Qt::SHIFT | Qt::Key_F1), false);
    item("About1", "About", QKeySequence(), false);
}

void MainWindowTest::menuItemsHaveTheirCaptionsAndShortcuts()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, checkable);
    TWindow f = TWindow::FirstStart(TShown::No);
    const QAction* action = f.Action(qPrintable(name));
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    QCOMPARE(action->isCheckable(), checkable);
    // Holds for the three checkable items as well: on a first start their switches are off.
    QVERIFY(!action->isChecked());
    QVERIFY(action->isEnabled());
}

void MainWindowTest::shiftShortcutsFireWithoutAVisibleMenu_data()
{
    // The key travels through the table as an int and becomes a Qt::Key again when it is pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("command");
    // 0 is the Listing page, 1 the Commentary. A control that lies on a page needs the number of
    // that page.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focus");
    // Literal names go into the QString columns as UTF-8.
    row("Ctrl+Left on the grid", int(Qt::Key_Left), "Left1", 0, "DaonsTable");
    row("Ctrl+Right on the grid", int(Qt::Key_Right), "Right1", 0, "DaonsTable");
    row("Ctrl+Up on the grid", int(Qt::Key_Up), "Up1", 0, "DaonsTable");
    row("Ctrl+Down on the grid", int(Qt::Key_Down), "Down1", 0, "DaonsTable");
    // Text fields move their cursor by words with Ctrl+arrows; the menu's
    // shortcuts come first.
    row("Ctrl+Left in the dt field", int(Qt::Key_Left), "Left1", 0, "EditDT");
    // Qt offers a key to the focused widget first, as a ShortcutOverride event, and text fields
    // can claim their editing keys that way. In these rows the menu command still has to win.
    row("Ctrl+Right in the dt field", int(Qt::Key_Right), "Right1", 0, "EditDT");
    row("Ctrl+Right in the file name", int(Qt::Key_Right), "Right1", 0, "FName");
    row("Ctrl+Up in the commentary", int(Qt::Key_Up), "Up1", 1, "Comment");
    row("Ctrl+Left in the commentary", int(Qt::Key_Left), "Left1", 1, "Comment");
}

void MainWindowTest::shiftShortcutsFireWithoutAVisibleMenu()
{
    QFETCH(int, key);
    QFETCH(QString, command);
    QFETCH(int, page);
    QFETCH(QString, focus);
    TMainForm& form = ShowFirstStart();
    // The page is chosen first: a control on a hidden page cannot take the focus, and the wait for
    // it would run out.
    Named<QTabWidget>(&form, "PageControl")->setCurrentIndex(page);
    QWidget* target = Named<QWidget>(&form, qPrintable(focus));
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);

    std::map<QString, std::unique_ptr<QSignalSpy>> spies;
    // All four commands are watched, not just the expected one, so that a key which sets off a
    // second command is caught.
    for (const char* name : { "Left1", "Right1", "Up1", "Down1" })
        spies[QString::fromLatin1(name)]
            = std::make_unique<QSignalSpy>(Named<QAction>(&form, name), &QAction::triggered);

    QTest::keyClick(target, static_cast<Qt::Key>(key), Qt::ControlModifier);
    // One signal for the expected command and none for the other three; a command that fired twice
    // would fail as well.
    for (const auto& [name, spy] : spies)
        QVERIFY2(spy->count() == (name == command ? 1 : 0), qPrintable(name));
}

void MainWindowTest::timerTicksEvery300Milliseconds()
{
    TWindow f = TWindow::FirstStart(TShown::No);
    QVERIFY(f.Find<QTimer>("Timer")->isActive());
    QCOMPARE(f.Find<QTimer>("Timer")->interval(), 300);
    // A single shot of 300 milliseconds would pass both checks above but tick just once.
    QVERIFY(!f.Find<QTimer>("Timer")->isSingleShot());
}

void MainWindowTest::exitClosesTheWindow()
{
    TMainForm& form = ShowFirstStart();
    // trigger() runs the handler before it returns, so no wait is needed. The form object itself
    // lives on until cleanup(), which makes the question after it valid.
    Named<QAction>(&form, "Exit1")->trigger();
    QVERIFY(!form.isVisible());
}

void MainWindowTest::errorBoxText_data()
{
    // The last character decides: one that sorts after the full stop, code 46, gets a full stop
    // added; a full stop or a lower character leaves the text alone. The slash is 47 and gets one,
    // the minus is 45 and the comma 44, and they do not.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    // Literal texts go into the QString columns as UTF-8.
    row("a letter gets a full stop", "File not found", "File not found.");
    // The last character here is the e of "value"; the quotes further in play no part.
    row("a quote gets a full stop", "'1-2' is not a valid floating point value",
        "'1-2' is not a valid floating point value.");
    row("a full stop stays alone", "Read beyond end of file.", "Read beyond end of file.");
    row("a minus is below the full stop", "ends in -", "ends in -");
    row("a comma is below the full stop", "ends in,", "ends in,");
    row("a blank is below the full stop", "ends in ", "ends in ");
    row("a bracket is below the full stop", "(bracket)", "(bracket)");
    row("a slash is above the full stop", "path/", "path/.");
    row("a digit is above the full stop", "error 103", "error 103.");
    // There is no last character to look at, and a full stop must not appear on its own.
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
    TWindow f = TWindow::FirstStart(TShown::No);
    QStringList steps;
    // Guarded() runs the handler and turns its exception into an error box, so nothing is thrown
    // into the test function.
    Guarded(f.Form.get(), [&] {
        steps << QStringLiteral("before");
        throw TConvertError("'x' is not a valid floating point value");
        // Not reached: the throw leaves the lambda, which the list compared below confirms.
        steps << QStringLiteral("after");
    });
    QCOMPARE(steps, QStringList({ QStringLiteral("before") }));
    // The message was thrown without a full stop and is shown with one, by the rule of
    // ErrorBoxText().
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
    // Fires 20 milliseconds after the failing timer. If the exception had ended the event
    // handling, the wait below would run out.
    next.start(20);
    QVERIFY(nextFired.wait(1000));
    QCOMPARE(Script->Errors, QStringList({ QStringLiteral("Disk full.") }));

    // A guarded handler inside an event: its own box only, not a second.
    QTimer guarded;
    guarded.setSingleShot(true);
    connect(&guarded, &QTimer::timeout, this,
        [] { Guarded(nullptr, [] { throw TFloatingPointError("Floating point overflow"); }); });
    // Made after the handler was connected. Slots run in the order of their connection, so the
    // handler is through when the spy notes the signal and ends the wait.
    QSignalSpy guardedFired(&guarded, &QTimer::timeout);
    guarded.start(0);
    QVERIFY(guardedFired.wait(1000));
    // The first box is still in the list, because the script lasts for the whole test. If the
    // application's net had reported the guarded failure again, there would be three texts.
    QCOMPARE(Script->Errors,
        QStringList({ QStringLiteral("Disk full."), QStringLiteral("Floating point overflow.") }));
}

int main(int argc, char* argv[])
{
    // Fresh memory comes filled with a non-zero byte, as reused memory holds
    // old contents: whatever the window shows must have been drawn.
    mallopt(M_PERTURB, 0x55);
    // Made after the memory setting, so that what it allocates is filled as well. It has to be a
    // TApplication: its event delivery catches what escapes from a slot, and the plain
    // QApplication of QTEST_MAIN would not.
    TApplication application(argc, argv);
    // Tests close windows; the test program goes on.
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindowTest test;
    // qExec() returns 0 when no test failed, so its result can serve as the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowTest.moc"
