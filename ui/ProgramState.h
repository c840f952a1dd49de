#pragma once

#include "Camera.h"
#include "World.h"

#include <QString>

// The names the document commands work with.
struct TDocumentState {
    // The gravon file in use, or the name of what the view shows instead.
    QString CurrentFileName;
    // The name last read from or written to the start file.
    QString StartName;
    // Where the start file lives; one fixed path for every command.
    QString StartFilePath;
    // The commentary memo changed since it was last left.
    bool CommentChanged = false;
};

// Everything the program keeps, one instance, owned by main() and shared by
// the windows by reference. Zero at start; the main window's start-up gives
// the defaults.
struct TProgramState {
    TGravonWorld World;
    TCamera Camera;
    TDocumentState Document;
};
