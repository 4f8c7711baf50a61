// Installing and removing the working files of the active question: the files
// its `FichiersDeTravail` list declares, renamed from their source names to
// their working names in the learner folder (or the templates folder), and
// closed and deleted when the question ends. The procedures work on the
// module's state; the files belong to the learner folder.
#ifndef K57260_CORE_WORKING_FILES_H_
#define K57260_CORE_WORKING_FILES_H_

#include "core/module_state.h"
#include "win32/platform.h"

namespace k57260 {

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
