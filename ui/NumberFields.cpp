/*
 * Converts between long double values and field text, with DecimalSeparator serving both
 * directions, and drops unwanted keys before a field sees them.
 */
#include "NumberFields.h"

#include "NumberFormat.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace {

class TNumericKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Arrow keys give no text and backspace gives an unprintable character, so neither is
            // judged here.
            const bool typed = text.size() == 1 && text[0].isPrint()
                && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
            // Returning true consumes the event: a typed x maps to Escape and never reaches the
            // field, while 7 maps to itself and goes on.
            if (typed && NumericKeyFilter(text[0]) == QChar(EscapeCharacter)) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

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
    // The field is the filter's parent, so the filter is deleted along with it.
    field->installEventFilter(new TNumericKeyFilter(field));
}
