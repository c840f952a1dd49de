#pragma once

#include "GravonTableModel.h"
#include "ProgramState.h"

#include <QDialog>

#include <array>
#include <memory>
#include <utility>

class QLineEdit;

namespace Ui {
class TEditDlg;
}

// The gravon editor: every slot's values and the run parameters, typed
// straight into the world. Created hidden at program start; File > New
// shows it modally.
class TEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit TEditDlg(TProgramState& state, QWidget* parent = nullptr);
    ~TEditDlg() override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    // The handlers, connected through the guard.
    void DaonsTableSelectCell(int column, int row);
    void DaonsTableDblClick();
    void SubmitClick();
    void SaveasClick();
    void OKBtnClick();

private:
    TGravonWorld& World;
    TDocumentState& Document;

    // The grid shows velocities instead of positions; kept between openings.
    bool EditListVelocities = false;

    // Shows the world: the file name, slot 1, the run parameters, the grid.
    void RefreshFromWorld();
    void FillEditGrid();

    // The sizes and fonts that the stand-in fonts need beyond the design.
    void FitToFonts();
    void ConnectHandlers();
    // The eight edits of a slot with the values they show, in storing order.
    using TSlotField = std::pair<QLineEdit*, TSlotReals TGravonWorld::*>;
    std::array<TSlotField, 8> SlotFields() const;
    // Shows slot k in the eight edits and the check box.
    void ShowSlot(int k);
    // Dt, AnnDistance and AnnEnabled from their fields.
    void TakeRunParameters();
    void WriteWorldTo(const QString& fileName);

    std::unique_ptr<Ui::TEditDlg> Form;
    TGravonTableModel* Listing = nullptr;
};
