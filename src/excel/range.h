// A rectangle of cells of a worksheet, from one cell to the whole sheet
// (A1:IV65536).
#ifndef K57260_EXCEL_RANGE_H_
#define K57260_EXCEL_RANGE_H_

#include <optional>
#include <string>

#include "excel/fwd.h"

namespace excel {

// The named arguments of Range.Find; an omitted one takes Excel's default.
struct FindArgs {
  Variant what;
  Ref<excel::Range> after;
  std::optional<int32_t> look_in;           // xlFormulas, xlValues, xlComments
  std::optional<int32_t> look_at;           // xlPart, xlWhole
  std::optional<int32_t> search_order;      // xlByRows, xlByColumns
  std::optional<int32_t> search_direction;  // xlNext, xlPrevious
  std::optional<bool> match_case;
  std::optional<bool> search_format;
};

class Range : public virtual automation::Object {
 public:
  // Selects the range on its sheet (which becomes active); the active cell
  // moves to its top-left cell.
  virtual void Select() = 0;
  // Makes the range's first cell the active cell.
  virtual void Activate() = 0;
  // The top-left cell's value: Empty, a String, a Double, a Boolean or an error
  // value.
  virtual Variant Value() = 0;
  virtual void SetValue(const Variant& value) = 0;
  // The displayed text; for several cells Null unless all show the same.
  virtual Variant Text() = 0;
  // True when every cell is locked, False when none is, Null when mixed.
  virtual Variant Locked() = 0;
  virtual void SetLocked(bool locked) = 0;
  // The text of the top-left cell's comment; "" without one.
  virtual std::string NoteText() = 0;
  // The top-left cell's comment; Nothing without one.
  virtual Ref<excel::Comment> Comment() = 0;
  virtual Ref<excel::Hyperlinks> Hyperlinks() = 0;
  // The first matching cell after `args.after`; Nothing when nothing matches.
  virtual Ref<excel::Range> Find(const FindArgs& args) = 0;
  // The object model's `Range` property of a range: an address relative to this
  // range.
  virtual Ref<excel::Range> RangeAt(const std::string& address) = 0;
  // The absolute A1 address ("$A$3", "$C$11:$F$24").
  virtual std::string Address() = 0;
  virtual Ref<excel::Worksheet> Worksheet() = 0;
};

class Comment : public virtual automation::Object {
 public:
  virtual std::string Text() = 0;
};

class Hyperlinks : public virtual automation::Object {
 public:
  virtual int32_t Count() = 0;
  // By 1-based index; 9 when there is no such hyperlink.
  virtual Ref<excel::Hyperlink> Item(const Variant& index) = 0;
};

class Hyperlink : public virtual automation::Object {
 public:
  virtual std::string Address() = 0;
  virtual std::string ScreenTip() = 0;
};

}  // namespace excel

#endif  // K57260_EXCEL_RANGE_H_
