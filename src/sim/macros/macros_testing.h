// For tests only: macro texts more than one test of the macro language runs.
#ifndef K57260_SIM_MACROS_MACROS_TESTING_H_
#define K57260_SIM_MACROS_MACROS_TESTING_H_

namespace sim::macros::testing {

// The two macros of the macro workbook: set and read the application's current
// folder.
inline constexpr char kFolderMacros[] =
    "Sub ChangeRep(Dossier)\n"
    "  ChDrive Dossier\n"
    "  ChDir Dossier\n"
    "End Sub\n"
    "\n"
    "Function GetRep()\n"
    "  GetRep = CurDir\n"
    "End Function\n";

}  // namespace sim::macros::testing

#endif  // K57260_SIM_MACROS_MACROS_TESTING_H_
