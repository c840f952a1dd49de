#pragma once

#include "World.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <bitset>
#include <string>

// A gravon table the way a string grid shows it: row 0 holds the headers,
// column 0 the slot numbers, columns 1 to 5 A, B and three coordinates of
// each present slot; the slot numbers are a fixed column, which takes no
// clicks. Fill takes a snapshot of the values, which the grid
// formats only for the cells it shows, so a refill after every pass costs
// little. The grid shows what the last Fill listed, not the live world.
class TGravonTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 6;
    using THeaderRow = std::array<QString, ColumnCount>;

    explicit TGravonTableModel(QObject* parent = nullptr);

    // Copies the header row and, per slot, A, B and the positions or the
    // velocities. The views learn of it at the next Publish.
    void Fill(const THeaderRow& header, const TGravonWorld& w, bool velocities);
    // Tells the views that the contents changed since the last Publish.
    void Publish();

    // The text of a cell by column and row, row 0 being the header row.
    QString Cell(int column, int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    THeaderRow Header;
    TSlotFlags Present {};
    std::array<std::array<long double, ColumnCount>, MaxGravonCount + 1> Values {};
    std::string Separator = ".";
    // The cells filled since the last Publish whose value changed, by
    // row * ColumnCount + column.
    std::bitset<(MaxGravonCount + 1) * ColumnCount> ChangedCells;
    bool Stale = false;
    bool HeaderStale = false;
};
