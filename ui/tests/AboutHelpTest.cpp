#include "AboutBox.h"
#include "FirstStartFixture.h"
#include "HelpWindow.h"
#include "MainForm.h"
#include "TestSupport.h"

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
    QList<QUrl> Opened;

public slots:
    void Open(const QUrl& url) { Opened << url; }
};

void MakeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
}

// Every item of the menu and its submenus.
QList<QAction*> ItemsOf(const QMenu& menu)
{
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
    std::unique_ptr<TDialogScript> Script;
    std::unique_ptr<TFirstStart> Started;
    std::unique_ptr<TAboutBox> AboutBox;
    TMainForm* Form = nullptr;

    // The windows as main() makes them, the main window shown and active.
    void Start()
    {
        Started = std::make_unique<TFirstStart>();
        Form = &Started->Form;
        AboutBox = std::make_unique<TAboutBox>(Form);
        Form->AboutBox = AboutBox.get();
        ShowActive(*Form);
    }

private slots:
    void initTestCase() { UseTestConfiguration(); }
    void init() { Script = std::make_unique<TDialogScript>(); }
    void cleanup()
    {
        AboutBox.reset();
        Started.reset();
        Script.reset();
    }

    void aboutBoxLayout();
    void aboutBoxVersionIsTheReleasedOne();
    void aboutBoxPictures();
    void aboutBoxCloses_data();
    void aboutBoxCloses();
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
    void englishHelpStandsBesideOrOverTheMainWindow_data();
    void englishHelpStandsBesideOrOverTheMainWindow();
    void englishHelpSaysWhatARunDisables();
    void englishHelpNamesEveryMenuItemAndShortcut();
    void englishHelpNamesTheControls();
    void englishHelpContentsLeadToTheirSections();
};

void AboutHelpTest::aboutBoxLayout()
{
    TAboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    QCOMPARE(box.size(), QSize(343, 222));
    QCOMPARE(box.minimumSize(), box.maximumSize());
    QCOMPARE(box.Panel1->geometry(), QRect(8, 8, 329, 169));
    QCOMPARE(box.OKButton->geometry(), QRect(135, 188, 75, 25));
    QCOMPARE(box.OKButton->text(), QStringLiteral("OK"));
    QVERIFY(box.OKButton->isDefault());

    QCOMPARE(box.ProductName->text(), QStringLiteral("The Kestrovane"));
    QCOMPARE(box.ProductName->pos(), QPoint(91, 16));
    QCOMPARE(box.ProductName->font().pixelSize(), 24);
    QCOMPARE(box.ProductName->font().family(), QStringLiteral("MS Serif"));
    QCOMPARE(box.ProductName->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(box.Version->pos(), QPoint(136, 48));

    // The four free labels: place, colour, and something to read.
    const struct {
        QLabel* Label;
        QPoint Place;
        QColor Colour;
    } labels[] = { { box.Purpose, { 104, 72 }, QColor(128, 0, 0) },
        { box.Kind, { 135, 96 }, QColor(0, 0, 128) },
        { box.Precision, { 96, 120 }, QColor(0, 0, 255) },
        { box.Display, { 128, 144 }, QColor(0, 0, 0) } };
    for (const auto& l : labels) {
        QCOMPARE(l.Label->parentWidget(), box.Panel1);
        QCOMPARE(l.Label->pos(), l.Place);
        QCOMPARE(l.Label->palette().color(QPalette::WindowText), l.Colour);
        QVERIFY(!l.Label->text().isEmpty());
        // The whole text fits inside the panel.
        QVERIFY(box.Panel1->rect().contains(l.Label->geometry()));
    }
    QVERIFY(box.Purpose->font().bold());
    QVERIFY(box.Precision->font().bold());
    QCOMPARE(box.Kind->font().family(), QStringLiteral("Comic Sans MS"));
    QVERIFY(!box.Purpose->toolTip().isEmpty());
}

// The version that software centres show for the installed program.
void AboutHelpTest::aboutBoxVersionIsTheReleasedOne()
{
    QFile metainfo(QStringLiteral(KESTROVANE_METAINFO));
    QVERIFY2(metainfo.open(QIODevice::ReadOnly), KESTROVANE_METAINFO);
    QXmlStreamReader xml(&metainfo);
    QStringList releases;
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd())
        if (xml.isStartElement() && xml.name() == QStringLiteral("release"))
            releases << xml.attributes().value(QStringLiteral("version")).toString();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(releases.size(), 1);
    QVERIFY(!releases.first().isEmpty());
    TAboutBox box;
    QCOMPARE(box.Version->text(), QStringLiteral("Version ") + releases.first());
}

void AboutHelpTest::aboutBoxPictures()
{
    TAboutBox box;
    QCOMPARE(box.Image1->geometry(), QRect(16, 16, 33, 33));
    QCOMPARE(box.ProgramIcon->geometry(), QRect(280, 16, 33, 33));
    QVERIFY(box.ProgramIcon->hasScaledContents());
    QVERIFY(!box.Image1->hasScaledContents());
    const QImage own = box.Image1->pixmap().toImage();
    const QImage program = box.ProgramIcon->pixmap().toImage();
    QCOMPARE(own.size(), QSize(32, 32));
    QCOMPARE(program, QPixmap(QStringLiteral(":/kestrovane/kestrovane.png")).toImage());
    QVERIFY(own != program);
}

void AboutHelpTest::aboutBoxCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("OK button") << QStringLiteral("click") << int(QDialog::Accepted);
    QTest::newRow("Enter") << QStringLiteral("enter") << int(QDialog::Accepted);
    QTest::newRow("Return") << QStringLiteral("return") << int(QDialog::Accepted);
    QTest::newRow("close box") << QStringLiteral("close") << int(QDialog::Rejected);
}

void AboutHelpTest::aboutBoxCloses()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    Start();
    ShowActive(*AboutBox);
    QSignalSpy finished(AboutBox.get(), &QDialog::finished);
    if (how == QStringLiteral("click"))
        QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
    else if (how == QStringLiteral("enter"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    else if (how == QStringLiteral("return"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    else
        AboutBox->close();
    QVERIFY(!AboutBox->isVisible());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(AboutBox->result(), result);
}

void AboutHelpTest::aboutBoxEscapeLeavesItOpen()
{
    Start();
    ShowActive(*AboutBox);
    QSignalSpy finished(AboutBox.get(), &QDialog::finished);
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
    QTRY_COMPARE(Form->frameGeometry().topLeft(), QPoint(0, 0));
    QWidget* modal = nullptr;
    bool centred = false;
    QTimer::singleShot(0, this, [&] {
        modal = QApplication::activeModalWidget();
        // The frame is placed once the window system has framed the box.
        centred = QTest::qWaitFor([&] { return IsCentredOnScreen(*AboutBox); }, 1000);
        // Ends the modal loop whatever it found, so the test never hangs.
        AboutBox->OKButton->click();
        AboutBox->done(QDialog::Accepted);
    });
    Form->About1->trigger();
    QCOMPARE(modal, AboutBox.get());
    // Centred on the screen, not over the main window.
    QVERIFY(centred);
    QVERIFY(!AboutBox->isVisible());
    QVERIFY(Form->isVisible());
    QVERIFY(Script->Errors.isEmpty());
}

void AboutHelpTest::helpFileLookup_data()
{
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("looked");
    QTest::addColumn<bool>("found");
    QTest::newRow("present") << QStringLiteral("Lirvadru.hlp") << QStringLiteral("Lirvadru.hlp")
                             << true;
    QTest::newRow("the other one missing")
        << QStringLiteral("Lirvadru.hlp") << QStringLiteral("Lirvadpl.hlp") << false;
    QTest::newRow("none there") << QString() << QStringLiteral("Lirvadpl.hlp") << false;
    QTest::newRow("a folder of that name")
        << QStringLiteral("Lirvadpl.hlp/") << QStringLiteral("Lirvadpl.hlp") << false;
}

void AboutHelpTest::helpFileLookup()
{
    QFETCH(QString, made);
    QFETCH(QString, looked);
    QFETCH(bool, found);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (made.endsWith(u'/'))
        QVERIFY(QDir(folder.path()).mkdir(made.chopped(1)));
    else if (!made.isEmpty())
        MakeFile(folder.filePath(made));
    const QString path = HelpFileIn(folder.path(), looked);
    QCOMPARE(path, found ? QFileInfo(folder.filePath(looked)).absoluteFilePath() : QString());
}

void AboutHelpTest::helpFolderOfAnInstalledProgram_data()
{
    QTest::addColumn<QStringList>("holders");
    QTest::addColumn<QString>("found");
    const QString program = QStringLiteral("bin");
    const QString installed = QStringLiteral("share/kestrovane/help");
    QTest::newRow("beside the program, as in the build tree") << QStringList { program } << program;
    QTest::newRow("in the installed help folder") << QStringList { installed } << installed;
    QTest::newRow("in both: beside the program wins")
        << QStringList { installed, program } << program;
    // Then the lookup in the program's own folder reports the file missing.
    QTest::newRow("in neither") << QStringList {} << program;
}

void AboutHelpTest::helpFolderOfAnInstalledProgram()
{
    QFETCH(QStringList, holders);
    QFETCH(QString, found);
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const QDir root(prefix.path());
    QVERIFY(root.mkpath(QStringLiteral("bin")));
    QVERIFY(root.mkpath(QStringLiteral("share/kestrovane/help")));
    for (const QString& holder : holders)
        MakeFile(root.filePath(holder + QStringLiteral("/Lirvadru.hlp")));
    const QString folder = HelpFolder(root.filePath(QStringLiteral("bin")), "Lirvadru.hlp");
    QCOMPARE(
        QFileInfo(folder).canonicalFilePath(), QFileInfo(root.filePath(found)).canonicalFilePath());
}

void AboutHelpTest::presentHelpFileGoesToTheViewer()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    MakeFile(folder.filePath(QStringLiteral("Lirvadpl.hlp")));
    TViewerStandIn viewer;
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
    QTest::newRow("Ctrl+F1, Russian") << int(Qt::ControlModifier) << QStringLiteral("Lirvadru.hlp");
    QTest::newRow("Shift+F1, Polish") << int(Qt::ShiftModifier) << QStringLiteral("Lirvadpl.hlp");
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
    QCOMPARE(Form->findChildren<THelpWindow*>(), windows);
    QVERIFY(windows.first()->isVisible());
    QVERIFY(Script->Informations.isEmpty());
}

void AboutHelpTest::englishHelpStandsBesideOrOverTheMainWindow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("where");
    QTest::newRow("in the middle, no room beside") << 0 << "middle"
                                                   << "over";
    QTest::newRow("narrow at the left edge") << 150 << "left"
                                             << "right of it";
    QTest::newRow("narrow at the right edge") << 150 << "right"
                                              << "left of it";
}

void AboutHelpTest::englishHelpStandsBesideOrOverTheMainWindow()
{
    QFETCH(int, width);
    QFETCH(QString, side);
    QFETCH(QString, where);
    Start();
    const QRect screen = Form->screen()->availableGeometry();
    if (width > 0) Form->resize(width, Form->height());
    if (side == QStringLiteral("left")) Form->move(screen.topLeft());
    if (side == QStringLiteral("right"))
        Form->move(screen.right() + 1 - Form->frameGeometry().width(), screen.top());
    QTRY_VERIFY(screen.contains(Form->frameGeometry()));
    QVERIFY(width == 0 || Form->frameGeometry().width() < screen.width() / 2);

    QTest::keyClick(Form, Qt::Key_F1);
    THelpWindow* help = Form->findChild<THelpWindow*>();
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    const QRect main = Form->frameGeometry();
    const QRect frame = help->frameGeometry();
    QVERIFY(screen.contains(frame));
    if (where == QStringLiteral("over")) {
        const QPoint off = frame.center() - main.center();
        QVERIFY2(std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1,
            qPrintable(QStringLiteral("off by %1, %2").arg(off.x()).arg(off.y())));
    } else {
        QCOMPARE(frame.top(), main.top());
        if (where == QStringLiteral("right of it"))
            QCOMPARE(frame.left(), main.right() + 1);
        else
            QCOMPARE(frame.right(), main.left() - 1);
    }
}

// What the page says a run disables is what a run disables.
void AboutHelpTest::englishHelpSaysWhatARunDisables()
{
    Start();
    TGravonWorld& w = Started->State.World;
    w.FigureMode = false;
    Form->Go->setEnabled(true);
    QStringList disabled;
    QTimer::singleShot(0, this, [&] {
        for (const QAction* menu : Form->menuBar()->actions())
            for (const QAction* item : ItemsOf(*menu->menu()))
                if (!item->isEnabled()) disabled << item->text();
        for (const QAbstractButton* button : Form->Panel1->findChildren<QAbstractButton*>())
            if (!button->isEnabled()) disabled << button->text() + QStringLiteral(" button");
        Form->Go->click();
    });
    Form->Go->click();
    QCOMPARE(disabled, QStringList({ QStringLiteral("Show Images"), QStringLiteral("0 button") }));

    QFile file(QStringLiteral(":/kestrovane/help/english.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    const QRegularExpression goEntry(
        QStringLiteral("<dt><b>Go</b> / <b>Stop</b></dt>\\s*<dd>(.*?)</dd>"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = goEntry.match(html);
    QVERIFY(match.hasMatch());
    QString entry = match.captured(1);
    entry.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    entry.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    for (const QString& name : disabled)
        QVERIFY2(entry.contains(name), qPrintable(entry));
}

void AboutHelpTest::englishHelpNamesEveryMenuItemAndShortcut()
{
    Start();
    Form->Help1->trigger();
    const THelpWindow* help = Form->findChild<THelpWindow*>();
    QVERIFY(help);
    const QString page = help->Browser->toPlainText();
    QVERIFY(page.size() > 2000);

    QList<QAction*> items = ItemsOf(*Form->Manager1);
    for (const QAction* menu : Form->menuBar()->actions()) {
        QVERIFY2(page.contains(menu->text()), qPrintable(menu->text()));
        items << ItemsOf(*menu->menu());
    }
    QCOMPARE(items.size(), 21);
    for (const QAction* item : items) {
        QVERIFY2(page.contains(item->text()), qPrintable(item->text()));
        const QString key = item->shortcut().toString(QKeySequence::PortableText);
        QVERIFY2(page.contains(key), qPrintable(key));
    }
}

void AboutHelpTest::englishHelpNamesTheControls()
{
    Start();
    Form->Help1->trigger();
    const QString page = Form->findChild<THelpWindow*>()->Browser->toPlainText();
    const QStringList captions = { Form->RadioGroup1->title(), Form->EGravons->text(),
        Form->PGravons->text(), Form->SEGravons->text(), Form->SPGravons->text(),
        Form->AcceleratZero->text(), Form->Label1->text(), Form->ShowList->text(),
        Form->DtLabel->text(), Form->Go->text(), QStringLiteral("Stop"), Form->Null00->toolTip(),
        Form->TrackBar->toolTip(), Form->PageControl->tabText(0), Form->PageControl->tabText(1),
        Form->FName->text(), QStringLiteral("=A= true"), QStringLiteral("=A= false"),
        Form->DaoTeta->text(), Form->DaoTeta1->text(), Form->DaoPhi->text(), Form->DaoPhi1->text(),
        Form->DaoPsi->text(), Form->DaoPsi1->text(), Form->DaoBack->text(),
        Form->DaoForvard->text() };
    for (const QString& caption : captions)
        QVERIFY2(page.contains(caption), qPrintable(caption));
}

void AboutHelpTest::englishHelpContentsLeadToTheirSections()
{
    QFile file(QStringLiteral(":/kestrovane/help/english.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    const QRegularExpression link(QStringLiteral("href=\"#([a-z]+)\""));
    int links = 0;
    for (const auto& match : link.globalMatch(html)) {
        ++links;
        const QString target = QStringLiteral("id=\"%1\"").arg(match.captured(1));
        QVERIFY2(html.count(target) == 1, qPrintable(target));
    }
    QCOMPARE(links, 8);
}

QTEST_MAIN(AboutHelpTest)
#include "AboutHelpTest.moc"
