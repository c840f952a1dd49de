#include "Dialogs.h"

#include "PictureFile.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTimer>
#include <QWindow>

namespace {

// How long a box waits for the window it stands over to be mapped, and how
// often it looks.
constexpr int MappingWaitMs = 2000;
constexpr int MappingPollMs = 10;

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

const QString FilmFilter = QStringLiteral("Films (*.mp4 *.webm *.mkv)");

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

int ShowMessageBox(QWidget* asking, QMessageBox::Icon icon, const QString& title,
    const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, MessageBoxOwner(asking));
    FitTitle(box, QFontDatabase::systemFont(QFontDatabase::TitleFont));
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
    d.ChooseSaveFilm = [](QWidget* parent) {
        return ChooseFile(parent, QFileDialog::AcceptSave, { FilmFilter }, QStringLiteral("mp4"),
            QStringLiteral("Record Film"));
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

// The frame draws a message box's title in the window system's font and cuts
// it when the box is narrower than the title and the frame's buttons; Qt
// sizes the box by its text only.
void FitTitle(QMessageBox& box, const QFont& titleFont)
{
    // Frames draw the title in bold or a little larger than the title font
    // Qt reports (Qt's own frames on Wayland at 14 pixels), and beside it an
    // icon, three buttons and padding, each about as wide as the bar is high;
    // some centre the title on the whole bar, so that room counts twice.
    QFont bold = titleFont;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int width = metrics.horizontalAdvance(box.windowTitle()) * 5 / 4 + 10 * metrics.height();
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const QMargins margins = grid->contentsMargins();
    grid->addItem(new QSpacerItem(width - margins.left() - margins.right(), 0), grid->rowCount(), 0,
        1, grid->columnCount());
}

QWidget* MessageBoxOwner(QWidget* asking)
{
    QWidget* owner = asking ? asking->window() : nullptr;
    if (!owner || !owner->isVisible()) {
        owner = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow*>(window)) owner = window;
        }
        if (!owner) return nullptr;
        // An error at start comes before the window's first show.
        if (!owner->isVisible()) owner->show();
    }
    // A window manager that places a box over its parent (openbox does;
    // weston places every window at random) can do so only once the parent
    // is mapped, which takes a few of its frames.
    QWindow* handle = owner->windowHandle();
    if (handle && !handle->isExposed()) {
        QDeadlineTimer deadline(MappingWaitMs);
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (handle->isExposed() || deadline.hasExpired()) loop.quit();
        });
        poll.start(MappingPollMs);
        loop.exec();
    }
    return owner;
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
