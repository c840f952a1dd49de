#include "MainForm.h"

#include "Colours.h"
#include "Dialogs.h"
#include "GuardedHandler.h"
#include "NumberFields.h"
#include "PassThreads.h"
#include "RunLoop.h"
#include "Widgets.h"
#include "ui_MainForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

void TMainForm::SetGoKind(TButtonKind kind)
{
    GoKindNow = kind;
    Form->Go->setIcon(QApplication::style()->standardIcon(
        kind == TButtonKind::Ok ? QStyle::SP_DialogOkButton : QStyle::SP_DialogCancelButton));
}

void TMainForm::GoClick()
{
    const bool starting = World.StopFlag;
    // A run in the window is all its user waits for: it takes as many
    // threads as it may, up to 4. A bad KESTROVANE_THREADS is told before
    // anything changes.
    const int threads = starting ? PassThreadCount(std::nullopt, WindowThreadCount()) : 1;
    SetGoKind(starting ? TButtonKind::Cancel : TButtonKind::Ok);
    Form->Go->setText(starting ? QStringLiteral("Stop") : QStringLiteral("Go"));
    Form->ShapeRed->SetBrushColor(starting ? Red : Maroon);
    Form->ShapeLime->SetBrushColor(starting ? Green : Lime);
    World.StopFlag = !starting;
    Form->Images->setEnabled(!starting);
    Form->Null00->setEnabled(!starting);
    if (!starting) {
        // After a fault no run is left to return to; the stop ends here.
        CloseIfRequested();
        return;
    }
    Form->Null00->setText(QStringLiteral("0"));
    Form->Null00->SetCaptionColour(Maroon);

    // However the run ends, by a stop or a fault, the screen shows its
    // last pass.
    struct TRunScope {
        TMainForm& Window;
        explicit TRunScope(TMainForm& window)
            : Window(window)
        {
            ++Window.ActiveRuns;
        }
        ~TRunScope()
        {
            --Window.ActiveRuns;
            Window.FlushScreen();
        }
        TRunScope(const TRunScope&) = delete;
        TRunScope& operator=(const TRunScope&) = delete;
    };
    {
        TRunScope scope(*this);
        // The first pass answers at once what waits, a stop among it.
        PumpClock.invalidate();
        PassesBeforeLook = LastSlicePasses = SlicePasses = 0;
        RunLoop(
            World, World.TimeCount, [this] { AfterPass(); }, threads);
    }
    CloseIfRequested();
}

// A close asked for during a run takes effect once no run is left.
void TMainForm::CloseIfRequested()
{
    // A stop click handled inside a run finds StopFlag true but ActiveRuns at 1, so the window
    // stays open; the outer GoClick drops the count to 0 and closes it.
    if (!CloseRequested || !World.StopFlag || ActiveRuns > 0) return;
    CloseRequested = false;
    close();
}

void TMainForm::AfterPass()
{
    if (ShowTime) Form->LTime->SetCount(World.TimeCount);
    if (TrailsEnabled) RecordTrails(Trails, World);
    DrawGravons();
    if (Form->ShowList->isChecked()) ListGravons();
    // The clock is read some eight times a slice, by the count of passes the
    // last slice held: a small set's pass takes hardly longer than reading it.
    ++SlicePasses;
    if (--PassesBeforeLook > 0) return;
    PassesBeforeLook = std::max(1, LastSlicePasses / 8);
    if (PumpClock.isValid() && PumpClock.nsecsElapsed() < PumpSliceNs) return;
    QCoreApplication::processEvents();
    // Counted from the pumping's end, so that a long one, a frame's drawing,
    // still leaves the run its slice.
    PumpClock.start();
    LastSlicePasses = SlicePasses;
    SlicePasses = 0;
    PassesBeforeLook = std::max(1, LastSlicePasses / 8);
}

void TMainForm::EditDTExit()
{
    World.Dt = FieldNumber(Form->EditDT);
}

void TMainForm::Null00Click()
{
    if (World.FigureMode || !World.StopFlag) return;
    // Gravons are numbered from 1. Both the current and the New velocities are cleared, so no old
    // value remains in either set.
    for (int i = 1; i <= World.GravonCount; ++i) {
        World.V[i] = 0.0L;
        World.U[i] = 0.0L;
        World.W[i] = 0.0L;
        World.NewV[i] = 0.0L;
        World.NewU[i] = 0.0L;
        World.NewW[i] = 0.0L;
    }
    Form->Null00->setText(QStringLiteral("Yes Null"));
    Form->Null00->SetCaptionColour(Maroon);
    ListGravons();
    const QString chosen = Dialogs().ChooseSaveFile(this);
    if (chosen.isEmpty()) return;
    SaveSetAs(chosen);
}

void TMainForm::LTimeDblClick()
{
    ShowTime = !ShowTime;
}
