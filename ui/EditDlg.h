#pragma once

#include "GravonTableModel.h"
#include "ProgramState.h"

#include <QDialog>

#include <array>
#include <utility>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The gravon editor: every slot's values and the run parameters, typed
// straight into the world. Created hidden at program start; File > New
// shows it modally.
class TEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit TEditDlg(TProgramState& state, QWidget* parent = nullptr);

    TProgramState& State;
    TGravonWorld& World;
    TDocumentState& Document;

    // The grid shows velocities instead of positions; kept between openings.
    bool EditListVelocities = false;

    // The run parameters.
    QLabel* LGlob = nullptr;
    QLineEdit* EditDT = nullptr;
    QLineEdit* EditAnn = nullptr;
    QCheckBox* YesAnn = nullptr;
    // The laws' potentials, display only.
    QLabel* PotentialVe = nullptr;
    QLabel* PotentialVp = nullptr;
    QLabel* PotentialVse = nullptr;
    QLabel* PotentialVsp = nullptr;
    // The shown slot: its number and its values.
    QLabel* NumberOfUlvo = nullptr;
    QLineEdit* EditA = nullptr;
    QLineEdit* EditB = nullptr;
    QLineEdit* EditX = nullptr;
    QLineEdit* EditY = nullptr;
    QLineEdit* EditZ = nullptr;
    QLineEdit* EditV = nullptr;
    QLineEdit* EditU = nullptr;
    QLineEdit* EditW = nullptr;
    QCheckBox* DaoTrue = nullptr;
    QPushButton* Submit = nullptr;
    QPushButton* Saveas = nullptr;
    // The overview of all slots.
    QTableView* DaonsTable = nullptr;
    TGravonTableModel* Listing = nullptr;
    QLineEdit* EditFileName = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Shows the world: the file name, slot 1, the run parameters, the grid.
    void RefreshFromWorld();
    void FillEditGrid();

    // The handlers.
    void DaonsTableSelectCell(int column, int row);
    void DaonsTableDblClick();
    void SubmitClick();
    void SaveasClick();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void ConnectHandlers();
    // The eight edits of a slot with the values they show, in storing order.
    using TSlotField = std::pair<QLineEdit*, TSlotReals TGravonWorld::*>;
    std::array<TSlotField, 8> SlotFields() const;
    // Shows slot k in the eight edits and the check box.
    void ShowSlot(int k);
    // Dt, AnnDistance and AnnEnabled from their fields.
    void TakeRunParameters();
    void WriteWorldTo(const QString& fileName);
};
