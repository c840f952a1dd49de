/*
 * Keeps characters that no number needs out of the edit fields it watches. The event filter asks
 * the character rule about each typed key and swallows the key press when the answer is Escape.
 */
#include "NumericKeyFilter.h"

#include <QKeyEvent>
#include <QWidget>

QChar NumericKeyFilter(QChar key)
{
    const char16_t c = key.unicode();
    if ((c >= u'0' && c <= u'9') || c == 8 || c == u',' || c == u'-' || c == u'.')
        return key;
    return QChar(EscapeCharacter);
}

void TNumericKeyFilter::InstallOn(QWidget* edit)
{
    edit->installEventFilter(this);
}

bool TNumericKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Backspace and Enter carry control characters, which are not printable, so they skip the
        // rule.
        const bool typed = text.size() == 1 && text[0].isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if (typed && NumericKeyFilter(text[0]) == QChar(EscapeCharacter))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
