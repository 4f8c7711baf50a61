// The error raiser of the component: re-raises the error being handled with a
// source text that names the class and the procedure it passed through.
#ifndef K57260_CORE_API_H_
#define K57260_CORE_API_H_

#include <string>
#include <string_view>

#include "automation/error.h"

namespace k57260 {

// "DLL K57260 - CLASSE " + classe + LF CR + " - SERVICE " + service + " - OBJET
// " + objet.
std::string SourceText(std::string_view classe, std::string_view service,
                       std::string_view objet);

// Raises `current` again with the number, description and help of `current` and
// the source text above, `objet` being the source of `current`. Never returns.
[[noreturn]] void LeveErreur(std::string_view classe, std::string_view service,
                             const automation::Error& current);

}  // namespace k57260

#endif  // K57260_CORE_API_H_
