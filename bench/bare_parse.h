// A bare pugixml parse of a workbook's bytes: the floor that reading a
// workbook is held against. It takes the options the workbook reader gives
// the parser (entities left undecoded, the declaration, DOCTYPE and the text
// around the root kept as nodes) and reads nothing from the tree.
#ifndef K57260_BENCH_BARE_PARSE_H_
#define K57260_BENCH_BARE_PARSE_H_

#include <pugixml.hpp>

#include <string_view>

namespace k57260::bench {

inline constexpr unsigned kBareParseOptions =
    pugi::parse_cdata | pugi::parse_eol | pugi::parse_wconv_attribute |
    pugi::parse_doctype | pugi::parse_ws_pcdata | pugi::parse_declaration |
    pugi::parse_fragment;

// Whether the bytes parse.
inline bool BareParse(std::string_view xml) {
  pugi::xml_document doc;
  return static_cast<bool>(
      doc.load_buffer(xml.data(), xml.size(), kBareParseOptions));
}

}  // namespace k57260::bench

#endif  // K57260_BENCH_BARE_PARSE_H_
