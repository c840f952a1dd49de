/*
 * Checks the table that lists the gravon slots: the text of its cells, the switch between
 * positions and velocities, how cells and headers look and react, and which cells a refill
 * reports. init() builds a fresh, hidden window for each test and data row, writes three slots
 * straight into its world and calls ListGravons(), which carries the world into the model behind
 * the view. A test that changes the world must call ListGravons() again before it reads cells. Two
 * ways of counting rows meet here: Cell() and Row() take the header as row 0, so that slot k is
 * row k, while model indexes begin with slot 1 at row 0.
 */
#include "MainForm.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Where a user double-clicks: a data cell, or a header cell.
QPoint CellCentre(const QTableView& table, int column, int row)
{
    // The row is a model row, one less than the slot number: row 6 is slot 7. The point is in
    // viewport coordinates, so the click must go to table.viewport().
    return table.visualRect(table.model()->index(row, column)).center();
}

QPoint HeaderCentre(const QTableView& table, int column)
{
    const QHeaderView& header = *table.horizontalHeader();
    // Half the section's width leads to its middle: a section of 52 pixels that begins at 208
    // gives x = 234.
    return QPoint(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
        header.height() / 2);
}

} // namespace

// A small world in the window's listing: slot 7 holds values whose general
// format is worked out by hand, slot 9 is present with all values zero, and
// slot 8 is absent although it holds values.
class ListingTest : public QObject {
    Q_OBJECT

private:
    // Made anew by init() and dropped by cleanup(), so a changed world or listing mode does not
    // reach the next data row.
    std::unique_ptr<TWindow> Window;

    // Reads one listing row as six texts, beginning with the slot number or the corner. Cell()
    // takes the column before the row.
    QStringList Row(int row) const
    {
        QStringList cells;
        for (int column = 0; column < 6; ++column)
            cells << Window->Listing().Cell(column, row);
        return cells;
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void theSystemSeparatorIsTheOneExpected();
    void positionsListing_data();
    void positionsListing();
    void velocitiesListing();
    void doubleClickTogglesTheListing_data();
    void doubleClickTogglesTheListing();
    void aCallRewritesEveryCell();
    void theViewShowsWhatWasListed();
    void cellsShowTheLeadingCharacters_data();
    void cellsShowTheLeadingCharacters();
    void slotNumbersAndCornerAreHeaders_data();
    void slotNumbersAndCornerAreHeaders();
    void aRefillTellsTheCellsThatChanged_data();
    void aRefillTellsTheCellsThatChanged();
};

void ListingTest::initTestCase()
{
    UseTestConfiguration();
}

void ListingTest::init()
{
    Window = std::make_unique<TWindow>(TWindow::FirstStart(TShown::No));
    TGravonWorld& w = Window->World();
    w.Present[7] = true;
    // Chosen at the border where the general format changes its notation: 0.0001 is written out,
    // while the 0.00001 in X becomes 1E-5.
    w.A[7] = 0.0001L;
    w.B[7] = 120.0L;
    w.X[7] = 0.00001L;
    // Has more digits than the format gives; fifteen 3s are expected after the separator.
    w.Y[7] = 1.0L / 3.0L;
    w.Z[7] = -2.5L;
    w.V[7] = 1.5L;
    w.U[7] = -0.00001L;
    // Written out this would take sixteen digits; 1E15 is expected instead.
    w.W[7] = 1.0E15L;
    // Values behind a cleared flag: a listing that went by the values would show 4 and 5 here.
    w.Present[8] = false;
    w.A[8] = 4.0L;
    w.X[8] = 5.0L;
    w.V[8] = 6.0L;
    // Its values stay zero, which tells a present slot at rest in the origin (0 in the cells) from
    // an absent one (empty cells).
    w.Present[9] = true;
    w.AnnEnabled = true;
    Window->Form->ListGravons();
}

void ListingTest::cleanup()
{
    Window.reset();
}

void ListingTest::theSystemSeparatorIsTheOneExpected()
{
    // The test also runs under a locale with a decimal comma.
    const QString expected = qEnvironmentVariable("KESTROVANE_EXPECT_SEPARATOR");
    // Without the variable there is nothing to compare with. The number tests run all the same, as
    // LocalNumber() supplies their expected texts.
    if (expected.isEmpty()) QSKIP("no separator asked for");
    QCOMPARE(QLocale::system().decimalPoint(), expected);
}

void ListingTest::positionsListing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");
    row("header", 0,
        QStringList({ QStringLiteral("=A= true"), QStringLiteral("A"), QStringLiteral("B"),
            QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z") }));
    row("general format", 7,
        QStringList({ QStringLiteral("7"), LocalNumber("0.0001"), QStringLiteral("120"),
            QStringLiteral("1E-5"), LocalNumber("0.333333333333333"), LocalNumber("-2.5") }));
    row("absent slot", 8,
        QStringList(
            { QStringLiteral("8"), QString(), QString(), QString(), QString(), QString() }));
    row("present zeros", 9,
        QStringList({ QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("0"),
            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0") }));
    row("first slot", 1,
        QStringList(
            { QStringLiteral("1"), QString(), QString(), QString(), QString(), QString() }));
    row("last slot", 48,
        QStringList(
            { QStringLiteral("48"), QString(), QString(), QString(), QString(), QString() }));
}

void ListingTest::positionsListing()
{
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    QCOMPARE(Row(row), cells);
}

void ListingTest::velocitiesListing()
{
    // ListGravons() reads this flag to choose what the last three columns hold, so it has to be
    // set before the call.
    Window->Form->ListVelocities = true;
    Window->Form->ListGravons();
    QCOMPARE(Row(0),
        QStringList({ QStringLiteral("=A= true"), QStringLiteral("A"), QStringLiteral("B"),
            QStringLiteral("u(x)"), QStringLiteral("u(y)"), QStringLiteral("u(z)") }));
    // V, U and W fill the x, y and z columns in this order: 1.5, -0.00001 and 1E15. A and B stay
    // as in the positions listing.
    QCOMPARE(Row(7),
        QStringList({ QStringLiteral("7"), LocalNumber("0.0001"), QStringLiteral("120"),
            LocalNumber("1.5"), QStringLiteral("-1E-5"), QStringLiteral("1E15") }));
    QCOMPARE(Row(8),
        QStringList(
            { QStringLiteral("8"), QString(), QString(), QString(), QString(), QString() }));
}

void ListingTest::doubleClickTogglesTheListing_data()
{
    QTest::addColumn<bool>("onHeader");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    // Model row 6 is the row of slot 7.
    row("a data cell", false, 3, 6);
    row("a slot number", false, 0, 0);
    // For a header cell the row plays no part; the column alone places the click.
    row("the corner", true, 0, 0);
    row("a column header", true, 4, 0);
}

void ListingTest::doubleClickTogglesTheListing()
{
    QFETCH(bool, onHeader);
    QFETCH(int, column);
    QFETCH(int, row);
    Window->Show(TShown::Exposed);
    QTableView& table = *Window->Find<QTableView>("DaonsTable");
    // Header and cells are separate widgets, each with its own viewport to take the mouse events.
    QWidget* target = onHeader ? table.horizontalHeader()->viewport() : table.viewport();
    const QPoint at = onHeader ? HeaderCentre(table, column) : CellCentre(table, column, row);

    QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    QVERIFY(Window->Form->ListVelocities);
    QCOMPARE(Window->Listing().Cell(3, 0), QStringLiteral("u(x)"));
    QCOMPARE(Window->Listing().Cell(3, 7), LocalNumber("1.5"));
    QCOMPARE(Window->Listing().Cell(0, 0), QStringLiteral("=A= true"));

    // The second double click has to lead back; a handler that merely set the flag would pass the
    // checks above and fail here.
    QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    QVERIFY(!Window->Form->ListVelocities);
    QCOMPARE(Row(0),
        QStringList({ QStringLiteral("=A= true"), QStringLiteral("A"), QStringLiteral("B"),
            QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z") }));
    QCOMPARE(Window->Listing().Cell(3, 7), QStringLiteral("1E-5"));
}

void ListingTest::aCallRewritesEveryCell()
{
    TGravonWorld& w = Window->World();
    // Slots 7 and 8 swap roles, so that filled cells must become empty and empty ones filled. Text
    // left from the first call would show up in either row.
    w.Present[7] = false;
    w.Present[8] = true;
    w.AnnEnabled = false;
    Window->Form->ListGravons();
    QCOMPARE(Window->Listing().Cell(0, 0), QStringLiteral("=A= false"));
    QCOMPARE(Row(7),
        QStringList(
            { QStringLiteral("7"), QString(), QString(), QString(), QString(), QString() }));
    // B, Y and Z of slot 8 were not set and read 0. Its V of 6 does not appear, since the listing
    // shows positions.
    QCOMPARE(Row(8),
        QStringList({ QStringLiteral("8"), QStringLiteral("4"), QStringLiteral("0"),
            QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("0") }));
}

void ListingTest::theViewShowsWhatWasListed()
{
    const QAbstractItemModel& model = *Window->Find<QTableView>("DaonsTable")->model();
    QCOMPARE(model.columnCount(), 6);
    // The heading is not among the model's rows but comes from headerData(), which is why slot 7
    // has index row 6 below.
    QCOMPARE(model.rowCount(), MaxGravonCount);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("=A= true"));
    QCOMPARE(model.data(model.index(6, 2)).toString(), QStringLiteral("120"));
    QCOMPARE(model.data(model.index(6, 0)).toString(), QStringLiteral("7"));
    QCOMPARE(
        Window->Find<QTableView>("DaonsTable")->editTriggers(), QAbstractItemView::NoEditTriggers);
}

void ListingTest::cellsShowTheLeadingCharacters_data()
{
    QTest::addColumn<long double>("value");
    row("one third", 1.0L / 3.0L);
    row("large, in scientific notation", 1.23456789012346E17L);
    row("fifteen digits", 2.09656971547649L);
    row("negative", -0.390572390572391L);
}

// Every value here is wider than a designed cell: its text starts at the
// cell's left and is cut at its right edge, never wrapped or shortened to
// a few characters and an ellipsis.
void ListingTest::cellsShowTheLeadingCharacters()
{
    QFETCH(long double, value);
    Window->World().X[7] = value;
    Window->Form->ListGravons();
    Window->Show(TShown::Exposed);
    Window->Form->FlushScreen();
    QTableView& grid = *Window->Find<QTableView>("DaonsTable");
    const int width = grid.columnWidth(3);
    QCOMPARE(width, 52);
    // Column 3 and model row 6 are the X of slot 7, set above. The ink must begin within the first
    // pixels and reach column 46 or beyond of the 52; a shortened text would end earlier.
    const auto [first, last] = InkColumns(grid, 3, 6);
    QVERIFY2(first >= 0 && first <= 4, qPrintable(QString::number(first)));
    QVERIFY2(last >= width - 6, qPrintable(QStringLiteral("%1 of %2").arg(last).arg(width)));
}

void ListingTest::slotNumbersAndCornerAreHeaders_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    row("a slot number", 0, 4);
    row("the first slot number", 0, 0);
    row("a data cell", 3, 4);
}

// Clicks on a cell and on the corner select no slot number and change
// nothing of how the headers look.
void ListingTest::slotNumbersAndCornerAreHeaders()
{
    QFETCH(int, column);
    QFETCH(int, row);
    Window->Show(TShown::Exposed);
    QTableView& grid = *Window->Find<QTableView>("DaonsTable");
    const QImage before = HeaderCellsPicture(grid);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(grid, column, row));
    QTest::mouseClick(
        grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, HeaderCentre(grid, 0));
    // A clicked data cell may become selected; what must not occur is an index in column 0.
    for (const QModelIndex& index : grid.selectionModel()->selectedIndexes())
        QVERIFY(index.column() != 0);
    // Pictures are compared, so a pressed or highlighted look counts as a change even when nothing
    // is selected.
    QVERIFY(HeaderCellsPicture(grid) == before);
}

void ListingTest::aRefillTellsTheCellsThatChanged_data()
{
    QTest::addColumn<std::function<void(TGravonWorld&)>>("change");
    // As column, row of the listing, row 0 being the header row.
    QTest::addColumn<QList<QPoint>>("told");
    using TChange = std::function<void(TGravonWorld&)>;
    // TChange turns the lambdas, which have a type of their own each, into the one type of the
    // column.
    row("nothing", TChange([](TGravonWorld&) {}), QList<QPoint>());
    row("a position", TChange([](TGravonWorld& w) { w.Y[7] = 0.5L; }), QList<QPoint> { { 4, 7 } });
    // Column 0 is not in the list: the slot number stays when the slot empties.
    row("a slot that leaves", TChange([](TGravonWorld& w) { w.Present[7] = false; }),
        QList<QPoint> { { 1, 7 }, { 2, 7 }, { 3, 7 }, { 4, 7 }, { 5, 7 } });
    // B, Y and Z are zero here and still count as changed, from an empty text to 0.
    row("a slot that comes", TChange([](TGravonWorld& w) { w.Present[8] = true; }),
        QList<QPoint> { { 1, 8 }, { 2, 8 }, { 3, 8 }, { 4, 8 }, { 5, 8 } });
}

// Only the cells whose value changed are told to the views, which repaint
// them alone; a cell left out would keep its old text on the screen.
void ListingTest::aRefillTellsTheCellsThatChanged()
{
    QFETCH(std::function<void(TGravonWorld&)>, change);
    QFETCH(QList<QPoint>, told);
    TGravonWorld& w = Window->World();
    // The spies are made after init() has filled the listing, so they see the one refill below.
    QSignalSpy cells(&Window->Listing(), &QAbstractItemModel::dataChanged);
    QSignalSpy header(&Window->Listing(), &QAbstractItemModel::headerDataChanged);
    change(w);
    Window->Form->ListGravons();
    QList<QPoint> seen;
    for (const QList<QVariant>& signal : cells) {
        const QModelIndex first = signal[0].toModelIndex(), last = signal[1].toModelIndex();
        // One signal per cell is expected; a signal for a whole range would fail here.
        QCOMPARE(first, last);
        // Adding 1 turns model rows into listing rows: index row 6 becomes row 7, as in the table
        // of expected cells.
        seen << QPoint(first.column(), first.row() + 1);
    }
    // The order counts too: the cells of a slot are expected from left to right.
    QCOMPARE(seen, told);
    QCOMPARE(header.size(), 0);
}

QTEST_MAIN(ListingTest)
#include "ListingTest.moc"
