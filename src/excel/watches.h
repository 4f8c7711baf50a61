// The Watch Window's entries of an application.
#ifndef K57260_EXCEL_WATCHES_H_
#define K57260_EXCEL_WATCHES_H_

#include "excel/fwd.h"

namespace excel {

class Watches : public virtual automation::Object {
 public:
  virtual int32_t Count() = 0;
  // By 1-based index, or by a Range object: the watch on that range. 1004 when
  // none.
  virtual Ref<excel::Watch> Item(const Variant& index) = 0;
};

class Watch : public virtual automation::Object {
 public:
  // The watched range's reference.
  virtual Variant Source() = 0;
};

}  // namespace excel

#endif  // K57260_EXCEL_WATCHES_H_
