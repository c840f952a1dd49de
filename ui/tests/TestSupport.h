#pragma once

#include "Dialogs.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Answers the program's dialogs in place of a user and records what they
// said. The real dialogs come back when it goes out of scope.
struct TDialogScript {
    QStringList Errors;
    QStringList Informations;
    QStringList Questions;
    // Answers of the file dialogs, first in first out; none left means
    // the user cancels.
    QStringList OpenAnswers;
    QStringList SaveAnswers;
    QStringList PictureAnswers;
    bool ConfirmAnswer = false;

    TDialogScript()
    {
        TDialogs& d = Dialogs();
        d.ChooseOpenFile = [this](QWidget*) { return Next(OpenAnswers); };
        d.ChooseSaveFile = [this](QWidget*) { return Next(SaveAnswers); };
        d.ChooseSavePicture = [this](QWidget*) { return Next(PictureAnswers); };
        d.Confirm = [this](QWidget*, const QString& q) {
            Questions << q;
            return ConfirmAnswer;
        };
        d.ShowInformation = [this](QWidget*, const QString& t) { Informations << t; };
        d.ShowError = [this](QWidget*, const QString& t) { Errors << t; };
    }
    ~TDialogScript() { Dialogs() = StandardDialogs(); }
    TDialogScript(const TDialogScript&) = delete;
    TDialogScript& operator=(const TDialogScript&) = delete;

private:
    static QString Next(QStringList& answers)
    {
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

// Call first in a test program's initTestCase: the start file then lives in
// Qt's test folder, never in the user's own configuration.
inline void UseTestConfiguration()
{
    QStandardPaths::setTestModeEnabled(true);
}
