#include "Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

// The program's message boxes as the window system gets them: over which
// window, and how wide for their titles.
class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theBoxStandsOverTheWindowThatAsks_data();
    void theBoxStandsOverTheWindowThatAsks();
    void theBoxHoldsItsTitleBesideTheFramesButtons_data();
    void theBoxHoldsItsTitleBesideTheFramesButtons();

private:
    std::unique_ptr<QMainWindow> Main;
    std::unique_ptr<QDialog> Dialog;
};

void MessageBoxTest::init()
{
    Main = std::make_unique<QMainWindow>();
    Main->setCentralWidget(new QLineEdit);
    Dialog = std::make_unique<QDialog>(Main.get());
}

void MessageBoxTest::cleanup()
{
    Dialog.reset();
    Main.reset();
}

void MessageBoxTest::theBoxStandsOverTheWindowThatAsks_data()
{
    QTest::addColumn<QString>("asking");
    QTest::addColumn<bool>("mainShown");
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<QString>("owner");
    QTest::newRow("nothing asks, as the net under every handler may")
        << "nothing" << true << false << "main";
    QTest::newRow("a field of the main window") << "field" << true << false << "main";
    QTest::newRow("a dialog that is shown") << "dialog" << true << true << "dialog";
    QTest::newRow("a dialog that is hidden") << "dialog" << true << false << "main";
    QTest::newRow("the main window at start, before its first show")
        << "main" << false << false << "main";
    QTest::newRow("nothing asks at start") << "nothing" << false << false << "main";
}

// The real error box, shown and answered: its parent is the window it
// should stand over, and that window is on the screen while it shows.
void MessageBoxTest::theBoxStandsOverTheWindowThatAsks()
{
    QFETCH(QString, asking);
    QFETCH(bool, mainShown);
    QFETCH(bool, dialogShown);
    QFETCH(QString, owner);
    if (mainShown) {
        Main->show();
        QVERIFY(QTest::qWaitForWindowExposed(Main.get()));
    }
    if (dialogShown) {
        Dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(Dialog.get()));
    }
    const auto named = [this](const QString& name) -> QWidget* {
        if (name == QLatin1String("field")) return Main->centralWidget();
        if (name == QLatin1String("dialog")) return Dialog.get();
        if (name == QLatin1String("main")) return Main.get();
        return nullptr;
    };
    QWidget* const expected = named(owner);

    QPointer<QWidget> parent;
    bool ownerOnScreen = false;
    bool answered = false;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        parent = box->parentWidget();
        ownerOnScreen = expected->isVisible() && expected->windowHandle()
            && expected->windowHandle()->isExposed();
        answered = true;
        box->accept();
    });
    answer.start();
    StandardDialogs().ShowError(named(asking), QStringLiteral("File not found."));
    answer.stop();
    QVERIFY(answered);
    QCOMPARE(parent.data(), expected);
    QVERIFY(ownerOnScreen);
}

void MessageBoxTest::theBoxHoldsItsTitleBesideTheFramesButtons_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("points");
    QTest::newRow("the program's title in a small font") << "The Kestrovane" << 8;
    QTest::newRow("in a large one") << "The Kestrovane" << 14;
    QTest::newRow("in a very large one") << "The Kestrovane" << 24;
    QTest::newRow("the question's title") << "Confirm" << 11;
}

// A frame puts an icon and three buttons beside the title, each about as
// wide as its bar is high, and may centre the title on the whole bar: the
// box leaves that room on both sides of the title set in bold.
void MessageBoxTest::theBoxHoldsItsTitleBesideTheFramesButtons()
{
    QFETCH(QString, title);
    QFETCH(int, points);
    QFont font(QStringLiteral("DejaVu Sans"), points);
    QMessageBox box(QMessageBox::Critical, title, QStringLiteral("."), QMessageBox::Ok);
    FitTitle(box, font);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int needed = metrics.horizontalAdvance(title) + 2 * 4 * metrics.height();
    QVERIFY2(box.width() >= needed,
        qPrintable(QStringLiteral("%1 wide, %2 needed").arg(box.width()).arg(needed)));
}

QTEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"
