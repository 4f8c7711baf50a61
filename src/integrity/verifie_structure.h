// The integrity check of the exercise workbook, run before each question's own
// check: the workbook must still be open (and in front), its sheets must keep
// their names, order, drawing-object counts and marker notes. It reads the
// module's state and writes only the fault letter.
#ifndef K57260_INTEGRITY_VERIFIE_STRUCTURE_H_
#define K57260_INTEGRITY_VERIFIE_STRUCTURE_H_

#include "core/module_state.h"

namespace k57260 {

// The text of the marker note on cell C70 of the marked sheets.
inline constexpr std::string_view kMarkerNote =
    "Ne pas supprimer ce commentaire. Merci !";

// True when the workbook under check passes every test. At the first failing
// test, sets `state.msCauseErreur` to its letter ("A" … "J") and returns False;
// on success that field is not written. Arms no trap: an automation error (no
// active workbook, a sheet without cells …) leaves it for the caller to report.
bool VerifieStructure(ModuleState& state);

}  // namespace k57260

#endif  // K57260_INTEGRITY_VERIFIE_STRUCTURE_H_
