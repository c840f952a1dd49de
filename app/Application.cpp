#include "Application.h"

#include "Dialogs.h"

#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <tuple>

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // An event whose handler failed counts as handled: nobody else is
    // offered it after the error box.
    bool handled = true;
    Guarded(activeWindow(), [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

namespace {

// Qt's notes while the window system starts, kept back: they become the
// reason when no display opens, and are passed on as usual otherwise.
using TStartNotes = QList<std::tuple<QtMsgType, QString, QString>>;
TStartNotes* StartNotes = nullptr;

QString DisplayFailureReason()
{
    const auto unset = [](const char* name) { return qEnvironmentVariableIsEmpty(name); };
    if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
        return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    // The first note says what went wrong; Qt's note on its plugin and its
    // summary follow it, and serve only when there is nothing else.
    QString pluginNote;
    for (const auto& [type, category, text] : *StartNotes) {
        if (type == QtFatalMsg) continue;
        const QString note = text.simplified();
        if (note.isEmpty()) continue;
        if (category != QLatin1String("qt.qpa.plugin")) return note;
        if (pluginNote.isEmpty()) pluginNote = note;
    }
    if (!pluginNote.isEmpty()) return pluginNote;
    return QStringLiteral("no window system plugin could start");
}

void KeepStartNote(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    StartNotes->append({ type, QString::fromUtf8(context.category), text });
    if (type != QtFatalMsg) return;
    // Qt ends the program after a fatal note; it ends here, with the
    // status of a program that could not start.
    std::fprintf(stderr,
        "kestrovane: cannot open a display: %s; the runner kestrovane-run needs none\n",
        qUtf8Printable(DisplayFailureReason()));
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

} // namespace

std::unique_ptr<TApplication> OpenDisplay(int& argc, char* argv[])
{
    TStartNotes notes;
    StartNotes = &notes;
    const QtMessageHandler previous = qInstallMessageHandler(KeepStartNote);
    auto application = std::make_unique<TApplication>(argc, argv);
    qInstallMessageHandler(previous);
    StartNotes = nullptr;
    for (const auto& [type, category, text] : notes) {
        const QByteArray name = category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, name.constData());
        qt_message_output(type, context, text);
    }
    return application;
}
