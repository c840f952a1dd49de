#include "GravonTableModel.h"

#include "NumberFields.h"
#include "NumberFormat.h"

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
    Separator = DecimalSeparator();
    for (int i = 1; i <= MaxGravonCount; ++i) {
        Present[i] = i <= w.GravonCount && w.Present[i];
        auto& row = Values[i];
        row[1] = w.A[i];
        row[2] = w.B[i];
        row[3] = velocities ? w.V[i] : w.X[i];
        row[4] = velocities ? w.U[i] : w.Y[i];
        row[5] = velocities ? w.W[i] : w.Z[i];
    }
    Stale = true;
}

void TGravonTableModel::Publish()
{
    if (!Stale) return;
    Stale = false;
    // The header row changes only with the mode or the annihilation switch.
    if (HeaderStale) {
        HeaderStale = false;
        emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    }
    emit dataChanged(index(0, 0), index(MaxGravonCount - 1, ColumnCount - 1), { Qt::DisplayRole });
}

QString TGravonTableModel::Cell(int column, int row) const
{
    if (column < 0 || column >= ColumnCount || row < 0 || row > MaxGravonCount) return {};
    if (row == 0) return Header[column];
    if (column == 0) return QString::number(row);
    if (!Present[row]) return {};
    return QString::fromStdString(FormatGeneral(Values[row][column], Separator));
}

int TGravonTableModel::rowCount(const QModelIndex& parent) const
{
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
