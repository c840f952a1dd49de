#include "HelpWindow.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QMenuBar>
#include <QScreen>
#include <QTest>

// Run at a scale factor of 2, which leaves the offscreen screen 400 x 300
// logical pixels: smaller than the designed main window and the help
// window.
class SmallScreenTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        UseTestConfiguration();
        QVERIFY2(QGuiApplication::primaryScreen()->availableGeometry().width() < 596,
            "run at a scale factor that makes the screen smaller than the window");
    }
    void windowsTakeTheScreenInsteadOfReachingPastIt();
};

void SmallScreenTest::windowsTakeTheScreenInsteadOfReachingPastIt()
{
    TDialogScript script;
    TWindow window = TWindow::FirstStart(TShown::Active);
    const QRect screen = window->screen()->availableGeometry();
    QTRY_VERIFY2(screen.contains(window->frameGeometry()),
        qPrintable(QStringLiteral("the window's frame is %1 x %2 at %3, %4")
                       .arg(window->frameGeometry().width())
                       .arg(window->frameGeometry().height())
                       .arg(window->frameGeometry().x())
                       .arg(window->frameGeometry().y())));
    // The layout follows: the client area fills the window below its menu.
    QTRY_COMPARE(window.Find("Client")->size(),
        QSize(window->width(), window->height() - window->menuBar()->height()));
    QCOMPARE(window.Find("Panel1")->x(), window.Find("Client")->width() - 244);

    QTest::keyClick(window.Form.get(), Qt::Key_F1);
    auto* help = window->findChild<THelpWindow*>();
    QVERIFY(help && QTest::qWaitForWindowExposed(help));
    QVERIFY(screen.contains(help->frameGeometry()));
}

QTEST_MAIN(SmallScreenTest)
#include "SmallScreenTest.moc"
