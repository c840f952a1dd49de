#include "FormSupport.h"

#include "LocalPaths.h"
#include "NumberFormat.h"
#include "ProgramState.h"
#include "TextFiles.h"

#include <QColor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWindow>

namespace {

void PlaceFrameInTheMiddle(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

bool FrameKnown(const QWidget* window)
{
    return window->frameGeometry() != window->geometry();
}

// Until the window system has framed a window, its frame is taken to be
// the window itself. The window is placed again, once, as soon as its frame
// is known: at its first expose, or, when the window manager reports the
// frame only after that (it does under load), at the next move or resize,
// or at a look a little later, since a frame's arrival alone brings no event.
class TCentreWhenFramed : public QObject {
public:
    explicit TCentreWhenFramed(QWidget* window)
        : QObject(window)
        , Window(window)
    {
        setObjectName(Name);
        window->installEventFilter(this);
        // Placed from a show event, the window has its native window already.
        if (window->windowHandle()) window->windowHandle()->installEventFilter(this);
        Look.setInterval(LookMs);
        connect(&Look, &QTimer::timeout, this, [this] {
            if (FrameKnown(Window) || ++Looks * LookMs >= WaitMs) Finish();
        });
    }

    static inline const QString Name = QStringLiteral("CentreWhenFramed");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == Window && type == QEvent::Show && Window->windowHandle()) {
            Window->windowHandle()->installEventFilter(this);
        } else if (watched == Window && type == QEvent::Hide) {
            deleteLater();
        } else if (watched == Window->windowHandle() && type == QEvent::Expose
            && Window->windowHandle()->isExposed() && !Exposed) {
            Exposed = true;
            if (FrameKnown(Window))
                Finish();
            else
                Look.start();
        } else if (watched == Window && Exposed && (type == QEvent::Move || type == QEvent::Resize)
            && FrameKnown(Window)) {
            Finish();
        }
        return false;
    }

private:
    void Finish()
    {
        Look.stop();
        Window->removeEventFilter(this);
        if (Window->windowHandle()) Window->windowHandle()->removeEventFilter(this);
        deleteLater();
        PlaceFrameInTheMiddle(Window);
    }

    // A window manager that draws no frames never reports one.
    static constexpr int LookMs = 20;
    static constexpr int WaitMs = 2000;

    QWidget* Window;
    QTimer Look;
    int Looks = 0;
    bool Exposed = false;
};

class TNumericKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            const bool typed = text.size() == 1 && text[0].isPrint()
                && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
            if (typed && NumericKeyFilter(text[0]) == QChar(EscapeCharacter)) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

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

void UseProgramResources()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(kestrovane);
        return true;
    }();
    (void)loaded;
}

QFont PixelFont(const QFont& base, int pixels, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont PixelFont(const QString& family, int pixels, bool bold)
{
    return PixelFont(QFont(family), pixels, bold);
}

void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour,
    std::initializer_list<QPalette::ColorGroup> groups)
{
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : groups)
        palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

std::string DecimalSeparator()
{
    return QString(QLocale::system().decimalPoint()).toStdString();
}

QString NumberText(long double value)
{
    return QString::fromStdString(FormatGeneral(value, DecimalSeparator()));
}

void ShowFieldText(QLineEdit* field, const QString& text)
{
    field->setText(text);
    field->setCursorPosition(0);
}

void ShowNumber(QLineEdit* field, long double value)
{
    ShowFieldText(field, NumberText(value));
}

long double FieldNumber(const QLineEdit* field)
{
    return ParseReal(field->text().toStdString(), DecimalSeparator());
}

QChar NumericKeyFilter(QChar key)
{
    const char16_t c = key.unicode();
    if ((c >= u'0' && c <= u'9') || c == 8 || c == u',' || c == u'-' || c == u'.') return key;
    return QChar(EscapeCharacter);
}

void AcceptNumbersOnly(QWidget* field)
{
    field->installEventFilter(new TNumericKeyFilter(field));
}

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

void CenterOnScreen(QWidget* window)
{
    PlaceFrameInTheMiddle(window);
    if (!FrameKnown(window)
        && !window->findChild<QObject*>(TCentreWhenFramed::Name, Qt::FindDirectChildrenOnly))
        new TCentreWhenFramed(window);
}

void RememberAsStartSet(TDocumentState& document)
{
    document.StartName = document.CurrentFileName;
    WriteStartFile(LocalPath(document.StartFilePath), LocalPath(document.StartName));
}
