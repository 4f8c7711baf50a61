// The workbook reader. pugixml builds the tree without expanding entities; a
// first pass over every node then does what pugixml leaves undone (one root, no
// DOCTYPE, nesting depth, duplicate attributes, bound prefixes, entity and
// character references, UTF-8), so that the interpreting pass reads clean text
// and matches names by namespace URI, whatever prefixes the file chose. Every
// fault raises before anything is returned.
#include <algorithm>
#include <charconv>
#include <map>
#include <new>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "automation/error.h"
#include "automation/strings.h"
#include "sim/security/password_digest.h"
#include "sim/workbook_file/format.h"
#include "sim/workbook_file/locks.h"
#include "sim/workbook_file/workbook_file.h"

namespace sim::workbook_file {
namespace {

// A password as a workbook file holds it: the digest the writer stores, or, in
// a file a course author wrote by hand, the password itself, which is digested
// as it is read so that it is never kept in the clear.
std::string Secret(const std::optional<std::string>& text) {
  if (!text) return "";
  if (security::IsPasswordDigest(*text)) return *text;
  return security::DigestPassword(*text);
}

using automation::Variant;
using excel::Area;
using excel::CellRef;
using excel::kMaxColumns;
using excel::kMaxRows;

bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsXmlSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsXmlSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool IsBlank(std::string_view s) { return Trim(s).empty(); }

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// "0"/"1" as the spreadsheet namespace writes flags, and "True"/"False" as its
// options do.
std::optional<bool> ParseFlag(std::string_view text) {
  text = Trim(text);
  if (text == "1" || automation::EqualsIgnoreCase(text, "true")) return true;
  if (text == "0" || automation::EqualsIgnoreCase(text, "false")) return false;
  return std::nullopt;
}

// A whole number; values too large for int64 read as the largest one, so that
// range checks report them as beyond the limit rather than as not numbers.
std::optional<int64_t> ParseWhole(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ptr != text.data() + text.size()) return std::nullopt;
  if (result.ec == std::errc::result_out_of_range) {
    return text.front() == '-' ? INT64_MIN : INT64_MAX;
  }
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

// Decodes the predefined entities and character references of `raw` into `out`.
// On an unknown entity or a bad reference, returns false with the offending
// text in `bad`.
bool DecodeReferences(std::string_view raw, std::string& out,
                      std::string& bad) {
  out.clear();
  out.reserve(raw.size());
  size_t pos = 0;
  while (pos < raw.size()) {
    const size_t amp = raw.find('&', pos);
    if (amp == std::string_view::npos) {
      out.append(raw.substr(pos));
      break;
    }
    out.append(raw.substr(pos, amp - pos));
    const size_t semi = raw.find(';', amp);
    const std::string_view ref = semi == std::string_view::npos
                                     ? raw.substr(amp, 12)
                                     : raw.substr(amp, semi - amp + 1);
    bad = std::string(ref);
    if (semi == std::string_view::npos) return false;
    const std::string_view name = raw.substr(amp + 1, semi - amp - 1);
    if (name == "amp") {
      out += '&';
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      uint32_t code = 0;
      const auto result = std::from_chars(
          digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      if (digits.empty() || result.ec != std::errc() ||
          result.ptr != digits.data() + digits.size() || code == 0 ||
          code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return false;
      }
      AppendUtf8(out, code);
    } else {
      return false;
    }
    pos = semi + 1;
  }
  return true;
}

// A qualified name split at its colon.
struct QName {
  std::string_view prefix;
  std::string_view local;
};

QName Split(std::string_view name) {
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos) return {{}, name};
  return {name.substr(0, colon), name.substr(colon + 1)};
}

// Elements of our own namespace and the element they must stand in (the root
// when the parent is empty).
struct ExtensionElement {
  std::string_view name;
  std::string_view parent_ns;
  std::string_view parent;
};

constexpr ExtensionElement kExtensionElements[] = {
    {"Workbook", kSpreadsheetNs, "Workbook"},
    {"ChartSheet", kSpreadsheetNs, "Workbook"},
    {"Module", kSpreadsheetNs, "Workbook"},
    {"Sheet", kSpreadsheetNs, "Worksheet"},
    {"CheckBox", {}, {}},
    {"Picture", {}, {}},
    {"Rectangle", {}, {}},
    {"Label", {}, {}},
    {"Line", {}, {}},
    {"Oval", {}, {}},
    {"TextBox", {}, {}},
};

class Reader {
 public:
  Reader(std::string_view xml, std::string_view file_name)
      : xml_(xml), file_name_(file_name) {}

  excel::WorkbookData Read();
  const ReadCost& cost() const { return cost_; }

 private:
  // Where the reader is, for messages.
  struct Position {
    std::string sheet;
    int32_t row = 0;
    int32_t column = 0;
    std::string item;  // "the check box 'Case à cocher 1'", "the style 's21'" …
  };

  struct Style {
    pugi::xml_node node;
    std::optional<bool> own_locked;
    std::string parent;
    std::optional<bool> locked;  // resolved
  };

  [[noreturn]] void Fail(std::string fault, pugi::xml_node at = {}) const;
  // The place being read, as the subject of a message: "cell C3 of sheet
  // 'facture'".
  std::string Where() const;

  // The checks of every node.
  void Load();
  void CheckTree();
  void CheckElement(pugi::xml_node element, int depth);
  void CheckExtensionElement(pugi::xml_node element, std::string_view local);
  void Clean(pugi::xml_node node);
  // The text with its references decoded; nullopt when it holds none.
  std::optional<std::string> Decoded(std::string_view raw,
                                     pugi::xml_node at) const;
  // The URI bound to `prefix` where `element` stands; "" for no prefix without
  // a default namespace; nullopt for an unbound prefix.
  std::optional<std::string_view> Namespace(pugi::xml_node element,
                                            std::string_view prefix) const;

  // Matching and reading by namespace.
  bool Is(pugi::xml_node node, std::string_view ns,
          std::string_view local) const;
  pugi::xml_attribute Attribute(pugi::xml_node node, std::string_view ns,
                                std::string_view local) const;
  std::optional<std::string> Text(pugi::xml_node node, std::string_view ns,
                                  std::string_view local,
                                  int32_t max_chars) const;
  std::optional<bool> Flag(pugi::xml_node node, std::string_view ns,
                           std::string_view local) const;
  std::optional<int64_t> Whole(pugi::xml_node node,
                               std::string_view local) const;
  std::optional<double> Number(pugi::xml_node node,
                               std::string_view local) const;
  // The text of an element and its descendants.
  std::string Content(pugi::xml_node node, int32_t max_chars,
                      std::string_view what) const;
  void CheckLength(std::string_view text, int32_t max_chars,
                   std::string_view what, pugi::xml_node at) const;
  // Our own elements take only the attributes they know.
  void CheckAttributes(pugi::xml_node node,
                       std::initializer_list<std::string_view> known) const;
  void Once(pugi::xml_node node, bool& seen) const;

  void ReadStyles(pugi::xml_node styles);
  void ResolveStyles();
  bool StyleLocked(pugi::xml_node node) const;  // of the node's ss:StyleID
  std::optional<bool> OwnStyleLocked(pugi::xml_node node) const;

  std::string SheetName(pugi::xml_node node, std::string_view local,
                        std::string_view ns);
  excel::SheetData ReadWorksheet(pugi::xml_node node);
  excel::SheetData ReadChartSheet(pugi::xml_node node);
  void ReadTable(pugi::xml_node table, excel::SheetData& sheet);
  void ReadRow(pugi::xml_node row, int32_t index, int32_t last,
               LockLayers& layers, excel::SheetData& sheet,
               int32_t& max_column);
  void ReadCell(pugi::xml_node node, int32_t row, int32_t column,
                excel::SheetData& sheet);
  Variant ReadData(pugi::xml_node data) const;
  void ReadShapes(pugi::xml_node parent, excel::SheetData& sheet);
  excel::ShapeData ReadShape(pugi::xml_node node, excel::ShapeKind kind);
  std::optional<bool> ReadProtectContents(pugi::xml_node options) const;

  void ReadDocumentProperties(pugi::xml_node node,
                              excel::DocumentProperties& properties) const;
  void ReadCustomProperties(pugi::xml_node node, excel::WorkbookData& book);
  void ReadExcelWorkbook(pugi::xml_node node, excel::WorkbookData& book,
                         std::optional<int64_t>& active) const;
  void ReadWorkbookOptions(pugi::xml_node node,
                           excel::WorkbookData& book) const;
  excel::MacroModule ReadModule(pugi::xml_node node,
                                const excel::WorkbookData& book);

  std::string_view xml_;
  std::string file_name_;
  pugi::xml_document doc_;
  bool offsets_are_bytes_ =
      false;  // the file was UTF-8, so node offsets count its bytes
  Position at_;
  std::map<std::string, Style, std::less<>> styles_;
  std::vector<std::string> sheet_names_;
  // The bindings of the elements that declare namespaces, by prefix ("" for the
  // default namespace): the only elements Namespace looks into, each answering
  // in one look-up however many attributes it has.
  mutable ReadCost cost_;
  std::unordered_map<const void*,
                     std::unordered_map<std::string_view, std::string_view>>
      declaring_;
};

void Reader::Fail(std::string fault, pugi::xml_node at) const {
  std::string text =
      Quoted(file_name_) + " is not a valid workbook: " + std::move(fault);
  if (at && offsets_are_bytes_ && at.offset_debug() >= 0) {
    const auto offset = std::min<size_t>(at.offset_debug(), xml_.size());
    const auto line = 1 + std::count(xml_.begin(), xml_.begin() + offset, '\n');
    text += " (line " + std::to_string(line) + ")";
  }
  throw automation::Error::ApplicationDefined(kExcelSource, text + ".");
}

std::string Reader::Where() const {
  const std::string of_sheet =
      at_.sheet.empty() ? "" : " of sheet " + Quoted(at_.sheet);
  if (!at_.item.empty()) return at_.item + of_sheet;
  if (at_.column > 0)
    return "cell " + CellAddress({at_.row, at_.column}) + of_sheet;
  if (at_.row > 0) return "row " + std::to_string(at_.row) + of_sheet;
  if (!at_.sheet.empty()) return "sheet " + Quoted(at_.sheet);
  return "the workbook";
}

void Reader::Load() {
  if (static_cast<int64_t>(xml_.size()) > kMaxFileBytes) {
    Fail("the file is larger than " + std::to_string(kMaxFileBytes >> 20) +
         " MB");
  }
  // Entities stay undecoded (Clean decodes the predefined ones), and a DOCTYPE
  // and text around the root become nodes (as in a fragment), so that
  // CheckTree can refuse them.
  const unsigned options = pugi::parse_cdata | pugi::parse_eol |
                           pugi::parse_wconv_attribute | pugi::parse_doctype |
                           pugi::parse_ws_pcdata | pugi::parse_declaration |
                           pugi::parse_fragment;
  const pugi::xml_parse_result result =
      doc_.load_buffer(xml_.data(), xml_.size(), options);
  offsets_are_bytes_ = result.encoding == pugi::encoding_utf8;
  if (result.status == pugi::status_out_of_memory)
    throw automation::Error::OutOfMemory(kExcelSource);
  if (result.status == pugi::status_no_document_element)
    Fail("the file holds no XML element");
  if (!result) {
    std::string fault =
        "the XML is malformed (" + std::string(result.description()) + ")";
    if (offsets_are_bytes_) {
      const auto offset =
          std::min<size_t>(std::max<ptrdiff_t>(result.offset, 0), xml_.size());
      fault += " at line " +
               std::to_string(
                   1 + std::count(xml_.begin(), xml_.begin() + offset, '\n'));
    }
    Fail(fault);
  }
  const bool eight_bit = result.encoding == pugi::encoding_utf8 ||
                         result.encoding == pugi::encoding_latin1;
  if (eight_bit && xml_.find('\0') != std::string_view::npos)
    Fail("the file holds a NUL byte");
  if (result.encoding == pugi::encoding_utf8) {
    // pugixml converts Latin-1 and the UTF-16/32 forms; any other declared
    // encoding would be read as UTF-8 by mistake.
    const pugi::xml_node declaration = doc_.first_child();
    if (declaration.type() == pugi::node_declaration) {
      const std::string_view encoding =
          declaration.attribute("encoding").value();
      if (!encoding.empty() &&
          !automation::EqualsIgnoreCase(encoding, "utf-8") &&
          !automation::EqualsIgnoreCase(encoding, "us-ascii")) {
        Fail("the encoding " + Quoted(encoding) +
                 " is not supported (use UTF-8)",
             declaration);
      }
    }
  }
}

void Reader::CheckTree() {
  pugi::xml_node root = doc_.find_child(
      [](pugi::xml_node n) { return n.type() == pugi::node_element; });
  if (!root) Fail("the file holds no XML element");
  root = {};
  for (pugi::xml_node node : doc_.children()) {
    switch (node.type()) {
      case pugi::node_declaration:
        if (node != doc_.first_child())
          Fail("the XML declaration is not at the start of the file");
        break;
      case pugi::node_element:
        if (root) Fail("the file holds more than one root element", node);
        root = node;
        break;
      case pugi::node_doctype:
        Fail("a document type declaration (DOCTYPE) is not allowed");
      case pugi::node_pcdata:
      case pugi::node_cdata:
        if (node.type() == pugi::node_cdata || !IsBlank(node.value())) {
          Fail("the file holds text outside its root element");
        }
        break;
      default:  // declaration, processing instructions, comments
        break;
    }
  }
  // Depth-first over every node, without recursion.
  pugi::xml_node node = root;
  int depth = 1;
  while (true) {
    if (node.type() == pugi::node_element) {
      CheckElement(node, depth);
    } else {
      Clean(node);
    }
    if (pugi::xml_node child = node.first_child()) {
      node = child;
      ++depth;
      continue;
    }
    while (node != root && !node.next_sibling()) {
      node = node.parent();
      --depth;
    }
    if (node == root) break;
    node = node.next_sibling();
  }
}

void Reader::CheckElement(pugi::xml_node element, int depth) {
  const std::string_view element_name = element.name();
  if (depth > kMaxDepth) {
    Fail("elements are nested deeper than " + std::to_string(kMaxDepth) +
             " levels",
         element);
  }
  if (!IsValidUtf8(element_name))
    Fail("an element name is not valid UTF-8", element);
  std::vector<std::string_view> names;
  for (pugi::xml_attribute attribute : element.attributes()) {
    ++cost_.attribute_visits;
    const std::string_view name = attribute.name();
    if (!IsValidUtf8(name))
      Fail("an attribute name is not valid UTF-8", element);
    names.push_back(name);
    if (const auto value = Decoded(attribute.value(), element)) {
      attribute.set_value(value->c_str(), value->size());
    }
    if (name == "xmlns" || name.starts_with("xmlns:")) {
      declaring_[element.internal_object()].emplace(
          name.substr(name == "xmlns" ? 5 : 6), attribute.value());
    }
  }
  std::sort(names.begin(), names.end());
  if (const auto twice = std::adjacent_find(names.begin(), names.end());
      twice != names.end()) {
    Fail("element " + Quoted(element_name) + " has the attribute " +
             Quoted(*twice) + " twice",
         element);
  }

  auto check_qname = [&](std::string_view name) {
    const QName q = Split(name);
    if ((!q.prefix.empty() || name.find(':') != std::string_view::npos) &&
        (q.prefix.empty() || q.local.empty() ||
         q.local.find(':') != std::string_view::npos)) {
      Fail("the name " + Quoted(name) + " is not a valid qualified name",
           element);
    }
    return q;
  };
  const QName q = check_qname(element_name);
  if (q.prefix == "xmlns")
    Fail("the element " + Quoted(element_name) + " uses the prefix xmlns",
         element);
  const auto element_ns = Namespace(element, q.prefix);
  if (!element_ns)
    Fail("the prefix " + Quoted(q.prefix) + " is not declared", element);
  if (*element_ns == kExtensionNs) CheckExtensionElement(element, q.local);

  // Two prefixes bound to one URI must not smuggle one attribute in twice.
  std::vector<std::pair<std::string_view, std::string_view>> expanded;
  for (pugi::xml_attribute attribute : element.attributes()) {
    ++cost_.attribute_visits;
    const std::string_view name = attribute.name();
    const QName a = check_qname(name);
    if (a.prefix.empty() || a.prefix == "xmlns") {
      if (a.prefix == "xmlns" && std::string_view(attribute.value()).empty()) {
        Fail("the prefix " + Quoted(a.local) + " is declared empty", element);
      }
      continue;
    }
    const auto ns = Namespace(element, a.prefix);
    if (!ns)
      Fail("the prefix " + Quoted(a.prefix) + " is not declared", element);
    if (*ns == kExtensionNs &&
        !(Is(element, kSpreadsheetNs, "Cell") && a.local == "HRefText")) {
      Fail("the attribute " + Quoted(name) +
               " is not part of the workbook extension",
           element);
    }
    expanded.emplace_back(*ns, a.local);
  }
  std::sort(expanded.begin(), expanded.end());
  if (const auto twice = std::adjacent_find(expanded.begin(), expanded.end());
      twice != expanded.end()) {
    Fail("element " + Quoted(element_name) + " has the attribute " +
             Quoted(twice->second) + " twice",
         element);
  }
}

void Reader::CheckExtensionElement(pugi::xml_node element,
                                   std::string_view local) {
  // A root of our namespace is refused as not being a workbook.
  if (element == doc_.document_element()) return;
  const pugi::xml_node parent = element.parent();
  for (const ExtensionElement& known : kExtensionElements) {
    if (known.name != local) continue;
    const bool placed = known.parent.empty()
                            ? Is(parent, kExtensionNs, "Sheet") ||
                                  Is(parent, kExtensionNs, "ChartSheet")
                            : Is(parent, known.parent_ns, known.parent) &&
                                  (known.parent != "Workbook" ||
                                   parent == doc_.document_element());
    if (!placed) {
      Fail("the element " + Quoted(element.name()) +
               " stands where it cannot be read",
           element);
    }
    return;
  }
  Fail("the element " + Quoted(element.name()) +
           " is not part of the workbook extension",
       element);
}

void Reader::Clean(pugi::xml_node node) {
  switch (node.type()) {
    case pugi::node_pcdata: {
      if (const auto value = Decoded(node.value(), node.parent())) {
        node.set_value(value->c_str(), value->size());
      }
      break;
    }
    case pugi::node_cdata:
      if (!IsValidUtf8(node.value()))
        Fail("the text is not valid UTF-8", node.parent());
      break;
    case pugi::node_doctype:
      Fail("a document type declaration (DOCTYPE) is not allowed");
    default:  // comments and processing instructions are not read
      break;
  }
}

std::optional<std::string> Reader::Decoded(std::string_view raw,
                                           pugi::xml_node at) const {
  if (!IsValidUtf8(raw)) Fail("the text is not valid UTF-8", at);
  if (raw.find('&') == std::string_view::npos) return std::nullopt;
  std::string out;
  std::string bad;
  if (!DecodeReferences(raw, out, bad)) {
    Fail((bad.size() > 2 && bad[1] == '#' ? "the character reference "
                                          : "the entity ") +
             Quoted(bad) + " is not defined",
         at);
  }
  return out;
}

std::optional<std::string_view> Reader::Namespace(
    pugi::xml_node element, std::string_view prefix) const {
  if (prefix == "xml") return kXmlNs;
  for (pugi::xml_node n = element; n.type() == pugi::node_element;
       n = n.parent()) {
    const auto declared = declaring_.find(n.internal_object());
    if (declared == declaring_.end()) continue;
    ++cost_.attribute_visits;
    const auto binding = declared->second.find(prefix);
    if (binding != declared->second.end()) return binding->second;
  }
  if (prefix.empty()) return std::string_view();
  return std::nullopt;
}

bool Reader::Is(pugi::xml_node node, std::string_view ns,
                std::string_view local) const {
  if (node.type() != pugi::node_element) return false;
  const QName q = Split(node.name());
  return q.local == local && Namespace(node, q.prefix) == ns;
}

pugi::xml_attribute Reader::Attribute(pugi::xml_node node, std::string_view ns,
                                      std::string_view local) const {
  for (pugi::xml_attribute attribute : node.attributes()) {
    ++cost_.attribute_visits;
    const QName q = Split(attribute.name());
    if (q.local != local || q.prefix == "xmlns") continue;
    // An attribute without prefix belongs to no namespace; our own elements use
    // such.
    if (q.prefix.empty() ? ns.empty()
                         : !ns.empty() && Namespace(node, q.prefix) == ns) {
      return attribute;
    }
  }
  return {};
}

void Reader::CheckLength(std::string_view text, int32_t max_chars,
                         std::string_view what, pugi::xml_node at) const {
  if (CountCharacters(text) > max_chars) {
    Fail(std::string(what) + " of " + Where() + " is longer than " +
             std::to_string(max_chars) + " characters",
         at);
  }
}

std::optional<std::string> Reader::Text(pugi::xml_node node,
                                        std::string_view ns,
                                        std::string_view local,
                                        int32_t max_chars) const {
  const pugi::xml_attribute attribute = Attribute(node, ns, local);
  if (!attribute) return std::nullopt;
  std::string value = attribute.value();
  if (CountCharacters(value) > max_chars) {
    Fail("the attribute " + Quoted(local) + " of " + Where() +
             " is longer than " + std::to_string(max_chars) + " characters",
         node);
  }
  return value;
}

std::optional<bool> Reader::Flag(pugi::xml_node node, std::string_view ns,
                                 std::string_view local) const {
  const pugi::xml_attribute attribute = Attribute(node, ns, local);
  if (!attribute) return std::nullopt;
  const auto flag = ParseFlag(attribute.value());
  if (!flag) {
    Fail("the attribute " + Quoted(local) + " of " + Where() + " is " +
             Quoted(attribute.value()) + ", not 0 or 1",
         node);
  }
  return flag;
}

std::optional<int64_t> Reader::Whole(pugi::xml_node node,
                                     std::string_view local) const {
  const pugi::xml_attribute attribute = Attribute(node, kSpreadsheetNs, local);
  if (!attribute) return std::nullopt;
  const auto value = ParseWhole(attribute.value());
  if (!value || *value < 0) {
    Fail("the attribute " + Quoted(local) + " of " + Where() + " is " +
             Quoted(attribute.value()) + ", not a whole number",
         node);
  }
  return value;
}

std::optional<double> Reader::Number(pugi::xml_node node,
                                     std::string_view local) const {
  const pugi::xml_attribute attribute = Attribute(node, {}, local);
  if (!attribute) return std::nullopt;
  const auto value = ParseNumber(attribute.value());
  if (!value) {
    Fail("the attribute " + Quoted(local) + " of " + Where() + " is " +
             Quoted(attribute.value()) + ", not a number",
         node);
  }
  return value;
}

std::string Reader::Content(pugi::xml_node node, int32_t max_chars,
                            std::string_view what) const {
  std::string text;
  // Rich text nests its runs in formatting elements: gather the text of every
  // descendant.
  for (pugi::xml_node n = node.first_child(); n && n != node;) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
      text += n.value();
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != node && !n.next_sibling()) n = n.parent();
    if (n != node) n = n.next_sibling();
  }
  CheckLength(text, max_chars, what, node);
  return text;
}

void Reader::CheckAttributes(
    pugi::xml_node node, std::initializer_list<std::string_view> known) const {
  for (pugi::xml_attribute attribute : node.attributes()) {
    ++cost_.attribute_visits;
    const std::string_view name = attribute.name();
    if (name.find(':') != std::string_view::npos || name == "xmlns") continue;
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      Fail(Where() + " has the unknown attribute " + Quoted(name), node);
    }
  }
}

void Reader::Once(pugi::xml_node node, bool& seen) const {
  if (seen)
    Fail("the element " + Quoted(node.name()) + " appears twice in " + Where(),
         node);
  seen = true;
}

excel::WorkbookData Reader::Read() {
  Load();
  CheckTree();
  const pugi::xml_node root = doc_.document_element();
  if (!Is(root, kSpreadsheetNs, "Workbook")) {
    const QName q = Split(root.name());
    if (q.local == "Workbook") {
      Fail(
          "the file is not a spreadsheet workbook (its root element is not in "
          "the namespace " +
              std::string(kSpreadsheetNs) + ")",
          root);
    }
    Fail("the file is not a spreadsheet workbook (its root element is " +
             Quoted(root.name()) + ")",
         root);
  }

  // Cells name their styles wherever the styles stand: read them first.
  bool styles_seen = false;
  for (pugi::xml_node child : root.children()) {
    if (Is(child, kSpreadsheetNs, "Styles")) {
      Once(child, styles_seen);
      ReadStyles(child);
    }
  }
  ResolveStyles();

  excel::WorkbookData book;
  std::optional<int64_t> active;
  bool properties_seen = false, custom_seen = false, excel_seen = false,
       options_seen = false;
  for (pugi::xml_node child : root.children()) {
    if (Is(child, kSpreadsheetNs, "Worksheet")) {
      book.sheets.push_back(ReadWorksheet(child));
    } else if (Is(child, kExtensionNs, "ChartSheet")) {
      book.sheets.push_back(ReadChartSheet(child));
    } else if (Is(child, kOfficeNs, "DocumentProperties")) {
      Once(child, properties_seen);
      ReadDocumentProperties(child, book.properties);
    } else if (Is(child, kOfficeNs, "CustomDocumentProperties")) {
      Once(child, custom_seen);
      ReadCustomProperties(child, book);
    } else if (Is(child, kExcelNs, "ExcelWorkbook")) {
      Once(child, excel_seen);
      ReadExcelWorkbook(child, book, active);
    } else if (Is(child, kExtensionNs, "Workbook")) {
      Once(child, options_seen);
      ReadWorkbookOptions(child, book);
    } else if (Is(child, kExtensionNs, "Module")) {
      book.modules.push_back(ReadModule(child, book));
    }
    if (static_cast<int32_t>(book.sheets.size()) > kMaxSheets) {
      Fail("the workbook has more than " + std::to_string(kMaxSheets) +
               " sheets",
           child);
    }
  }
  if (book.sheets.empty()) Fail("the workbook has no sheet", root);
  if (active) {
    if (*active >= static_cast<int64_t>(book.sheets.size())) {
      Fail("the active sheet " + std::to_string(*active) +
           " does not exist (the sheets count from 0 to " +
           std::to_string(book.sheets.size() - 1) + ")");
    }
    book.active_sheet = static_cast<int32_t>(*active);
  }
  return book;
}

void Reader::ReadStyles(pugi::xml_node styles) {
  for (pugi::xml_node node : styles.children()) {
    if (!Is(node, kSpreadsheetNs, "Style")) continue;
    const auto id = Text(node, kSpreadsheetNs, "ID", kMaxName);
    if (!id || id->empty()) Fail("a style has no ss:ID", node);
    at_.item = "the style " + Quoted(*id);
    Style style;
    style.node = node;
    style.parent = Text(node, kSpreadsheetNs, "Parent", kMaxName).value_or("");
    bool protection_seen = false;
    for (pugi::xml_node child : node.children()) {
      if (!Is(child, kSpreadsheetNs, "Protection")) continue;
      Once(child, protection_seen);
      style.own_locked = Flag(child, kSpreadsheetNs, "Protected");
    }
    if (!styles_.emplace(*id, std::move(style)).second)
      Fail(Where() + " is defined twice", node);
  }
  at_ = {};
}

void Reader::ResolveStyles() {
  // Every style derives from "Default" unless its parents say otherwise. Chains
  // are walked without recursion: a file may hold very long ones.
  const auto base = styles_.find("Default");
  for (auto& entry : styles_) {
    std::vector<Style*> chain;
    Style* style = &entry.second;
    bool locked = true;
    while (true) {
      if (style->locked) {
        locked = *style->locked;
        break;
      }
      if (chain.size() > styles_.size())
        Fail("the parents of the styles form a cycle", style->node);
      chain.push_back(style);
      if (style->own_locked) {
        locked = *style->own_locked;
        break;
      }
      if (!style->parent.empty()) {
        const auto parent = styles_.find(style->parent);
        if (parent == styles_.end()) {
          Fail("a style names the parent " + Quoted(style->parent) +
                   ", which is not defined",
               style->node);
        }
        style = &parent->second;
      } else if (base != styles_.end() && &base->second != style) {
        style = &base->second;
      } else {
        break;
      }
    }
    for (Style* s : chain) s->locked = locked;
  }
}

std::optional<bool> Reader::OwnStyleLocked(pugi::xml_node node) const {
  const pugi::xml_attribute id = Attribute(node, kSpreadsheetNs, "StyleID");
  if (!id) return std::nullopt;
  const auto style = styles_.find(std::string_view(id.value()));
  if (style == styles_.end()) {
    Fail(Where() + " refers to the style " + Quoted(id.value()) +
             ", which is not defined",
         node);
  }
  return style->second.locked;
}

bool Reader::StyleLocked(pugi::xml_node node) const {
  if (const auto own = OwnStyleLocked(node)) return *own;
  const auto base = styles_.find("Default");
  return base == styles_.end() || *base->second.locked;
}

std::string Reader::SheetName(pugi::xml_node node, std::string_view local,
                              std::string_view ns) {
  const auto name = Text(node, ns, local, kMaxText);
  if (!name) Fail("a sheet has no name", node);
  const std::string quoted = Quoted(*name);
  if (name->empty()) Fail("a sheet has an empty name", node);
  if (CountCharacters(*name) > kMaxSheetName) {
    Fail("the sheet name " + quoted + " is longer than " +
             std::to_string(kMaxSheetName) + " characters",
         node);
  }
  if (name->find_first_of(":\\/?*[]") != std::string::npos) {
    Fail("the sheet name " + quoted +
             " holds one of the characters : \\ / ? * [ ]",
         node);
  }
  if (name->front() == '\'' || name->back() == '\'') {
    Fail("the sheet name " + quoted + " begins or ends with an apostrophe",
         node);
  }
  for (const std::string& other : sheet_names_) {
    if (automation::EqualsIgnoreCase(other, *name)) {
      Fail("two sheets are named " + quoted, node);
    }
  }
  sheet_names_.push_back(*name);
  return *name;
}

excel::SheetData Reader::ReadWorksheet(pugi::xml_node node) {
  excel::SheetData sheet;
  sheet.kind = excel::SheetKind::kWorksheet;
  sheet.name = SheetName(node, "Name", kSpreadsheetNs);
  at_ = {};
  at_.sheet = sheet.name;
  const auto protected_attribute = Flag(node, kSpreadsheetNs, "Protected");
  std::optional<bool> protected_option;
  bool table_seen = false, options_seen = false, extension_seen = false;
  for (pugi::xml_node child : node.children()) {
    if (Is(child, kSpreadsheetNs, "Table")) {
      Once(child, table_seen);
      ReadTable(child, sheet);
    } else if (Is(child, kExcelNs, "WorksheetOptions")) {
      Once(child, options_seen);
      protected_option = ReadProtectContents(child);
    } else if (Is(child, kExtensionNs, "Sheet")) {
      Once(child, extension_seen);
      CheckAttributes(child, {"ProtectionPassword"});
      sheet.protection_password =
          Secret(Text(child, {}, "ProtectionPassword", kMaxName));
      ReadShapes(child, sheet);
    }
  }
  if (protected_attribute && protected_option &&
      *protected_attribute != *protected_option) {
    Fail(Where() +
             " is protected according to one of ss:Protected and "
             "ProtectContents and not "
             "the other",
         node);
  }
  sheet.protected_contents =
      protected_attribute.value_or(protected_option.value_or(false));
  at_ = {};
  return sheet;
}

excel::SheetData Reader::ReadChartSheet(pugi::xml_node node) {
  excel::SheetData sheet;
  sheet.kind = excel::SheetKind::kChart;
  at_ = {};
  CheckAttributes(node, {"Name", "Protected", "ProtectionPassword"});
  sheet.name = SheetName(node, "Name", {});
  at_.sheet = sheet.name;
  sheet.protected_contents = Flag(node, {}, "Protected").value_or(false);
  sheet.protection_password =
      Secret(Text(node, {}, "ProtectionPassword", kMaxName));
  ReadShapes(node, sheet);
  at_ = {};
  return sheet;
}

std::optional<bool> Reader::ReadProtectContents(pugi::xml_node options) const {
  std::optional<bool> result;
  for (pugi::xml_node child : options.children()) {
    if (!Is(child, kExcelNs, "ProtectContents")) continue;
    const std::string text = Content(child, kMaxName, "ProtectContents");
    // An empty element is a flag that is set, as <Selected/> is.
    const auto flag =
        IsBlank(text) ? std::optional<bool>(true) : ParseFlag(text);
    if (!flag) {
      Fail("ProtectContents of " + Where() + " is " + Quoted(text) +
               ", not True or False",
           child);
    }
    result = flag;
  }
  return result;
}

void Reader::ReadTable(pugi::xml_node table, excel::SheetData& sheet) {
  auto count = [&](std::string_view local,
                   int32_t limit) -> std::optional<int64_t> {
    const auto value = Whole(table, local);
    if (value && *value > limit) {
      Fail("the attribute " + Quoted(local) + " of " + Where() + " is " +
               std::to_string(*value) + ", beyond " + std::to_string(limit),
           table);
    }
    return value;
  };
  const auto expanded_columns = count("ExpandedColumnCount", kMaxColumns);
  const auto expanded_rows = count("ExpandedRowCount", kMaxRows);

  LockLayers layers(StyleLocked(table));
  int32_t next_column = 1, next_row = 1;
  int32_t max_column = 0, max_row = 0;
  for (pugi::xml_node child : table.children()) {
    const bool is_column = Is(child, kSpreadsheetNs, "Column");
    if (!is_column && !Is(child, kSpreadsheetNs, "Row")) continue;
    const int32_t next = is_column ? next_column : next_row;
    const int32_t limit = is_column ? kMaxColumns : kMaxRows;
    const std::string what = is_column ? "column " : "row ";
    const int64_t index = Whole(child, "Index").value_or(next);
    const int64_t span = Whole(child, "Span").value_or(0);
    const int64_t last = std::min<int64_t>(index, INT32_MAX) +
                         std::min<int64_t>(span, INT32_MAX);
    if (index < 1) Fail(what + "0 of " + Where() + " does not exist", child);
    if (last > limit) {
      Fail(what + std::to_string(last) + " of " + Where() +
               " is beyond the last " + what +
               (is_column ? "(IV)" : "(" + std::to_string(kMaxRows) + ")"),
           child);
    }
    if (index < next) {
      Fail(what + std::to_string(index) + " of " + Where() + " overlaps the " +
               what + "before it",
           child);
    }
    const auto first = static_cast<int32_t>(index);
    const auto end = static_cast<int32_t>(last);
    if (is_column) {
      at_.column = 0;
      if (const auto locked = OwnStyleLocked(child))
        layers.SetColumns(first, end, *locked);
      next_column = end + 1;
      max_column = std::max(max_column, end);
    } else {
      ReadRow(child, first, end, layers, sheet, max_column);
      next_row = end + 1;
      max_row = std::max(max_row, end);
    }
  }
  if (expanded_columns && max_column > *expanded_columns) {
    Fail(Where() + " uses column " + ColumnLetters(max_column) +
             ", beyond its ss:ExpandedColumnCount (" +
             std::to_string(*expanded_columns) + ")",
         table);
  }
  if (expanded_rows && max_row > *expanded_rows) {
    Fail(Where() + " uses row " + std::to_string(max_row) +
             ", beyond its ss:ExpandedRowCount (" +
             std::to_string(*expanded_rows) + ")",
         table);
  }
  sheet.lock_runs = layers.Runs();
}

void Reader::ReadRow(pugi::xml_node row, int32_t index, int32_t last,
                     LockLayers& layers, excel::SheetData& sheet,
                     int32_t& max_column) {
  at_.row = index;
  at_.column = 0;
  if (const auto locked = OwnStyleLocked(row))
    layers.SetRows(index, last, *locked);
  int32_t next = 1;
  for (pugi::xml_node cell : row.children()) {
    if (!Is(cell, kSpreadsheetNs, "Cell")) continue;
    if (last != index)
      Fail(Where() + " spans several rows and holds cells", cell);
    const int64_t column = Whole(cell, "Index").value_or(next);
    const int64_t across = Whole(cell, "MergeAcross").value_or(0);
    const int64_t down = Whole(cell, "MergeDown").value_or(0);
    const int64_t last_column = std::min<int64_t>(column, INT32_MAX) +
                                std::min<int64_t>(across, INT32_MAX);
    const int64_t last_row =
        static_cast<int64_t>(index) + std::min<int64_t>(down, INT32_MAX);
    if (column < 1) Fail("column 0 in " + Where() + " does not exist", cell);
    if (last_column > kMaxColumns) {
      Fail("column " + std::to_string(last_column) + " in " + Where() +
               " is beyond the last column (IV)",
           cell);
    }
    if (last_row > kMaxRows) {
      Fail("row " + std::to_string(last_row) + " of sheet " +
               Quoted(at_.sheet) + " is beyond the last row (" +
               std::to_string(kMaxRows) + ")",
           cell);
    }
    if (column < next) {
      Fail("cell " + CellAddress({index, static_cast<int32_t>(column)}) +
               " of sheet " + Quoted(at_.sheet) +
               " overlaps the cell before it",
           cell);
    }
    at_.column = static_cast<int32_t>(column);
    if (const auto locked = OwnStyleLocked(cell)) {
      layers.SetCells(Area{{index, at_.column},
                           {static_cast<int32_t>(last_row),
                            static_cast<int32_t>(last_column)}},
                      *locked);
    }
    ReadCell(cell, index, at_.column, sheet);
    next = static_cast<int32_t>(last_column) + 1;
    max_column = std::max(max_column, static_cast<int32_t>(last_column));
    at_.column = 0;
  }
  at_.row = 0;
}

void Reader::ReadCell(pugi::xml_node node, int32_t row, int32_t column,
                      excel::SheetData& sheet) {
  excel::Cell cell;
  cell.formula = Text(node, kSpreadsheetNs, "Formula", kMaxText).value_or("");
  const auto href = Text(node, kSpreadsheetNs, "HRef", kMaxText);
  const auto tip = Text(node, kExcelNs, "HRefScreenTip", kMaxText);
  const auto shown = Text(node, kExtensionNs, "HRefText", kMaxText);
  if (href) {
    excel::CellHyperlink link;
    const size_t hash = href->find('#');
    link.address = href->substr(0, hash);
    if (hash != std::string::npos) link.sub_address = href->substr(hash + 1);
    link.screen_tip = tip.value_or("");
    link.text_to_display = shown.value_or("");
    cell.hyperlink = std::move(link);
  } else if (tip || shown) {
    Fail(Where() + " has a screen tip or link text but no ss:HRef", node);
  }
  bool data_seen = false, comment_seen = false;
  for (pugi::xml_node child : node.children()) {
    if (Is(child, kSpreadsheetNs, "Data")) {
      Once(child, data_seen);
      cell.value = ReadData(child);
    } else if (Is(child, kSpreadsheetNs, "Comment")) {
      Once(child, comment_seen);
      excel::CellComment comment;
      comment.author =
          Text(child, kSpreadsheetNs, "Author", kMaxName).value_or("");
      bool text_seen = false;
      for (pugi::xml_node data : child.children()) {
        if (!Is(data, kSpreadsheetNs, "Data")) continue;
        Once(data, text_seen);
        comment.text = Content(data, kMaxText, "the comment");
      }
      cell.comment = std::move(comment);
    }
  }
  if (!cell.value.IsEmpty() || !cell.formula.empty() || cell.comment ||
      cell.hyperlink) {
    sheet.cells.emplace(CellRef{row, column}, std::move(cell));
  }
}

Variant Reader::ReadData(pugi::xml_node data) const {
  const pugi::xml_attribute type = Attribute(data, kSpreadsheetNs, "Type");
  if (!type) Fail(Where() + " has data without ss:Type", data);
  const std::string_view kind = type.value();
  const std::string text = Content(data, kMaxText, "the value");
  auto bad = [&](std::string_view expected) {
    Fail("the value " + Quoted(text) + " of " + Where() + " is not " +
             std::string(expected),
         data);
  };
  if (kind == "String") return Variant(text);
  if (kind == "Number") {
    const auto number = ParseNumber(text);
    if (!number) bad("a number");
    return Variant(*number);
  }
  if (kind == "Boolean") {
    const std::string_view flag = Trim(text);
    if (flag != "0" && flag != "1") bad("a Boolean (0 or 1)");
    return Variant(flag == "1");
  }
  if (kind == "DateTime") {
    const auto serial = CellSerialFromIso(Trim(text));
    if (!serial) bad("a date and time from 1900 on (1900-01-01T00:00:00.000)");
    return Variant(*serial);
  }
  if (kind == "Error") {
    const auto code = ErrorValueCode(Trim(text));
    if (!code)
      bad("an error value (#DIV/0!, #N/A, #NAME?, #NULL!, #NUM!, #REF!, "
          "#VALUE!)");
    return Variant(automation::ErrorValue{*code});
  }
  Fail(Where() + " has the unknown data type " + Quoted(kind), data);
}

void Reader::ReadShapes(pugi::xml_node parent, excel::SheetData& sheet) {
  for (pugi::xml_node child : parent.children()) {
    if (child.type() != pugi::node_element) continue;
    // The tree check let only shape elements of our namespace stand here.
    const auto kind = ShapeKindFromName(Split(child.name()).local);
    if (!Is(child, kExtensionNs, Split(child.name()).local) || !kind) continue;
    sheet.shapes.push_back(ReadShape(child, *kind));
  }
}

excel::ShapeData Reader::ReadShape(pugi::xml_node node, excel::ShapeKind kind) {
  excel::ShapeData shape;
  shape.kind = kind;
  const std::string_view kind_name = ShapeKindName(kind);
  at_.item = "a " + std::string(kind_name);
  const bool check_box = kind == excel::ShapeKind::kCheckBox;
  const bool picture = kind == excel::ShapeKind::kPicture;
  if (check_box) {
    CheckAttributes(node, {"Name", "Left", "Top", "Width", "Height", "Rotation",
                           "LockAspectRatio", "Text", "Value"});
  } else if (picture) {
    CheckAttributes(
        node, {"Name", "Left", "Top", "Width", "Height", "Rotation",
               "LockAspectRatio", "Text", "Contrast", "Brightness", "CropLeft",
               "CropRight", "CropTop", "CropBottom", "Source"});
  } else {
    CheckAttributes(node, {"Name", "Left", "Top", "Width", "Height", "Rotation",
                           "LockAspectRatio", "Text"});
  }
  const auto name = Text(node, {}, "Name", kMaxName);
  if (!name || name->empty()) Fail(Where() + " has no name", node);
  shape.name = *name;
  at_.item = "the " + std::string(kind_name) + " " + Quoted(shape.name);
  auto measure = [&](std::string_view local) {
    const double value = Number(node, local).value_or(0);
    if (value < 0)
      Fail("the attribute " + Quoted(local) + " of " + Where() + " is negative",
           node);
    return value;
  };
  shape.left = measure("Left");
  shape.top = measure("Top");
  shape.width = measure("Width");
  shape.height = measure("Height");
  shape.rotation = Number(node, "Rotation").value_or(0);
  shape.lock_aspect_ratio = Flag(node, {}, "LockAspectRatio").value_or(false);
  shape.text = Text(node, {}, "Text", kMaxText).value_or("");
  if (check_box) {
    if (const auto value = Text(node, {}, "Value", kMaxName)) {
      const auto state = CheckValueFromName(*value);
      if (!state) {
        Fail("the attribute 'Value' of " + Where() + " is " + Quoted(*value) +
                 ", not On, Off or Mixed",
             node);
      }
      shape.check_value = *state;
    }
  }
  if (picture) {
    excel::PictureSettings settings;
    auto fraction = [&](std::string_view local, double fallback) {
      const double value = Number(node, local).value_or(fallback);
      if (value < 0 || value > 1) {
        Fail("the attribute " + Quoted(local) + " of " + Where() +
                 " is not between 0 and 1",
             node);
      }
      return value;
    };
    settings.contrast = fraction("Contrast", settings.contrast);
    settings.brightness = fraction("Brightness", settings.brightness);
    settings.crop_left = Number(node, "CropLeft").value_or(0);
    settings.crop_right = Number(node, "CropRight").value_or(0);
    settings.crop_top = Number(node, "CropTop").value_or(0);
    settings.crop_bottom = Number(node, "CropBottom").value_or(0);
    settings.source = Text(node, {}, "Source", kMaxText).value_or("");
    shape.picture = std::move(settings);
  }
  at_.item.clear();
  return shape;
}

void Reader::ReadDocumentProperties(
    pugi::xml_node node, excel::DocumentProperties& properties) const {
  const std::pair<std::string_view, std::string*> fields[] = {
      {"Title", &properties.title},     {"Subject", &properties.subject},
      {"Author", &properties.author},   {"Company", &properties.company},
      {"Created", &properties.created},
  };
  for (pugi::xml_node child : node.children()) {
    for (const auto& [local, field] : fields) {
      if (Is(child, kOfficeNs, local)) {
        *field =
            Content(child, kMaxText, "the document property " + Quoted(local));
      }
    }
  }
}

void Reader::ReadCustomProperties(pugi::xml_node node,
                                  excel::WorkbookData& book) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const QName q = Split(child.name());
    if (Namespace(child, q.prefix) != kOfficeNs) continue;
    excel::CustomProperty property;
    const auto name = DecodeXmlName(q.local);
    if (!name || !IsValidUtf8(*name)) {
      Fail("the custom property " + Quoted(q.local) +
               " has a badly escaped name",
           child);
    }
    property.name = *name;
    at_.item = "the custom property " + Quoted(property.name);
    CheckLength(property.name, kMaxName, "the name", child);
    for (const excel::CustomProperty& other : book.custom_properties) {
      if (automation::EqualsIgnoreCase(other.name, property.name))
        Fail(Where() + " appears twice", child);
    }
    const pugi::xml_attribute type = Attribute(child, kDataTypeNs, "dt");
    const auto kind = type ? PropertyTypeFromName(type.value())
                           : excel::PropertyType::kString;
    if (!kind)
      Fail(Where() + " has the unknown type " + Quoted(type.value()), child);
    property.type = *kind;
    const std::string text = Content(child, kMaxText, "the value");
    auto bad = [&](std::string_view expected) {
      Fail("the value " + Quoted(text) + " of " + Where() + " is not " +
               std::string(expected),
           child);
    };
    switch (*kind) {
      case excel::PropertyType::kNumber: {
        const auto value = ParseWhole(text);
        if (!value || *value < INT32_MIN || *value > INT32_MAX)
          bad("a whole number");
        property.value = Variant(static_cast<int32_t>(*value));
        break;
      }
      case excel::PropertyType::kFloat: {
        const auto value = ParseNumber(text);
        if (!value) bad("a number");
        property.value = Variant(*value);
        break;
      }
      case excel::PropertyType::kBoolean: {
        const auto value = ParseFlag(text);
        if (!value) bad("a Boolean (0 or 1)");
        property.value = Variant(*value);
        break;
      }
      case excel::PropertyType::kDate: {
        const auto value = VbaDateFromIso(Trim(text));
        if (!value) bad("a date (2003-05-14T12:00:00Z)");
        property.value = Variant(*value);
        break;
      }
      case excel::PropertyType::kString:
        property.value = Variant(text);
        break;
    }
    book.custom_properties.push_back(std::move(property));
  }
  at_ = {};
}

void Reader::ReadExcelWorkbook(pugi::xml_node node, excel::WorkbookData& book,
                               std::optional<int64_t>& active) const {
  for (pugi::xml_node child : node.children()) {
    const bool structure = Is(child, kExcelNs, "ProtectStructure");
    const bool windows = Is(child, kExcelNs, "ProtectWindows");
    if (structure || windows) {
      const std::string text = Content(child, kMaxName, "the option");
      const auto flag = ParseFlag(text);
      if (!flag)
        Fail(Quoted(child.name()) + " is " + Quoted(text) +
                 ", not True or False",
             child);
      (structure ? book.protect_structure : book.protect_windows) = *flag;
    } else if (Is(child, kExcelNs, "ActiveSheet")) {
      const std::string text = Content(child, kMaxName, "the option");
      const auto index = ParseWhole(text);
      if (!index || *index < 0)
        Fail("ActiveSheet is " + Quoted(text) + ", not a sheet number", child);
      active = index;
    }
  }
}

void Reader::ReadWorkbookOptions(pugi::xml_node node,
                                 excel::WorkbookData& book) const {
  CheckAttributes(node, {"Password", "StructurePassword", "Shared",
                         "ListChangesOnNewSheet"});
  book.password = Secret(Text(node, {}, "Password", kMaxName));
  book.structure_password =
      Secret(Text(node, {}, "StructurePassword", kMaxName));
  book.shared = Flag(node, {}, "Shared").value_or(false);
  book.list_changes_on_new_sheet =
      Flag(node, {}, "ListChangesOnNewSheet").value_or(false);
}

excel::MacroModule Reader::ReadModule(pugi::xml_node node,
                                      const excel::WorkbookData& book) {
  excel::MacroModule module;
  CheckAttributes(node, {"Name"});
  const auto name = Text(node, {}, "Name", kMaxText);
  if (!name) Fail("a macro module has no name", node);
  const auto letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  const bool valid = !name->empty() && letter(name->front()) &&
                     CountCharacters(*name) <= kMaxModuleName &&
                     std::all_of(name->begin(), name->end(), [&](char c) {
                       return letter(c) || (c >= '0' && c <= '9') || c == '_';
                     });
  if (!valid) {
    Fail("the macro module name " + Quoted(*name) +
             " is not a name of at most 31 letters, digits and underscores "
             "beginning with a letter",
         node);
  }
  for (const excel::MacroModule& other : book.modules) {
    if (automation::EqualsIgnoreCase(other.name, *name)) {
      Fail("two macro modules are named " + Quoted(*name), node);
    }
  }
  module.name = *name;
  at_.item = "the macro module " + Quoted(module.name);
  module.code = Content(node, kMaxCode, "the code");
  at_ = {};
  return module;
}

}  // namespace

excel::WorkbookData Parse(std::string_view xml, std::string_view file_name,
                          ReadCost* cost) {
  try {
    Reader reader(xml, file_name);
    excel::WorkbookData book = reader.Read();
    if (cost) *cost = reader.cost();
    return book;
  } catch (const std::bad_alloc&) {
    throw automation::Error::OutOfMemory(kExcelSource);
  }
}

}  // namespace sim::workbook_file
