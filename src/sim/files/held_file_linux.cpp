#include "sim/files/held_file.h"

namespace sim::files {

// Other processes of this system see no lock of a simulated application.
HeldFile::HeldFile(const std::string&) {}

HeldFile::~HeldFile() = default;

}  // namespace sim::files
