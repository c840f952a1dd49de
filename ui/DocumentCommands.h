#pragma once

// Steps of the document commands that the main window and the editor share.

#include <QString>

struct TDocumentState;

// The start file's one fixed place: "Start.048" in the program's
// configuration folder (ConfigurationFolder), which is made when needed.
// Where the program can have no such folder it keeps no start file: no path,
// and what to tell the user.
struct TStartFilePlace {
    QString Path;
    QString Problem;
};
TStartFilePlace StartFilePlace();

// The path of StartFilePlace; empty where there is none.
QString DefaultStartFilePath();

// After a save or an open, the file in use is the one the program opens at
// its next start, where it keeps a start file.
void RememberAsStartSet(TDocumentState& document);
