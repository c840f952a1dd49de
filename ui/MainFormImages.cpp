#include "MainForm.h"

void TMainForm::Daons1Click() {}
void TMainForm::Spiral1Click() {}
