#include "Dialogs.h"

#include "PictureFile.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

const QString UlvosFilter = QStringLiteral("Ulvos files (*.ulv)");

// Every format Qt can write, then everything.
QStringList PictureFilters()
{
    QStringList patterns;
    for (const QByteArray& suffix : PictureSuffixes())
        patterns << QStringLiteral("*.") + QString::fromLatin1(suffix);
    return { QStringLiteral("Pictures (%1)").arg(patterns.join(u' ')),
        QStringLiteral("All files (*)") };
}

QString ChooseFile(QWidget* parent, QFileDialog::AcceptMode mode,
    const QStringList& filters = { UlvosFilter }, const QString& suffix = QStringLiteral("ulv"),
    const QString& title = {})
{
    QFileDialog dialog(parent);
    if (!title.isEmpty()) dialog.setWindowTitle(title);
    dialog.setAcceptMode(mode);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(suffix);
    // An open dialog that takes a name which does not exist, and a save
    // dialog that replaces without asking (the picture's export asks once
    // its name is complete).
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// The window manager draws a message box's title in its own font and cuts
// it when the box is narrower than the title and the frame's buttons. Qt
// sizes the box by its text, so a short message cut "The Kestrovane".
void FitTitle(QMessageBox& box)
{
    // The title-bar font of the usual X window managers, and the room their
    // frames take beside the title: its icon, three buttons and padding
    // (openbox needs 111 pixels; a few more spare).
    const QFont titleFont(QStringLiteral("Sans"), 8, QFont::Bold);
    constexpr int RoomForFrameButtons = 116;
    const int width
        = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + RoomForFrameButtons;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const QMargins margins = grid->contentsMargins();
    grid->addItem(new QSpacerItem(width - margins.left() - margins.right(), 0), grid->rowCount(), 0,
        1, grid->columnCount());
}

int ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
    const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, parent);
    FitTitle(box);
    return box.exec();
}

} // namespace

TDialogs StandardDialogs()
{
    TDialogs d;
    d.ChooseOpenFile = [](QWidget* parent) { return ChooseFile(parent, QFileDialog::AcceptOpen); };
    d.ChooseSaveFile = [](QWidget* parent) { return ChooseFile(parent, QFileDialog::AcceptSave); };
    d.ChooseSavePicture = [](QWidget* parent) {
        return ChooseFile(parent, QFileDialog::AcceptSave, PictureFilters(), QStringLiteral("png"),
            QStringLiteral("Export Picture"));
    };
    d.Confirm = [](QWidget* parent, const QString& question) {
        return ShowMessageBox(parent, QMessageBox::Question, QStringLiteral("Confirm"), question,
                   QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    };
    d.ShowInformation = [](QWidget* parent, const QString& text) {
        ShowMessageBox(parent, QMessageBox::Information, ApplicationTitle(), text, QMessageBox::Ok);
    };
    d.ShowError = [](QWidget* parent, const QString& text) {
        ShowMessageBox(parent, QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok);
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
    if (message.isEmpty() || message.back().unicode() <= u'.') return message;
    return message + u'.';
}

void ShowErrorBox(QWidget* parent, const QString& message)
{
    Dialogs().ShowError(parent, ErrorBoxText(message));
}
