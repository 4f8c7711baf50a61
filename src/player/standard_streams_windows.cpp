#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "player/standard_streams.h"

namespace k57260::player {

void WriteStandardStreamsAsIs() {
  // The console shows a bare line feed as a line break; files and pipes get
  // the program's bytes.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace k57260::player
