#include "MainForm.h"

#include "Colours.h"
#include "DesignFonts.h"
#include "Dialogs.h"
#include "Figures.h"
#include "FilmFile.h"
#include "GuardedHandler.h"
#include "NumberFields.h"
#include "ProgramResources.h"
#include "StringGrids.h"
#include "Widgets.h"
#include "WindowPlacing.h"
#include "ui_MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Design values of the window, in pixels.
constexpr int ClientWidth = 596;
constexpr int ClientHeight = 385;
constexpr int PanHeight = 182;
constexpr int Panel1Width = 243;
constexpr int PanBorder = 1;
// The listing's column width is (L - 35) / 6, L being Panel1's left edge.
constexpr int ListingColumnsMargin = 35;
// The smallest window keeps the listing's six columns at least this wide
// (five characters) and the view area at least this high.
constexpr int MinColumnWidth = 30;
constexpr int MinViewHeight = 100;
constexpr int TimerInterval = 300;
// With trails each screen's drawing is waited for this many times as long
// as the last one took, so that drawing takes well under a tenth of a run.
constexpr qint64 TrailsFrameFactor = 15;

} // namespace

TMainForm::TMainForm(TProgramState& state, QWidget* parent)
    : QMainWindow(parent)
    , State(state)
    , World(state.World)
    , Camera(state.Camera)
    , Document(state.Document)
    , Form(std::make_unique<Ui::TMainForm>())
{
    UseProgramResources();
    UseDesignFonts();
    Form->setupUi(this);
    Canvas.Font = WindowFont();
    SetUpControls();
    ConnectHandlers();
    // The client area has its designed size below a menu bar as high as the
    // stand-in font makes it.
    resize(ClientWidth, menuBar()->sizeHint().height() + ClientHeight);
    FitOnScreen();
    CenterOnScreen(this);
    // Lay the window out now: start-up reads the panel's place before the
    // window is first shown.
    layout()->activate();
    PlaceClient();
    ResizeCanvas(Canvas, frameGeometry().width(), Form->Pan->y(), devicePixelRatioF());
    Timer->start();

    Guarded(this, [this] { FormCreate(); });
}

// The focus moves on while QWidget's destructor removes the controls, when
// this is no TMainForm any more.
TMainForm::~TMainForm()
{
    disconnect(FocusWatch);
}

void TMainForm::SetDialogs(TEditDlg* editDlg, TAboutBox* aboutBox)
{
    EditDlg = editDlg;
    AboutBox = aboutBox;
}

// What the design cannot hold: the hidden menu, the listing's model, the
// event filters, the sizes of captions in the stand-in fonts, the Go
// button's glyph and the timers. (FName's frame is drawn from its window
// colour, which the design sets silver with its base.)
void TMainForm::SetUpControls()
{
    Form->Client->installEventFilter(this);
    Form->ViewArea->SetPicture(&Canvas.Image);
    // The Manager menu is never shown; its commands work by their shortcuts,
    // which the window holds.
    Form->MainMenu->removeAction(Form->Manager1->menuAction());
    addActions(Form->Manager1->actions());

    Listing = new TGravonTableModel(this);
    QTableView* grid = Form->DaonsTable;
    grid->setModel(Listing);
    SetUpStringGrid(grid, 52, 18);
    // Narrow margins, so that "=A= false" fits the designed column width.
    grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { padding: 0px 1px; }"));
    OnDoubleClick(grid, GuardedHandler(this, &TMainForm::DaonsTableDblClick));

    Form->Comment->installEventFilter(this);
    Form->FName->installEventFilter(this);
    Form->EditDT->installEventFilter(this);
    AcceptNumbersOnly(Form->EditDT);

    for (QWidget* captioned :
        std::initializer_list<QWidget*> { Form->EGravons, Form->PGravons, Form->SEGravons,
            Form->SPGravons, Form->AcceleratZero, Form->Label1, Form->ShowList, Form->DtLabel })
        captioned->adjustSize();

    ShowRunLamps(false);
    SetGoKind(TButtonKind::Ok);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(TimerInterval);

    ScreenTimer = new QTimer(this);
    ScreenTimer->setSingleShot(true);
}

// The run lamps: lime lit while idle, red while a run goes on.
void TMainForm::ShowRunLamps(bool running)
{
    Form->ShapeRed->SetBrushColor(running ? Red : Maroon);
    Form->ShapeLime->SetBrushColor(running ? Green : Lime);
}

void TMainForm::ConnectHandlers()
{
    using THandler = void (TMainForm::*)();
    const std::pair<QAction*, THandler> commands[] = { { Form->New1, &TMainForm::New1Click },
        { Form->Open1, &TMainForm::Open1Click }, { Form->Save1, &TMainForm::Save1Click },
        { Form->Saveas1, &TMainForm::Saveas1Click },
        { Form->ExportPicture, &TMainForm::ExportPictureClick },
        { Form->RecordFilm, &TMainForm::RecordFilmClick }, { Form->Exit1, &TMainForm::Exit1Click },
        { Form->Daons1, &TMainForm::Daons1Click }, { Form->Spiral1, &TMainForm::Spiral1Click },
        { Form->ShowSpin, &TMainForm::ShowSpinClick },
        { Form->ShowNumbersOfPoints, &TMainForm::ShowNumbersOfPointsClick },
        { Form->ShowTrails, &TMainForm::ShowTrailsClick },
        { Form->MoveToCenter, &TMainForm::MoveToCenterClick },
        { Form->Left1, &TMainForm::Left1Click }, { Form->Right1, &TMainForm::Right1Click },
        { Form->Up1, &TMainForm::Up1Click }, { Form->Down1, &TMainForm::Down1Click },
        { Form->Help1, &TMainForm::Help1Click }, { Form->RusHelp, &TMainForm::RusHelpClick },
        { Form->PolHelp, &TMainForm::PolHelpClick }, { Form->About1, &TMainForm::About1Click } };
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, GuardedHandler(this, handler));

    const std::pair<QRadioButton*, TGravonLaw> laws[] = { { Form->EGravons, TGravonLaw::EGravons },
        { Form->PGravons, TGravonLaw::PGravons }, { Form->SEGravons, TGravonLaw::SEGravons },
        { Form->SPGravons, TGravonLaw::SPGravons },
        { Form->AcceleratZero, TGravonLaw::AcceleratZero } };
    for (const auto& [button, law] : laws) {
        connect(button, &QRadioButton::toggled, this, [this, law = law](bool on) {
            if (on) World.Law = law;
        });
    }

    const std::pair<QAbstractButton*, THandler> buttons[] = {
        { Form->DaoTeta, &TMainForm::DaoTetaClick }, { Form->DaoTeta1, &TMainForm::DaoTeta1Click },
        { Form->DaoPsi, &TMainForm::DaoPsiClick }, { Form->DaoPsi1, &TMainForm::DaoPsi1Click },
        { Form->DaoPhi, &TMainForm::DaoPhiClick }, { Form->DaoPhi1, &TMainForm::DaoPhi1Click },
        { Form->DaoStop, &TMainForm::DaoStopClick }, { Form->DaoBack, &TMainForm::DaoBackClick },
        { Form->DaoForvard, &TMainForm::DaoForvardClick }, { Form->Go, &TMainForm::GoClick },
        { Form->Null00, &TMainForm::Null00Click }
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QAbstractButton::clicked, this, GuardedHandler(this, handler));

    connect(Form->TrackBar, &QSlider::valueChanged, this,
        GuardedHandler(this, &TMainForm::TrackBarChange));
    connect(Form->LTime, &TTimeLabel::DoubleClicked, this,
        GuardedHandler(this, &TMainForm::LTimeDblClick));
    connect(Form->Comment, &QPlainTextEdit::textChanged, this,
        GuardedHandler(this, &TMainForm::CommentChange));
    connect(Timer, &QTimer::timeout, this, GuardedHandler(this, &TMainForm::TimerTimer));
    connect(ScreenTimer, &QTimer::timeout, this, &TMainForm::FlushScreen);
    FocusWatch = connect(qApp, &QApplication::focusChanged, this,
        [this](QWidget*, QWidget* now) { FocusMoved(now); });
    connect(
        Form->ViewArea, &TViewArea::MousePressed, this, [this](Qt::MouseButton b, int x, int y) {
            Guarded(this, [&] { FormMouseDown(b, x, y); });
        });
    connect(Form->ViewArea, &TViewArea::MouseReleased, this,
        [this](Qt::MouseButton b, int x, int y) { Guarded(this, [&] { FormMouseUp(b, x, y); }); });
}

// A field is left when the focus goes on to another control of this window.
// The window losing the keyboard, a menu opening or the menu bar taking the
// keys (Alt) is no leaving: the focus comes back to the field from there,
// or goes on to another control, which leaves it then.
void TMainForm::FocusMoved(QWidget* now)
{
    if (!now || now->window() != this || Form->MainMenu->isAncestorOf(now) || now == Form->MainMenu)
        return;
    QWidget* const left = FieldInUse;
    FieldInUse = now == Form->EditDT || now == Form->Comment ? now : nullptr;
    if (left == now) return;
    if (left == Form->EditDT)
        Guarded(this, [this] { EditDTExit(); });
    else if (left == Form->Comment)
        Guarded(this, [this] { CommentExit(); });
}

// Pan keeps its height at the bottom and Panel1 its width at Pan's right;
// the view area is what lies above.
void TMainForm::PlaceClient()
{
    const int width = Form->Client->width();
    const int panTop = std::max(0, Form->Client->height() - PanHeight);
    Form->ViewArea->setGeometry(0, 0, width, panTop);
    Form->Pan->setGeometry(0, panTop, width, PanHeight);
    Form->Panel1->setGeometry(std::max(0, width - PanBorder - Panel1Width), PanBorder, Panel1Width,
        PanHeight - 2 * PanBorder);
}

// Below the minimum size controls would be cut or squeezed to nothing. On
// a screen too small for the window or that minimum the window, frame
// included, takes the screen, so that it can be seen whole; the frame is
// known only once the window manager has framed the window.
void TMainForm::FitOnScreen()
{
    const QSize least(PanBorder + Panel1Width + ListingColumnsMargin + 6 * MinColumnWidth,
        menuBar()->sizeHint().height() + MinViewHeight + PanHeight);
    const QScreen* s = screen();
    if (!s) {
        setMinimumSize(least);
        return;
    }
    // At a fractional scale factor sizes round to the pixel both ways; a
    // pixel less keeps the frame on the screen.
    const int rounding = s->devicePixelRatio() == std::floor(s->devicePixelRatio()) ? 0 : 1;
    const QSize room = s->availableGeometry().size() - (frameGeometry().size() - size())
        - QSize(rounding, rounding);
    setMinimumSize(least.boundedTo(room));
    if (width() > room.width() || height() > room.height()) resize(size().boundedTo(room));
}

void TMainForm::FormCreate()
{
    UpdateViewCenter(Camera, frameGeometry().width(), Form->Pan->y());
    Camera.Zoom = 120.0L;
    Camera.DeltaTeta = 0.0L;
    Camera.DeltaPsi = 0.0L;
    Camera.DeltaPhi = 0.0L;
    World.FigureMode = true;
    World.GravonCount = MaxGravonCount;
    FigureKind = SpiralFigureKind;
    BuildDeltaRotation(Camera);
    // A set that loads brings its own; the figure, the easy square and a
    // start-up broken off by an error keep these.
    World.Dt = 0.0001L;
    World.AnnDistance = 0.01L;
    // The field shows the time step a run would use, also when start-up breaks off.
    ShowDt();
    const bool loaded = LoadStartSet();
    Camera.PanStep = 5.0L;
    Camera.ZoomStep = 3.0L;
    Camera.AngleStep = 0.01L;
    ListGravons();
    if (loaded) ShowDt();
    World.StopFlag = true;
}

void TMainForm::FormResize()
{
    UpdateViewCenter(Camera, frameGeometry().width(), Form->Pan->y());
    // Below 35 pixels the computed sizes would go negative; they stop at 0.
    const int l = Form->Panel1->x();
    auto atLeastZero = [](int v) { return std::max(0, v); };
    Form->FName->resize(atLeastZero(l - 2), Form->FName->height());
    Form->Comment->resize(Form->Comment->width(), atLeastZero(Form->PageControl->height() - 29));
    Form->Comment->resize(atLeastZero(l - 2), Form->Comment->height());
    Form->PageControl->resize(atLeastZero(l - 5), Form->PageControl->height());
    Form->DaonsTable->resize(atLeastZero(l - 7), Form->DaonsTable->height());
    Form->DaonsTable->horizontalHeader()->setDefaultSectionSize(
        std::max(1, (l - ListingColumnsMargin) / 6));
    CanvasChange.reset();
    ResizeCanvas(Canvas, frameGeometry().width(), Form->Pan->y(), devicePixelRatioF());
    RedrawView();
}

// The window manager frames the window after its last resize, which
// sized the view area by the window without its frame; the frame's arrival
// moves the window, and the view area takes the outer width then. A move to
// a screen of another pixel ratio draws the picture anew at that ratio.
void TMainForm::FitViewToFrame()
{
    FitOnScreen();
    if (Canvas.Area.width() != frameGeometry().width()
        || Canvas.Image.devicePixelRatio() != devicePixelRatioF())
        Guarded(this, [this] { FormResize(); });
}

void TMainForm::Exit1Click()
{
    close();
}

void TMainForm::FormPaint()
{
    UpdateViewCenter(Camera, frameGeometry().width(), Form->Pan->y());
    if (World.FigureMode) {
        DrawFigure();
        return;
    }
    Document.CurrentFileName = Document.StartName;
    DrawGravons();
    ListGravons();
}

void TMainForm::TimerTimer()
{
    if (SpinEnabled) RedrawView();
}

void TMainForm::ClearView()
{
    CanvasChange.reset();
    ::ClearView(Canvas);
    ShowCanvas();
}

void TMainForm::DrawGravons()
{
    // During a run the drawing waits for the screen's next frame: what the
    // screen shows is drawn once, not once a pass.
    if (ActiveRuns > 0) {
        DrawingDue = true;
        ShowCanvas();
        return;
    }
    DrawingDue = false;
    CanvasChange.reset();
    ::DrawGravons(Canvas, World, Camera, ShowNumbers, TrailsEnabled ? &Trails : nullptr);
    PictureDrawn = true;
    ShowCanvas();
}

void TMainForm::DrawFigure()
{
    DrawingDue = false;
    CanvasChange.reset();
    ::DrawFigure(Canvas, World, Camera, FigureKind, ShowNumbers);
    PictureDrawn = true;
    ShowCanvas();
}

void TMainForm::RedrawView()
{
    if (World.FigureMode)
        DrawFigure();
    else
        DrawGravons();
}

void TMainForm::ListGravons()
{
    // As the drawing: during a run the listing is filled for the screen.
    if (ActiveRuns > 0) {
        ListingDue = true;
        ShowCanvas();
        return;
    }
    FillListing();
    ShowCanvas();
}

void TMainForm::FillListing()
{
    ListingDue = false;
    const bool v = ListVelocities;
    const TGravonTableModel::THeaderRow header = { World.AnnEnabled ? QStringLiteral("=A= true")
                                                                    : QStringLiteral("=A= false"),
        QStringLiteral("A"), QStringLiteral("B"), v ? QStringLiteral("u(x)") : QStringLiteral("X"),
        v ? QStringLiteral("u(y)") : QStringLiteral("Y"),
        v ? QStringLiteral("u(z)") : QStringLiteral("Z") };
    Listing->Fill(header, World, v);
}

void TMainForm::DaonsTableDblClick()
{
    ListVelocities = !ListVelocities;
    ListGravons();
}

void TMainForm::ShowCanvas()
{
    const bool running = !World.StopFlag;
    // A refresh already set for the next frame takes this one's change along;
    // after every pass, even reading the clock would cost the run.
    if (running && ScreenTimer->isActive()) return;
    const qint64 frameMs = DrawingDue
        ? std::max<qint64>(ScreenFrameMs, TrailsFrameFactor * TrailsDrawingNs / 1000000)
        : ScreenFrameMs;
    if (!running || !ScreenClock.isValid() || ScreenClock.elapsed() >= frameMs) {
        FlushScreen();
        return;
    }
    if (!ScreenTimer->isActive())
        ScreenTimer->start(static_cast<int>(frameMs - ScreenClock.elapsed()));
}

void TMainForm::DrawDueGravons()
{
    if (!DrawingDue) return;
    DrawingDue = false;
    QElapsedTimer drawing;
    drawing.start();
    const std::optional<QRegion> before = MarkedRegion(Canvas);
    const std::vector<QRect> marksBefore = before ? Canvas.Marks : std::vector<QRect>();
    ::DrawGravons(Canvas, World, Camera, ShowNumbers, TrailsEnabled ? &Trails : nullptr);
    const std::optional<QRegion> after = MarkedRegion(Canvas);
    // The same marks in the same order are the same picture: a slow set
    // often moves by less than a pixel in a frame.
    if (!CanvasChange || !before || !after)
        CanvasChange.reset();
    else if (Canvas.Marks != marksBefore)
        *CanvasChange += *before + *after;
    TrailsDrawingNs = drawing.nsecsElapsed();
    PictureDrawn = true;
}

void TMainForm::FlushScreen()
{
    ScreenTimer->stop();
    DrawDueGravons();
    if (ListingDue) FillListing();
    RecordPicture();
    ScreenClock.start();
    if (CanvasChange)
        Form->ViewArea->update(*CanvasChange);
    else
        Form->ViewArea->update();
    CanvasChange = QRegion();
    Listing->Publish();
}

bool TMainForm::IsMenuShortcut(const QKeyEvent& key) const
{
    const QKeySequence pressed(key.keyCombination());
    const auto actions = findChildren<QAction*>();
    return std::any_of(actions.begin(), actions.end(), [&](const QAction* action) {
        return !action->shortcut().isEmpty() && action->shortcut() == pressed;
    });
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Paint requests of the window system (first show, uncover, resize)
    // arrive as expose events of the native window; our own refreshes of
    // the picture do not.
    if (!ExposeFilterInstalled && windowHandle()) {
        windowHandle()->installEventFilter(this);
        ExposeFilterInstalled = true;
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A run goes on until it is stopped; the program ends then. Only a run
    // that is going on holds the window: after a fault or a failed start-up
    // StopFlag is false with no run left to stop.
    if (ActiveRuns > 0) {
        CloseRequested = true;
        event->ignore();
        return;
    }
    // The program's end ends the film too; a failure says so first.
    if (Recording()) Guarded(this, [this] { StopRecording(); });
    QMainWindow::closeEvent(event);
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    // The window's default and cancel buttons, which Qt gives only to
    // dialogs. A focused button takes Enter itself.
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget());
            button && button != Form->Go) {
            button->click();
            return;
        }
        if (GoKindNow == TButtonKind::Ok && Form->Go->isEnabled()) {
            Form->Go->click();
            return;
        }
    } else if (key == Qt::Key_Escape && GoKindNow == TButtonKind::Cancel && Form->Go->isEnabled()) {
        Form->Go->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Expose:
        if (watched == windowHandle() && windowHandle()->isExposed()) {
            FitViewToFrame();
            Guarded(this, [this] { FormPaint(); });
        }
        break;
    case QEvent::Move:
        if (watched == windowHandle()) FitViewToFrame();
        break;
    case QEvent::Resize:
        if (watched == Form->Client) {
            PlaceClient();
            Guarded(this, [this] { FormResize(); });
        }
        break;
    case QEvent::KeyPress:
        // Tab leaves the memo as it leaves every field; so does Ctrl+Tab,
        // which would otherwise flip the page to Listing.
        if (const auto* key = static_cast<QKeyEvent*>(event); watched == Form->Comment
            && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && (key->modifiers() & Qt::ControlModifier)) {
            focusNextPrevChild(
                key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        break;
    case QEvent::ShortcutOverride:
        // The menu's shortcuts come before the text fields' own keys:
        // Ctrl+Left shifts the view, also while a field has the focus.
        if (IsMenuShortcut(*static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
