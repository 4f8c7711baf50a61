// The workbook reader. pugixml builds the tree without expanding entities; one
// walk over the tree then does what pugixml leaves undone (one root, no
// DOCTYPE, nesting depth, duplicate attributes, bound prefixes, entity and
// character references, UTF-8) as it reads: each element is checked as it is
// entered, its names resolved once in the namespace scope in force there, so
// that reading matches names by namespace, whatever prefixes the file chose.
// What the reader does not interpret is checked all the same. Every fault
// raises before anything is returned.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <new>
#include <pugixml.hpp>
#include <span>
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

using automation::Variant;
using excel::Area;
using excel::CellRef;
using excel::kMaxColumns;
using excel::kMaxRows;

// The four characters that XML counts as white space. std::isspace would take more, such as the
// form feed, and would depend on the locale.
bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Returns a view of the same bytes, so the result lives only as long as what `s` points to.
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
  // from_chars takes a leading minus but not a plus, so a plus is dropped first. A plus on its own
  // leaves nothing and reads as no number.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits, so "12a" and "1.5" are refused. from_chars steps over all the
  // digits even when the value overflows, so this test comes before the range test: twenty nines
  // read as INT64_MAX, twenty nines and a letter as no number.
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
  // One pass from left to right, where decoded text is not looked at again: "&amp;lt;" gives
  // "&lt;" and not "<". In "a&lt;b" the text before the reference is copied, then "<", and the
  // search goes on behind the semicolon.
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
    // Without a semicolon the reference has no end, so the message quotes at most twelve
    // characters from the ampersand on.
    const std::string_view ref = semi == std::string_view::npos
                                     ? raw.substr(amp, 12)
                                     : raw.substr(amp, semi - amp + 1);
    // Set before the reference is judged, so that each failing return below has it ready. After a
    // successful call it holds the last reference met and means nothing.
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
      // Only a lower-case x marks a hexadecimal reference: "&#x41;" and "&#65;" both give "A",
      // while "&#X41;" fails because X is not a decimal digit.
      const bool hex = name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      uint32_t code = 0;
      const auto result = std::from_chars(
          digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      // Refuses an empty number, trailing characters, a value too large for 32 bits, zero, values
      // above the last code point and the surrogates D800 to DFFF, which have no UTF-8 form. A
      // zero would also end the C strings in which the tree holds its texts.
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

// `name` split at `colon`, its first colon (npos for none).
QName SplitAt(std::string_view name, size_t colon) {
  // "ss:Index" with its colon at 2 gives "ss" and "Index"; a name without a colon has an empty
  // prefix. A second colon stays in the local part, where Enter looks for it.
  if (colon == std::string_view::npos) return {{}, name};
  return {name.substr(0, colon), name.substr(colon + 1)};
}

// A name or a text of the tree with what the checks need of it, found in one
// pass over its bytes (the tree holds them as C strings): its length, whether
// it is valid UTF-8, where its first '&' and its first ':' stand.
struct Scanned {
  std::string_view text;
  bool valid = true;
  size_t ampersand = std::string_view::npos;
  size_t colon = std::string_view::npos;
};

Scanned Scan(const char* s) {
  Scanned out;
  const char* p = s;
  for (;; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == 0) {
      out.text = {s, static_cast<size_t>(p - s)};
      return out;
    }
    // The byte that stops the loop has not been looked at yet, so it belongs to the rest that is
    // examined below.
    if (c >= 0x80) break;
    if (c == '&') {
      if (out.ampersand == std::string_view::npos) out.ampersand = p - s;
    } else if (c == ':') {
      if (out.colon == std::string_view::npos) out.colon = p - s;
    }
  }
  // Beyond ASCII the rest is looked at the general way; what came before is
  // ASCII, so the whole is valid UTF-8 if the rest is.
  const size_t ascii = p - s;
  out.text = {s, ascii + std::strlen(p)};
  const std::string_view rest = out.text.substr(ascii);
  out.valid = IsValidUtf8(rest);
  // Fills a position only if the ASCII part did not, so the first occurrence wins. With three
  // ASCII bytes, a two-byte letter and then a colon, the colon is found at 2 in the rest and
  // recorded as 3 + 2 = 5. Bytes of a multi-byte character are all 0x80 or above, so they cannot
  // be mistaken for either sign.
  auto first = [&](size_t& at, char c) {
    if (at != std::string_view::npos) return;
    const size_t found = rest.find(c);
    if (found != std::string_view::npos) at = ascii + found;
  };
  first(out.ampersand, '&');
  first(out.colon, ':');
  return out;
}

// The namespaces the reader matches names in, so that a name's namespace is
// compared as a small number rather than as its URI.
enum class Ns : uint8_t {
  kNone,  // no namespace: unprefixed attributes, no default namespace
  kSpreadsheet,
  kOffice,
  kExcel,
  kDataType,
  kXml,
  kExtension,
  kOther,
};

// URIs are compared exactly, byte for byte. The empty one is what xmlns="" declares, which takes
// the default namespace away. All unknown URIs share kOther, so code that has to tell two of them
// apart must compare the URIs.
Ns Known(std::string_view uri) {
  if (uri.empty()) return Ns::kNone;
  if (uri == kSpreadsheetNs) return Ns::kSpreadsheet;
  if (uri == kOfficeNs) return Ns::kOffice;
  if (uri == kExcelNs) return Ns::kExcel;
  if (uri == kDataTypeNs) return Ns::kDataType;
  if (uri == kXmlNs) return Ns::kXml;
  if (uri == kExtensionNs) return Ns::kExtension;
  return Ns::kOther;
}

// Elements of our own namespace and the element they must stand in (the root
// when the parent is none).
struct ExtensionElement {
  std::string_view name;
  Ns parent_ns;
  std::string_view parent;
};

// An entry without a parent name is a shape and may stand in our Sheet or ChartSheet. Each name
// stands here once, so the first match decides. A new extension element has to be added here, or
// Enter refuses it before any reading method sees it.
constexpr ExtensionElement kExtensionElements[] = {
    {"Workbook", Ns::kSpreadsheet, "Workbook"},
    {"ChartSheet", Ns::kSpreadsheet, "Workbook"},
    {"Module", Ns::kSpreadsheet, "Workbook"},
    {"Sheet", Ns::kSpreadsheet, "Worksheet"},
    {"CheckBox", Ns::kNone, {}},
    {"Picture", Ns::kNone, {}},
    {"Rectangle", Ns::kNone, {}},
    {"Label", Ns::kNone, {}},
    {"Line", Ns::kNone, {}},
    {"Oval", Ns::kNone, {}},
    {"TextBox", Ns::kNone, {}},
};

// An attribute as checked: its name resolved, its value decoded.
struct Attr {
  // The views point to characters held by the tree or by constants, not by this struct, so they
  // survive when the attribute stack moves. A pointer to an Attr does not.
  std::string_view name;  // as written
  std::string_view prefix;
  std::string_view local;
  std::string_view uri;  // "" for an unprefixed attribute
  std::string_view value;
  Ns ns = Ns::kNone;
  bool declaration = false;  // xmlns or xmlns:p
};

// A namespace binding that an element declares.
struct Binding {
  std::string_view prefix;  // "" for the default namespace
  std::string_view uri;
  Ns ns;
};

// An element as checked: its name resolved in the scope in force where it
// stands, its attributes and bindings in the reader's stacks.
struct Element {
  pugi::xml_node node;
  std::string_view name;  // as written
  std::string_view local;
  std::string_view uri;
  Ns ns = Ns::kNone;
  int depth = 0;
  // Half-open stretches of the reader's stacks, kept as indices because the vectors move when they
  // grow. An element that declares no namespace has equal begin and end in its bindings.
  uint32_t attrs_begin = 0, attrs_end = 0;
  uint32_t bindings_begin = 0, bindings_end = 0;

  // Compares the resolved namespace and the local name, so the prefix the file chose plays no
  // part.
  bool Is(Ns in, std::string_view name_in) const {
    return ns == in && local == name_in;
  }
};

class Reader {
 public:
  // Keeps a view of the bytes, which must therefore outlive the reader, but copies the file name.
  // A reader serves one file: styles, sheet names and the count of clear passwords gather in it
  // and are not reset.
  Reader(std::string_view xml, std::string_view file_name)
      : xml_(xml), file_name_(file_name) {}

  excel::WorkbookData Read();
  const ReadCost& cost() const { return cost_; }

 private:
  // Where the reader is, for messages.
  struct Position {
    // The fields stay filled only while the thing they name is being read. Whoever sets one clears
    // it afterwards, or a later fault would be reported in the wrong place.
    std::string sheet;
    int32_t row = 0;
    int32_t column = 0;
    std::string item;  // "the check box 'Case à cocher 1'", "the style 's21'" …
  };

  struct Style {
    pugi::xml_node node;
    // The style's own ss:Protected, without a value where the file does not give it; the flag then
    // comes from the parents. The node is kept so that a fault found while resolving can still
    // name its line.
    std::optional<bool> own_locked;
    std::string parent;
    std::optional<bool> locked;  // resolved
  };

  [[noreturn]] void Fail(std::string fault, pugi::xml_node at = {}) const;
  [[noreturn]] void Fail(std::string fault, const Element& at) const {
    Fail(std::move(fault), at.node);
  }
  // The place being read, as the subject of a message: "cell C3 of sheet
  // 'facture'".
  std::string Where() const;

  // The checks pugixml leaves undone, made as the reader walks the tree once:
  // of the nodes around the root, of each element as it is entered (its names,
  // attributes and namespace bindings), and of each text as it is met.
  void Load();
  pugi::xml_node CheckTopLevel();
  // Checks `node`, a child of `parent` (none for the root), and puts its
  // bindings in force; Leave takes them out and forgets its attributes.
  Element Enter(const Element* parent, pugi::xml_node node);
  void Leave(const Element& element);
  void CheckExtensionElement(const Element& element, const Element* parent);
  void PushScope(const Element& element);
  void PopScope(const Element& element);
  // The binding of `prefix` in force; nullptr for an unbound prefix. `cache`
  // keeps the last answer while the bindings stay as they are: the names of a
  // sheet's cells use one or two prefixes.
  struct Lookup {
    // Compared by content, so a hit does not need the same characters in memory, only the same
    // prefix.
    std::string_view prefix;
    const Binding* binding = nullptr;
    // The largest value differs from the reader's starting generation of 0, so an unused cache
    // misses.
    uint64_t generation = ~uint64_t{0};
  };
  const Binding* Resolve(std::string_view prefix, Lookup& cache);
  void CheckText(pugi::xml_node node) const;
  // Calls `read(child)` for each child element of `parent`, entered; a child
  // it does not read (it returns false) is checked whole. Texts between them
  // are checked.
  template <class F>
  void Children(const Element& parent, F&& read);
  // Checks every descendant of `top`, without recursion; with `text`, gathers
  // their text into it, decoded.
  void Descendants(const Element& top, std::string* text);
  // The text with its references decoded; nullopt when it holds none.
  std::optional<std::string> Decoded(const Scanned& raw,
                                     pugi::xml_node at) const;

  // Reading by namespace.
  std::span<const Attr> Attributes(const Element& element) const {
    // Made anew from the indices on each call. It must not be kept across an Enter, which may grow
    // and move the stack.
    return {attrs_.data() + element.attrs_begin,
            attrs_.data() + element.attrs_end};
  }
  const Attr* Attribute(const Element& node, Ns ns,
                        std::string_view local) const;
  std::optional<std::string> Text(const Element& node, Ns ns,
                                  std::string_view local,
                                  int32_t max_chars) const;
  std::string TextOf(const Attr& attribute, int32_t max_chars,
                     const Element& node) const;
  std::optional<bool> Flag(const Element& node, Ns ns,
                           std::string_view local) const;
  // A password attribute of ours: the digest the writer stores, or, in a file
  // a course author wrote by hand, the password itself, which is digested as
  // it is read so that it is never kept in the clear. A digest in another form
  // is refused: its work factor would be the file's to choose.
  std::string Secret(const Element& node, std::string_view local) const;
  std::optional<int64_t> Whole(const Element& node,
                               std::string_view local) const;
  int64_t WholeOf(const Attr& attribute, const Element& node) const;
  std::optional<double> Number(const Element& node,
                               std::string_view local) const;
  // The text of an element and its descendants.
  std::string Content(const Element& node, int32_t max_chars,
                      std::string_view what);
  void CheckLength(std::string_view text, int32_t max_chars,
                   std::string_view what, pugi::xml_node at) const;
  // Our own elements take only the attributes they know.
  void CheckAttributes(const Element& node,
                       std::initializer_list<std::string_view> known) const;
  // `seen` belongs to the caller and covers one parent element: each worksheet has its own flags
  // for its table and options.
  void Once(const Element& node, bool& seen) const;

  void ReadStyles(const Element& styles);
  void ResolveStyles();
  bool StyleLocked(const Element& node) const;  // of the node's ss:StyleID
  std::optional<bool> OwnStyleLocked(const Element& node) const;
  std::optional<bool> StyleIdLocked(const Attr* id, const Element& node) const;

  std::string SheetName(const Element& node, std::string_view local, Ns ns);
  excel::SheetData ReadWorksheet(const Element& node);
  excel::SheetData ReadChartSheet(const Element& node);
  void ReadTable(const Element& table, excel::SheetData& sheet);
  void ReadRow(const Element& row, int32_t index, int32_t last,
               LockLayers& layers, excel::SheetData& sheet,
               int32_t& max_column);
  void ReadCell(const Element& node, int32_t row, int32_t& next,
                LockLayers& layers, excel::SheetData& sheet,
                int32_t& max_column);
  Variant ReadData(const Element& data);
  void ReadShapes(const Element& parent, excel::SheetData& sheet);
  excel::ShapeData ReadShape(const Element& node, excel::ShapeKind kind);
  std::optional<bool> ReadProtectContents(const Element& options);

  void ReadDocumentProperties(const Element& node,
                              excel::DocumentProperties& properties);
  void ReadCustomProperties(const Element& node, excel::WorkbookData& book);
  void ReadExcelWorkbook(const Element& node, excel::WorkbookData& book,
                         std::optional<int64_t>& active);
  void ReadWorkbookOptions(const Element& node,
                           excel::WorkbookData& book) const;
  excel::MacroModule ReadModule(const Element& node,
                                const excel::WorkbookData& book);

  std::string_view xml_;
  std::string file_name_;
  pugi::xml_document doc_;
  bool offsets_are_bytes_ =
      false;  // the file was UTF-8, so node offsets count its bytes
  Position at_;
  // The transparent comparison lets a StyleID be looked up as a view, without building a string.
  // Entries do not move in a map, so ResolveStyles may hold pointers to them.
  std::map<std::string, Style, std::less<>> styles_;
  std::vector<std::string> sheet_names_;
  // Mutable because the const lookups count their work too.
  mutable ReadCost cost_;
  // Counts over the whole file, not per sheet, since each clear password costs a digest.
  mutable int32_t passwords_in_clear_ = 0;

  // The attributes and bindings of the elements entered and not yet left, as
  // stacks; each Element holds its stretch of both.
  std::vector<Attr> attrs_;
  // PushScope must follow whenever bindings are added here: it changes the generation, which drops
  // cached pointers into this vector.
  std::vector<Binding> bindings_;
  // The bindings in force, by prefix: the stack of indices into bindings_ of
  // the elements that declare it, innermost last.
  std::unordered_map<std::string_view, std::vector<uint32_t>> in_force_;
  uint64_t generation_ = 0;  // changes whenever in_force_ does
  Lookup element_lookup_, attribute_lookup_;
  // The elements Descendants has entered and not left.
  std::vector<Element> walk_;
  // Scratch for the duplicate checks.
  std::vector<std::pair<std::string_view, std::string_view>> names_;
};

// Adds the file name in front and the full stop at the end, so a fault is passed as a bare clause
// without either.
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

// An absent attribute gives an empty string. A digest in the writer's form is kept as it stands;
// other text is taken as a clear password and digested.
std::string Reader::Secret(const Element& node, std::string_view local) const {
  const std::optional<std::string> text =
      Text(node, Ns::kNone, local, kMaxName);
  if (!text) return "";
  if (security::IsPasswordDigest(*text)) return *text;
  // Tested after the full form, so this catches text that names the scheme but does not have the
  // accepted form. Without it such text would be digested as though it were a password.
  if (security::HasDigestScheme(*text)) {
    Fail("the attribute " + Quoted(local) + " of " + Where() +
             " holds a password digest in a form this application does not "
             "write",
         node);
  }
  // The count goes up before the digest is made, so the first password over the limit raises
  // without costing one. An empty password is not counted.
  if (!text->empty() && ++passwords_in_clear_ > kMaxPasswordsInClear) {
    Fail("the file holds more than " + std::to_string(kMaxPasswordsInClear) +
             " passwords in clear",
         node);
  }
  return security::DigestPassword(*text);
}

// The most precise place wins: a named item, then the cell, the row, the sheet and last the
// workbook. With sheet "facture", row 3 and column 3 it gives "cell C3 of sheet 'facture'"; once
// the column is back at 0, the same position gives "row 3".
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
  // Tested before parsing, because the tree takes memory in proportion to the file.
  if (static_cast<int64_t>(xml_.size()) > kMaxFileBytes) {
    Fail("the file is larger than " + std::to_string(kMaxFileBytes >> 20) +
         " MB");
  }
  // Entities stay undecoded (the walk decodes the predefined ones), and a
  // DOCTYPE and text around the root become nodes (as in a fragment), so that
  // CheckTopLevel can refuse them.
  const unsigned options = pugi::parse_cdata | pugi::parse_eol |
                           pugi::parse_wconv_attribute | pugi::parse_doctype |
                           pugi::parse_ws_pcdata | pugi::parse_declaration |
                           pugi::parse_fragment;
  const pugi::xml_parse_result result =
      doc_.load_buffer(xml_.data(), xml_.size(), options);
  // Set before the result is judged, since the messages below already depend on it to name a line.
  offsets_are_bytes_ = result.encoding == pugi::encoding_utf8;
  // Running out of memory is told apart from a malformed file, so that a good workbook is not
  // reported as broken.
  if (result.status == pugi::status_out_of_memory)
    throw automation::Error::OutOfMemory(kExcelSource);
  if (result.status == pugi::status_no_document_element)
    Fail("the file holds no XML element");
  if (!result) {
    std::string fault =
        "the XML is malformed (" + std::string(result.description()) + ")";
    if (offsets_are_bytes_) {
      // The offset is held between 0 and the file's size before it is used to count newlines, so
      // the iterators stay in range.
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
  // The tree holds C strings, so a NUL would cut a name or text short and hide what follows from
  // the checks. UTF-16 and UTF-32 hold zero bytes in ordinary text, so only the eight-bit
  // encodings are searched.
  if (eight_bit && xml_.find('\0') != std::string_view::npos)
    Fail("the file holds a NUL byte");
  if (result.encoding == pugi::encoding_utf8) {
    // pugixml converts Latin-1 and the UTF-16/32 forms; any other declared
    // encoding would be read as UTF-8 by mistake.
    const pugi::xml_node declaration = doc_.first_child();
    if (declaration.type() == pugi::node_declaration) {
      const std::string_view encoding =
          declaration.attribute("encoding").value();
      // A declaration without an encoding passes, since UTF-8 is the default of XML. US-ASCII
      // passes because its bytes mean the same in UTF-8.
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

pugi::xml_node Reader::CheckTopLevel() {
  // Looked up first so that a file without an element gets that message even if it also holds
  // stray text. The result is then cleared, and the loop uses `root` to notice a second one.
  pugi::xml_node root = doc_.find_child(
      [](pugi::xml_node n) { return n.type() == pugi::node_element; });
  if (!root) Fail("the file holds no XML element");
  root = {};
  for (pugi::xml_node node : doc_.children()) {
    switch (node.type()) {
      case pugi::node_declaration:
        // White space is kept as nodes, so even a blank line before the declaration keeps it from
        // being the first child.
        if (node != doc_.first_child())
          Fail("the XML declaration is not at the start of the file");
        break;
      case pugi::node_element:
        if (root) Fail("the file holds more than one root element", node);
        root = node;
        break;
      case pugi::node_doctype:
        // Fail does not return, so control does not run on into the next case.
        Fail("a document type declaration (DOCTYPE) is not allowed");
      case pugi::node_pcdata:
      case pugi::node_cdata:
        // Blank text around the root is allowed, but a CDATA section is refused even when it is
        // blank.
        if (node.type() == pugi::node_cdata || !IsBlank(node.value())) {
          Fail("the file holds text outside its root element");
        }
        break;
      default:  // declaration, processing instructions, comments
        break;
    }
  }
  return root;
}

// The smallest of the items of `names` that stands twice; nullptr if none.
// Sorts `names`.
template <class T>
const T* Twice(std::vector<T>& names) {
  if (names.size() < 2) return nullptr;  // most elements
  // Sorting brings equal items together, so one pass over neighbours finds a repeat without
  // comparing each pair. The pointer returned looks into `names` and holds until the vector
  // changes.
  std::sort(names.begin(), names.end());
  const auto twice = std::adjacent_find(names.begin(), names.end());
  return twice == names.end() ? nullptr : &*twice;
}

// Works in two rounds, because a namespace declaration also holds for the element that carries it
// and may stand after the attributes that use it. The first round gathers attributes and bindings;
// then the bindings come into force, and the second resolves the element's name and its prefixed
// attributes. Each Enter is paired with a Leave, except for the root and its children, which Read
// keeps on the stacks.
Element Reader::Enter(const Element* parent, pugi::xml_node node) {
  Element element;
  element.node = node;
  const Scanned name = Scan(node.name());
  element.name = name.text;
  element.depth = parent ? parent->depth + 1 : 1;
  // The root has depth 1, so kMaxDepth levels pass and the next one raises.
  if (element.depth > kMaxDepth) {
    Fail("elements are nested deeper than " + std::to_string(kMaxDepth) +
             " levels",
         node);
  }
  if (!name.valid) Fail("an element name is not valid UTF-8", node);

  // One pass over the attributes in the tree: names checked, values decoded,
  // bindings collected; the rest works on what it gathered.
  element.attrs_begin = static_cast<uint32_t>(attrs_.size());
  element.bindings_begin = static_cast<uint32_t>(bindings_.size());
  for (pugi::xml_attribute attribute : node.attributes()) {
    ++cost_.attribute_visits;
    Attr& attr = attrs_.emplace_back();
    const Scanned attr_name = Scan(attribute.name());
    attr.name = attr_name.text;
    const QName split = SplitAt(attr.name, attr_name.colon);
    attr.prefix = split.prefix;
    attr.local = split.local;
    if (!attr_name.valid) Fail("an attribute name is not valid UTF-8", node);
    const Scanned value = Scan(attribute.value());
    attr.value = value.text;
    // Only a value with an ampersand gives a result here; any other keeps its view of the tree.
    if (const auto decoded = Decoded(value, node)) {
      // The decoded text goes back into the tree, which then owns the characters that attr.value
      // looks at. An element must therefore be entered only once: a second pass would decode
      // "&lt;", left by "&amp;lt;", again.
      attribute.set_value(decoded->c_str(), decoded->size());
      attr.value = attribute.value();
    }
    const bool default_ns = attr.name == "xmlns";
    if (default_ns || attr.name.starts_with("xmlns:")) {
      attr.declaration = true;
      // Cutting 5 characters from "xmlns" leaves the empty prefix of the default namespace;
      // cutting 6 from "xmlns:ss" leaves "ss".
      const std::string_view prefix = attr.name.substr(default_ns ? 5 : 6);
      // Uses the decoded value, so a URI written with references matches the same namespace as one
      // written plainly.
      bindings_.push_back({prefix, attr.value, Known(attr.value)});
    }
  }
  element.attrs_end = static_cast<uint32_t>(attrs_.size());
  element.bindings_end = static_cast<uint32_t>(bindings_.size());
  // Taken only after the loop, whose emplace_back may move the stack. Nothing below adds to it, so
  // the span holds to the end of the method.
  const std::span<Attr> attrs(attrs_.data() + element.attrs_begin,
                              attrs_.data() + element.attrs_end);
  // Compares names as written, which also catches a prefix declared twice on one element. The
  // second half of each pair stays empty here; the later check fills both.
  names_.clear();
  for (const Attr& attr : attrs) names_.emplace_back(attr.name, "");
  if (const auto* twice = Twice(names_)) {
    Fail("element " + Quoted(element.name) + " has the attribute " +
             Quoted(twice->first) + " twice",
         node);
  }

  auto check_qname = [&](std::string_view name, const QName& q) {
    // The local part is shorter than the name exactly when there was a colon. Then ":a", "a:" and
    // "a:b:c" are refused.
    const bool colon = q.local.size() != name.size();
    if (colon && (q.prefix.empty() || q.local.empty() ||
                  q.local.find(':') != std::string_view::npos)) {
      Fail("the name " + Quoted(name) + " is not a valid qualified name",
           node);
    }
  };
  const QName q = SplitAt(element.name, name.colon);
  check_qname(element.name, q);
  element.local = q.local;
  if (q.prefix == "xmlns")
    Fail("the element " + Quoted(element.name) + " uses the prefix xmlns",
         node);
  // Must come before the first Resolve, as the element's own prefix may be declared on the element
  // itself.
  PushScope(element);
  const Binding* binding = Resolve(q.prefix, element_lookup_);
  if (!binding)
    Fail("the prefix " + Quoted(q.prefix) + " is not declared", node);
  element.uri = binding->uri;
  element.ns = binding->ns;
  // Checked on entering and not on reading, so a misplaced element of ours is also found inside
  // parts that nobody interprets.
  if (element.ns == Ns::kExtension) CheckExtensionElement(element, parent);

  // Two prefixes bound to one URI must not smuggle one attribute in twice.
  names_.clear();
  for (Attr& attr : attrs) {
    const QName a{attr.prefix, attr.local};
    check_qname(attr.name, a);
    // An attribute without a prefix has no namespace, even where a default namespace is in force.
    // Declarations have nothing to resolve, but binding a prefix to an empty URI is refused; only
    // the default namespace can be taken away like that.
    if (a.prefix.empty() || a.prefix == "xmlns") {
      if (a.prefix == "xmlns" && attr.value.empty()) {
        Fail("the prefix " + Quoted(a.local) + " is declared empty", node);
      }
      continue;
    }
    const Binding* declared = Resolve(a.prefix, attribute_lookup_);
    if (!declared)
      Fail("the prefix " + Quoted(a.prefix) + " is not declared", node);
    attr.uri = declared->uri;
    attr.ns = declared->ns;
    // The one attribute written with our prefix is HRefText on a spreadsheet cell. Our other
    // attributes stand without a prefix on our own elements, where CheckAttributes judges them.
    if (attr.ns == Ns::kExtension &&
        !(element.Is(Ns::kSpreadsheet, "Cell") && a.local == "HRefText")) {
      Fail("the attribute " + Quoted(attr.name) +
               " is not part of the workbook extension",
           node);
    }
    // Pairs the URI with the local name: with a and b bound to one URI, a:Index and b:Index pass
    // the first check and meet here. The URI is used because Ns puts all unknown namespaces under
    // kOther.
    names_.emplace_back(attr.uri, attr.local);
  }
  if (const auto* twice = Twice(names_)) {
    Fail("element " + Quoted(element.name) + " has the attribute " +
             Quoted(twice->second) + " twice",
         node);
  }
  return element;
}

// Elements are left in the reverse order of entering, since each cuts the stacks back to where it
// began. The scope goes first because PopScope still reads the bindings that the resize removes.
void Reader::Leave(const Element& element) {
  PopScope(element);
  attrs_.resize(element.attrs_begin);
  bindings_.resize(element.bindings_begin);
}

void Reader::PushScope(const Element& element) {
  // Without declarations the generation stays as it was, so the cached lookups go on serving from
  // one such element to the next.
  if (element.bindings_begin == element.bindings_end) return;
  ++generation_;
  for (uint32_t i = element.bindings_begin; i < element.bindings_end; ++i)
    in_force_[bindings_[i].prefix].push_back(i);
}

// Undoes the matching PushScope. Scopes must close in reverse order, because pop_back removes the
// innermost binding of a prefix whichever element it came from.
void Reader::PopScope(const Element& element) {
  if (element.bindings_begin == element.bindings_end) return;
  ++generation_;
  for (uint32_t i = element.bindings_begin; i < element.bindings_end; ++i) {
    auto found = in_force_.find(bindings_[i].prefix);
    found->second.pop_back();
    // An empty stack is removed because Resolve takes the last entry of any stack it finds without
    // testing for one.
    if (found->second.empty()) in_force_.erase(found);
  }
}

// The pointer returned may look into bindings_, so it is good only until another element with
// declarations is entered.
const Binding* Reader::Resolve(std::string_view prefix, Lookup& cache) {
  static constexpr Binding kXml{"xml", kXmlNs, Ns::kXml};
  static constexpr Binding kNoNamespace{"", "", Ns::kNone};
  if (cache.generation == generation_ && cache.prefix == prefix)
    return cache.binding;
  const Binding* binding = nullptr;
  // The prefix xml is bound by the XML standard without a declaration, and is answered before the
  // file's own bindings are looked at.
  if (prefix == "xml") {
    binding = &kXml;
  } else if (const auto found = in_force_.find(prefix);
             found != in_force_.end()) {
    ++cost_.attribute_visits;
    binding = &bindings_[found->second.back()];
  } else if (prefix.empty()) {
    binding = &kNoNamespace;
  }
  // Any change of the bindings in force, which may also move bindings_,
  // changes the generation.
  cache = {prefix, binding, generation_};
  return binding;
}

void Reader::CheckExtensionElement(const Element& element,
                                   const Element* parent) {
  // A root of our namespace is refused as not being a workbook.
  if (!parent) return;
  for (const ExtensionElement& known : kExtensionElements) {
    if (known.name != element.local) continue;
    // A shape may stand in either of our two sheet elements. Where the parent is the spreadsheet's
    // Workbook, its depth must be 1, so an element of that name further down does not count as the
    // root.
    const bool placed = known.parent.empty()
                            ? parent->Is(Ns::kExtension, "Sheet") ||
                                  parent->Is(Ns::kExtension, "ChartSheet")
                            : parent->Is(known.parent_ns, known.parent) &&
                                  (known.parent != "Workbook" ||
                                   parent->depth == 1);
    if (!placed) {
      Fail("the element " + Quoted(element.name) +
               " stands where it cannot be read",
           element);
    }
    return;
  }
  Fail("the element " + Quoted(element.name) +
           " is not part of the workbook extension",
       element);
}

void Reader::CheckText(pugi::xml_node node) const {
  switch (node.type()) {
    case pugi::node_pcdata:
      // Called for the faults it raises; the decoded text is dropped. The parent is handed over so
      // that the message can name the line of the element around the text.
      Decoded(Scan(node.value()), node.parent());
      break;
    case pugi::node_cdata:
      // An ampersand inside CDATA is plain text, so only the UTF-8 is checked.
      if (!Scan(node.value()).valid)
        Fail("the text is not valid UTF-8", node.parent());
      break;
    case pugi::node_doctype:
      Fail("a document type declaration (DOCTYPE) is not allowed");
    default:  // comments and processing instructions are not read
      break;
  }
}

// What `read` returns decides who walks the child's content. With true, `read` has walked it
// itself; with false, it has at most looked at attributes, and Descendants goes through the rest.
// Returning false after walking would enter the same elements twice, and returning true without
// walking would leave them unchecked.
template <class F>
void Reader::Children(const Element& parent, F&& read) {
  for (pugi::xml_node node = parent.node.first_child(); node;
       node = node.next_sibling()) {
    if (node.type() != pugi::node_element) {
      CheckText(node);
      continue;
    }
    const Element child = Enter(&parent, node);
    if (!read(child)) Descendants(child, nullptr);
    Leave(child);
  }
}

void Reader::Descendants(const Element& top, std::string* text) {
  // The part of walk_ above `base` belongs to this call; its end is how the loops know that they
  // are back at `top`.
  const size_t base = walk_.size();
  pugi::xml_node node = top.node.first_child();
  while (node) {
    if (node.type() == pugi::node_element) {
      // The reference may point into walk_, so Enter has to be done with it before the push_back
      // below, which can move the vector.
      const Element& parent = walk_.size() > base ? walk_.back() : top;
      const Element entered = Enter(&parent, node);
      walk_.push_back(entered);
      // An element with children is continued there and left later, on the way up. One without
      // falls through to the loop below and is left at once.
      if (pugi::xml_node child = node.first_child()) {
        node = child;
        continue;
      }
    } else if (text && node.type() == pugi::node_pcdata) {
      const Scanned raw = Scan(node.value());
      // Raises on bad text. No result means there was nothing to decode, and the raw bytes are
      // added.
      if (auto decoded = Decoded(raw, node.parent())) {
        *text += *decoded;
      } else {
        *text += raw.text;
      }
    } else {
      // Takes CDATA, comments and, when no text is wanted, ordinary text. A CDATA section that
      // passes is then added as it stands.
      CheckText(node);
      if (text && node.type() == pugi::node_cdata) *text += node.value();
    }
    // Up to the next node: leave each element whose children are done.
    while (true) {
      // Only an element that was entered sits on top of walk_ with the same node; a text node does
      // not match. In a cell holding <b>x</b>, the text x has no sibling, so the loop climbs to b,
      // finds it on top and leaves it before looking for what follows b.
      if (walk_.size() > base && walk_.back().node == node) {
        Leave(walk_.back());
        walk_.pop_back();
      }
      if (pugi::xml_node next = node.next_sibling()) {
        node = next;
        break;
      }
      if (walk_.size() == base) {
        node = {};
        break;
      }
      node = walk_.back().node;
    }
  }
}

// No result means that the text can be used as it is, which spares a copy for the texts without an
// ampersand. UTF-8 is checked before anything else, so both outcomes vouch for it.
std::optional<std::string> Reader::Decoded(const Scanned& raw,
                                           pugi::xml_node at) const {
  if (!raw.valid) Fail("the text is not valid UTF-8", at);
  if (raw.ampersand == std::string_view::npos) return std::nullopt;
  std::string out;
  std::string bad;
  if (!DecodeReferences(raw.text, out, bad)) {
    // "&#xZZ;" is reported as a character reference and "&nbsp;" as an entity, since only the five
    // predefined names are known.
    Fail((bad.size() > 2 && bad[1] == '#' ? "the character reference "
                                          : "the entity ") +
             Quoted(bad) + " is not defined",
         at);
  }
  return out;
}

const Attr* Reader::Attribute(const Element& node, Ns ns,
                              std::string_view local) const {
  // An attribute without prefix belongs to no namespace; our own elements use
  // such.
  for (const Attr& attr : Attributes(node)) {
    ++cost_.attribute_visits;
    // Declarations are passed over because they carry no namespace either: xmlns:Name has the
    // local name "Name" and would otherwise answer a search for our attribute Name. The pointer
    // returned holds until the next Enter.
    if (!attr.declaration && attr.ns == ns && attr.local == local) return &attr;
  }
  return nullptr;
}

void Reader::CheckLength(std::string_view text, int32_t max_chars,
                         std::string_view what, pugi::xml_node at) const {
  // The limit counts characters and not bytes, so accented text is not cut off earlier than plain
  // text.
  if (CountCharacters(text) > max_chars) {
    Fail(std::string(what) + " of " + Where() + " is longer than " +
             std::to_string(max_chars) + " characters",
         at);
  }
}

std::string Reader::TextOf(const Attr& attribute, int32_t max_chars,
                           const Element& node) const {
  if (CountCharacters(attribute.value) > max_chars) {
    Fail("the attribute " + Quoted(attribute.local) + " of " + Where() +
             " is longer than " + std::to_string(max_chars) + " characters",
         node);
  }
  return std::string(attribute.value);
}

std::optional<std::string> Reader::Text(const Element& node, Ns ns,
                                        std::string_view local,
                                        int32_t max_chars) const {
  const Attr* attribute = Attribute(node, ns, local);
  if (!attribute) return std::nullopt;
  return TextOf(*attribute, max_chars, node);
}

std::optional<bool> Reader::Flag(const Element& node, Ns ns,
                                 std::string_view local) const {
  const Attr* attribute = Attribute(node, ns, local);
  if (!attribute) return std::nullopt;
  // An absent attribute gives no value and leaves the default to the caller, whereas one that is
  // present but unreadable raises.
  const auto flag = ParseFlag(attribute->value);
  if (!flag) {
    Fail("the attribute " + Quoted(local) + " of " + Where() + " is " +
             Quoted(attribute->value) + ", not 0 or 1",
         node);
  }
  return flag;
}

int64_t Reader::WholeOf(const Attr& attribute, const Element& node) const {
  const auto value = ParseWhole(attribute.value);
  // Negative numbers are refused here, so callers need to test only for zero and the upper limit.
  // A number too large for int64 arrives as INT64_MAX and passes, to be reported by the caller's
  // range check.
  if (!value || *value < 0) {
    Fail("the attribute " + Quoted(attribute.local) + " of " + Where() +
             " is " + Quoted(attribute.value) + ", not a whole number",
         node);
  }
  return *value;
}

std::optional<int64_t> Reader::Whole(const Element& node,
                                     std::string_view local) const {
  // Whole numbers are looked up in the spreadsheet namespace, while Number below looks for
  // attributes without one, as our shapes write them.
  const Attr* attribute = Attribute(node, Ns::kSpreadsheet, local);
  if (!attribute) return std::nullopt;
  return WholeOf(*attribute, node);
}

std::optional<double> Reader::Number(const Element& node,
                                     std::string_view local) const {
  const Attr* attribute = Attribute(node, Ns::kNone, local);
  if (!attribute) return std::nullopt;
  const auto value = ParseNumber(attribute->value);
  if (!value) {
    Fail("the attribute " + Quoted(local) + " of " + Where() + " is " +
             Quoted(attribute->value) + ", not a number",
         node);
  }
  return value;
}

// Walks the whole content of `node`, so a callback of Children that calls it returns true.
// Entering the descendants can move the attribute stack: an Attr pointer taken before the call
// must not be used after it.
std::string Reader::Content(const Element& node, int32_t max_chars,
                            std::string_view what) {
  std::string text;
  // Rich text nests its runs in formatting elements: gather the text of every
  // descendant.
  Descendants(node, &text);
  CheckLength(text, max_chars, what, node.node);
  return text;
}

void Reader::CheckAttributes(
    const Element& node, std::initializer_list<std::string_view> known) const {
  for (const Attr& attr : Attributes(node)) {
    ++cost_.attribute_visits;
    // Names with a colon were judged by Enter, and declarations are allowed anywhere. What remains
    // is unprefixed and must be on the list, so a misspelt attribute raises and is not silently
    // ignored.
    if (attr.name.find(':') != std::string_view::npos || attr.name == "xmlns")
      continue;
    if (std::find(known.begin(), known.end(), attr.name) == known.end()) {
      Fail(Where() + " has the unknown attribute " + Quoted(attr.name), node);
    }
  }
}

void Reader::Once(const Element& node, bool& seen) const {
  if (seen)
    Fail("the element " + Quoted(node.name) + " appears twice in " + Where(),
         node);
  seen = true;
}

// Goes over the root's children twice: once to enter them all and read the styles, once to read
// everything else in file order. Between the two, ResolveStyles gives each style its final flag,
// which the cells then only look up.
excel::WorkbookData Reader::Read() {
  Load();
  const Element root = Enter(nullptr, CheckTopLevel());
  if (!root.Is(Ns::kSpreadsheet, "Workbook")) {
    // Faults inside come first, as for any file.
    Descendants(root, nullptr);
    if (root.local == "Workbook") {
      Fail(
          "the file is not a spreadsheet workbook (its root element is not in "
          "the namespace " +
              std::string(kSpreadsheetNs) + ")",
          root);
    }
    Fail("the file is not a spreadsheet workbook (its root element is " +
             Quoted(root.name) + ")",
         root);
  }

  // Cells name their styles wherever the styles stand: the root's children are
  // entered and the styles read first; the rest is read after, each child with
  // its bindings put in force again.
  std::vector<Element> children;
  bool styles_seen = false;
  for (pugi::xml_node node = root.node.first_child(); node;
       node = node.next_sibling()) {
    if (node.type() != pugi::node_element) {
      CheckText(node);
      continue;
    }
    // The child is not left, so its attributes and bindings stay on the stacks for the second
    // loop, and deeper elements pile up above them. The reference itself holds only for this turn,
    // as the next emplace_back may move `children`.
    const Element& child = children.emplace_back(Enter(&root, node));
    if (child.Is(Ns::kSpreadsheet, "Styles")) {
      Once(child, styles_seen);
      ReadStyles(child);
    }
    // Takes only the bindings out of force. Otherwise a prefix declared on one child would still
    // be known in its siblings.
    PopScope(child);
  }
  ResolveStyles();

  excel::WorkbookData book;
  std::optional<int64_t> active;
  bool properties_seen = false, custom_seen = false, excel_seen = false,
       options_seen = false;
  for (const Element& child : children) {
    PushScope(child);
    if (child.Is(Ns::kSpreadsheet, "Worksheet")) {
      book.sheets.push_back(ReadWorksheet(child));
    } else if (child.Is(Ns::kExtension, "ChartSheet")) {
      book.sheets.push_back(ReadChartSheet(child));
    } else if (child.Is(Ns::kOffice, "DocumentProperties")) {
      Once(child, properties_seen);
      ReadDocumentProperties(child, book.properties);
    } else if (child.Is(Ns::kOffice, "CustomDocumentProperties")) {
      Once(child, custom_seen);
      ReadCustomProperties(child, book);
    } else if (child.Is(Ns::kExcel, "ExcelWorkbook")) {
      Once(child, excel_seen);
      ReadExcelWorkbook(child, book, active);
    } else if (child.Is(Ns::kExtension, "Workbook")) {
      Once(child, options_seen);
      ReadWorkbookOptions(child, book);
      // The options are all attributes, so the content has not been walked yet and is checked
      // here.
      Descendants(child, nullptr);
    } else if (child.Is(Ns::kExtension, "Module")) {
      book.modules.push_back(ReadModule(child, book));
    } else if (!child.Is(Ns::kSpreadsheet, "Styles")) {
      // An element that the reader does not know is not an error, but its content must still be
      // well formed.
      Descendants(child, nullptr);
    }
    PopScope(child);
    // Tested after each child, so a file with too many sheets stops at the first one over the
    // limit.
    if (static_cast<int32_t>(book.sheets.size()) > kMaxSheets) {
      Fail("the workbook has more than " + std::to_string(kMaxSheets) +
               " sheets",
           child);
    }
  }
  if (book.sheets.empty()) Fail("the workbook has no sheet", root);
  // Checked at the end because the element naming the active sheet may stand before the sheets.
  // Counting starts at 0, so with two sheets 0 and 1 pass and 2 raises.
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

void Reader::ReadStyles(const Element& styles) {
  Children(styles, [&](const Element& node) {
    if (!node.Is(Ns::kSpreadsheet, "Style")) return false;
    const auto id = Text(node, Ns::kSpreadsheet, "ID", kMaxName);
    if (!id || id->empty()) Fail("a style has no ss:ID", node);
    at_.item = "the style " + Quoted(*id);
    Style style;
    style.node = node.node;
    // An absent parent becomes an empty string, which ResolveStyles takes as deriving from
    // "Default".
    style.parent =
        Text(node, Ns::kSpreadsheet, "Parent", kMaxName).value_or("");
    bool protection_seen = false;
    Children(node, [&](const Element& child) {
      if (!child.Is(Ns::kSpreadsheet, "Protection")) return false;
      Once(child, protection_seen);
      // Stays without a value when Protection says nothing of ss:Protected, so the flag is still
      // inherited. Only attributes are read, hence the false that follows.
      style.own_locked = Flag(child, Ns::kSpreadsheet, "Protected");
      return false;
    });
    // emplace does not replace an existing entry; it reports that the ID was taken, and that
    // raises.
    if (!styles_.emplace(*id, std::move(style)).second)
      Fail(Where() + " is defined twice", node);
    return true;
  });
  at_ = {};
}

// Follows each style up through its parents until one has a flag, then gives that flag to the
// whole chain. If s22 derives from s21, s21 from "Default", and only "Default" has
// ss:Protected="0", all three become unlocked. Afterwards each style has a value in `locked`.
void Reader::ResolveStyles() {
  // Every style derives from "Default" unless its parents say otherwise. Chains
  // are walked without recursion: a file may hold very long ones.
  const auto base = styles_.find("Default");
  for (auto& entry : styles_) {
    std::vector<Style*> chain;
    Style* style = &entry.second;
    // The result when a chain ends without any style giving a flag: cells are locked unless told
    // otherwise.
    bool locked = true;
    while (true) {
      // A style resolved for an earlier chain ends this one, so long shared chains are not walked
      // again for each style.
      if (style->locked) {
        locked = *style->locked;
        break;
      }
      // A chain without repeats holds each style at most once, so one longer than the map must
      // have gone round. Two styles naming each other fail once the chain has 3 entries.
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
    // No style before the last one in the chain had a flag of its own, or the walk would have
    // stopped there, so one value is right for them all.
    for (Style* s : chain) s->locked = locked;
  }
}

// No value means that the element names no style; the layers below then decide. Needs
// ResolveStyles to have run, which is what makes the flag returned for a known style a real value.
std::optional<bool> Reader::StyleIdLocked(const Attr* id,
                                          const Element& node) const {
  if (!id) return std::nullopt;
  const auto style = styles_.find(id->value);
  if (style == styles_.end()) {
    Fail(Where() + " refers to the style " + Quoted(id->value) +
             ", which is not defined",
         node);
  }
  return style->second.locked;
}

std::optional<bool> Reader::OwnStyleLocked(const Element& node) const {
  return StyleIdLocked(Attribute(node, Ns::kSpreadsheet, "StyleID"), node);
}

// Where no style is named, "Default" decides, and without that style the cells are locked.
// ReadTable uses this as the flag of the whole sheet.
bool Reader::StyleLocked(const Element& node) const {
  if (const auto own = OwnStyleLocked(node)) return *own;
  const auto base = styles_.find("Default");
  return base == styles_.end() || *base->second.locked;
}

std::string Reader::SheetName(const Element& node, std::string_view local,
                              Ns ns) {
  const auto name = Text(node, ns, local, kMaxText);
  if (!name) Fail("a sheet has no name", node);
  // Made once because the checks below quote the name in their messages.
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
  // Worksheets and chart sheets share this list, and case is ignored: "Facture" and "FACTURE"
  // cannot stand in one workbook. The name is added only after it has passed every check.
  for (const std::string& other : sheet_names_) {
    if (automation::EqualsIgnoreCase(other, *name)) {
      Fail("two sheets are named " + quoted, node);
    }
  }
  sheet_names_.push_back(*name);
  return *name;
}

excel::SheetData Reader::ReadWorksheet(const Element& node) {
  excel::SheetData sheet;
  sheet.kind = excel::SheetKind::kWorksheet;
  sheet.name = SheetName(node, "Name", Ns::kSpreadsheet);
  // The position is set once the name is known, so that the faults that follow can say which sheet
  // they are in.
  at_ = {};
  at_.sheet = sheet.name;
  const auto protected_attribute = Flag(node, Ns::kSpreadsheet, "Protected");
  std::optional<bool> protected_option;
  bool table_seen = false, options_seen = false, extension_seen = false;
  Children(node, [&](const Element& child) {
    if (child.Is(Ns::kSpreadsheet, "Table")) {
      Once(child, table_seen);
      ReadTable(child, sheet);
    } else if (child.Is(Ns::kExcel, "WorksheetOptions")) {
      Once(child, options_seen);
      // Only remembered here. The comparison with ss:Protected waits until all children are read.
      protected_option = ReadProtectContents(child);
    } else if (child.Is(Ns::kExtension, "Sheet")) {
      Once(child, extension_seen);
      CheckAttributes(child, {"ProtectionPassword"});
      sheet.protection_password = Secret(child, "ProtectionPassword");
      ReadShapes(child, sheet);
    } else {
      return false;
    }
    return true;
  });
  // Raises only if both are given and differ. Taking either one silently would open the sheet with
  // a protection that the file partly denies.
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

excel::SheetData Reader::ReadChartSheet(const Element& node) {
  excel::SheetData sheet;
  sheet.kind = excel::SheetKind::kChart;
  at_ = {};
  CheckAttributes(node, {"Name", "Protected", "ProtectionPassword"});
  // Name and protection are attributes without a prefix, as on our other elements. The shapes
  // stand directly inside this element, while those of a worksheet stand inside its Sheet
  // extension.
  sheet.name = SheetName(node, "Name", Ns::kNone);
  at_.sheet = sheet.name;
  sheet.protected_contents = Flag(node, Ns::kNone, "Protected").value_or(false);
  sheet.protection_password = Secret(node, "ProtectionPassword");
  ReadShapes(node, sheet);
  at_ = {};
  return sheet;
}

// Tells three cases apart: no value if the element is absent, true if it is empty, and otherwise
// what its text says. ReadWorksheet needs the first to know whether there is anything to compare.
std::optional<bool> Reader::ReadProtectContents(const Element& options) {
  std::optional<bool> result;
  Children(options, [&](const Element& child) {
    if (!child.Is(Ns::kExcel, "ProtectContents")) return false;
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
    return true;
  });
  return result;
}

// Places each column and row by its ss:Index or, without one, right behind the one before it.
// Styles go into the layers as they come, and the layers turn into the sheet's lock runs once the
// whole table is read.
void Reader::ReadTable(const Element& table, excel::SheetData& sheet) {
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
  // The next free positions, counted from 1. Columns and rows advance separately, so one kind does
  // not affect the numbering of the other.
  int32_t next_column = 1, next_row = 1;
  int32_t max_column = 0, max_row = 0;
  Children(table, [&](const Element& child) {
    const bool is_column = child.Is(Ns::kSpreadsheet, "Column");
    if (!is_column && !child.Is(Ns::kSpreadsheet, "Row")) return false;
    const int32_t next = is_column ? next_column : next_row;
    const int32_t limit = is_column ? kMaxColumns : kMaxRows;
    const std::string what = is_column ? "column " : "row ";
    const int64_t index = Whole(child, "Index").value_or(next);
    // The span counts the further columns or rows after the first: Index 2 with Span 1 covers 2
    // and 3.
    const int64_t span = Whole(child, "Span").value_or(0);
    // Both parts are capped before they are added, because ParseWhole may have returned INT64_MAX
    // and the sum would overflow. A capped part is still far beyond either limit and is refused
    // below.
    const int64_t last = std::min<int64_t>(index, INT32_MAX) +
                         std::min<int64_t>(span, INT32_MAX);
    if (index < 1) Fail(what + "0 of " + Where() + " does not exist", child);
    if (last > limit) {
      Fail(what + std::to_string(last) + " of " + Where() +
               " is beyond the last " + what +
               (is_column ? "(IV)" : "(" + std::to_string(kMaxRows) + ")"),
           child);
    }
    // After columns 2 and 3 the next free one is 4, so a column with Index 3 raises. This keeps
    // the ascending order without overlaps that LockLayers requires.
    if (index < next) {
      Fail(what + std::to_string(index) + " of " + Where() + " overlaps the " +
               what + "before it",
           child);
    }
    const auto first = static_cast<int32_t>(index);
    const auto end = static_cast<int32_t>(last);
    if (is_column) {
      at_.column = 0;
      // Only a style that the column names itself is recorded; otherwise the flag of the sheet
      // shows through.
      if (const auto locked = OwnStyleLocked(child))
        layers.SetColumns(first, end, *locked);
      next_column = end + 1;
      max_column = std::max(max_column, end);
      return false;
    }
    ReadRow(child, first, end, layers, sheet, max_column);
    next_row = end + 1;
    max_row = std::max(max_row, end);
    return true;
  });
  // Compared after the whole table is read, since cells and merges can reach further than the
  // Column elements. The declared count is an upper bound and may be larger than what is used.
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
  // A sheet read is kept as long as the workbook is open: without the room
  // its cells grew into.
  sheet.cells.shrink_to_fit();
}

void Reader::ReadRow(const Element& row, int32_t index, int32_t last,
                     LockLayers& layers, excel::SheetData& sheet,
                     int32_t& max_column) {
  at_.row = index;
  at_.column = 0;
  // The style covers all rows from `index` to `last`, so a repeated empty row stays one entry in
  // the layers.
  if (const auto locked = OwnStyleLocked(row))
    layers.SetRows(index, last, *locked);
  // Cell positions start again at column 1 in each row.
  int32_t next = 1;
  Children(row, [&](const Element& cell) {
    if (!cell.Is(Ns::kSpreadsheet, "Cell")) return false;
    if (last != index)
      Fail(Where() + " spans several rows and holds cells", cell);
    ReadCell(cell, index, next, layers, sheet, max_column);
    return true;
  });
  // Cleared so that later faults of the table name the sheet and not this row.
  at_.row = 0;
}

void Reader::ReadCell(const Element& node, int32_t row, int32_t& next,
                      LockLayers& layers, excel::SheetData& sheet,
                      int32_t& max_column) {
  // The cell's attributes in one pass; they are used before its children are
  // entered, which may move them.
  const Attr *index = nullptr, *merge_across = nullptr, *merge_down = nullptr,
             *style = nullptr, *formula = nullptr, *href = nullptr,
             *tip = nullptr, *shown = nullptr;
  // Attributes in other namespaces, and names not listed here, are passed over without an error.
  for (const Attr& attr : Attributes(node)) {
    ++cost_.attribute_visits;
    if (attr.declaration) continue;
    const std::string_view local = attr.local;
    switch (attr.ns) {
      case Ns::kSpreadsheet:
        if (local == "Index") {
          index = &attr;
        } else if (local == "StyleID") {
          style = &attr;
        } else if (local == "Formula") {
          formula = &attr;
        } else if (local == "HRef") {
          href = &attr;
        } else if (local == "MergeAcross") {
          merge_across = &attr;
        } else if (local == "MergeDown") {
          merge_down = &attr;
        }
        break;
      case Ns::kExcel:
        if (local == "HRefScreenTip") tip = &attr;
        break;
      case Ns::kExtension:
        if (local == "HRefText") shown = &attr;
        break;
      default:
        break;
    }
  }
  // A cell without ss:Index follows the one before it. Index 3 with MergeAcross 1 covers columns 3
  // and 4, and the next cell then defaults to column 5.
  const int64_t column = index ? WholeOf(*index, node) : next;
  const int64_t across = merge_across ? WholeOf(*merge_across, node) : 0;
  const int64_t down = merge_down ? WholeOf(*merge_down, node) : 0;
  // Capped like the columns and rows of the table, so that huge values cannot overflow the sum.
  const int64_t last_column = std::min<int64_t>(column, INT32_MAX) +
                              std::min<int64_t>(across, INT32_MAX);
  const int64_t last_row =
      static_cast<int64_t>(row) + std::min<int64_t>(down, INT32_MAX);
  // Until at_.column is set below, Where names the row, which suits a cell whose own address may
  // not exist.
  if (column < 1) Fail("column 0 in " + Where() + " does not exist", node);
  if (last_column > kMaxColumns) {
    Fail("column " + std::to_string(last_column) + " in " + Where() +
             " is beyond the last column (IV)",
         node);
  }
  if (last_row > kMaxRows) {
    Fail("row " + std::to_string(last_row) + " of sheet " + Quoted(at_.sheet) +
             " is beyond the last row (" + std::to_string(kMaxRows) + ")",
         node);
  }
  // `next` lies behind any cells merged into the previous one, so a cell placed inside such a
  // merge raises too.
  if (column < next) {
    Fail("cell " + CellAddress({row, static_cast<int32_t>(column)}) +
             " of sheet " + Quoted(at_.sheet) + " overlaps the cell before it",
         node);
  }
  at_.column = static_cast<int32_t>(column);
  // Without a style of its own the cell adds nothing, and its row, column or sheet decides.
  if (const auto locked = StyleIdLocked(style, node)) {
    layers.SetCells(Area{{row, at_.column},
                         {static_cast<int32_t>(last_row),
                          static_cast<int32_t>(last_column)}},
                    *locked);
  }

  excel::Cell cell;
  if (formula) cell.set_formula(TextOf(*formula, kMaxText, node));
  if (href) {
    const std::string target = TextOf(*href, kMaxText, node);
    excel::CellHyperlink link;
    // Splits at the first '#': "prix.xls#A1" gives the address "prix.xls" and the sub-address
    // "A1", and "#A1" gives an empty address. Without a '#' the whole target is the address.
    const size_t hash = target.find('#');
    link.address = target.substr(0, hash);
    if (hash != std::string::npos) link.sub_address = target.substr(hash + 1);
    if (tip) link.screen_tip = TextOf(*tip, kMaxText, node);
    if (shown) link.text_to_display = TextOf(*shown, kMaxText, node);
    cell.set_hyperlink(std::move(link));
  } else if (tip || shown) {
    // Called only for the length check, so an overlong text is reported before the missing link.
    if (tip) TextOf(*tip, kMaxText, node);
    if (shown) TextOf(*shown, kMaxText, node);
    Fail(Where() + " has a screen tip or link text but no ss:HRef", node);
  }
  bool data_seen = false, comment_seen = false;
  // From here on children are entered, so none of the attribute pointers gathered above may be
  // used any more.
  Children(node, [&](const Element& child) {
    if (child.Is(Ns::kSpreadsheet, "Data")) {
      Once(child, data_seen);
      cell.value = ReadData(child);
      return true;
    }
    if (!child.Is(Ns::kSpreadsheet, "Comment")) return false;
    Once(child, comment_seen);
    excel::CellComment comment;
    comment.author =
        Text(child, Ns::kSpreadsheet, "Author", kMaxName).value_or("");
    bool text_seen = false;
    Children(child, [&](const Element& data) {
      if (!data.Is(Ns::kSpreadsheet, "Data")) return false;
      Once(data, text_seen);
      comment.text = Content(data, kMaxText, "the comment");
      return true;
    });
    cell.set_comment(std::move(comment));
    return true;
  });
  // Cells come in row order: each is appended.
  if (!cell.bare()) sheet.cells.emplace({row, at_.column}, std::move(cell));
  // Counted even when the cell is bare and was not stored, because it still takes up its place in
  // the row.
  next = static_cast<int32_t>(last_column) + 1;
  max_column = std::max(max_column, static_cast<int32_t>(last_column));
  at_.column = 0;
}

Variant Reader::ReadData(const Element& data) {
  const Attr* type = Attribute(data, Ns::kSpreadsheet, "Type");
  if (!type) Fail(Where() + " has data without ss:Type", data);
  // The value stays where the tree holds it when entering the data's children
  // moves the attributes.
  const std::string_view kind = type->value;
  // Gathered before the type is looked at, so the content is checked and its length limited even
  // where the type turns out to be unknown.
  std::string text = Content(data, kMaxText, "the value");
  // Fail does not return, so the dereferences after a call of `bad` are reached only with a value.
  auto bad = [&](std::string_view expected) {
    Fail("the value " + Quoted(text) + " of " + Where() + " is not " +
             std::string(expected),
         data);
  };
  // Text keeps its leading and trailing spaces.
  if (kind == "String") return Variant(std::move(text));
  if (kind == "Number") {
    const auto number = ParseNumber(text);
    if (!number) bad("a number");
    return Variant(*number);
  }
  if (kind == "Boolean") {
    // Stricter than ParseFlag: the words "true" and "false" are not taken as cell values.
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

void Reader::ReadShapes(const Element& parent, excel::SheetData& sheet) {
  Children(parent, [&](const Element& child) {
    // Entering let only shape elements of our namespace stand here.
    const auto kind = ShapeKindFromName(child.local);
    if (child.ns != Ns::kExtension || !kind) return false;
    // Shapes are appended in file order. ReadShape looks only at attributes, so the false below
    // has the shape's content checked.
    sheet.shapes.push_back(ReadShape(child, *kind));
    return false;
  });
}

excel::ShapeData Reader::ReadShape(const Element& node, excel::ShapeKind kind) {
  excel::ShapeData shape;
  shape.kind = kind;
  const std::string_view kind_name = ShapeKindName(kind);
  // Until the name is known, messages speak of "a" shape of this kind; afterwards they quote the
  // name.
  at_.item = "a " + std::string(kind_name);
  const bool check_box = kind == excel::ShapeKind::kCheckBox;
  const bool picture = kind == excel::ShapeKind::kPicture;
  if (check_box) {
    // Each kind has its own list: Value is accepted only on a check box, and contrast, brightness,
    // cropping and Source only on a picture.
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
  const auto name = Text(node, Ns::kNone, "Name", kMaxName);
  if (!name || name->empty()) Fail(Where() + " has no name", node);
  shape.name = *name;
  at_.item = "the " + std::string(kind_name) + " " + Quoted(shape.name);
  // A missing measure is 0, and a negative position or size raises. The rotation is read without
  // this check, so it may be negative.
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
  shape.lock_aspect_ratio = Flag(node, Ns::kNone, "LockAspectRatio").value_or(false);
  shape.text = Text(node, Ns::kNone, "Text", kMaxText).value_or("");
  if (check_box) {
    // Without the attribute the shape keeps the check value that a new ShapeData starts with.
    if (const auto value = Text(node, Ns::kNone, "Value", kMaxName)) {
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
    // The fallback is what a new PictureSettings holds, so a picture that omits the attribute gets
    // the default. The bounds 0 and 1 are themselves allowed.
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
    // Cropping has no lower bound, unlike the measures above, so negative values are read too.
    settings.crop_left = Number(node, "CropLeft").value_or(0);
    settings.crop_right = Number(node, "CropRight").value_or(0);
    settings.crop_top = Number(node, "CropTop").value_or(0);
    settings.crop_bottom = Number(node, "CropBottom").value_or(0);
    settings.source = Text(node, Ns::kNone, "Source", kMaxText).value_or("");
    shape.picture = std::move(settings);
  }
  // Clears only the item: the sheet is still being read, and later faults must go on naming it.
  at_.item.clear();
  return shape;
}

void Reader::ReadDocumentProperties(
    const Element& node, excel::DocumentProperties& properties) {
  // Pairs each element name with the field it fills, so that one loop serves them all. The
  // pointers look into `properties`, which outlives the walk.
  const std::pair<std::string_view, std::string*> fields[] = {
      {"Title", &properties.title},     {"Subject", &properties.subject},
      {"Author", &properties.author},   {"Company", &properties.company},
      {"Created", &properties.created},
  };
  Children(node, [&](const Element& child) {
    for (const auto& [local, field] : fields) {
      if (child.Is(Ns::kOffice, local)) {
        *field =
            Content(child, kMaxText, "the document property " + Quoted(local));
        return true;
      }
    }
    return false;
  });
}

void Reader::ReadCustomProperties(const Element& node,
                                  excel::WorkbookData& book) {
  Children(node, [&](const Element& child) {
    if (child.ns != Ns::kOffice) return false;
    excel::CustomProperty property;
    // The element's name is the property's name in escaped form. Decoding can produce bytes that
    // the check of the written name did not see, so UTF-8 is tested again.
    const auto name = DecodeXmlName(child.local);
    if (!name || !IsValidUtf8(*name)) {
      Fail("the custom property " + Quoted(child.local) +
               " has a badly escaped name",
           child);
    }
    property.name = *name;
    at_.item = "the custom property " + Quoted(property.name);
    CheckLength(property.name, kMaxName, "the name", child.node);
    // Names are compared without regard to case, as for sheets and modules.
    for (const excel::CustomProperty& other : book.custom_properties) {
      if (automation::EqualsIgnoreCase(other.name, property.name))
        Fail(Where() + " appears twice", child);
    }
    const Attr* type = Attribute(child, Ns::kDataType, "dt");
    // A property without a type is a string.
    const auto kind =
        type ? PropertyTypeFromName(type->value) : excel::PropertyType::kString;
    if (!kind)
      Fail(Where() + " has the unknown type " + Quoted(type->value), child);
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
        // Negative numbers are allowed here. An overflow reached us as INT64_MIN or INT64_MAX,
        // both outside the 32-bit range, so it is refused and the cast below loses nothing.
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
    return true;
  });
  at_ = {};
}

// Hands the active sheet's number back and does not store it, since the sheets may not be read
// yet; Read checks it against their count.
void Reader::ReadExcelWorkbook(const Element& node, excel::WorkbookData& book,
                               std::optional<int64_t>& active) {
  Children(node, [&](const Element& child) {
    const bool structure = child.Is(Ns::kExcel, "ProtectStructure");
    const bool windows = child.Is(Ns::kExcel, "ProtectWindows");
    if (structure || windows) {
      const std::string text = Content(child, kMaxName, "the option");
      const auto flag = ParseFlag(text);
      if (!flag)
        Fail(Quoted(child.name) + " is " + Quoted(text) +
                 ", not True or False",
             child);
      (structure ? book.protect_structure : book.protect_windows) = *flag;
    } else if (child.Is(Ns::kExcel, "ActiveSheet")) {
      const std::string text = Content(child, kMaxName, "the option");
      const auto index = ParseWhole(text);
      // The number counts from 0, so 0 is valid. A text too large for int64 passes here as
      // INT64_MAX and fails later as a sheet that does not exist.
      if (!index || *index < 0)
        Fail("ActiveSheet is " + Quoted(text) + ", not a sheet number", child);
      active = index;
    } else {
      return false;
    }
    return true;
  });
}

void Reader::ReadWorkbookOptions(const Element& node,
                                 excel::WorkbookData& book) const {
  // Reads attributes only, so the caller still has to walk the element's content.
  CheckAttributes(node, {"Password", "StructurePassword", "Shared",
                         "ListChangesOnNewSheet"});
  book.password = Secret(node, "Password");
  book.structure_password = Secret(node, "StructurePassword");
  book.shared = Flag(node, Ns::kNone, "Shared").value_or(false);
  book.list_changes_on_new_sheet =
      Flag(node, Ns::kNone, "ListChangesOnNewSheet").value_or(false);
}

excel::MacroModule Reader::ReadModule(const Element& node,
                                      const excel::WorkbookData& book) {
  excel::MacroModule module;
  CheckAttributes(node, {"Name"});
  const auto name = Text(node, Ns::kNone, "Name", kMaxText);
  if (!name) Fail("a macro module has no name", node);
  // Takes every byte from 0x80 on as part of a letter. In UTF-8 each byte of an accented letter is
  // in that range, so the name can be tested byte by byte.
  const auto letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  // "Module1" and "Été_2" pass, while "1Module" fails on its first character. The emptiness test
  // comes first because front() needs a character, and the length is counted in characters so that
  // accents do not shorten the limit.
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
  // Set after at_.item, so that a fault in the code names the module it stands in.
  module.code = Content(node, kMaxCode, "the code");
  at_ = {};
  return module;
}

}  // namespace

excel::WorkbookData Parse(std::string_view xml, std::string_view file_name,
                          ReadCost* cost) {
  // Turns a failed allocation anywhere in reading into the application's own error; faults raised
  // by the reader pass through unchanged. The cost is written only when the read succeeds, so
  // after an error the caller's `cost` is as it was.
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
