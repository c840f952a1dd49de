#include "MainForm.h"

#include "FloatingPoint.h"
#include "ui_MainForm.h"

#include <QAction>
#include <QSlider>

#include <array>

namespace {

struct TStepRow {
    long double AngleStep;
    long double ZoomStep;
};

// The track bar's positions 0 to 10.
constexpr std::array<TStepRow, 11> TrackBarSteps = { {
    { 0.0005L, 0.5L },
    { 0.001L, 1.0L },
    { 0.002L, 2.0L },
    { 0.003L, 3.0L },
    { 0.005L, 5.0L },
    { 0.01L, 7.0L },
    { 0.05L, 10.0L },
    { 0.1L, 15.0L },
    { 0.5L, 20.0L },
    { 1.0L, 30.0L },
    { 2.0L, 50.0L },
} };

constexpr long double CenterZoom = 120.0L;

} // namespace

void TMainForm::FormMouseDown(Qt::MouseButton button, int x, int y)
{
    if (button == Qt::RightButton) {
        RightDownX = x;
        RightDownY = y;
    } else if (button == Qt::LeftButton || button == Qt::MiddleButton) {
        LeftDownX = x;
        LeftDownY = y;
    }
}

void TMainForm::FormMouseUp(Qt::MouseButton button, int x, int y)
{
    TCamera& c = Camera;
    const bool right = button == Qt::RightButton;
    if (right) {
        c.DeltaPsi -= (static_cast<long double>(x) - RightDownX) * c.AngleStep;
        c.Zoom -= (static_cast<long double>(y) - RightDownY) * c.ZoomStep;
    } else if (button == Qt::LeftButton || button == Qt::MiddleButton) {
        c.DeltaPhi -= (static_cast<long double>(x) - LeftDownX) * c.AngleStep;
        c.DeltaTeta += (static_cast<long double>(y) - LeftDownY) * c.AngleStep;
    } else {
        return;
    }

    if (World.FigureMode) {
        DrawFigure();
    } else {
        if (right) {
            c.Psi += c.DeltaPsi;
        } else {
            c.Phi += c.DeltaPhi;
            c.Teta += c.DeltaTeta;
        }
        DrawGravons();
        c.DeltaTeta = c.DeltaPsi = c.DeltaPhi = 0.0L;
    }
    // With ShowSpin ticked the drag's increments stay for the timer: the
    // figure keeps turning.
    if (!Form->ShowSpin->isChecked()) c.DeltaTeta = c.DeltaPsi = c.DeltaPhi = 0.0L;
}

// The figure turns by all pending increments as it is drawn; the gravons
// are drawn from the angles, so the increment goes into its angle first.
void TMainForm::Turn(long double& delta, long double& angle, long double change)
{
    delta += change;
    if (World.FigureMode) {
        DrawFigure();
    } else {
        angle += delta;
        DrawGravons();
    }
    delta = 0.0L;
}

void TMainForm::DaoTetaClick()
{
    Turn(Camera.DeltaTeta, Camera.Teta, -Camera.AngleStep);
}

void TMainForm::DaoTeta1Click()
{
    Turn(Camera.DeltaTeta, Camera.Teta, Camera.AngleStep);
}

void TMainForm::DaoPsiClick()
{
    Turn(Camera.DeltaPsi, Camera.Psi, -Camera.AngleStep);
}

void TMainForm::DaoPsi1Click()
{
    Turn(Camera.DeltaPsi, Camera.Psi, Camera.AngleStep);
}

void TMainForm::DaoPhiClick()
{
    Turn(Camera.DeltaPhi, Camera.Phi, Camera.AngleStep);
}

void TMainForm::DaoPhi1Click()
{
    Turn(Camera.DeltaPhi, Camera.Phi, -Camera.AngleStep);
}

void TMainForm::DaoStopClick()
{
    Camera.DeltaTeta = Camera.DeltaPsi = Camera.DeltaPhi = 0.0L;
    RedrawView();
}

// Small zooms are divided rather than reduced, so they never reach zero.
void TMainForm::DaoBackClick()
{
    TCamera& c = Camera;
    if (c.Zoom >= 9.0L * c.ZoomStep) {
        c.Zoom = c.Zoom - 3.0L * c.ZoomStep;
    } else {
        // A zero step (start-up broke off before setting it) must not slip
        // an infinite zoom into the camera.
        ClearFloatingPointFaults();
        const long double zoom = c.Zoom / c.ZoomStep;
        RaiseIfFloatingPointFault();
        c.Zoom = zoom;
    }
    RedrawView();
}

void TMainForm::DaoForvardClick()
{
    Camera.Zoom = Camera.Zoom + 3.0L * Camera.ZoomStep;
    RedrawView();
}

void TMainForm::TrackBarChange()
{
    const int position = Form->TrackBar->value();
    if (position < 0 || position >= static_cast<int>(TrackBarSteps.size())) return;
    Camera.AngleStep = TrackBarSteps[static_cast<std::size_t>(position)].AngleStep;
    Camera.ZoomStep = TrackBarSteps[static_cast<std::size_t>(position)].ZoomStep;
}

// A checkable action has already flipped its tick when it reports the
// trigger; setting the tick from the flag keeps the two together however
// the handler was reached.
void TMainForm::ShowSpinClick()
{
    SpinEnabled = !SpinEnabled;
    Form->ShowSpin->setChecked(SpinEnabled);
}

void TMainForm::ShowNumbersOfPointsClick()
{
    ShowNumbers = !ShowNumbers;
    Form->ShowNumbersOfPoints->setChecked(ShowNumbers);
    RedrawView();
}

void TMainForm::ShowTrailsClick()
{
    TrailsEnabled = !TrailsEnabled;
    Form->ShowTrails->setChecked(TrailsEnabled);
    // A trail starts where the gravon is when the trails are switched on.
    ClearTrails(Trails);
    RedrawView();
}

void TMainForm::MoveToCenterClick()
{
    Camera.Zoom = CenterZoom;
    Camera.PanOffsetX = 0.0L;
    Camera.PanOffsetY = 0.0L;
    RedrawView();
}

void TMainForm::Left1Click()
{
    Camera.PanOffsetX -= Camera.PanStep;
    RedrawView();
}

void TMainForm::Right1Click()
{
    Camera.PanOffsetX += Camera.PanStep;
    RedrawView();
}

void TMainForm::Up1Click()
{
    Camera.PanOffsetY -= Camera.PanStep;
    RedrawView();
}

void TMainForm::Down1Click()
{
    Camera.PanOffsetY += Camera.PanStep;
    RedrawView();
}
