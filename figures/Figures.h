#pragma once

#include "Camera.h"
#include "SceneDrawing.h"
#include "World.h"

#include <vector>

constexpr int SpiralFigureKind = 1;
constexpr int SpiralPointCount = 19;
constexpr int EasySquareCount = 4;

// One line of the wireframe, between two of its points, in drawing order.
struct TFigureSegment {
    int From;
    int To;
    bool White;
};

// The spiral's pen path, move by move, as the lines it draws.
const std::vector<TFigureSegment>& SpiralSegments();

// In figure mode: the spiral of tetrahedra into FigureX/Y/Z 1 to 19 (all
// other entries 0). Otherwise: the easy square into gravon slots 1 to 4.
void BuildFigure(TGravonWorld& w, int figureKind);

// Turns points 1 to count in place by the rotation matrix and projects them.
void ProjectFigure(TGravonWorld& w, TCamera& camera, int count);

// Builds the matrix from the pending increments, clears the view, turns the
// figure once more and draws its wireframe, with point numbers if asked.
void DrawFigure(
    TViewCanvas& canvas, TGravonWorld& w, TCamera& camera, int figureKind, bool showNumbers);
