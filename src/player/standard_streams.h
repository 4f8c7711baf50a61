// The program's output, byte for byte as it writes it, on both systems: a
// scenario's report or a JSON line reads the same whether it came from Linux
// or from Windows, where the C run time would otherwise turn each line break
// into two characters (standard_streams_linux.cpp, _windows.cpp).
#ifndef K57260_PLAYER_STANDARD_STREAMS_H_
#define K57260_PLAYER_STANDARD_STREAMS_H_

namespace k57260::player {

// Before anything is written.
void WriteStandardStreamsAsIs();

}  // namespace k57260::player

#endif  // K57260_PLAYER_STANDARD_STREAMS_H_
