#include "WindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

using TStep = std::function<void()>;

// Runs each step in the message pumping of a later pass, the first in that
// of the pass after the run starts. A step that starts a run of its own
// (a click on Go) blocks inside it, so the next step is scheduled first.
void Schedule(QList<TStep> steps)
{
    if (steps.isEmpty()) return;
    QTimer::singleShot(0, [steps]() mutable {
        const TStep step = steps.takeFirst();
        Schedule(steps);
        step();
    });
}

void ClickGo(TWindow& window)
{
    QTest::mouseClick(window.Button("Go"), Qt::LeftButton);
}

// Go, and Stop after about ms milliseconds; how long the run took.
qint64 RunFor(TWindow& window, int ms)
{
    QElapsedTimer clock;
    QTimer::singleShot(ms, window.Button("Go"), [&] { ClickGo(window); });
    clock.start();
    ClickGo(window);
    return clock.elapsed();
}

// What the run controls show.
struct TLook {
    QString Caption;
    QColor Red, Lime;
    TButtonKind Kind;
    bool Images, Null00, StopFlag;
    QString Null00Caption;

    static TLook Of(TWindow& w)
    {
        return { w.Button("Go")->text(), w.Find<TShape>("ShapeRed")->BrushColor(),
            w.Find<TShape>("ShapeLime")->BrushColor(), w->GoKind(),
            w.Find<QMenu>("Images")->isEnabled(), w.Button("Null00")->isEnabled(),
            w.World().StopFlag, w.Button("Null00")->text() };
    }
};

void CompareLook(const TLook& look, bool running)
{
    QCOMPARE(look.Caption, running ? QStringLiteral("Stop") : QStringLiteral("Go"));
    QCOMPARE(look.Red, running ? QColor(255, 0, 0) : QColor(128, 0, 0));
    QCOMPARE(look.Lime, running ? QColor(0, 128, 0) : QColor(0, 255, 0));
    QCOMPARE(look.Kind, running ? TButtonKind::Cancel : TButtonKind::Ok);
    QCOMPARE(look.Images, !running);
    QCOMPARE(look.Null00, !running);
    QCOMPARE(look.StopFlag, !running);
}

// Two gravons at one point: the first pass divides by zero.
TGravonWorld CollidingPair()
{
    TGravonWorld set = PairSet(1.0L);
    set.X[7] = set.X[6];
    SyncSlotCopies(set, 7);
    return set;
}

// Counts the events of one type that reach the objects it watches.
class TEventCounter : public QObject {
public:
    explicit TEventCounter(QEvent::Type type)
        : Type(type)
    {
    }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == Type) ++Count;
        return false;
    }

private:
    QEvent::Type Type;
};

// The part of a button whose pixels are reddish: its maroon caption.
QRect RedInk(QWidget& button)
{
    const QImage picture = button.grab().toImage();
    QRect ink;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() > c.green() + 40 && c.red() > c.blue() + 40) ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

} // namespace

class RunControlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseTestConfiguration(); }
    void init();
    void goAndStop();
    void enterStartsWithThePreviousDtEscapeStops();
    void editDtExit_data();
    void editDtExit();
    void dtFieldShowsALongValueFromItsStart_data();
    void dtFieldShowsALongValueFromItsStart();
    void faultLeavesTheRunLook();
    void badThreadCountIsToldAndNoRunStarts();
    void null00_data();
    void null00();
    void null00ShowsWhenItIsDisabled();
    void null00CaptionFitsItsButton();
    void timeLabelAfterDoubleClick();
    void timeLabelCostsNoLayoutAndRepaintsAtTheScreensPace();
    void stopAndStartInOnePumping();
    void closeWaitsForTheStop_data();
    void closeWaitsForTheStop();
    void closeWithoutARun_data();
    void closeWithoutARun();
    void openDuringARun();
    void imagesStayShutDuringARun();
    void eventsArePumpedOnceASliceNotAfterEveryPass();
    void theScreenShowsTheLastPassAfterAStop();

private:
    QTemporaryDir Folder;
    QString SetPath;
    QString Path(const QString& name) const { return Folder.filePath(name); }
};

// Every test starts on a set of two gravons that attract under the E law.
void RunControlsTest::init()
{
    SetPath = Path(QStringLiteral("pair.ulv"));
    WriteSetFile(SetPath, PairSet(1.0L));
    PutStartFile(QFile::encodeName(SetPath));
}

void RunControlsTest::goAndStop()
{
    TDialogScript script;
    TWindow window;
    window.Button("Null00")->click();
    QCOMPARE(window.Button("Null00")->text(), QStringLiteral("Yes Null"));
    TLook running {};
    std::int32_t countAtStop = 0;
    Schedule({ [&] {
        running = TLook::Of(window);
        countAtStop = window.World().TimeCount;
        ClickGo(window);
    } });
    ClickGo(window);

    CompareLook(running, true);
    QCOMPARE(running.Null00Caption, QStringLiteral("0"));
    CompareLook(TLook::Of(window), false);
    QVERIFY(countAtStop >= 1);
    QCOMPARE(window.World().TimeCount, countAtStop);
    // The pair moved towards each other, and the listing shows it.
    QVERIFY(window.World().X[6] < 1.0L);
    QVERIFY(window.Listing().Cell(3, 6) != QStringLiteral("1"));
    QVERIFY(!window.Listing().Cell(3, 6).isEmpty());
    QVERIFY(script.Errors.isEmpty());
}

// Enter presses Go without leaving the field, so the run keeps the Dt of
// before; a mouse click on Go leaves the field first and applies it.
void RunControlsTest::enterStartsWithThePreviousDtEscapeStops()
{
    TDialogScript script;
    TWindow window;
    QLineEdit* dt = window.Field("EditDT");
    dt->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(dt, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dt, LocalNumber("0.5"));
    long double dtInRun = 0.0L;
    QWidget* focus = nullptr;
    bool running = false;
    Schedule({ [&] {
        dtInRun = window.World().Dt;
        focus = QApplication::focusWidget();
        running = !window.World().StopFlag;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } });
    QTest::keyClick(dt, Qt::Key_Return);
    QVERIFY(running);
    // The set's own.
    QCOMPARE(dtInRun, 0.01L);
    QCOMPARE(focus, dt);
    CompareLook(TLook::Of(window), false);

    Schedule({ [&] {
        dtInRun = window.World().Dt;
        ClickGo(window);
    } });
    ClickGo(window);
    QCOMPARE(dtInRun, 0.5L);
    QVERIFY(script.Errors.isEmpty());
}

void RunControlsTest::editDtExit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::addColumn<long double>("dt");
    const QString sep = LocalNumber(".");
    const QString other = sep == QStringLiteral(".") ? QStringLiteral(",") : QStringLiteral(".");
    // A bad text leaves the set's own Dt.
    row("locale separator", "-0" + sep + "25", QString(), -0.25L);
    row("two separators", "1" + sep + "2" + sep + "3",
        "'1" + sep + "2" + sep + "3" + "' is not a valid floating point value.", 0.01L);
    row("other separator", "0" + other + "5",
        "'0" + other + "5' is not a valid floating point value.", 0.01L);
    row("empty", QString(), "'' is not a valid floating point value.", 0.01L);
}

void RunControlsTest::editDtExit()
{
    QFETCH(QString, typed);
    QFETCH(QString, error);
    TDialogScript script;
    TWindow window;
    QLineEdit* dt = window.Field("EditDT");
    dt->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(dt, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dt, Qt::Key_Delete);
    QTest::keyClicks(dt, typed);
    window.Find<QPlainTextEdit>("Comment")->setFocus(Qt::MouseFocusReason);
    QCOMPARE(script.Errors, error.isEmpty() ? QStringList() : QStringList { error });
    QTEST(window.World().Dt, "dt");
}

void RunControlsTest::dtFieldShowsALongValueFromItsStart_data()
{
    QTest::addColumn<bool>("opened");
    row("at start-up", false);
    row("after Open", true);
}

// One third does not fit the field: it must read "0.33…", not "…3333".
void RunControlsTest::dtFieldShowsALongValueFromItsStart()
{
    QFETCH(bool, opened);
    TGravonWorld set = PairSet(1.0L);
    set.Dt = 1.0L / 3.0L;
    WriteSetFile(opened ? Path(QStringLiteral("third.ulv")) : SetPath, set);
    TDialogScript script;
    script.OpenAnswers << Path(QStringLiteral("third.ulv"));
    TWindow window;
    if (opened) window.Action("Open1")->trigger();
    QLineEdit& field = *window.Field("EditDT");
    QCOMPARE(field.text(), LocalNumber("0.333333333333333"));
    QVERIFY(field.fontMetrics().horizontalAdvance(field.text()) > field.width());

    // The same field holding only the leading characters, which fit.
    const QString lead = LocalNumber("0.33");
    QLineEdit probe(lead, field.parentWidget());
    probe.setGeometry(field.geometry());
    window.Button("Go")->setFocus();
    const QImage shown = field.grab().toImage();
    const QImage expected = probe.grab().toImage();
    const int leadEnd = field.fontMetrics().horizontalAdvance(lead) + 2;
    const QRect leading(0, 0, leadEnd, field.height());
    QVERIFY(shown.copy(leading) == expected.copy(leading));
    QVERIFY(script.Errors.isEmpty());
}

void RunControlsTest::faultLeavesTheRunLook()
{
    WriteSetFile(SetPath, CollidingPair());
    TDialogScript script;
    TWindow window;
    const QStringList fault { QStringLiteral("Floating point division by zero.") };

    ClickGo(window);
    QCOMPARE(script.Errors, fault);
    CompareLook(TLook::Of(window), true);
    // One click only restores the stopped look.
    ClickGo(window);
    QCOMPARE(script.Errors, fault);
    CompareLook(TLook::Of(window), false);
    // The next one starts a run, which faults again.
    ClickGo(window);
    QCOMPARE(script.Errors.size(), 2);
    QCOMPARE(window.World().TimeCount, 0);
}

// The variable is read when Go starts a run; a value that names no thread
// count is told as an error, and the window stays as it was, stopped.
void RunControlsTest::badThreadCountIsToldAndNoRunStarts()
{
    TDialogScript script;
    TWindow window;
    qputenv("KESTROVANE_THREADS", "lots");
    ClickGo(window);
    qunsetenv("KESTROVANE_THREADS");
    QCOMPARE(script.Errors,
        QStringList {
            QStringLiteral("KESTROVANE_THREADS 'lots' is not a number of threads from 1 to 64.") });
    CompareLook(TLook::Of(window), false);
    QVERIFY(window.World().StopFlag);
    QCOMPARE(window.World().TimeCount, 0);
    QCOMPARE(window.World().X[6], 1.0L);
}

void RunControlsTest::null00_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("figureMode");
    QTest::addColumn<bool>("duringRun");
    QTest::addColumn<bool>("zeroed");
    row("dialog cancelled", false, false, false, true);
    row("saved", true, false, false, true);
    row("figure mode", false, true, false, false);
    // Open enables the button during a run; it still refuses.
    row("during a run", false, false, true, false);
}

void RunControlsTest::null00()
{
    QFETCH(bool, save);
    QFETCH(bool, figureMode);
    QFETCH(bool, duringRun);
    QFETCH(bool, zeroed);
    TGravonWorld set = PairSet(1.0L);
    set.V[6] = 0.5L;
    set.W[7] = -2.0L;
    SyncSlotCopies(set, 6);
    SyncSlotCopies(set, 7);
    WriteSetFile(SetPath, set);
    const QString target = Path(QStringLiteral("still.ulv"));
    QFile::remove(target);
    TDialogScript script;
    if (save) script.SaveAnswers << target;
    if (figureMode) PutStartFile(QByteArray());
    TWindow window;
    if (figureMode) window.World() = set;
    QTest::mouseDClick(window.Find<QTableView>("DaonsTable")->viewport(), Qt::LeftButton);
    QCOMPARE(window.Listing().Cell(3, 0), QStringLiteral("u(x)"));

    if (duringRun) {
        script.OpenAnswers << SetPath;
        Schedule({ [&] {
                      window.Action("Open1")->trigger();
                      window.Button("Null00")->click();
                  },
            [&] { ClickGo(window); } });
        ClickGo(window);
    } else {
        window.Button("Null00")->click();
    }

    QCOMPARE(window.World().V[6] == 0.0L, zeroed);
    QCOMPARE(window.World().NewW[7] == 0.0L, zeroed);
    if (zeroed) {
        QCOMPARE(window.Listing().Cell(3, 6), QStringLiteral("0"));
        QCOMPARE(window.Listing().Cell(5, 7), QStringLiteral("0"));
    }
    QCOMPARE(
        window.Button("Null00")->text(), zeroed ? QStringLiteral("Yes Null") : QStringLiteral("0"));
    QCOMPARE(QFile::exists(target), save);
    if (save) {
        QCOMPARE(FileBytes(target), std::optional<QByteArray>(RecordBytes(window.World())));
        QCOMPARE(FileBytes(DefaultStartFilePath()),
            std::optional<QByteArray>(QFile::encodeName(target)));
        QCOMPARE(window.Field("FName")->text(), target);
    }
    QVERIFY(script.Errors.isEmpty());
}

// A run disables the button and colours its caption maroon; disabled, the
// caption must not look as it does when the button can be pressed.
void RunControlsTest::null00ShowsWhenItIsDisabled()
{
    TDialogScript script;
    TWindow window;
    QAbstractButton* null00 = window.Button("Null00");
    bool disabled = false;
    QRect inkInRun;
    Schedule({ [&] {
        disabled = !null00->isEnabled();
        inkInRun = RedInk(*null00);
        ClickGo(window);
    } });
    ClickGo(window);
    QVERIFY(disabled);
    QVERIFY(inkInRun.isEmpty());
    QVERIFY(null00->isEnabled());
    QVERIFY(!RedInk(*null00).isEmpty());
}

// "Yes Null" shows whole inside the 25-pixel button, not cut at its edges.
void RunControlsTest::null00CaptionFitsItsButton()
{
    TDialogScript script;
    TWindow window;
    QAbstractButton* null00 = window.Button("Null00");
    null00->click();
    QCOMPARE(null00->text(), QStringLiteral("Yes Null"));
    QCOMPARE(null00->size(), QSize(25, 25));
    const QRect ink = RedInk(*null00);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(null00->rect().adjusted(2, 2, -2, -2).contains(ink),
        qPrintable(QStringLiteral("%1, %2 to %3, %4")
                       .arg(ink.left())
                       .arg(ink.top())
                       .arg(ink.right())
                       .arg(ink.bottom())));
}

void RunControlsTest::timeLabelAfterDoubleClick()
{
    TDialogScript script;
    TWindow window;
    TTimeLabel* label = window.Find<TTimeLabel>("LTime");
    QString before, after;
    std::int32_t count = 0;
    Schedule({ [&] {
                  before = label->text();
                  QTest::mouseDClick(label, Qt::LeftButton);
                  // Not at once: the next pass writes it.
                  after = label->text();
              },
        [&] {
            count = window.World().TimeCount;
            QCOMPARE(label->text(), QString::number(count));
            ClickGo(window);
        } });
    ClickGo(window);
    QCOMPARE(before, QStringLiteral("0"));
    QCOMPARE(after, QStringLiteral("0"));
    QVERIFY(count >= 2);
    QCOMPARE(label->text(), QString::number(count));
}

// The start click runs a new loop inside the old one's pumping; once that
// is stopped, the old loop finds StopFlag set and runs no further pass.
// The label is written after every pass; the panel is laid out for none
// of them, and the label repaints no more often than once a screen frame.
void RunControlsTest::timeLabelCostsNoLayoutAndRepaintsAtTheScreensPace()
{
    TDialogScript script;
    TWindow window;
    TTimeLabel* label = window.Find<TTimeLabel>("LTime");
    QTest::mouseDClick(label, Qt::LeftButton);
    QVERIFY(window->ShowTime);
    TEventCounter paints(QEvent::Paint);
    TEventCounter layouts(QEvent::LayoutRequest);
    label->installEventFilter(&paints);
    label->parentWidget()->installEventFilter(&layouts);
    window.Button("ShowList")->setChecked(false);

    const qint64 elapsed = RunFor(window, 300);
    const std::int32_t passes = window.World().TimeCount;
    QCOMPARE(label->text(), QString::number(passes));
    QVERIFY2(passes > 200, qPrintable(QString::number(passes)));
    // Only Go's two captions, "Stop" and "Go", ask for one.
    QVERIFY2(layouts.Count <= 2, qPrintable(QString::number(layouts.Count)));
    QVERIFY2(paints.Count <= elapsed / 16 + 3,
        qPrintable(QStringLiteral("%1 paints in %2 ms").arg(paints.Count).arg(elapsed)));
    QVERIFY(script.Errors.isEmpty());
}

void RunControlsTest::stopAndStartInOnePumping()
{
    TDialogScript script;
    TWindow window;
    std::int32_t countAtFirstStop = 0, countAtLastStop = 0;
    TLook innerRun {};
    Schedule({ [&] {
                  countAtFirstStop = window.World().TimeCount;
                  ClickGo(window);
                  ClickGo(window);
              },
        [&] {
            innerRun = TLook::Of(window);
            countAtLastStop = window.World().TimeCount;
            ClickGo(window);
        } });
    ClickGo(window);
    CompareLook(innerRun, true);
    QVERIFY(countAtLastStop > countAtFirstStop);
    QCOMPARE(window.World().TimeCount, countAtLastStop);
    CompareLook(TLook::Of(window), false);
}

void RunControlsTest::closeWaitsForTheStop_data()
{
    QTest::addColumn<bool>("viaExit");
    row("Exit", true);
    row("window closed", false);
}

void RunControlsTest::closeWaitsForTheStop()
{
    QFETCH(bool, viaExit);
    TDialogScript script;
    TWindow window;
    bool visibleAfterClose = false, stillRunning = false;
    std::int32_t countAtClose = 0, countLater = 0;
    Schedule({ [&] {
                  countAtClose = window.World().TimeCount;
                  if (viaExit)
                      window.Action("Exit1")->trigger();
                  else
                      window->close();
              },
        [&] {
            visibleAfterClose = window->isVisible();
            stillRunning = !window.World().StopFlag;
            countLater = window.World().TimeCount;
            ClickGo(window);
        } });
    ClickGo(window);
    QVERIFY(visibleAfterClose);
    QVERIFY(stillRunning);
    QVERIFY(countLater > countAtClose);
    QVERIFY(!window->isVisible());
}

// StopFlag is false after a fault and after a start-up that failed to
// read its set, but no run is going on: the window closes at once.
void RunControlsTest::closeWithoutARun_data()
{
    QTest::addColumn<bool>("fault");
    row("after a fault", true);
    row("after a failed start-up", false);
}

void RunControlsTest::closeWithoutARun()
{
    QFETCH(bool, fault);
    WriteSetFile(SetPath, CollidingPair());
    if (!fault) PutFile(SetPath, QByteArray(10, '\0'));
    TDialogScript script;
    TWindow window;
    if (fault) ClickGo(window);
    QCOMPARE(script.Errors.size(), 1);
    QVERIFY(!window.World().StopFlag);
    window.Action("Exit1")->trigger();
    QVERIFY(!window->isVisible());
}

// Open during a run loads the set into the running loop; the loop's own
// counter overwrites Open's reset at the end of the next pass.
void RunControlsTest::openDuringARun()
{
    const QString other = Path(QStringLiteral("other.ulv"));
    WriteSetFile(other, PairSet(9.0L));
    TDialogScript script;
    script.OpenAnswers << other;
    TWindow window;
    // Pass by pass, so that the second step sees the very next pass.
    window->PumpSliceNs = 0;
    std::int32_t countBeforeOpen = 0, countAfterOpen = -1, countNextPass = 0;
    Schedule({ [&] {
                  countBeforeOpen = window.World().TimeCount;
                  window.Action("Open1")->trigger();
                  countAfterOpen = window.World().TimeCount;
              },
        [&] {
            countNextPass = window.World().TimeCount;
            ClickGo(window);
        } });
    ClickGo(window);
    QCOMPARE(countAfterOpen, 0);
    QCOMPARE(countNextPass, countBeforeOpen + 1);
    QCOMPARE(window.Field("FName")->text(), other);
    QCOMPARE(window.World().A[6], 9.0L);
    QVERIFY(window.World().X[6] < 1.0L);
    QVERIFY(script.Errors.isEmpty());
}

// Its shortcut F5 must not reach "Ulvos" either: without a start file it
// would say so.
void RunControlsTest::imagesStayShutDuringARun()
{
    TDialogScript script;
    TWindow window;
    QFile::remove(DefaultStartFilePath());
    Schedule({ [&] {
        QTest::keyClick(window.Form.get(), Qt::Key_F5);
        ClickGo(window);
    } });
    ClickGo(window);
    QVERIFY(script.Informations.isEmpty());
    QTest::keyClick(window.Form.get(), Qt::Key_F5);
    QCOMPARE(script.Informations, QStringList { QStringLiteral("The start File not found.") });
}

// A zero timer fires once in every pumping of events: during a run of the
// pair, whose passes take a microsecond or so, it fires about once a
// millisecond, far less often than passes are made.
void RunControlsTest::eventsArePumpedOnceASliceNotAfterEveryPass()
{
    TDialogScript script;
    TWindow window;
    QTimer pumpings;
    pumpings.setInterval(0);
    int fired = 0;
    QObject::connect(&pumpings, &QTimer::timeout, [&] { ++fired; });
    pumpings.start();
    const qint64 elapsed = RunFor(window, 200);
    const std::int32_t passes = window.World().TimeCount;
    CompareLook(TLook::Of(window), false);
    QVERIFY(fired >= 1);
    QVERIFY2(fired <= 2 * (elapsed + 2),
        qPrintable(QStringLiteral("%1 pumpings in %2 ms").arg(fired).arg(elapsed)));
    QVERIFY2(passes >= 5 * fired,
        qPrintable(QStringLiteral("%1 passes, %2 pumpings").arg(passes).arg(fired)));
    QVERIFY(script.Errors.isEmpty());
}

// What the window system was last given to show of a widget: on the
// offscreen platform, the window's backing store.
QImage OnScreen(QWidget& widget)
{
    QWidget& window = *widget.window();
    const QRect area(widget.mapTo(&window, QPoint()), widget.size());
    return window.screen()
        ->grabWindow(window.winId(), area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A run repaints only what changed in the view and the listing. Once stopped,
// the screen shows the last pass: what it shows once they are painted whole.
void RunControlsTest::theScreenShowsTheLastPassAfterAStop()
{
    // The pair swings about its middle, which drifts slowly along x, so that
    // no moment of the run looks like its start.
    TGravonWorld set = PairSet(1.0L);
    for (int k : { 6, 7 }) {
        set.V[k] = 0.001L;
        SyncSlotCopies(set, k);
    }
    WriteSetFile(SetPath, set);
    TDialogScript script;
    TWindow window;
    QWidget& view = *window.Find<QWidget>("ViewArea");
    QTableView& grid = *window.Find<QTableView>("DaonsTable");
    // The pair's rows in sight, also where the screen's scale leaves room
    // for only a few.
    grid.scrollTo(grid.model()->index(5, 0), QAbstractItemView::PositionAtTop);
    QWidget& listing = *grid.viewport();
    QTest::qWait(50);
    const QImage viewBefore = OnScreen(view), listingBefore = OnScreen(listing);
    RunFor(window, 300);
    QTest::qWait(50);
    const QImage viewAfter = OnScreen(view), listingAfter = OnScreen(listing);
    QVERIFY(viewAfter != viewBefore);
    QVERIFY(listingAfter != listingBefore);
    view.repaint();
    listing.repaint();
    QVERIFY(OnScreen(view) == viewAfter);
    QVERIFY(OnScreen(listing) == listingAfter);
    QVERIFY(script.Errors.isEmpty());
}

QTEST_MAIN(RunControlsTest)
#include "RunControlsTest.moc"
