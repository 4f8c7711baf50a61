// The drawing objects of a worksheet (form check boxes, pictures, plain shapes)
// and what a selected one offers.
#ifndef K57260_EXCEL_SHAPES_H_
#define K57260_EXCEL_SHAPES_H_

#include <string>

#include "excel/fwd.h"

namespace excel {

class Shapes : public virtual automation::Object {
 public:
  virtual int32_t Count() = 0;
  // By 1-based index or by name; -2147024809 when there is no such shape.
  virtual Ref<excel::Shape> Item(const Variant& index) = 0;
};

class Shape : public virtual automation::Object {
 public:
  virtual std::string Name() = 0;
  // Makes the shape the selection of its sheet's window.
  virtual void Select() = 0;
};

// Whatever `Application.Selection` returns. Members a selected object lacks
// raise 438.
class Selection : public virtual automation::Object {
 public:
  // A check box's state (xlOn, xlOff, xlMixed) as a Long; a range's value.
  virtual Variant Value() = 0;
  // A selected drawing object's shape range.
  virtual Ref<excel::ShapeRange> ShapeRange() = 0;
};

class ShapeRange : public virtual automation::Object {
 public:
  // In points.
  virtual float Width() = 0;
  // In degrees, 0 to 360.
  virtual float Rotation() = 0;
  virtual Ref<excel::PictureFormat> PictureFormat() = 0;
};

class PictureFormat : public virtual automation::Object {
 public:
  // 0 to 1; 0.5 is neutral.
  virtual float Contrast() = 0;
  virtual float Brightness() = 0;
  // In points of the picture's original size.
  virtual float CropLeft() = 0;
  virtual float CropRight() = 0;
  virtual float CropTop() = 0;
  virtual float CropBottom() = 0;
};

}  // namespace excel

#endif  // K57260_EXCEL_SHAPES_H_
