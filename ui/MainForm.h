#pragma once

#include "GravonTableModel.h"
#include "ProgramState.h"
#include "SceneDrawing.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <cstdint>
#include <memory>
#include <optional>

class QTimer;
class TAboutBox;
class TFilmWriter;
class TEditDlg;
class THelpWindow;
struct TGravonFileRecord;

namespace Ui {
class TMainForm;
}

// The two looks of the Go button: OK (the window's default button, Enter
// presses it) and Cancel (the window's cancel button, Escape presses it).
enum class TButtonKind { Ok, Cancel };

// The program's main window: the view area, the listing and commentary, the
// run and view controls and the menu. Its handlers are named after the
// control and the event; they are spread over the MainForm*.cpp files by
// subject.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(TProgramState& state, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The dialogs created after the main window; New and About show them.
    void SetDialogs(TEditDlg* editDlg, TAboutBox* aboutBox);

    TProgramState& State;
    TGravonWorld& World;
    TCamera& Camera;
    TDocumentState& Document;

    // Flags of the view and the listing.
    int FigureKind = 0;
    bool ShowNumbers = false;
    bool SpinEnabled = false;
    bool TrailsEnabled = false;
    bool ListVelocities = false;
    bool ShowTime = false;

    // Last presses in the view area, per button.
    std::int32_t LeftDownX = 0, LeftDownY = 0;
    std::int32_t RightDownX = 0, RightDownY = 0;

    // The view area's picture, and the trails drawn on it when shown.
    TViewCanvas Canvas;
    TTrails Trails;

    TEditDlg* EditDlg = nullptr;
    TAboutBox* AboutBox = nullptr;

    // Drawing and listing, on the canvas and the grid.
    void ClearView();
    void DrawGravons();
    void DrawFigure();
    void RedrawView();
    void ListGravons();
    // Shows the canvas and the listing on the screen. During a run the
    // screen is refreshed no more often than it can show; the canvas and
    // the listing themselves are always current.
    void ShowCanvas();
    void FlushScreen();
    // What a run left due: the drawing and the listing of the gravons.
    void DrawDueGravons();
    void FillListing();

    // File > Record Film: while Film is open, every picture that the view
    // shows is its next frame, until Stop Recording or the program's end.
    std::unique_ptr<TFilmWriter> Film;
    QString FilmName;
    bool Recording() const { return Film != nullptr; }

    // Document steps. LoadStartSet tells whether the start file named a
    // set that loaded.
    bool LoadStartSet();
    // The set named on the command line, brought in as Open brings a set,
    // through the standard error box.
    void OpenCommandLineSet(const QString& name);

    // Run steps.
    void AfterPass();
    // How long a run goes on between two pumpings of the window's events:
    // far below what a user or the screen notices (a frame is 16 ms), far
    // above the cost of one pumping, which after every pass of a small set
    // took a tenth of the run. At 0 the events are pumped after every pass.
    qint64 PumpSliceNs = 1000000;
    void SetGoKind(TButtonKind kind);
    TButtonKind GoKind() const { return GoKindNow; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // The handlers, named after the control and the event; connected through
    // the guard, so that a failure ends in the standard error box.
    void FormCreate();
    void FormPaint();
    void FormResize();
    void FormMouseDown(Qt::MouseButton button, int x, int y);
    void FormMouseUp(Qt::MouseButton button, int x, int y);
    void TimerTimer();
    void DaoTetaClick();
    void DaoTeta1Click();
    void DaoPsiClick();
    void DaoPsi1Click();
    void DaoPhiClick();
    void DaoPhi1Click();
    void DaoStopClick();
    void DaoBackClick();
    void DaoForvardClick();
    void TrackBarChange();
    void GoClick();
    void EditDTExit();
    void Null00Click();
    void LTimeDblClick();
    void DaonsTableDblClick();
    void CommentChange();
    void CommentExit();
    void New1Click();
    void Open1Click();
    void Save1Click();
    void Saveas1Click();
    void ExportPictureClick();
    void RecordFilmClick();
    void Exit1Click();
    void Daons1Click();
    void Spiral1Click();
    void ShowSpinClick();
    void ShowNumbersOfPointsClick();
    void ShowTrailsClick();
    void MoveToCenterClick();
    void Left1Click();
    void Right1Click();
    void Up1Click();
    void Down1Click();
    void Help1Click();
    void RusHelpClick();
    void PolHelpClick();
    void About1Click();

private:
    // The window's controls and menu, as MainForm.ui designs them.
    std::unique_ptr<Ui::TMainForm> Form;
    // The listing's rows, shown by DaonsTable.
    TGravonTableModel* Listing = nullptr;
    QTimer* Timer = nullptr;

    void SetUpControls();
    void ConnectHandlers();
    void ShowRunLamps(bool running);
    void PlaceClient();
    void FitOnScreen();
    void FitViewToFrame();
    void FocusMoved(QWidget* now);
    bool IsMenuShortcut(const QKeyEvent& key) const;
    // The step of the six rotation buttons: the change goes into the
    // increment, which turns the view once and is cleared.
    void Turn(long double& delta, long double& angle, long double change);

    // Document steps shared by start-up, the File commands, the sample
    // structures and the zero-velocity button.
    bool ReadStartFile();
    void CreateStartFile() const;
    bool LoadCurrentSet();
    void LoadCommentary();
    void EnterGravonMode();
    void TakeOpenedSet(const TGravonFileRecord& record);
    void ShowLoadedSet();
    void SaveSetAs(const QString& name);
    void ShowDt();
    // Runs of GoClick still on the stack: a stop click handled in a run's
    // message pumping can start a new run inside it.
    int ActiveRuns = 0;
    void CloseIfRequested();
    // Since the run last pumped the window's events, the passes since, and
    // those between the two pumpings before; see AfterPass.
    QElapsedTimer PumpClock;
    int SlicePasses = 0, LastSlicePasses = 0, PassesBeforeLook = 0;

    // The memo or the dt field while the focus is in it, or was last in it
    // and went to no other control since: such a field is not left yet.
    QWidget* FieldInUse = nullptr;
    QMetaObject::Connection FocusWatch;
    // Made at the first F1; the window owns it.
    THelpWindow* HelpWindow = nullptr;
    TButtonKind GoKindNow = TButtonKind::Ok;
    bool CloseRequested = false;
    bool ExposeFilterInstalled = false;
    // Throttles the screen during runs; see ShowCanvas.
    QElapsedTimer ScreenClock;
    QTimer* ScreenTimer = nullptr;
    // During a run the gravons are drawn and listed when the screen shows
    // them, not after every pass, which would cost a tenth of the run; set
    // while such a drawing or listing is due.
    bool DrawingDue = false;
    bool ListingDue = false;
    // How long the last such drawing took.
    qint64 TrailsDrawingNs = 0;
    // Where the canvas differs from what the view area last showed, when
    // that is known: a run's frame then repaints the few pixels its gravons
    // left and reached, not the whole area, which the window system would
    // copy for every frame while the run waits. Nothing when unknown.
    std::optional<QRegion> CanvasChange;
    // Set by every drawing, cleared by the frame that records it.
    bool PictureDrawn = false;
    void RecordPicture();
    // Ends the film; throws as TFilmWriter::Finish does.
    void StopRecording();
    // The menu item and the caption say whether a film is being recorded.
    void ShowRecording();
};
