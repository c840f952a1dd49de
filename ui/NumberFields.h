#pragma once

// How the windows show and read numbers, and the key rule of every number
// field.

#include <QChar>
#include <QString>

#include <string>

class QLineEdit;
class QWidget;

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
