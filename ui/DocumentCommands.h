#pragma once

// Steps of the document commands that the main window and the editor share.

#include <QString>

struct TDocumentState;

// The start file's one fixed place: "Start.048" in the user's configuration
// folder, which is created when needed.
QString DefaultStartFilePath();

// After a save or an open, the file in use is the one the program opens at
// its next start.
void RememberAsStartSet(TDocumentState& document);
