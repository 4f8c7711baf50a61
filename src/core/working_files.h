// Installing and removing the working files of the active question: the files
// its `FichiersDeTravail` list declares, renamed from their source names to
// their working names in the learner folder (or the templates folder), and
// closed and deleted when the question ends. The procedures work on the
// module's state; the files belong to the learner folder.
#ifndef K57260_CORE_WORKING_FILES_H_
#define K57260_CORE_WORKING_FILES_H_

#include <string>

#include "core/module_state.h"
#include "win32/platform.h"

namespace k57260 {

// Whether the working files' names can be appended to `folder` as it stands
// and mean the same files to the module and to the spreadsheet: it ends with a
// separator, and it is a full path (the spreadsheet resolves a relative one
// against its own current folder, the module's file functions against the
// host process's). On Windows (separator '\\') a full path starts with a
// drive letter and its root or is a network path; elsewhere it starts with the
// separator.
bool IsLearnerFolder(win32::FileSystem& files, const std::string& folder);

// For each entry of the list: closes, without saving, the last open workbook
// whose name is the working name (letter case ignored), then clears the file's
// attributes and deletes it; a file that cannot be cleared or deleted is left
// silently. Any other failure, no active question (91) included, leaves
// re-raised with "Module" and "Nettoyage".
void Nettoyage(ModuleState& state, win32::Platform& platform);

// Renames each entry with a source name to its working name in its folder,
// clearing the source's attributes first. Failures leave re-raised with
// "Module" and "Renomme" until the first learner-folder rename is attempted;
// from then on every failure of the call is skipped (a working name already
// taken keeps the old file).
void Renomme(ModuleState& state, win32::Platform& platform);

}  // namespace k57260

#endif  // K57260_CORE_WORKING_FILES_H_
