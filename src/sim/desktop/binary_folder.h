// Where the running binary lies: the binary that contains the component, and
// the macro workbook beside it. The system tells, each in its own way
// (binary_folder_linux.cpp, binary_folder_windows.cpp).
#ifndef K57260_SIM_DESKTOP_BINARY_FOLDER_H_
#define K57260_SIM_DESKTOP_BINARY_FOLDER_H_

#include <string>

namespace sim {

// The folder of the running binary, ending with the separator. Raises
// std::filesystem::filesystem_error when the system cannot tell.
std::string BinaryFolder();

}  // namespace sim

#endif  // K57260_SIM_DESKTOP_BINARY_FOLDER_H_
