/*
 * Keeps the drawing objects of a simulated worksheet: it creates shapes, changes their position,
 * size, rotation, check state and picture settings, and deletes them. The data of a shape lives in
 * one SimShape, and the selection, shape range, picture format and control format are thin handles
 * on it, so a change through one is seen through the others. A member first calls Enter, which
 * passes its name to the instance and refuses deleted objects; the setters then validate before
 * they store anything, and end with Touch on the sheet. Callers that know only a member's name
 * come in through Invoke, whose tables lead to the same typed methods.
 */
#include "sim/excel/shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "automation/strings.h"

namespace sim::excel {

using automation::Args;
using automation::CallKind;
using automation::DispatchTable;
using automation::Error;
using automation::ToVariant;

namespace {

// Shape.Type answers with these first five. They belong to another enumeration than the two
// msoShape values below, which AddShape takes, so equal numbers such as 1 and 1 or 9 and 9 don't
// clash.
constexpr int32_t msoAutoShape = 1;
constexpr int32_t msoFormControl = 8;
constexpr int32_t msoLine = 9;
constexpr int32_t msoPicture = 13;
constexpr int32_t msoTextBox = 17;
constexpr int32_t msoShapeRectangle = 1;
constexpr int32_t msoShapeOval = 9;

// Returns the error rather than throwing it, so each use reads `throw OutOfRange()` and the end of
// control is visible there.
Error OutOfRange() {
  return InvalidArgument("The specified value is out of range.");
}

// For late-bound callers, who receive LockAspectRatio as msoTrue or msoFalse; the typed getters
// return a plain bool.
Variant TriState(bool value) {
  return Variant(value ? xl::msoTrue : xl::msoFalse);
}

// Raised when the member exists but this kind of shape has no such thing, such as a check value on
// a line. Being [[noreturn]], it can stand as a guard in front of code that needs the right kind.
[[noreturn]] void NotSupported() {
  throw ExcelError(automation::errors::kNotSupported);
}

}  // namespace

// Shapes

void SimShapes::Enter(MemberName member) {
  // The instance hears of the member before the sheet is tested, so a call on a deleted sheet is
  // still passed on before it fails.
  sheet_->instance()->Enter(member);
  if (!sheet_->alive()) throw ObjectDeleted();
}

int32_t SimShapes::Count() {
  Enter("Shapes.Count");
  return static_cast<int32_t>(sheet_->shapes().size());
}

// Finds a shape by number or by name, depending on what ReadItemKey makes of the index.
Ref<xl::Shape> SimShapes::Item(const Variant& index) {
  Enter("Shapes.Item");
  ItemKey key = ReadItemKey(index);
  const auto& shapes = sheet_->shapes();
  if (key.position) {
    // Positions count from 1: with three shapes, 1 to 3 are valid, and 0 and 4 raise the error.
    // The check must precede the subtraction below, which would otherwise index outside the list.
    if (*key.position < 1 ||
        *key.position > static_cast<int32_t>(shapes.size()))
      throw InvalidArgument(
          "The index into the specified collection is out of bounds.");
    return shapes[*key.position - 1];
  }
  // Names match without regard to case. Should two shapes bear the same name, the one earlier in
  // the list is returned.
  for (const auto& shape : shapes)
    if (automation::EqualsIgnoreCase(shape->data().name, key.name))
      return shape;
  throw InvalidArgument("The item with the specified name wasn't found.");
}

// Common end of the Add methods. It neither enters a member nor checks protection; each caller has
// done both under its own name, so that errors speak of the method really called.
std::shared_ptr<SimShape> SimShapes::Add(ShapeKind kind, double left,
                                         double top, double width,
                                         double height) {
  // Tested before a name is requested and before the list is touched, so a refused size leaves the
  // sheet as it was.
  if (width < 0 || height < 0) throw OutOfRange();
  ShapeData data;
  data.kind = kind;
  data.name = sheet_->NextShapeName(kind);
  data.left = left;
  data.top = top;
  data.width = width;
  data.height = height;
  // The form controls start with their own name as caption. A later SetName changes only the name,
  // not this text.
  if (kind == ShapeKind::kCheckBox || kind == ShapeKind::kLabel)
    data.text = data.name;
  // The presence of these settings, not the kind, is what the PictureFormat members test, so a
  // picture must get them here.
  if (kind == ShapeKind::kPicture) data.picture = PictureSettings{};
  auto shape = std::make_shared<SimShape>(sheet_, std::move(data));
  sheet_->shapes().push_back(shape);
  sheet_->Touch();
  return shape;
}

std::shared_ptr<SimShape> SimShapes::AddFormControl(int32_t type, double left,
                                                    double top, double width,
                                                    double height) {
  Enter("Shapes.AddFormControl");
  // The error is built here and handed over, so that a refusal by the sheet names this method. It
  // comes before the type check: on a protected sheet an unknown type gets the protection error.
  sheet_->CheckDrawingEditable(MethodFailed("AddFormControl", "Shapes"));
  if (type != xl::xlCheckBox && type != xl::xlLabel)
    throw MethodFailed("AddFormControl", "Shapes");
  return Add(type == xl::xlCheckBox ? ShapeKind::kCheckBox : ShapeKind::kLabel,
             left, top, width, height);
}

std::shared_ptr<SimShape> SimShapes::AddPicture(const std::string& filename,
                                                double left, double top,
                                                double width, double height) {
  Enter("Shapes.AddPicture");
  sheet_->CheckDrawingEditable(MethodFailed("AddPicture", "Shapes"));
  // Add has to run first: it creates the picture settings that the next step writes the source
  // into. The file name is only stored here; the file isn't opened.
  std::shared_ptr<SimShape> shape =
      Add(ShapeKind::kPicture, left, top, width, height);
  shape->data().picture->source = filename;
  return shape;
}

std::shared_ptr<SimShape> SimShapes::AddShape(int32_t type, double left,
                                              double top, double width,
                                              double height) {
  Enter("Shapes.AddShape");
  sheet_->CheckDrawingEditable(MethodFailed("AddShape", "Shapes"));
  if (type != msoShapeRectangle && type != msoShapeOval)
    throw MethodFailed("AddShape", "Shapes");
  return Add(
      type == msoShapeRectangle ? ShapeKind::kRectangle : ShapeKind::kOval,
      left, top, width, height);
}

// Despite its name this makes a text box, not the label of AddFormControl: Type reports msoTextBox
// and ControlFormat is refused.
std::shared_ptr<SimShape> SimShapes::AddLabel(double left, double top,
                                              double width, double height) {
  Enter("Shapes.AddLabel");
  sheet_->CheckDrawingEditable(MethodFailed("AddLabel", "Shapes"));
  return Add(ShapeKind::kTextBox, left, top, width, height);
}

std::shared_ptr<SimShape> SimShapes::AddTextbox(double left, double top,
                                                double width, double height) {
  Enter("Shapes.AddTextbox");
  sheet_->CheckDrawingEditable(MethodFailed("AddTextbox", "Shapes"));
  return Add(ShapeKind::kTextBox, left, top, width, height);
}

std::shared_ptr<SimShape> SimShapes::AddLine(double begin_x, double begin_y,
                                             double end_x, double end_y) {
  Enter("Shapes.AddLine");
  sheet_->CheckDrawingEditable(MethodFailed("AddLine", "Shapes"));
  // Turns two end points into a box. From (10, 50) to (4, 20) gives left 4, top 20, width 6 and
  // height 30; swapping the ends gives the same box. The absolute differences keep the sizes from
  // being negative, which Add would refuse.
  return Add(ShapeKind::kLine, std::min(begin_x, end_x),
             std::min(begin_y, end_y), std::fabs(end_x - begin_x),
             std::fabs(end_y - begin_y));
}

Variant SimShapes::Invoke(std::string_view name, CallKind kind,
                          std::span<const automation::Argument> args) {
  using S = SimShapes;
  // The four numbers of a shape's box, from parameter `first` on.
  auto box = [](Args& a, size_t first,
                std::initializer_list<std::string_view> names) {
    // `first` is a copy that moves on with each name, so box(a, 3, …) reads parameters 3, 4, 5 and
    // 6. The names let a missing or named argument be matched, and must be in the order of the
    // parameters.
    std::vector<double> v;
    for (std::string_view n : names)
      v.push_back(ToDouble(a.Required(first++, n)));
    return v;
  };
  // Built at the first call and kept for all later ones, for every object of the class; that is
  // why the entries take the object as a parameter. The lambdas copy `box` because they outlive
  // this call, whose locals a reference would leave dangling.
  static const auto* table =
      DispatchTable<S>()
          .Get("Count", Getter(&S::Count))
          .Get("Item", Indexed(&S::Item))
          .Method(
              "AddFormControl",
              [box](S& s, Args& a) {
                int32_t type = ToLong(a.Required(0, "Type"));
                auto b = box(a, 1, {"Left", "Top", "Width", "Height"});
                return Variant(s.AddFormControl(type, b[0], b[1], b[2], b[3]));
              })
          .Method("AddPicture",
                  [box](S& s, Args& a) {
                    std::string file = ToText(a.Required(0, "Filename"));
                    // Parameters 1 and 2 are accepted but have no effect, which is why the box
                    // starts at 3.
                    SkipOptional(a, 1, {"LinkToFile", "SaveWithDocument"});
                    auto b = box(a, 3, {"Left", "Top", "Width", "Height"});
                    return Variant(s.AddPicture(file, b[0], b[1], b[2], b[3]));
                  })
          .Method("AddShape",
                  [box](S& s, Args& a) {
                    int32_t type = ToLong(a.Required(0, "Type"));
                    auto b = box(a, 1, {"Left", "Top", "Width", "Height"});
                    return Variant(s.AddShape(type, b[0], b[1], b[2], b[3]));
                  })
          .Method("AddLabel",
                  [box](S& s, Args& a) {
                    // The orientation must be given, but its value isn't used.
                    a.Required(0, "Orientation");
                    auto b = box(a, 1, {"Left", "Top", "Width", "Height"});
                    return Variant(s.AddLabel(b[0], b[1], b[2], b[3]));
                  })
          .Method("AddTextbox",
                  [box](S& s, Args& a) {
                    a.Required(0, "Orientation");
                    auto b = box(a, 1, {"Left", "Top", "Width", "Height"});
                    return Variant(s.AddTextbox(b[0], b[1], b[2], b[3]));
                  })
          .Method("AddLine",
                  [box](S& s, Args& a) {
                    // These four are end points, not a box; AddLine does the conversion.
                    auto b = box(a, 0, {"BeginX", "BeginY", "EndX", "EndY"});
                    return Variant(s.AddLine(b[0], b[1], b[2], b[3]));
                  })
          .Release();
  return Dispatch(*sheet_->instance(), *this, *table, name, kind, args);
}

// Shape

void SimShape::Enter(MemberName member) {
  // Uses the shape's own instance instead of going through the sheet, which may no longer exist.
  instance_->Enter(member);
  if (!alive()) throw ObjectDeleted();
}

// A shape is dead once it is deleted itself, once its sheet object is gone, or once the sheet is
// no longer alive.
bool SimShape::alive() const {
  const SimWorksheet* sheet = sheet_.get();
  return !deleted_ && sheet && sheet->alive();
}

std::shared_ptr<SimWorksheet> SimShape::sheet() const {
  // Locking gives the caller a share in the sheet, which keeps it in existence for the rest of the
  // call. Callers come here after Enter, which has also tested that the sheet is alive.
  std::shared_ptr<SimWorksheet> sheet = sheet_.lock();
  if (!sheet || deleted_) throw ObjectDeleted();
  return sheet;
}

// The class name under which a selected shape appears in error messages. The switch has no default
// branch, so a compiler that warns about unhandled enumerators will point here when a kind is
// added.
std::string_view SimShape::SelectionClass() const {
  switch (data_.kind) {
    case ShapeKind::kCheckBox:
      return "CheckBox";
    case ShapeKind::kPicture:
      return "Picture";
    case ShapeKind::kRectangle:
      return "Rectangle";
    case ShapeKind::kLabel:
      return "Label";
    case ShapeKind::kLine:
      return "Line";
    case ShapeKind::kOval:
      return "Oval";
    case ShapeKind::kTextBox:
      return "TextBox";
  }
  return "Shape";
}

// Shared by the selection and the control format; `cls` only decides which class the error names.
// The state is worked out fully before it is stored, so a bad value leaves the old one in place.
void SimShape::ApplyCheckValue(const Variant& value, std::string_view cls) {
  if (data_.kind != ShapeKind::kCheckBox) NotSupported();
  int32_t state;
  // Booleans are taken first because True becomes -1 when converted to a number in Automation, and
  // that isn't a check state.
  if (value.type() == automation::VarType::kBoolean) {
    state = value.boolean() ? xl::xlOn : xl::xlOff;
  } else {
    if (!value.IsNumeric()) throw UnableToSet("Value", cls);
    state = ToLong(value);
    // A plain 0 is accepted as "off" and stored as xlOff, so readers only ever see one value for
    // that state.
    if (state == 0) state = xl::xlOff;
    if (state != xl::xlOn && state != xl::xlOff && state != xl::xlMixed)
      throw UnableToSet("Value", cls);
  }
  data_.check_value = state;
  sheet()->Touch();
}

// The one place where position, size and rotation change, for Shape and ShapeRange alike. The
// property name picks the branch, and the final branch takes whatever isn't Left, Top or Rotation,
// so a new property needs a branch of its own before it.
void SimShape::ApplyGeometry(std::string_view property, std::string_view cls,
                             double value) {
  std::shared_ptr<SimWorksheet> sheet = this->sheet();
  sheet->CheckDrawingEditable(UnableToSet(property, cls));
  // Needed before the branches: NaN would slip through the `value < 0` test further down, and
  // infinity would make the ratio for the other side useless.
  if (!std::isfinite(value)) throw OutOfRange();
  if (property == "Left") {
    data_.left = value;
  } else if (property == "Top") {
    data_.top = value;
  } else if (property == "Rotation") {
    // Rounds to whole degrees and brings the angle into 0 to below 360. fmod keeps the sign, so
    // -30 stays -30 and becomes 330 by adding 360; 725.4 is rounded to 725 and gives 5.
    double degrees = std::fmod(std::round(value), 360.0);
    data_.rotation = degrees < 0 ? degrees + 360 : degrees;
  } else {
    // Only sizes are refused when negative; Left and Top may lie below zero.
    if (value < 0) throw OutOfRange();
    bool width = property == "Width";
    // References into the shape's data, so the assignments below act on the stored sizes directly.
    double& changed = width ? data_.width : data_.height;
    double& other = width ? data_.height : data_.width;
    // The other side keeps the proportions when the aspect ratio is locked.
    if (data_.lock_aspect_ratio && changed > 0) other *= value / changed;
    // Assigned last because the ratio needs the old size. At 200 by 100 with the ratio locked, a
    // new width of 50 multiplies the height by 0.25, giving 50 by 25. A side that was 0 has no
    // ratio, and then the other side is left alone.
    changed = value;
  }
  sheet->Touch();
}

// Setting the lock changes no size; it only governs later changes of width or height.
void SimShape::ApplyLockAspectRatio(bool lock, std::string_view cls) {
  std::shared_ptr<SimWorksheet> sheet = this->sheet();
  sheet->CheckDrawingEditable(UnableToSet("LockAspectRatio", cls));
  data_.lock_aspect_ratio = lock;
  sheet->Touch();
}

// Implementations of the Shape interface

std::string SimShape::Name() {
  Enter("Shape.Name");
  return data_.name;
}

void SimShape::Select() {
  Enter("Shape.Select");
  SimWorksheet& sheet = *sheet_.get();  // there: Enter found the shape alive
  // A shape can be selected only on the active sheet, the same rule that ranges follow.
  if (!sheet.is_active()) throw ClassMethodFailed("Select", "Shape");
  // The selection gets a shared owner of the shape. This works because Add creates shapes with
  // make_shared; one built on the stack could not be selected.
  sheet.SelectShape(shared_from_this());
}

// The learner's side

void SimShape::SetName(const std::string& name) {
  Enter("Shape.Name=");
  if (name.empty()) throw OutOfRange();
  data_.name = name;
  sheet()->Touch();
}

void SimShape::Delete() {
  Enter("Shape.Delete");
  // Fetched while the shape still counts as alive, since sheet() throws after MarkDeleted. The
  // mark is what makes other handles to this shape fail with the deleted-object error.
  std::shared_ptr<SimWorksheet> sheet = this->sheet();
  sheet->CheckDrawingEditable(ClassMethodFailed("Delete", "Shape"));
  sheet->RemoveShape(this);
  MarkDeleted();
}

double SimShape::Left() {
  Enter("Shape.Left");
  return data_.left;
}

double SimShape::Top() {
  Enter("Shape.Top");
  return data_.top;
}

double SimShape::Width() {
  Enter("Shape.Width");
  return data_.width;
}

double SimShape::Height() {
  Enter("Shape.Height");
  return data_.height;
}

double SimShape::Rotation() {
  Enter("Shape.Rotation");
  return data_.rotation;
}

bool SimShape::LockAspectRatio() {
  Enter("Shape.LockAspectRatio");
  return data_.lock_aspect_ratio;
}

void SimShape::SetLeft(double left) {
  Enter("Shape.Left=");
  // The trailing "=" in the name passed to Enter tells a write from a read of the same property;
  // ApplyGeometry gets the bare name, which it compares and puts into errors.
  ApplyGeometry("Left", "Shape", left);
}

void SimShape::SetTop(double top) {
  Enter("Shape.Top=");
  ApplyGeometry("Top", "Shape", top);
}

void SimShape::SetWidth(double width) {
  Enter("Shape.Width=");
  ApplyGeometry("Width", "Shape", width);
}

void SimShape::SetHeight(double height) {
  Enter("Shape.Height=");
  ApplyGeometry("Height", "Shape", height);
}

void SimShape::SetRotation(double degrees) {
  Enter("Shape.Rotation=");
  ApplyGeometry("Rotation", "Shape", degrees);
}

void SimShape::SetLockAspectRatio(bool lock) {
  Enter("Shape.LockAspectRatio=");
  ApplyLockAspectRatio(lock, "Shape");
}

// Several kinds share one answer: check boxes and labels are both form controls, rectangles and
// ovals both auto shapes. The kind therefore can't be recovered from Type.
int32_t SimShape::Type() {
  Enter("Shape.Type");
  switch (data_.kind) {
    case ShapeKind::kCheckBox:
    case ShapeKind::kLabel:
      return msoFormControl;
    case ShapeKind::kPicture:
      return msoPicture;
    case ShapeKind::kLine:
      return msoLine;
    case ShapeKind::kTextBox:
      return msoTextBox;
    case ShapeKind::kRectangle:
    case ShapeKind::kOval:
      break;
  }
  return msoAutoShape;
}

Ref<automation::Object> SimShape::ControlFormat() {
  Enter("Shape.ControlFormat");
  // Labels get a control format too, although reading or setting its Value is then refused, as
  // only check boxes have a state.
  if (data_.kind != ShapeKind::kCheckBox && data_.kind != ShapeKind::kLabel)
    NotSupported();
  return std::make_shared<SimControlFormat>(shared_from_this());
}

Ref<xl::PictureFormat> SimShape::PictureFormat() {
  Enter("Shape.PictureFormat");
  // Checked here and again in each member of the object returned, so a shape without a picture
  // fails at the earliest step.
  if (!data_.picture) NotSupported();
  return std::make_shared<SimPictureFormat>(shared_from_this());
}

Variant SimShape::Invoke(std::string_view name, CallKind kind,
                         std::span<const automation::Argument> args) {
  using S = SimShape;
  // Getter, Setter and Action wrap the typed methods, so late-bound calls pass the same Enter,
  // protection and range checks as direct ones. Only Select and LockAspectRatio need their own
  // lambdas, one for an ignored argument and one for the three-state result.
  static const auto* table =
      DispatchTable<S>()
          .Get("Name", Getter(&S::Name))
          .Put("Name", Setter(&S::SetName))
          .Method("Select",
                  [](S& s, Args& a) {
                    SkipOptional(a, 0, {"Replace"});
                    s.Select();
                    return Variant();
                  })
          .Method("Delete", Action(&S::Delete))
          .Get("Left", Getter(&S::Left))
          .Put("Left", Setter(&S::SetLeft))
          .Get("Top", Getter(&S::Top))
          .Put("Top", Setter(&S::SetTop))
          .Get("Width", Getter(&S::Width))
          .Put("Width", Setter(&S::SetWidth))
          .Get("Height", Getter(&S::Height))
          .Put("Height", Setter(&S::SetHeight))
          .Get("Rotation", Getter(&S::Rotation))
          .Put("Rotation", Setter(&S::SetRotation))
          .Get("LockAspectRatio",
               [](S& s, Args&) { return TriState(s.LockAspectRatio()); })
          .Put("LockAspectRatio", Setter(&S::SetLockAspectRatio))
          .Get("Type", Getter(&S::Type))
          .Get("ControlFormat", Getter(&S::ControlFormat))
          .Get("PictureFormat", Getter(&S::PictureFormat))
          .Release();
  return Dispatch(*instance_, *this, *table, name, kind, args);
}

// Selected drawing object

template <Literal member>
void SimDrawingSelection::Enter() {
  // Enters the member under the class of the selected object, such as "CheckBox.Value" or
  // "Picture.Delete". The names are joined from template arguments, so each kind needs its own
  // branch; a name chosen at run time, as by SelectionClass(), wouldn't do.
  switch (shape_->data().kind) {
    case ShapeKind::kCheckBox:
      return shape_->Enter(JoinedName<"CheckBox.", member>());
    case ShapeKind::kPicture:
      return shape_->Enter(JoinedName<"Picture.", member>());
    case ShapeKind::kRectangle:
      return shape_->Enter(JoinedName<"Rectangle.", member>());
    case ShapeKind::kLabel:
      return shape_->Enter(JoinedName<"Label.", member>());
    case ShapeKind::kLine:
      return shape_->Enter(JoinedName<"Line.", member>());
    case ShapeKind::kOval:
      return shape_->Enter(JoinedName<"Oval.", member>());
    case ShapeKind::kTextBox:
      return shape_->Enter(JoinedName<"TextBox.", member>());
  }
  shape_->Enter(JoinedName<"Shape.", member>());
}

Variant SimDrawingSelection::Value() {
  Enter<"Value">();
  if (shape_->data().kind != ShapeKind::kCheckBox) NotSupported();
  return Variant(shape_->data().check_value);
}

void SimDrawingSelection::SetValue(const Variant& value) {
  Enter<"Value=">();
  // The kind isn't tested here because ApplyCheckValue does it first thing.
  shape_->ApplyCheckValue(value, shape_->SelectionClass());
}

Ref<xl::ShapeRange> SimDrawingSelection::ShapeRange() {
  Enter<"ShapeRange">();
  // The range shares the shape instead of copying it, so resizing through it changes the selected
  // object.
  return std::make_shared<SimShapeRange>(shape_);
}

std::string SimDrawingSelection::Name() {
  Enter<"Name">();
  return shape_->data().name;
}

void SimDrawingSelection::Delete() {
  Enter<"Delete">();
  std::shared_ptr<SimWorksheet> sheet = shape_->sheet();
  sheet->CheckDrawingEditable(
      ClassMethodFailed("Delete", shape_->SelectionClass()));
  // `shape_` still holds the object after the sheet's list has let go of it, so the mark can be
  // set afterwards. From then on, every member of this selection fails in Enter.
  sheet->RemoveShape(shape_.get());
  shape_->MarkDeleted();
}

Variant SimDrawingSelection::Invoke(
    std::string_view name, CallKind kind,
    std::span<const automation::Argument> args) {
  using D = SimDrawingSelection;
  static const auto* table = DispatchTable<D>()
                                 .Get("Value", Getter(&D::Value))
                                 .Put("Value", Setter(&D::SetValue))
                                 .Get("ShapeRange", Getter(&D::ShapeRange))
                                 .Get("Name", Getter(&D::Name))
                                 .Method("Delete", Action(&D::Delete))
                                 .Release();
  return Dispatch(*shape_->instance(), *this, *table, name, kind, args);
}

// Shape range

void SimShapeRange::Enter(MemberName member) { shape_->Enter(member); }

// The shape range reads its measures as float while the shape stores double, so a value read here
// may differ slightly from the one set. Its setters take double and lose nothing.
float SimShapeRange::Width() {
  Enter("ShapeRange.Width");
  return static_cast<float>(shape_->data().width);
}

float SimShapeRange::Rotation() {
  Enter("ShapeRange.Rotation");
  return static_cast<float>(shape_->data().rotation);
}

Ref<xl::PictureFormat> SimShapeRange::PictureFormat() {
  Enter("ShapeRange.PictureFormat");
  if (!shape_->data().picture) NotSupported();
  return std::make_shared<SimPictureFormat>(shape_);
}

float SimShapeRange::Height() {
  Enter("ShapeRange.Height");
  return static_cast<float>(shape_->data().height);
}

float SimShapeRange::Left() {
  Enter("ShapeRange.Left");
  return static_cast<float>(shape_->data().left);
}

float SimShapeRange::Top() {
  Enter("ShapeRange.Top");
  return static_cast<float>(shape_->data().top);
}

bool SimShapeRange::LockAspectRatio() {
  Enter("ShapeRange.LockAspectRatio");
  return shape_->data().lock_aspect_ratio;
}

std::string SimShapeRange::Name() {
  Enter("ShapeRange.Name");
  return shape_->data().name;
}

void SimShapeRange::SetWidth(double width) {
  Enter("ShapeRange.Width=");
  shape_->ApplyGeometry("Width", "ShapeRange", width);
}

void SimShapeRange::SetHeight(double height) {
  Enter("ShapeRange.Height=");
  shape_->ApplyGeometry("Height", "ShapeRange", height);
}

void SimShapeRange::SetRotation(double degrees) {
  Enter("ShapeRange.Rotation=");
  shape_->ApplyGeometry("Rotation", "ShapeRange", degrees);
}

void SimShapeRange::SetLeft(double left) {
  Enter("ShapeRange.Left=");
  shape_->ApplyGeometry("Left", "ShapeRange", left);
}

void SimShapeRange::SetTop(double top) {
  Enter("ShapeRange.Top=");
  shape_->ApplyGeometry("Top", "ShapeRange", top);
}

void SimShapeRange::SetLockAspectRatio(bool lock) {
  Enter("ShapeRange.LockAspectRatio=");
  shape_->ApplyLockAspectRatio(lock, "ShapeRange");
}

void SimShapeRange::IncrementRotation(double degrees) {
  Enter("ShapeRange.IncrementRotation");
  // Passing the sum through ApplyGeometry brings it back into the circle: 350 plus 20 is stored as
  // 10. The increment may be negative, and the sum is rounded to whole degrees like any other
  // rotation.
  shape_->ApplyGeometry("Rotation", "ShapeRange",
                        shape_->data().rotation + degrees);
}

Variant SimShapeRange::Invoke(std::string_view name, CallKind kind,
                              std::span<const automation::Argument> args) {
  using R = SimShapeRange;
  static const auto* table =
      DispatchTable<R>()
          .Get("Width", Getter(&R::Width))
          .Put("Width", Setter(&R::SetWidth))
          .Get("Height", Getter(&R::Height))
          .Put("Height", Setter(&R::SetHeight))
          .Get("Rotation", Getter(&R::Rotation))
          .Put("Rotation", Setter(&R::SetRotation))
          .Get("Left", Getter(&R::Left))
          .Put("Left", Setter(&R::SetLeft))
          .Get("Top", Getter(&R::Top))
          .Put("Top", Setter(&R::SetTop))
          .Get("LockAspectRatio",
               [](R& r, Args&) { return TriState(r.LockAspectRatio()); })
          .Put("LockAspectRatio", Setter(&R::SetLockAspectRatio))
          .Get("Name", Getter(&R::Name))
          .Get("Count", Getter(&R::Count))
          .Method("IncrementRotation",
                  [](R& r, Args& a) {
                    r.IncrementRotation(ToDouble(a.Required(0, "Increment")));
                    return Variant();
                  })
          .Get("PictureFormat", Getter(&R::PictureFormat))
          .Release();
  return Dispatch(*shape_->instance(), *this, *table, name, kind, args);
}

// Picture format

PictureSettings& SimPictureFormat::Data(MemberName member) {
  // Gives direct access to the settings inside the shape, after entering the member and making
  // sure there is a picture. The reference is meant for use within the calling member only.
  shape_->Enter(member);
  if (!shape_->data().picture) NotSupported();
  return *shape_->data().picture;
}

// Common path of the setters and the increments. `next` turns the current value into the wanted
// one: a setter ignores its argument, an increment adds to it. `field` says which setting is read
// and written, and the valid range is 0 to `max`, both included.
void SimPictureFormat::Set(MemberName member, std::string_view property,
                           double max, double PictureSettings::*field,
                           const std::function<double(double)>& next) {
  PictureSettings& settings = Data(member);
  std::shared_ptr<SimWorksheet> sheet = shape_->sheet();
  sheet->CheckDrawingEditable(UnableToSet(property, "PictureFormat"));
  double value = next(settings.*field);
  // Written as a negated "within bounds" so that NaN, for which both comparisons are false, is
  // refused as well. Nothing has been stored at this point.
  if (!(value >= 0 && value <= max)) throw OutOfRange();
  settings.*field = value;
  sheet->Touch();
}

// Reading needs no protection check; Data only enters the member and confirms that there is a
// picture.
float SimPictureFormat::Contrast() {
  return static_cast<float>(Data("PictureFormat.Contrast").contrast);
}
float SimPictureFormat::Brightness() {
  return static_cast<float>(Data("PictureFormat.Brightness").brightness);
}
float SimPictureFormat::CropLeft() {
  return static_cast<float>(Data("PictureFormat.CropLeft").crop_left);
}
float SimPictureFormat::CropRight() {
  return static_cast<float>(Data("PictureFormat.CropRight").crop_right);
}
float SimPictureFormat::CropTop() {
  return static_cast<float>(Data("PictureFormat.CropTop").crop_top);
}
float SimPictureFormat::CropBottom() {
  return static_cast<float>(Data("PictureFormat.CropBottom").crop_bottom);
}

// The largest finite double: no real crop amount exceeds it, but infinity does and is still
// refused.
constexpr double kNoLimit = std::numeric_limits<double>::max();

// The setters and increments: the member as logged, the property, its bound and
// field.
#define K57260_PICTURE_SETTER(Name, field, max)                          \
  void SimPictureFormat::Set##Name(double v) {                           \
    Set("PictureFormat." #Name "=", #Name, max, &PictureSettings::field, \
        [v](double) { return v; });                                      \
  }
// Each line defines one setter. This one becomes SetContrast, enters as "PictureFormat.Contrast=",
// and accepts 0 to 1; a value of 1.2 raises the out-of-range error. The crops have only the lower
// bound of 0.
K57260_PICTURE_SETTER(Contrast, contrast, 1)
K57260_PICTURE_SETTER(Brightness, brightness, 1)
K57260_PICTURE_SETTER(CropLeft, crop_left, kNoLimit)
K57260_PICTURE_SETTER(CropRight, crop_right, kNoLimit)
K57260_PICTURE_SETTER(CropTop, crop_top, kNoLimit)
K57260_PICTURE_SETTER(CropBottom, crop_bottom, kNoLimit)
#undef K57260_PICTURE_SETTER

void SimPictureFormat::IncrementContrast(double step) {
  // Unlike the setter, a step beyond the end stops there: 0.9 plus 0.3 gives 1 and 0.2 minus 0.5
  // gives 0, without an error. A NaN step passes through the clamp and is refused by Set.
  Set("PictureFormat.IncrementContrast", "Contrast", 1,
      &PictureSettings::contrast,
      [step](double now) { return std::clamp(now + step, 0.0, 1.0); });
}

void SimPictureFormat::IncrementBrightness(double step) {
  // Brightness clamps in the same way, so repeated steps settle at 0 or 1.
  Set("PictureFormat.IncrementBrightness", "Brightness", 1,
      &PictureSettings::brightness,
      [step](double now) { return std::clamp(now + step, 0.0, 1.0); });
}

Variant SimPictureFormat::Invoke(std::string_view name, CallKind kind,
                                 std::span<const automation::Argument> args) {
  using P = SimPictureFormat;
  // The crops can only be read and set; contrast and brightness have increments besides, whose
  // single argument is required.
  static const auto* table =
      DispatchTable<P>()
          .Get("Contrast", Getter(&P::Contrast))
          .Put("Contrast", Setter(&P::SetContrast))
          .Get("Brightness", Getter(&P::Brightness))
          .Put("Brightness", Setter(&P::SetBrightness))
          .Get("CropLeft", Getter(&P::CropLeft))
          .Put("CropLeft", Setter(&P::SetCropLeft))
          .Get("CropRight", Getter(&P::CropRight))
          .Put("CropRight", Setter(&P::SetCropRight))
          .Get("CropTop", Getter(&P::CropTop))
          .Put("CropTop", Setter(&P::SetCropTop))
          .Get("CropBottom", Getter(&P::CropBottom))
          .Put("CropBottom", Setter(&P::SetCropBottom))
          .Method("IncrementContrast",
                  [](P& p, Args& a) {
                    p.IncrementContrast(ToDouble(a.Required(0, "Increment")));
                    return Variant();
                  })
          .Method("IncrementBrightness",
                  [](P& p, Args& a) {
                    p.IncrementBrightness(ToDouble(a.Required(0, "Increment")));
                    return Variant();
                  })
          .Release();
  return Dispatch(*shape_->instance(), *this, *table, name, kind, args);
}

// Control format

void SimControlFormat::Enter(MemberName member) { shape_->Enter(member); }

int32_t SimControlFormat::Value() {
  Enter("ControlFormat.Value");
  // A label reaches this point, since it does have a control format, and is turned away here.
  if (shape_->data().kind != ShapeKind::kCheckBox) NotSupported();
  return shape_->data().check_value;
}

void SimControlFormat::SetValue(const Variant& value) {
  Enter("ControlFormat.Value=");
  // Takes the same path as the selected object's Value, so both accept the same inputs and write
  // the same state; only the class named in an error differs.
  shape_->ApplyCheckValue(value, "ControlFormat");
}

Variant SimControlFormat::Invoke(std::string_view name, CallKind kind,
                                 std::span<const automation::Argument> args) {
  using C = SimControlFormat;
  static const auto* table = DispatchTable<C>()
                                 .Get("Value", Getter(&C::Value))
                                 .Put("Value", Setter(&C::SetValue))
                                 .Release();
  return Dispatch(*shape_->instance(), *this, *table, name, kind, args);
}

}  // namespace sim::excel
