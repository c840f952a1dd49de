#include "MainForm.h"

#include "Colours.h"
#include "DesignFonts.h"
#include "Dialogs.h"
#include "Figures.h"
#include "NumericKeyFilter.h"
#include "Widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace {

// Design values of the window, in pixels.
constexpr int ClientWidth = 596;
constexpr int ClientHeight = 385;
constexpr int PanHeight = 182;
constexpr int Panel1Width = 243;
constexpr int PanBorder = 1;
constexpr int TimerInterval = 300;
// With trails each screen's drawing is waited for this many times as long
// as the last one took, so that drawing takes well under a tenth of a run.
constexpr qint64 TrailsFrameFactor = 15;

QFont BoldFont(int pointSize)
{
    QFont font = WindowFont();
    font.setPointSize(pointSize);
    font.setBold(true);
    return font;
}

} // namespace

template <class Handler>
auto TMainForm::Guard(Handler handler)
{
    return [this, handler] { Guarded(this, [&] { std::invoke(handler, this); }); };
}

TMainForm::TMainForm(TProgramState& state, QWidget* parent)
    : QMainWindow(parent)
    , State(state)
    , World(state.World)
    , Camera(state.Camera)
    , Document(state.Document)
{
    UseProgramResources();
    UseDesignFonts();
    setWindowTitle(QStringLiteral(" << The Kestrovane Kv48-5F5>>"));
    setWindowIcon(QIcon(QStringLiteral(":/kestrovane/kestrovane.png")));
    setFont(WindowFont());
    Canvas.Font = WindowFont();

    CreateMenu();
    CreateControls();
    ConnectHandlers();
    resize(ClientWidth, menuBar()->sizeHint().height() + ClientHeight);
    CenterOnScreen(this);
    // Lay the window out now: start-up reads the panel's place before the
    // window is first shown.
    layout()->activate();
    PlaceClient();
    ResizeCanvas(Canvas, frameGeometry().width(), Pan->y());
    Timer->start();

    Guarded(this, [this] { FormCreate(); });
}

TMainForm::~TMainForm() = default;

void TMainForm::SetDialogs(TEditDlg* editDlg, TAboutBox* aboutBox)
{
    EditDlg = editDlg;
    AboutBox = aboutBox;
}

void TMainForm::CreateMenu()
{
    auto item = [](QMenu* menu, const QString& caption, const QKeySequence& shortcut) {
        QAction* action = menu->addAction(caption);
        action->setShortcut(shortcut);
        return action;
    };

    File0 = menuBar()->addMenu(QStringLiteral("File"));
    New1 = item(File0, QStringLiteral("New"), Qt::Key_F2);
    Open1 = item(File0, QStringLiteral("Open"), Qt::Key_F3);
    Save1 = item(File0, QStringLiteral("Save"), Qt::CTRL | Qt::Key_S);
    Saveas1 = item(File0, QStringLiteral("Save As ..."), {});
    ExportPicture = item(File0, QStringLiteral("Export Picture"), {});
    File0->addSeparator();
    Exit1 = item(File0, QStringLiteral("Exit"), Qt::ALT | Qt::Key_X);

    View0 = menuBar()->addMenu(QStringLiteral("View"));
    Images = View0->addMenu(QStringLiteral("Show Images"));
    Daons1 = item(Images, QStringLiteral("Ulvos"), Qt::Key_F5);
    Spiral1 = item(Images, QStringLiteral("Spiral"), {});
    ShowSpin = item(View0, QStringLiteral("ShowSpin"), Qt::Key_F6);
    ShowSpin->setCheckable(true);
    ShowNumbersOfPoints = item(View0, QStringLiteral("Show Numbers of Points"), Qt::Key_F7);
    ShowNumbersOfPoints->setCheckable(true);
    ShowTrails = item(View0, QStringLiteral("Show Trails"), {});
    ShowTrails->setCheckable(true);
    MoveToCenter = item(View0, QStringLiteral("Move to center"), Qt::Key_F8);

    // Never shown in the menu bar; its shortcuts work through the window.
    Manager1 = new QMenu(QStringLiteral("Manager"), this);
    Left1 = item(Manager1, QStringLiteral("Left"), Qt::CTRL | Qt::Key_Left);
    Right1 = item(Manager1, QStringLiteral("Right"), Qt::CTRL | Qt::Key_Right);
    Up1 = item(Manager1, QStringLiteral("Up"), Qt::CTRL | Qt::Key_Up);
    Down1 = item(Manager1, QStringLiteral("Down"), Qt::CTRL | Qt::Key_Down);
    addActions({Left1, Right1, Up1, Down1});

    Help0 = menuBar()->addMenu(QStringLiteral("Help"));
    Help1 = item(Help0, QStringLiteral("English Help"), Qt::Key_F1);
    RusHelp = item(Help0, QStringLiteral("Russian Help"), Qt::CTRL | Qt::Key_F1);
    PolHelp = item(Help0, QStringLiteral("Poland Help"), Qt::SHIFT | Qt::Key_F1);
    About1 = item(Help0, QStringLiteral("About"), {});
}

void TMainForm::CreateControls()
{
    Client = new QWidget(this);
    setCentralWidget(Client);
    Client->installEventFilter(this);

    ViewArea = new TViewArea(Canvas.Image, Client);
    Bevel = new QFrame(Client);
    Bevel->setGeometry(0, 0, 4, 4);
    Bevel->hide();

    Pan = new QFrame(Client);
    Pan->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Pan->setLineWidth(PanBorder);
    Pan->setAutoFillBackground(true);

    PageControl = new QTabWidget(Pan);
    PageControl->setGeometry(2, 0, 349, 152);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    PageControl->addTab(TabSheet1, QStringLiteral("Listing"));
    PageControl->addTab(TabSheet2, QStringLiteral("Commentary"));

    Listing = new TGravonTableModel(this);
    DaonsTable = new QTableView(TabSheet1);
    DaonsTable->setModel(Listing);
    DaonsTable->setGeometry(-1, -2, 342, 125);
    SetUpStringGrid(DaonsTable, 52, 18);
    // Narrow margins, so that "=A= false" fits the designed column width.
    DaonsTable->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { padding: 0px 1px; }"));
    DaonsTable->viewport()->installEventFilter(this);
    DaonsTable->horizontalHeader()->viewport()->installEventFilter(this);

    Comment = new QPlainTextEdit(TabSheet2);
    Comment->setGeometry(0, 0, 341, 123);
    Comment->setPlainText(QStringLiteral("No Comment"));
    Comment->installEventFilter(this);

    FName = new QLineEdit(QStringLiteral("File Name"), Pan);
    FName->setGeometry(0, 153, 353, 21);
    FName->setFont(BoldFont(8));
    FName->setStyleSheet(QStringLiteral("QLineEdit { background: silver; color: blue; }"));
    FName->installEventFilter(this);

    Panel1 = new QFrame(Pan);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);

    RadioGroup1 = new QGroupBox(QStringLiteral("Formula"), Panel1);
    RadioGroup1->setGeometry(8, 0, 105, 105);
    auto radio = [this](const QString& caption, int top) {
        auto* button = new QRadioButton(caption, Panel1);
        button->move(16, top);
        button->adjustSize();
        return button;
    };
    EGravons = radio(QStringLiteral("E-Gravons"), 16);
    PGravons = radio(QStringLiteral("P-Gravons"), 32);
    SEGravons = radio(QStringLiteral("SE-Gravons"), 48);
    SPGravons = radio(QStringLiteral("SP-Gravons"), 64);
    AcceleratZero = radio(QStringLiteral("AcceleratZero"), 80);
    EGravons->setChecked(true);

    Label1 = new QLabel(QStringLiteral("Time:"), Panel1);
    Label1->setFont(BoldFont(10));
    Label1->setStyleSheet(QStringLiteral("color: navy;"));
    Label1->move(120, 8);
    Label1->adjustSize();
    LTime = new TTimeLabel(QStringLiteral("0"), Panel1);
    LTime->setFont(BoldFont(10));
    LTime->setGeometry(168, 8, 70, 18);

    ShowList = new QCheckBox(QStringLiteral("Show Listing"), Panel1);
    ShowList->move(120, 32);
    ShowList->adjustSize();
    ShowList->setChecked(true);

    DtLabel = new QLabel(QStringLiteral("dt ="), Panel1);
    DtLabel->move(120, 60);
    DtLabel->adjustSize();
    EditDT = new QLineEdit(QStringLiteral("0"), Panel1);
    EditDT->setGeometry(144, 56, 49, 21);
    EditDT->installEventFilter(this);
    KeyFilter = new TNumericKeyFilter(this);
    KeyFilter->InstallOn(EditDT);

    Null00 = new TCaptionButton(Panel1);
    Null00->setGeometry(200, 54, 25, 25);
    Null00->setText(QStringLiteral("0"));
    Null00->setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
    Null00->setToolTip(QStringLiteral("Make null of velocity"));

    TrackBar = new QSlider(Qt::Horizontal, Panel1);
    TrackBar->setGeometry(114, 81, 119, 33);
    TrackBar->setRange(0, 10);
    TrackBar->setPageStep(1);
    TrackBar->setTickPosition(QSlider::TicksBelow);
    TrackBar->setTickInterval(1);
    TrackBar->setValue(5);
    TrackBar->setToolTip(QStringLiteral("Amplitude"));

    ShapeLime = new TShape(Lime, Panel1);
    ShapeLime->setGeometry(150, 113, 19, 21);
    ShapeRed = new TShape(Maroon, Panel1);
    ShapeRed->setGeometry(174, 113, 19, 21);

    Go = new QPushButton(QStringLiteral("Go"), Panel1);
    Go->setGeometry(131, 140, 86, 29);
    Go->setEnabled(false);
    SetGoKind(TButtonKind::Ok);

    // The arrows stand for the symbol-font glyphs of the same directions.
    auto arrow = [this](const QString& glyph, int left, int top, int width, int points) {
        auto* button = new QToolButton(Panel1);
        button->setGeometry(left, top, width, 22);
        button->setText(glyph);
        QFont font = WindowFont();
        font.setPointSize(points);
        button->setFont(font);
        return button;
    };
    DaoBack = arrow(QStringLiteral("\u2B08"), 12, 107, 37, 14);
    DaoTeta = arrow(QStringLiteral("\u21E7"), 60, 107, 23, 14);
    DaoPsi = arrow(QStringLiteral("\u2B00"), 84, 107, 23, 14);
    DaoPhi = arrow(QStringLiteral("\u21E6"), 36, 131, 23, 12);
    DaoStop = arrow(QString(), 60, 131, 23, 14);
    DaoPhi1 = arrow(QStringLiteral("\u21E8"), 84, 131, 23, 12);
    DaoForvard = arrow(QStringLiteral("\u2B0B"), 12, 155, 37, 14);
    DaoTeta1 = arrow(QStringLiteral("\u21E9"), 60, 155, 23, 14);
    DaoPsi1 = arrow(QStringLiteral("\u2B03"), 84, 155, 23, 14);

    Timer = new QTimer(this);
    Timer->setInterval(TimerInterval);

    ScreenTimer = new QTimer(this);
    ScreenTimer->setSingleShot(true);
}

void TMainForm::ConnectHandlers()
{
    connect(New1, &QAction::triggered, this, Guard(&TMainForm::New1Click));
    connect(Open1, &QAction::triggered, this, Guard(&TMainForm::Open1Click));
    connect(Save1, &QAction::triggered, this, Guard(&TMainForm::Save1Click));
    connect(Saveas1, &QAction::triggered, this, Guard(&TMainForm::Saveas1Click));
    connect(ExportPicture, &QAction::triggered, this, Guard(&TMainForm::ExportPictureClick));
    connect(Exit1, &QAction::triggered, this, Guard(&TMainForm::Exit1Click));
    connect(Daons1, &QAction::triggered, this, Guard(&TMainForm::Daons1Click));
    connect(Spiral1, &QAction::triggered, this, Guard(&TMainForm::Spiral1Click));
    connect(ShowSpin, &QAction::triggered, this, Guard(&TMainForm::ShowSpinClick));
    connect(ShowNumbersOfPoints, &QAction::triggered, this,
        Guard(&TMainForm::ShowNumbersOfPointsClick));
    connect(ShowTrails, &QAction::triggered, this, Guard(&TMainForm::ShowTrailsClick));
    connect(MoveToCenter, &QAction::triggered, this, Guard(&TMainForm::MoveToCenterClick));
    connect(Left1, &QAction::triggered, this, Guard(&TMainForm::Left1Click));
    connect(Right1, &QAction::triggered, this, Guard(&TMainForm::Right1Click));
    connect(Up1, &QAction::triggered, this, Guard(&TMainForm::Up1Click));
    connect(Down1, &QAction::triggered, this, Guard(&TMainForm::Down1Click));
    connect(Help1, &QAction::triggered, this, Guard(&TMainForm::Help1Click));
    connect(RusHelp, &QAction::triggered, this, Guard(&TMainForm::RusHelpClick));
    connect(PolHelp, &QAction::triggered, this, Guard(&TMainForm::PolHelpClick));
    connect(About1, &QAction::triggered, this, Guard(&TMainForm::About1Click));

    const std::pair<QRadioButton*, TGravonLaw> laws[] = {{EGravons, TGravonLaw::EGravons},
        {PGravons, TGravonLaw::PGravons}, {SEGravons, TGravonLaw::SEGravons},
        {SPGravons, TGravonLaw::SPGravons}, {AcceleratZero, TGravonLaw::AcceleratZero}};
    for (const auto& [button, law] : laws) {
        connect(button, &QRadioButton::toggled, this, [this, law = law](bool on) {
            if (on)
                World.Law = law;
        });
    }

    connect(DaoTeta, &QToolButton::clicked, this, Guard(&TMainForm::DaoTetaClick));
    connect(DaoTeta1, &QToolButton::clicked, this, Guard(&TMainForm::DaoTeta1Click));
    connect(DaoPsi, &QToolButton::clicked, this, Guard(&TMainForm::DaoPsiClick));
    connect(DaoPsi1, &QToolButton::clicked, this, Guard(&TMainForm::DaoPsi1Click));
    connect(DaoPhi, &QToolButton::clicked, this, Guard(&TMainForm::DaoPhiClick));
    connect(DaoPhi1, &QToolButton::clicked, this, Guard(&TMainForm::DaoPhi1Click));
    connect(DaoStop, &QToolButton::clicked, this, Guard(&TMainForm::DaoStopClick));
    connect(DaoBack, &QToolButton::clicked, this, Guard(&TMainForm::DaoBackClick));
    connect(DaoForvard, &QToolButton::clicked, this, Guard(&TMainForm::DaoForvardClick));
    connect(TrackBar, &QSlider::valueChanged, this, Guard(&TMainForm::TrackBarChange));
    connect(Go, &QPushButton::clicked, this, Guard(&TMainForm::GoClick));
    connect(Null00, &QToolButton::clicked, this, Guard(&TMainForm::Null00Click));
    connect(LTime, &TTimeLabel::DoubleClicked, this, Guard(&TMainForm::LTimeDblClick));
    connect(Comment, &QPlainTextEdit::textChanged, this, Guard(&TMainForm::CommentChange));
    connect(Timer, &QTimer::timeout, this, Guard(&TMainForm::TimerTimer));
    connect(ScreenTimer, &QTimer::timeout, this, &TMainForm::FlushScreen);
    connect(ViewArea, &TViewArea::MousePressed, this, [this](Qt::MouseButton b, int x, int y) {
        Guarded(this, [&] { FormMouseDown(b, x, y); });
    });
    connect(ViewArea, &TViewArea::MouseReleased, this, [this](Qt::MouseButton b, int x, int y) {
        Guarded(this, [&] { FormMouseUp(b, x, y); });
    });
}

// Pan keeps its height at the bottom and Panel1 its width at Pan's right;
// the view area is what lies above.
void TMainForm::PlaceClient()
{
    const int width = Client->width();
    const int panTop = std::max(0, Client->height() - PanHeight);
    ViewArea->setGeometry(0, 0, width, panTop);
    Pan->setGeometry(0, panTop, width, PanHeight);
    Panel1->setGeometry(std::max(0, width - PanBorder - Panel1Width), PanBorder, Panel1Width,
        PanHeight - 2 * PanBorder);
}

void TMainForm::FormCreate()
{
    UpdateViewCenter(Camera, frameGeometry().width(), Pan->y());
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
    UpdateViewCenter(Camera, frameGeometry().width(), Pan->y());
    // Below 35 pixels the computed sizes would go negative; they stop at 0.
    const int l = Panel1->x();
    auto atLeastZero = [](int v) { return std::max(0, v); };
    FName->resize(atLeastZero(l - 2), FName->height());
    Comment->resize(Comment->width(), atLeastZero(PageControl->height() - 29));
    Comment->resize(atLeastZero(l - 2), Comment->height());
    PageControl->resize(atLeastZero(l - 5), PageControl->height());
    DaonsTable->resize(atLeastZero(l - 7), DaonsTable->height());
    DaonsTable->horizontalHeader()->setDefaultSectionSize(std::max(1, (l - 35) / 6));
    ResizeCanvas(Canvas, frameGeometry().width(), Pan->y());
    RedrawView();
}

void TMainForm::Exit1Click()
{
    close();
}

void TMainForm::FormPaint()
{
    UpdateViewCenter(Camera, frameGeometry().width(), Pan->y());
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
    if (SpinEnabled)
        RedrawView();
}

void TMainForm::ClearView()
{
    ::ClearView(Canvas);
    ShowCanvas();
}

void TMainForm::DrawGravons()
{
    // A drawing with trails costs many passes; during a run it waits for
    // the screen's next frame.
    if (TrailsEnabled && !World.StopFlag) {
        DrawingDue = true;
        ShowCanvas();
        return;
    }
    DrawingDue = false;
    ::DrawGravons(Canvas, World, Camera, ShowNumbers, TrailsEnabled ? &Trails : nullptr);
    ShowCanvas();
}

void TMainForm::DrawFigure()
{
    DrawingDue = false;
    ::DrawFigure(Canvas, World, Camera, FigureKind, ShowNumbers);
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
    const bool v = ListVelocities;
    const TGravonTableModel::THeaderRow header = {
        World.AnnEnabled ? QStringLiteral("=A= true") : QStringLiteral("=A= false"),
        QStringLiteral("A"), QStringLiteral("B"),
        v ? QStringLiteral("u(x)") : QStringLiteral("X"),
        v ? QStringLiteral("u(y)") : QStringLiteral("Y"),
        v ? QStringLiteral("u(z)") : QStringLiteral("Z")};
    Listing->Fill(header, World, v);
    ShowCanvas();
}

void TMainForm::DaonsTableDblClick()
{
    ListVelocities = !ListVelocities;
    ListGravons();
}

void TMainForm::ShowCanvas()
{
    const bool running = !World.StopFlag;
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

void TMainForm::FlushScreen()
{
    ScreenTimer->stop();
    if (DrawingDue) {
        DrawingDue = false;
        QElapsedTimer drawing;
        drawing.start();
        ::DrawGravons(Canvas, World, Camera, ShowNumbers, TrailsEnabled ? &Trails : nullptr);
        TrailsDrawingNs = drawing.nsecsElapsed();
    }
    ScreenClock.start();
    ViewArea->update();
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
    QMainWindow::closeEvent(event);
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    // The window's default and cancel buttons, which Qt gives only to
    // dialogs. A focused button takes Enter itself.
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget()); button && button != Go) {
            button->click();
            return;
        }
        if (GoKindNow == TButtonKind::Ok && Go->isEnabled()) {
            Go->click();
            return;
        }
    } else if (key == Qt::Key_Escape && GoKindNow == TButtonKind::Cancel && Go->isEnabled()) {
        Go->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Expose:
        if (watched == windowHandle() && windowHandle()->isExposed())
            Guarded(this, [this] { FormPaint(); });
        break;
    case QEvent::Resize:
        if (watched == Client) {
            PlaceClient();
            Guarded(this, [this] { FormResize(); });
        }
        break;
    case QEvent::FocusOut:
        // Leaving a field means moving to another control of this window,
        // not the window losing activation or a menu opening.
        if (const auto reason = static_cast<QFocusEvent*>(event)->reason();
            reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (watched == EditDT)
            Guarded(this, [this] { EditDTExit(); });
        else if (watched == Comment)
            Guarded(this, [this] { CommentExit(); });
        break;
    case QEvent::ShortcutOverride:
        // The menu's shortcuts come before the text fields' own keys:
        // Ctrl+Left shifts the view, also while a field has the focus.
        if (IsMenuShortcut(*static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == DaonsTable->viewport()
            || watched == DaonsTable->horizontalHeader()->viewport())
            Guarded(this, [this] { DaonsTableDblClick(); });
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
