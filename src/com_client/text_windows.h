// Texts at the system boundary: the run time's UTF-8 strings as UTF-16 and as
// BSTRs, and back. Conversion is the strings platform's in its lenient mode,
// because a text crossing the boundary must not make the call fail: a byte
// that is not UTF-8, or a lone surrogate, becomes U+FFFD.
#ifndef K57260_COM_CLIENT_TEXT_WINDOWS_H_
#define K57260_COM_CLIENT_TEXT_WINDOWS_H_

#include <windows.h>

#include <string>
#include <string_view>

namespace com {

std::wstring ToUtf16(std::string_view text);
std::string ToUtf8(std::wstring_view text);

// A new BSTR holding `text`; the caller frees it. 7 when out of memory.
BSTR ToBstr(std::string_view text);
// The text of a BSTR; a null BSTR is the empty string.
std::string FromBstr(BSTR text);

// A BSTR freed when it goes out of scope.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::string_view text) : p_(ToBstr(text)) {}
  ~Bstr() { SysFreeString(p_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;

  BSTR get() const { return p_; }
  // Frees what it holds and hands out its address for a function that writes
  // a new BSTR there.
  BSTR* put() {
    SysFreeString(p_);
    p_ = nullptr;
    return &p_;
  }
  // Gives the BSTR up to the caller, who then frees it.
  BSTR release() {
    BSTR p = p_;
    p_ = nullptr;
    return p;
  }
  std::string text() const { return FromBstr(p_); }

 private:
  BSTR p_ = nullptr;
};

}  // namespace com

#endif  // K57260_COM_CLIENT_TEXT_WINDOWS_H_
