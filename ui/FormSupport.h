#pragma once

// What every window of the program does the same way: its fonts and
// colours, its number fields, its string grids, its guarded handlers, its
// placing, and the start file after a save.

#include "DesignFonts.h"
#include "Dialogs.h"

#include <QChar>
#include <QFont>
#include <QPalette>
#include <QString>

#include <functional>
#include <initializer_list>
#include <string>

class QColor;
class QLineEdit;
class QTableView;
class QWidget;
struct TDocumentState;

// Makes the program's pictures and help page reachable: they are compiled
// into this static library, whose users keep them only when asked for.
void UseProgramResources();

// The font at a size in pixels, which the design gives for some captions.
QFont PixelFont(const QFont& base, int pixels, bool bold = false);
QFont PixelFont(const QString& family, int pixels, bool bold = false);

// Gives the widget's palette the colour in that role, in the groups named.
void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour,
    std::initializer_list<QPalette::ColorGroup> groups = { QPalette::All });

// The decimal separator of the user's locale, which every number shown or
// read by the windows uses.
std::string DecimalSeparator();

// A number as the windows show it.
QString NumberText(long double value);

// Shows a value in a field from its first character, as a user reads it;
// a field scrolled to its end makes 0.333 read like 333.
void ShowFieldText(QLineEdit* field, const QString& text);
void ShowNumber(QLineEdit* field, long double value);

// The number in a field; a text that is none throws the conversion error.
long double FieldNumber(const QLineEdit* field);

constexpr char16_t EscapeCharacter = 27;

// The rule of every number field: digits, backspace, comma, minus and full
// stop pass; any other character becomes Escape, which is not typed.
QChar NumericKeyFilter(QChar key);

// Applies NumericKeyFilter to what is typed into the field. Control keys
// (editing shortcuts, Enter, Escape) are left to the field.
void AcceptNumbersOnly(QWidget* field);

// A table view that behaves like a string grid: read-only cells of fixed
// size whose text starts at the left and is cut at the cell's edge, and a
// header row and slot-number column that are never selected or bolded.
void SetUpStringGrid(QTableView* grid, int columnWidth, int rowHeight);

// Calls the handler when the grid's cells or its header row are
// double-clicked.
void OnDoubleClick(QTableView* grid, std::function<void()> handler);

// A slot for a signal that runs the owner's handler guarded: a failure is
// shown in the standard error box and never reaches Qt.
template <class Owner, class Handler> auto GuardedHandler(Owner* owner, Handler handler)
{
    return [owner, handler] { Guarded(owner, [&] { std::invoke(handler, owner); }); };
}

// Places a window in the middle of its screen, frame included, also when
// the frame becomes known only after the window is first shown.
void CenterOnScreen(QWidget* window);

// After a save or an open, the file in use is the one the program opens at
// its next start.
void RememberAsStartSet(TDocumentState& document);
