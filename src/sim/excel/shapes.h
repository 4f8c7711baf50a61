// The drawing objects of a simulated worksheet: form check boxes, pictures and
// plain shapes, and what a selected one offers (the check box's value, the
// shape range with its size, rotation and picture settings). The sheet owns its
// shapes; the other objects here are handles on one shape, which fail once it
// is deleted.
#ifndef K57260_SIM_EXCEL_SHAPES_H_
#define K57260_SIM_EXCEL_SHAPES_H_

#include <functional>
#include <memory>
#include <string>

#include "excel/shapes.h"
#include "sim/excel/worksheet.h"

namespace sim::excel {

class SimShapes : public xl::Shapes {
 public:
  explicit SimShapes(std::shared_ptr<SimWorksheet> sheet)
      : sheet_(std::move(sheet)) {}

  // Implementations of the Shapes interface
  int32_t Count() override;
  // Names compare without letter case; the first of equal names wins.
  Ref<xl::Shape> Item(const Variant& index) override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  // New drawing objects, named after their kind and the sheet's next shape
  // number. 1004 when the sheet protects its drawing objects. xlCheckBox or
  // xlLabel; another form control raises 1004.
  std::shared_ptr<SimShape> AddFormControl(int32_t type, double left,
                                           double top, double width,
                                           double height);
  std::shared_ptr<SimShape> AddPicture(const std::string& filename, double left,
                                       double top, double width, double height);
  // msoShapeRectangle (1) or msoShapeOval (9).
  std::shared_ptr<SimShape> AddShape(int32_t type, double left, double top,
                                     double width, double height);
  std::shared_ptr<SimShape> AddLabel(double left, double top, double width,
                                     double height);
  std::shared_ptr<SimShape> AddTextbox(double left, double top, double width,
                                       double height);
  std::shared_ptr<SimShape> AddLine(double begin_x, double begin_y,
                                    double end_x, double end_y);

 private:
  void Enter(MemberName member);
  std::shared_ptr<SimShape> Add(ShapeKind kind, double left, double top,
                                double width, double height);

  std::shared_ptr<SimWorksheet> sheet_;
};

class SimShape : public xl::Shape,
                 public std::enable_shared_from_this<SimShape> {
 public:
  SimShape(const std::shared_ptr<SimWorksheet>& sheet, ShapeData data)
      : instance_(sheet->instance()), sheet_(sheet), data_(std::move(data)) {}

  // Implementations of the Shape interface
  std::string Name() override;
  // The sheet must be the active sheet (1004 otherwise).
  void Select() override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  // Further members (the learner's side). Geometry changes need the sheet's
  // drawing objects unprotected (1004); ticking a check box does not.
  void SetName(const std::string& name);
  void Delete();
  double Left();
  double Top();
  double Width();
  double Height();
  double Rotation();
  bool LockAspectRatio();
  void SetLeft(double left);
  void SetTop(double top);
  // With the aspect ratio locked, the height follows the width and the other
  // way round.
  void SetWidth(double width);
  void SetHeight(double height);
  // Kept in [0, 360), rounded to whole degrees.
  void SetRotation(double degrees);
  void SetLockAspectRatio(bool lock);
  // msoFormControl, msoPicture, msoAutoShape, msoTextBox or msoLine.
  int32_t Type();
  // The check box's value (xlOn, xlOff, xlMixed); 438 on other shapes.
  Ref<automation::Object> ControlFormat();
  Ref<xl::PictureFormat> PictureFormat();

  // Used by the handles on this shape (no state check, no log).
  ShapeData& data() { return data_; }
  std::shared_ptr<SimWorksheet> sheet() const;
  const std::shared_ptr<Instance>& instance() const { return instance_; }
  // Neither deleted nor on a deleted sheet or closed workbook.
  bool alive() const;
  void MarkDeleted() { deleted_ = true; }
  // Logs the call and raises the deleted-object error when the shape is gone.
  void Enter(MemberName member);
  // A check box's value from a Long (xlOn, xlOff, xlMixed, 0 for off) or a
  // Boolean; 1004 "Unable to set the Value property of the <cls> class" for
  // another value, 438 on a shape that is not a check box.
  void ApplyCheckValue(const Variant& value, std::string_view cls);
  // Geometry changes ("Left", "Top", "Width", "Height", "Rotation"), with the
  // sheet's protection checked and `cls` naming the class in the error.
  void ApplyGeometry(std::string_view property, std::string_view cls,
                     double value);
  void ApplyLockAspectRatio(bool lock, std::string_view cls);
  // The drawing object's class name as the selection names it ("CheckBox",
  // "Picture" …).
  std::string_view SelectionClass() const;

 private:
  std::shared_ptr<Instance> instance_;
  OwnerRef<SimWorksheet> sheet_;
  ShapeData data_;
  bool deleted_ = false;
};

// What Application.Selection returns while a drawing object is selected.
class SimDrawingSelection : public xl::Selection {
 public:
  explicit SimDrawingSelection(std::shared_ptr<SimShape> shape)
      : shape_(std::move(shape)) {}

  // Implementations of the Selection interface
  // A check box's value as a Long; 438 for other objects.
  Variant Value() override;
  Ref<xl::ShapeRange> ShapeRange() override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  void SetValue(const Variant& value);
  std::string Name();
  void Delete();

 private:
  // Logs "<selection class>.<member>" ("CheckBox.Value").
  template <Literal member>
  void Enter();
  std::shared_ptr<SimShape> shape_;
};

// The shape range of one shape.
class SimShapeRange : public xl::ShapeRange {
 public:
  explicit SimShapeRange(std::shared_ptr<SimShape> shape)
      : shape_(std::move(shape)) {}

  // Implementations of the ShapeRange interface
  float Width() override;
  float Rotation() override;
  // 438 unless the shape is a picture.
  Ref<xl::PictureFormat> PictureFormat() override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  float Height();
  float Left();
  float Top();
  bool LockAspectRatio();
  std::string Name();
  int32_t Count() { return 1; }
  void SetWidth(double width);
  void SetHeight(double height);
  void SetRotation(double degrees);
  void SetLeft(double left);
  void SetTop(double top);
  void SetLockAspectRatio(bool lock);
  // Turns the shape by `degrees` more (what the recorder writes for a
  // rotation).
  void IncrementRotation(double degrees);

 private:
  void Enter(MemberName member);
  std::shared_ptr<SimShape> shape_;
};

class SimPictureFormat : public xl::PictureFormat {
 public:
  explicit SimPictureFormat(std::shared_ptr<SimShape> shape)
      : shape_(std::move(shape)) {}

  // Implementations of the PictureFormat interface
  float Contrast() override;
  float Brightness() override;
  float CropLeft() override;
  float CropRight() override;
  float CropTop() override;
  float CropBottom() override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  // Contrast and brightness from 0 to 1, crops from 0 up; -2147024809 "The
  // specified value is out of range." beyond.
  void SetContrast(double value);
  void SetBrightness(double value);
  void SetCropLeft(double value);
  void SetCropRight(double value);
  void SetCropTop(double value);
  void SetCropBottom(double value);
  // Changes contrast or brightness by `step`, kept within 0 to 1.
  void IncrementContrast(double step);
  void IncrementBrightness(double step);

 private:
  PictureSettings& Data(MemberName member);
  // Logs `member`, then sets `field` (the property `property`, from 0 to `max`)
  // to what `next` makes of its present value.
  void Set(MemberName member, std::string_view property, double max,
           double PictureSettings::*field,
           const std::function<double(double)>& next);

  std::shared_ptr<SimShape> shape_;
};

// A form control's settings: the check box's Value.
class SimControlFormat : public automation::Object {
 public:
  explicit SimControlFormat(std::shared_ptr<SimShape> shape)
      : shape_(std::move(shape)) {}

  int32_t Value();
  void SetValue(const Variant& value);
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

 private:
  void Enter(MemberName member);
  std::shared_ptr<SimShape> shape_;
};

}  // namespace sim::excel

#endif  // K57260_SIM_EXCEL_SHAPES_H_
