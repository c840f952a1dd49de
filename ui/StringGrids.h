#pragma once

// Table views set up to behave as the design's string grids.

#include <functional>

class QTableView;

// A table view that behaves like a string grid: read-only cells of fixed
// size whose text starts at the left and is cut at the cell's edge, and a
// header row and slot-number column that are never selected or bolded.
void SetUpStringGrid(QTableView* grid, int columnWidth, int rowHeight);

// Calls the handler when the grid's cells or its header row are
// double-clicked.
void OnDoubleClick(QTableView* grid, std::function<void()> handler);
