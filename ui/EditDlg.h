#pragma once

#include "ProgramState.h"

#include <QDialog>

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
};
