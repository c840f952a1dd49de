/*
 * Checks the about box, the lookup of the help files, the placing of the help window and the text
 * of the English help page. Tests that need the whole program call Start() and then send keys,
 * clicks and menu actions to the real main window; the others build a lone TAboutBox, read the
 * page from the resources or call the free functions with temporary folders and rectangles.
 * Script, Started, AboutBox and Form are shared by the tests but renewed around each one, and Form
 * and AboutBox are null until Start() has run. Expected wording is largely read from live widgets,
 * so page and program have to change together.
 */
#include "AboutBox.h"
#include "HelpWindow.h"
#include "MainForm.h"
#include "TestSupport.h"
#include "WindowFixture.h"
#include "WindowPlacing.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>
#include <QtWidgets>

#include <memory>

namespace {

// Takes the place of the system's viewer for file addresses.
class TViewerStandIn : public QObject {
    Q_OBJECT
public:
    // In order of arrival, so a comparison with a whole list also shows an address opened twice.
    QList<QUrl> Opened;

public slots:
    // Called by name: setUrlHandler() is given the string "Open", so this must stay a slot taking
    // a QUrl, and a new name has to be changed in those strings too.
    void Open(const QUrl& url) { Opened << url; }
};

// Makes an empty file, or empties one that is there; the folder must exist already. Being empty is
// enough, as the lookups under test are expected to go by the file's presence. A failure ends the
// whole test program, since QVERIFY in a helper would only leave the helper.
void MakeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
}

// Every item of the menu and its submenus.
QList<QAction*> ItemsOf(const QMenu& menu)
{
    // An item that opens a submenu is listed itself, directly before the items of that submenu, so
    // it counts towards the total and its text is checked like the others.
    QList<QAction*> items;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        items << action;
        if (action->menu()) items << ItemsOf(*action->menu());
    }
    return items;
}

} // namespace

class AboutHelpTest : public QObject {
    Q_OBJECT

private:
    // Made in init(), before any window, and kept until both windows are gone.
    std::unique_ptr<TDialogScript> Script;
    std::unique_ptr<TWindow> Started;
    std::unique_ptr<TAboutBox> AboutBox;
    // Not owned: it points into Started and is valid only from Start() to cleanup().
    TMainForm* Form = nullptr;

    // The windows as main() makes them, the main window shown and active.
    void Start()
    {
        // The main window is made hidden, so that it has its AboutBox pointer before it is shown
        // and can get any input.
        Started = std::make_unique<TWindow>(TWindow::FirstStart(TShown::No));
        Form = Started->Form.get();
        AboutBox = std::make_unique<TAboutBox>(Form);
        Form->AboutBox = AboutBox.get();
        Started->Show(TShown::Active);
    }

    // Opens the English help; its frame, or an empty one when it did not show.
    QRect EnglishHelpFrame()
    {
        QTest::keyClick(Form, Qt::Key_F1);
        THelpWindow* help = Form->findChild<THelpWindow*>();
        if (!help || !QTest::qWaitForWindowExposed(help)) return {};
        return help->frameGeometry();
    }

    // The spy must have been made before the box was closed. A count of 1 also rules out a closing
    // that reports itself twice. A failed check here only returns to the caller, so callers make
    // this their last step.
    void ExpectClosed(const QSignalSpy& finished, int result)
    {
        QVERIFY(!AboutBox->isVisible());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(AboutBox->result(), result);
    }

private slots:
    void initTestCase() { UseTestConfiguration(); }
    // Qt Test calls init() and cleanup() around each row of a data-driven test too, so no row sees
    // the messages or windows of the row before.
    void init() { Script = std::make_unique<TDialogScript>(); }
    void cleanup()
    {
        // The box was constructed with Form, which Started owns, so the box goes first. A child
        // that its parent deletes while a unique_ptr still holds it would be deleted twice.
        AboutBox.reset();
        Started.reset();
        Script.reset();
    }

    void aboutBoxLayout();
    void aboutBoxLabels_data();
    void aboutBoxLabels();
    void aboutBoxVersionIsTheReleasedOne();
    void aboutBoxPictures();
    void aboutBoxClosesWithOkByKey_data();
    void aboutBoxClosesWithOkByKey();
    void aboutBoxClosesWithOkByItsButton();
    void aboutBoxClosesByTheCloseBox();
    void aboutBoxEscapeLeavesItOpen();
    void aboutItemShowsTheBoxModally();
    void helpFileLookup_data();
    void helpFileLookup();
    void helpFolderOfAnInstalledProgram_data();
    void helpFolderOfAnInstalledProgram();
    void presentHelpFileGoesToTheViewer();
    void missingHelpFileIsReported_data();
    void missingHelpFileIsReported();
    void englishHelpOpensItsWindowOnce();
    void helpCoversTheLeastOfTheMainWindow_data();
    void helpCoversTheLeastOfTheMainWindow();
    void englishHelpLeavesPartOfTheMainWindowFree();
    void englishHelpClosesByKey_data();
    void englishHelpClosesByKey();
    void englishHelpSaysWhatARunDisables();
    void englishHelpNamesEveryMenuItemAndShortcut();
    void englishHelpNamesTheControls();
    void englishHelpContentsLeadToTheirSections();
    void englishHelpNamesBothFoldersOfTheHelpFiles();
};

void AboutHelpTest::aboutBoxLayout()
{
    TAboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    QCOMPARE(box.size(), QSize(343, 222));
    // Equal limits mean that the user can't resize the box, which the fixed positions below rely
    // on.
    QCOMPARE(box.minimumSize(), box.maximumSize());
    const QWidget* panel = Named<QWidget>(&box, "Panel1");
    QCOMPARE(panel->geometry(), QRect(8, 8, 329, 169));
    const QPushButton* ok = Named<QPushButton>(&box, "OKButton");
    QCOMPARE(ok->geometry(), QRect(135, 188, 75, 25));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());

    const QLabel* name = Named<QLabel>(&box, "ProductName");
    QCOMPARE(name->text(), QStringLiteral("The Kestrovane"));
    // pixelSize() is -1 for a font set in points, so this also demands a size in pixels, which
    // doesn't vary with the screen's resolution.
    QCOMPARE(name->font().pixelSize(), 24);
    // family() gives the family asked for, not the one found, so the check holds on a system
    // without that font.
    QCOMPARE(name->font().family(), QStringLiteral("MS Serif"));
    QCOMPARE(Named<QLabel>(&box, "Purpose")->font().pixelSize(), 13);
    QVERIFY(Named<QLabel>(&box, "Purpose")->font().bold());
    QVERIFY(Named<QLabel>(&box, "Precision")->font().bold());
    QCOMPARE(Named<QLabel>(&box, "Kind")->font().family(), QStringLiteral("Comic Sans MS"));
    QVERIFY(!Named<QLabel>(&box, "Purpose")->toolTip().isEmpty());
}

void AboutHelpTest::aboutBoxLabels_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QColor>("colour");
    // Places are in the panel's coordinates. With the panel at (8, 8), ProductName at (91, 16)
    // stands at (99, 24) in the box.
    row("ProductName", QByteArray("ProductName"), QPoint(91, 16), QColor(255, 0, 0));
    row("Version", QByteArray("Version"), QPoint(136, 48), QColor(0, 0, 0));
    row("Purpose", QByteArray("Purpose"), QPoint(104, 72), QColor(128, 0, 0));
    row("Kind", QByteArray("Kind"), QPoint(135, 96), QColor(0, 0, 128));
    row("Precision", QByteArray("Precision"), QPoint(96, 120), QColor(0, 0, 255));
    row("Display", QByteArray("Display"), QPoint(128, 144), QColor(0, 0, 0));
}

// Each label in its place and colour, with something to read that fits
// inside the panel.
void AboutHelpTest::aboutBoxLabels()
{
    QFETCH(QByteArray, name);
    QFETCH(QPoint, place);
    QFETCH(QColor, colour);
    TAboutBox box;
    const QLabel* label = Named<QLabel>(&box, name);
    // The position below means something only relative to this parent.
    QCOMPARE(label->parentWidget(), Named<QWidget>(&box, "Panel1"));
    QCOMPARE(label->pos(), place);
    QCOMPARE(label->palette().color(QPalette::WindowText), colour);
    QVERIFY(!label->text().isEmpty());
    // Both rectangles are in the panel's coordinates, the panel's being 329 x 169 from (0, 0).
    // Version, at x 136, may thus be at most 193 wide, and Display, at y 144, at most 25 high.
    QVERIFY(label->parentWidget()->rect().contains(label->geometry()));
}

// The version that software centres show for the installed program.
void AboutHelpTest::aboutBoxVersionIsTheReleasedOne()
{
    QFile metainfo(QStringLiteral(KESTROVANE_METAINFO));
    QVERIFY2(metainfo.open(QIODevice::ReadOnly), KESTROVANE_METAINFO);
    QXmlStreamReader xml(&metainfo);
    QStringList releases;
    // Ends at the end of the document and at the first error alike; the hasError() check after it
    // tells the two apart. Without that check a file broken after its release entry would pass.
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd())
        if (xml.isStartElement() && xml.name() == QStringLiteral("release"))
            releases << xml.attributes().value(QStringLiteral("version")).toString();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Exactly one entry is expected, so there is no question which one the box has to show; a
    // second entry in the file needs a rule here first.
    QCOMPARE(releases.size(), 1);
    QVERIFY(!releases.first().isEmpty());
    TAboutBox box;
    QCOMPARE(Named<QLabel>(&box, "Version")->text(), QStringLiteral("Version ") + releases.first());
}

void AboutHelpTest::aboutBoxPictures()
{
    TAboutBox box;
    const QLabel* image = Named<QLabel>(&box, "Image1");
    const QLabel* icon = Named<QLabel>(&box, "ProgramIcon");
    QCOMPARE(image->geometry(), QRect(16, 16, 33, 33));
    QCOMPARE(icon->geometry(), QRect(280, 16, 33, 33));
    // Scaling happens when the label paints; pixmap() still returns the picture as it was set,
    // which is why it can be compared with the resource below.
    QVERIFY(icon->hasScaledContents());
    QVERIFY(!image->hasScaledContents());
    const QImage own = image->pixmap().toImage();
    const QImage program = icon->pixmap().toImage();
    QCOMPARE(own.size(), QSize(32, 32));
    // The expected picture goes through QPixmap as well, so both sides have had the same
    // conversion before they are compared.
    QCOMPARE(program, QPixmap(QStringLiteral(":/kestrovane/kestrovane.png")).toImage());
    QVERIFY(own != program);
}

void AboutHelpTest::aboutBoxClosesWithOkByKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifier");
    // Qt reports the Enter key of the number pad as Key_Enter with KeypadModifier, and the main
    // one as Key_Return without it.
    row("Enter", int(Qt::Key_Enter), int(Qt::KeypadModifier));
    row("Return", int(Qt::Key_Return), int(Qt::NoModifier));
}

void AboutHelpTest::aboutBoxClosesWithOkByKey()
{
    QFETCH(int, key);
    QFETCH(int, modifier);
    Start();
    // Without an active window QApplication::focusWidget() is null and the key below would have no
    // receiver.
    ShowActive(*AboutBox);
    QSignalSpy finished(AboutBox.get(), &QDialog::finished);
    // Sent to the widget with the focus, as a real key would be, so the test also covers how the
    // key gets from there to the OK button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifier));
    ExpectClosed(finished, QDialog::Accepted);
}

void AboutHelpTest::aboutBoxClosesWithOkByItsButton()
{
    Start();
    ShowActive(*AboutBox);
    QSignalSpy finished(AboutBox.get(), &QDialog::finished);
    QTest::mouseClick(Named<QPushButton>(AboutBox.get(), "OKButton"), Qt::LeftButton);
    ExpectClosed(finished, QDialog::Accepted);
}

void AboutHelpTest::aboutBoxClosesByTheCloseBox()
{
    Start();
    ShowActive(*AboutBox);
    QSignalSpy finished(AboutBox.get(), &QDialog::finished);
    AboutBox->close();
    ExpectClosed(finished, QDialog::Rejected);
}

// QDialog by itself turns both Escape and the close box into reject(). The box has to tell them
// apart: the test before this one wants the close box to reject, this one wants Escape to do
// nothing.
void AboutHelpTest::aboutBoxEscapeLeavesItOpen()
{
    Start();
    ShowActive(*AboutBox);
    QSignalSpy finished(AboutBox.get(), &QDialog::finished);
    // The first key reaches the box only if the focused widget passes it on; the second goes to
    // the box directly.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(AboutBox.get(), Qt::Key_Escape);
    QVERIFY(AboutBox->isVisible());
    QCOMPARE(finished.count(), 0);
    AboutBox->accept();
}

void AboutHelpTest::aboutItemShowsTheBoxModally()
{
    Start();
    // Away from the middle, so that a box centred over it would not be.
    Form->move(0, 0);
    // A window manager may carry out a move later, so the position is waited for.
    QTRY_COMPARE(Form->frameGeometry().topLeft(), QPoint(0, 0));
    QWidget* modal = nullptr;
    bool centred = false;
    // Set before trigger(), which is expected to return only when the box has closed; the timer
    // then fires inside the box's own event loop. The results are kept in variables and checked
    // afterwards, because a failed QVERIFY here would leave only the lambda.
    QTimer::singleShot(0, this, [&] {
        modal = QApplication::activeModalWidget();
        // The frame is placed once the window system has framed the box.
        centred = QTest::qWaitFor([&] { return IsCentredOnScreen(*AboutBox); }, 1000);
        // Ends the modal loop whatever it found, so the test never hangs.
        Named<QPushButton>(AboutBox.get(), "OKButton")->click();
        // For the case that the click did not close the box.
        AboutBox->done(QDialog::Accepted);
    });
    Named<QAction>(Form, "About1")->trigger();
    QCOMPARE(modal, AboutBox.get());
    // Centred on the screen, not over the main window.
    QVERIFY(centred);
    QVERIFY(!AboutBox->isVisible());
    QVERIFY(Form->isVisible());
    QVERIFY(Script->Errors.isEmpty());
}

void AboutHelpTest::helpFileLookup_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("looked");
    QTest::addColumn<bool>("found");
    const QString ru = QStringLiteral("Lirvadru.hlp"), pl = QStringLiteral("Lirvadpl.hlp");
    // The columns are the file made, the folder made, the name looked up and whether it should be
    // found. In the last row the name exists, but as a folder, which must not count as a help
    // file.
    row("present", ru, QString(), ru, true);
    row("the other one missing", ru, QString(), pl, false);
    row("none there", QString(), QString(), pl, false);
    row("a folder of that name", QString(), pl, pl, false);
}

void AboutHelpTest::helpFileLookup()
{
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QFETCH(QString, looked);
    QFETCH(bool, found);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!file.isEmpty()) MakeFile(dir.filePath(file));
    if (!folder.isEmpty()) QVERIFY(QDir(dir.path()).mkdir(folder));
    const QString path = HelpFileIn(dir.path(), looked);
    // An empty string is the answer for "not found"; a hit is the absolute path.
    QCOMPARE(path, found ? QFileInfo(dir.filePath(looked)).absoluteFilePath() : QString());
}

void AboutHelpTest::helpFolderOfAnInstalledProgram_data()
{
    QTest::addColumn<QStringList>("holders");
    QTest::addColumn<QString>("found");
    const QString program = QStringLiteral("bin");
    const QString installed = QStringLiteral("share/kestrovane/help");
    row("beside the program, as in the build tree", QStringList { program }, program);
    row("in the installed help folder", QStringList { installed }, installed);
    // The installed folder comes first in the list, so its file is also made first; the program's
    // folder must win by the lookup's own order.
    row("in both: beside the program wins", QStringList { installed, program }, program);
    // Then the lookup in the program's own folder reports the file missing.
    row("in neither", QStringList {}, program);
}

void AboutHelpTest::helpFolderOfAnInstalledProgram()
{
    QFETCH(QStringList, holders);
    QFETCH(QString, found);
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const QDir root(prefix.path());
    // Both folders exist in every row and only the file's place differs, so a lookup that merely
    // tests for the folder fails.
    QVERIFY(root.mkpath(QStringLiteral("bin")));
    QVERIFY(root.mkpath(QStringLiteral("share/kestrovane/help")));
    for (const QString& holder : holders)
        MakeFile(root.filePath(holder + QStringLiteral("/Lirvadru.hlp")));
    const QString folder = HelpFolder(root.filePath(QStringLiteral("bin")), "Lirvadru.hlp");
    // Canonical paths make a result such as bin/../share/kestrovane/help equal to the plain one. A
    // folder that doesn't exist gives an empty path and so fails.
    QCOMPARE(
        QFileInfo(folder).canonicalFilePath(), QFileInfo(root.filePath(found)).canonicalFilePath());
}

void AboutHelpTest::presentHelpFileGoesToTheViewer()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    MakeFile(folder.filePath(QStringLiteral("Lirvadpl.hlp")));
    TViewerStandIn viewer;
    // The handler is global to the program and refers to the local viewer, so it is removed right
    // after the call, before any check can return early.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "Open");
    ShowHelpFile(nullptr, folder.path(), QStringLiteral("Lirvadpl.hlp"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(viewer.Opened,
        QList<QUrl>({ QUrl::fromLocalFile(
            QFileInfo(folder.filePath(QStringLiteral("Lirvadpl.hlp"))).absoluteFilePath()) }));
    QVERIFY(Script->Informations.isEmpty());
}

void AboutHelpTest::missingHelpFileIsReported_data()
{
    QTest::addColumn<int>("modifier");
    QTest::addColumn<QString>("fileName");
    row("Ctrl+F1, Russian", int(Qt::ControlModifier), QStringLiteral("Lirvadru.hlp"));
    row("Shift+F1, Polish", int(Qt::ShiftModifier), QStringLiteral("Lirvadpl.hlp"));
}

void AboutHelpTest::missingHelpFileIsReported()
{
    QFETCH(int, modifier);
    QFETCH(QString, fileName);
    // The test program's folder stands for the program's.
    if (!HelpFileIn(QCoreApplication::applicationDirPath(), fileName).isEmpty())
        QSKIP("a help file lies beside the test program");
    Start();
    TViewerStandIn viewer;
    // Set although nothing should be opened: a wrong attempt is then recorded and starts no viewer
    // on the tester's system.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "Open");
    QTest::keyClick(Form, Qt::Key_F1, Qt::KeyboardModifiers(modifier));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(Script->Informations,
        QStringList({ QStringLiteral("The help file %1 was not found.").arg(fileName) }));
    QVERIFY(viewer.Opened.isEmpty());
    QVERIFY(Form->findChildren<THelpWindow*>().isEmpty());
}

void AboutHelpTest::englishHelpOpensItsWindowOnce()
{
    Start();
    QTest::keyClick(Form, Qt::Key_F1);
    const auto windows = Form->findChildren<THelpWindow*>();
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows.first()->isVisible());
    QVERIFY(windows.first()->isWindow());
    QVERIFY(!windows.first()->isModal());
    windows.first()->close();
    QTest::keyClick(Form, Qt::Key_F1);
    // The same pointer is expected: closing only hides the window, and the next F1 shows it again
    // and makes no second one.
    QCOMPARE(Form->findChildren<THelpWindow*>(), windows);
    QVERIFY(windows.first()->isVisible());
    QVERIFY(Script->Informations.isEmpty());
}

void AboutHelpTest::helpCoversTheLeastOfTheMainWindow_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QPoint>("place");
    // The help window's frame is 646 x 585 in every row; the main window's
    // frame 597 x 430 where not said otherwise.
    row("room at the right", QRect(0, 0, 1920, 1080), QRect(600, 300, 597, 430), QPoint(1197, 300));
    // At the right the frame would start at 1280; moved back to 634 it hides the owner whole. At
    // the left it starts at 683 - 646 = 37 and hides nothing.
    row("room only at the left", QRect(0, 0, 1280, 1024), QRect(683, 0, 597, 430), QPoint(37, 0));
    // The right side is cut to the screen's edge at 634, the left to 0:
    // 305 or 304 of the owner's columns are covered, all 430 rows.
    row("room on neither side", QRect(0, 0, 1280, 1024), QRect(342, 300, 597, 430), QPoint(0, 300));
    // The right side is free at x 597, but from y 800 the frame would run off the screen, so it
    // moves up to 1024 - 585 = 439.
    row("beside, moved up onto the screen", QRect(0, 0, 1280, 1024), QRect(0, 800, 597, 224),
        QPoint(597, 439));
    // Right, left and below all end up over the owner; above, at 600 - 585 = 15, the frame just
    // fits.
    row("above a window as wide as the screen", QRect(0, 0, 1280, 1024), QRect(0, 600, 1280, 300),
        QPoint(0, 15));
    // Right and left both cover 430 rows, of 544 and 545 columns.
    row("a small screen", QRect(0, 0, 800, 600), QRect(101, 85, 597, 430), QPoint(154, 15));
    // The left place, 2603 - 646 = 1957, is right of the screen's edge at 1920 and stays. Limits
    // counted from 0 and not from the screen's left edge would fail here.
    row("a screen not at the origin", QRect(1920, 0, 1280, 1024), QRect(2603, 0, 597, 430),
        QPoint(1957, 0));
}

void AboutHelpTest::helpCoversTheLeastOfTheMainWindow()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, owner);
    QFETCH(QPoint, place);
    // The whole rectangle is compared, so the frame may be moved but not resized.
    QCOMPARE(LeastCoveringPlace(owner, QSize(646, 585), screen), QRect(place, QSize(646, 585)));
}

// The offscreen screen, 800 x 600, has no room beside the main window.
void AboutHelpTest::englishHelpLeavesPartOfTheMainWindowFree()
{
    Start();
    QTest::keyClick(Form, Qt::Key_F1);
    THelpWindow* help = Form->findChild<THelpWindow*>();
    // The frame's size is dependable only once the window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(help));
    const QRect screen = Form->screen()->availableGeometry();
    const QRect main = Form->frameGeometry();
    const QRect frame = help->frameGeometry();
    QVERIFY(screen.contains(frame));
    QVERIFY(!frame.contains(main));
    // Ties the window to the function tested above, with the frame sizes of this system in place
    // of the fixed ones.
    QCOMPARE(frame, LeastCoveringPlace(main, frame.size(), screen));
}

void AboutHelpTest::englishHelpClosesByKey_data()
{
    QTest::addColumn<QKeySequence>("keys");
    row("Escape", QKeySequence(Qt::Key_Escape));
    row("Ctrl+W", QKeySequence(Qt::CTRL | Qt::Key_W));
}

void AboutHelpTest::englishHelpClosesByKey()
{
    QFETCH(QKeySequence, keys);
    Start();
    // The second round shows that the keys still work in a window that was closed and opened
    // again.
    for (int opening = 1; opening <= 2; ++opening) {
        QTest::keyClick(Form, Qt::Key_F1);
        THelpWindow* help = Form->findChild<THelpWindow*>();
        // The window system gives it the keyboard, as it does the user's.
        ShowActive(*help);
        QTest::keySequence(QApplication::focusWidget(), keys);
        QVERIFY(!help->isVisible());
        QVERIFY(Form->isVisible());
    }
}

// What the page says a run disables is what a run disables.
void AboutHelpTest::englishHelpSaysWhatARunDisables()
{
    Start();
    TGravonWorld& w = Started->World();
    w.FigureMode = false;
    // click() does nothing on a disabled button, and both clicks below depend on it.
    Named<QAbstractButton>(Form, "Go")->setEnabled(true);
    QStringList disabled;
    // Must be set before the click that starts the run. It fires while that click is still being
    // handled, notes what is disabled at that moment, then clicks Go again to stop the run; only
    // then does the first click return.
    QTimer::singleShot(0, this, [&] {
        for (const QAction* menu : Form->menuBar()->actions())
            for (const QAction* item : ItemsOf(*menu->menu()))
                if (!item->isEnabled()) disabled << item->text();
        const QWidget* panel = Named<QWidget>(Form, "Panel1");
        for (const QAbstractButton* button : panel->findChildren<QAbstractButton*>())
            if (!button->isEnabled()) disabled << button->text() + QStringLiteral(" button");
        Named<QAbstractButton>(Form, "Go")->click();
    });
    Named<QAbstractButton>(Form, "Go")->click();
    // Menu items come first, then the panel's buttons, with " button" added as the page words it.
    // The list is exact, so one more disabled control fails here until the page and this line name
    // it.
    QCOMPARE(disabled, QStringList({ QStringLiteral("Show Images"), QStringLiteral("0 button") }));

    QFile file(QStringLiteral(":/kestrovane/help/english.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // The lazy group stops at the first closing dd tag, so a name found elsewhere on the page
    // doesn't count.
    const QRegularExpression goEntry(
        QStringLiteral("<dt><b>Go</b> / <b>Stop</b></dt>\\s*<dd>(.*?)</dd>"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = goEntry.match(html);
    QVERIFY(match.hasMatch());
    QString entry = match.captured(1);
    // Tags go first, then each run of white space becomes one space, so "Show", a line break and
    // "Images" still read as "Show Images".
    entry.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    entry.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    for (const QString& name : disabled)
        QVERIFY2(entry.contains(name), qPrintable(entry));
}

void AboutHelpTest::englishHelpNamesEveryMenuItemAndShortcut()
{
    Start();
    Named<QAction>(Form, "Help1")->trigger();
    const THelpWindow* help = Form->findChild<THelpWindow*>();
    QVERIFY(help);
    const QString page = help->findChild<QTextBrowser*>()->toPlainText();
    // Guards against a page that failed to load or is a mere stub.
    QVERIFY(page.size() > 2000);

    // This menu is added by itself, beside those reached through the menu bar.
    QList<QAction*> items = ItemsOf(*Named<QMenu>(Form, "Manager1"));
    for (const QAction* menu : Form->menuBar()->actions()) {
        QVERIFY2(page.contains(menu->text()), qPrintable(menu->text()));
        items << ItemsOf(*menu->menu());
    }
    // Shows that the loops below have something to check; a new menu item has to be counted here
    // as well as described on the page.
    QCOMPARE(items.size(), 22);
    for (const QAction* item : items) {
        QVERIFY2(page.contains(item->text()), qPrintable(item->text()));
        // The portable form, such as "Ctrl+W", is the same on every platform and in every
        // language, and the page must spell keys that way. An item without a shortcut gives an
        // empty text, which any page contains.
        const QString key = item->shortcut().toString(QKeySequence::PortableText);
        QVERIFY2(page.contains(key), qPrintable(key));
    }
}

void AboutHelpTest::englishHelpNamesTheControls()
{
    Start();
    Named<QAction>(Form, "Help1")->trigger();
    const THelpWindow* help = Form->findChild<THelpWindow*>();
    const QString page = help->findChild<QTextBrowser*>()->toPlainText();
    const QTabWidget* pages = Named<QTabWidget>(Form, "PageControl");
    // Captions come from the widgets where possible, so renaming a control without changing the
    // page fails. The literals are texts that are not read from a widget here.
    QStringList captions = { Named<QGroupBox>(Form, "RadioGroup1")->title(),
        Named<QLabel>(Form, "Label1")->text(), Named<QLabel>(Form, "DtLabel")->text(),
        QStringLiteral("Stop"), Named<QAbstractButton>(Form, "Null00")->toolTip(),
        Named<QSlider>(Form, "TrackBar")->toolTip(), pages->tabText(0), pages->tabText(1),
        Named<QLineEdit>(Form, "FName")->text(), QStringLiteral("=A= true"),
        QStringLiteral("=A= false") };
    for (const char* name : { "EGravons", "PGravons", "SEGravons", "SPGravons", "AcceleratZero",
             "ShowList", "Go", "DaoTeta", "DaoTeta1", "DaoPhi", "DaoPhi1", "DaoPsi", "DaoPsi1",
             "DaoBack", "DaoForvard" })
        captions << Named<QAbstractButton>(Form, name)->text();
    for (const QString& caption : captions)
        QVERIFY2(page.contains(caption), qPrintable(caption));
}

void AboutHelpTest::englishHelpContentsLeadToTheirSections()
{
    QFile file(QStringLiteral(":/kestrovane/help/english.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // Matches targets of lower-case letters only. A link with a digit or a capital would go
    // unseen, and the count at the end would then be short.
    const QRegularExpression link(QStringLiteral("href=\"#([a-z]+)\""));
    int links = 0;
    for (const auto& match : link.globalMatch(html)) {
        ++links;
        const QString target = QStringLiteral("id=\"%1\"").arg(match.captured(1));
        // No match means a dead link, two an ambiguous one.
        QVERIFY2(html.count(target) == 1, qPrintable(target));
    }
    QCOMPARE(links, 8);
}

// The page once sent users to the program's folder only.
void AboutHelpTest::englishHelpNamesBothFoldersOfTheHelpFiles()
{
    QFile file(QStringLiteral(":/kestrovane/help/english.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // simplified() joins phrases that the source breaks over two lines. Tags stay in, so no markup
    // may stand inside the phrases looked for.
    const QString html = QString::fromUtf8(file.readAll()).simplified();
    QVERIFY(html.contains(QStringLiteral("in its own folder")));
    QVERIFY(html.contains(QStringLiteral("share/kestrovane/help")));
}

// Makes main() with a QApplication, which the widgets need. The include after it brings in moc's
// code for the Q_OBJECT classes defined in this .cpp file, so it must follow them.
QTEST_MAIN(AboutHelpTest)
#include "AboutHelpTest.moc"
