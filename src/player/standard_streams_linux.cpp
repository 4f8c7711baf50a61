#include "player/standard_streams.h"

namespace k57260::player {

// Linux streams change nothing of what goes through them.
void WriteStandardStreamsAsIs() {}

}  // namespace k57260::player
