#include "GravonTableModel.h"

#include "NumberFields.h"
#include "NumberFormat.h"

#include "ExtendedReal.h"

#include <QApplication>
#include <QPalette>

TGravonTableModel::TGravonTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TGravonTableModel::Fill(const THeaderRow& header, const TGravonWorld& w, bool velocities)
{
    if (header != Header) {
        Header = header;
        HeaderStale = true;
    }
    const std::string separator = DecimalSeparator();
    const bool everyCell = separator != Separator;
    Separator = separator;
    // A cell is told to the views only when it changed: a run changes the
    // positions of the moving gravons, and repainting the rest for every
    // frame would take the run's time.
    for (int i = 1; i <= MaxGravonCount; ++i) {
        const bool present = i <= w.GravonCount && w.Present[i];
        const std::array<long double, ColumnCount> row
            = { 0.0L, w.A[i], w.B[i], velocities ? w.V[i] : w.X[i], velocities ? w.U[i] : w.Y[i],
                  velocities ? w.W[i] : w.Z[i] };
        const bool rowShown = present != Present[i];
        Present[i] = present;
        for (int c = 1; c < ColumnCount; ++c) {
            if (!everyCell && !rowShown && SameBits(row[c], Values[i][c])) continue;
            Values[i][c] = row[c];
            ChangedCells[static_cast<std::size_t>(i * ColumnCount + c)] = true;
            Stale = true;
        }
    }
}

void TGravonTableModel::Publish()
{
    if (!Stale && !HeaderStale) return;
    Stale = false;
    // The header row changes only with the mode or the annihilation switch.
    if (HeaderStale) {
        HeaderStale = false;
        emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    }
    // One cell at a time: views repaint a single changed cell alone, where a
    // range would repaint all they show.
    for (int i = 1; i <= MaxGravonCount; ++i)
        for (int c = 1; c < ColumnCount; ++c) {
            if (!ChangedCells[static_cast<std::size_t>(i * ColumnCount + c)]) continue;
            const QModelIndex cell = index(i - 1, c);
            emit dataChanged(cell, cell, { Qt::DisplayRole });
        }
    ChangedCells.reset();
}

QString TGravonTableModel::Cell(int column, int row) const
{
    // MaxGravonCount itself is a valid row here, because row 0 is the header and slots start at 1.
    if (column < 0 || column >= ColumnCount || row < 0 || row > MaxGravonCount) return {};
    if (row == 0) return Header[column];
    if (column == 0) return QString::number(row);
    if (!Present[row]) return {};
    return QString::fromStdString(FormatGeneral(Values[row][column], Separator));
}

int TGravonTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : MaxGravonCount;
}

int TGravonTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TGravonTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return Cell(index.column(), index.row() + 1);
    // The slot numbers form a fixed column, drawn like the header row.
    if (index.column() == 0) {
        if (role == Qt::BackgroundRole) return QApplication::palette().button();
        if (role == Qt::ForegroundRole) return QApplication::palette().buttonText();
    }
    return {};
}

Qt::ItemFlags TGravonTableModel::flags(const QModelIndex& index) const
{
    // A click on a header cell neither selects it nor makes it current.
    if (index.column() == 0) return Qt::NoItemFlags;
    return QAbstractTableModel::flags(index);
}

QVariant TGravonTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return Cell(section, 0);
    return QString::number(section + 1);
}
