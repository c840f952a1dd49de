#include "MainForm.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>

void TMainForm::SetGoKind(TButtonKind kind)
{
    GoKindNow = kind;
    Go->setIcon(QApplication::style()->standardIcon(
        kind == TButtonKind::Ok ? QStyle::SP_DialogOkButton : QStyle::SP_DialogCancelButton));
}

void TMainForm::GoClick() {}
void TMainForm::AfterPass() {}
void TMainForm::EditDTExit() {}
void TMainForm::Null00Click() {}
void TMainForm::LTimeDblClick() {}
