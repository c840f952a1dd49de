#include "MainForm.h"

void TMainForm::FormMouseDown(Qt::MouseButton, int, int) {}
void TMainForm::FormMouseUp(Qt::MouseButton, int, int) {}
void TMainForm::Turn(long double&, long double&) {}
void TMainForm::DaoTetaClick() {}
void TMainForm::DaoTeta1Click() {}
void TMainForm::DaoPsiClick() {}
void TMainForm::DaoPsi1Click() {}
void TMainForm::DaoPhiClick() {}
void TMainForm::DaoPhi1Click() {}
void TMainForm::DaoStopClick() {}
void TMainForm::DaoBackClick() {}
void TMainForm::DaoForvardClick() {}
void TMainForm::TrackBarChange() {}
void TMainForm::ShowSpinClick() {}
void TMainForm::ShowNumbersOfPointsClick() {}
void TMainForm::MoveToCenterClick() {}
void TMainForm::Left1Click() {}
void TMainForm::Right1Click() {}
void TMainForm::Up1Click() {}
void TMainForm::Down1Click() {}
