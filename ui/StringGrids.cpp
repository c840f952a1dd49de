#include "StringGrids.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

namespace {

// The viewports of a grid's cells and of its header row take the
// double-clicks, not the view.
class TDoubleClickFilter : public QObject {
public:
    TDoubleClickFilter(QTableView* grid, std::function<void()> handler)
        : QObject(grid)
        , Handler(std::move(handler))
    {
        grid->viewport()->installEventFilter(this);
        grid->horizontalHeader()->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) Handler();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> Handler;
};

} // namespace

void SetUpStringGrid(QTableView* grid, int columnWidth, int rowHeight)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A table view wraps a long number at its full stop and elides the
    // rest; a string grid shows its leading characters.
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideNone);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    QHeaderView* header = grid->horizontalHeader();
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(columnWidth);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A click on a header selects no column, and a selection bolds no header.
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
}

void OnDoubleClick(QTableView* grid, std::function<void()> handler)
{
    new TDoubleClickFilter(grid, std::move(handler));
}
