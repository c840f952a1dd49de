#include "Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

const QString UlvosFilter = QStringLiteral("Ulvos files (*.ulv)");
const QString PictureFilter = QStringLiteral("PNG pictures (*.png)");

QString ChooseFile(QWidget* parent, QFileDialog::AcceptMode mode,
    const QString& filter = UlvosFilter, const QString& suffix = QStringLiteral("ulv"))
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    // An open dialog that takes a name which does not exist, and a save
    // dialog that replaces without asking.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

TDialogs StandardDialogs()
{
    TDialogs d;
    d.ChooseOpenFile = [](QWidget* parent) { return ChooseFile(parent, QFileDialog::AcceptOpen); };
    d.ChooseSaveFile = [](QWidget* parent) { return ChooseFile(parent, QFileDialog::AcceptSave); };
    d.ChooseSavePicture = [](QWidget* parent) {
        return ChooseFile(parent, QFileDialog::AcceptSave, PictureFilter, QStringLiteral("png"));
    };
    d.Confirm = [](QWidget* parent, const QString& question) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), question,
            QMessageBox::Yes | QMessageBox::No, parent);
        return box.exec() == QMessageBox::Yes;
    };
    d.ShowInformation = [](QWidget* parent, const QString& text) {
        QMessageBox box(
            QMessageBox::Information, ApplicationTitle(), text, QMessageBox::Ok, parent);
        box.exec();
    };
    d.ShowError = [](QWidget* parent, const QString& text) {
        QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok, parent);
        box.exec();
    };
    return d;
}

QString ApplicationTitle()
{
    return QStringLiteral("The Kestrovane");
}

TDialogs& Dialogs()
{
    static TDialogs dialogs = StandardDialogs();
    return dialogs;
}

QString ErrorBoxText(const QString& message)
{
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + u'.';
}

void ShowErrorBox(QWidget* parent, const QString& message)
{
    Dialogs().ShowError(parent, ErrorBoxText(message));
}
