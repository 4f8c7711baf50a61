#include "core/api.h"

#include <string>

namespace k57260 {

std::string SourceText(std::string_view classe, std::string_view service,
                       std::string_view objet) {
  // Deliberately a line feed before a carriage return (not CR LF): hosts
  // compare the source text byte for byte.
  std::string text = "DLL K57260 - CLASSE ";
  text += classe;
  text += "\n\r";
  text += " - SERVICE ";
  text += service;
  text += " - OBJET ";
  text += objet;
  return text;
}

void LeveErreur(std::string_view classe, std::string_view service,
                const automation::Error& current) {
  throw current.WithSource(SourceText(classe, service, current.source()));
}

}  // namespace k57260
