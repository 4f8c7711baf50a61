// Window handles between the component's 32-bit values and the system's HWND.
// Windows keeps only the low 32 bits of a window handle significant, so that
// 32- and 64-bit processes can share them: narrowing loses nothing, and
// widening sign-extends as the system does.
#ifndef K57260_WINDOWS_HANDLE_WINDOWS_H_
#define K57260_WINDOWS_HANDLE_WINDOWS_H_

// Before windows.h, whose macros bear the names of the interface's constants.
#include "win32/user32.h"

#include <windows.h>

#include <cstdint>

namespace windows {

inline HWND ToHwnd(win32::Hwnd window) {
  return reinterpret_cast<HWND>(
      static_cast<intptr_t>(static_cast<int32_t>(window)));
}

inline win32::Hwnd FromHwnd(HWND window) {
  return static_cast<win32::Hwnd>(reinterpret_cast<uintptr_t>(window));
}

}  // namespace windows

#endif  // K57260_WINDOWS_HANDLE_WINDOWS_H_
