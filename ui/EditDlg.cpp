#include "EditDlg.h"

TEditDlg::TEditDlg(TProgramState& state, QWidget* parent)
    : QDialog(parent), State(state), World(state.World), Document(state.Document)
{
    setWindowTitle(QStringLiteral(" Editing of gravon's values"));
}
