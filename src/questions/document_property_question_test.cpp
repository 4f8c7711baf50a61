/*
 * Tests the check of question 818 in two settings. Most tests add properties to a simulated
 * Facture.xls through PropertyExercise and read the code from Check(). The test of two matching
 * names builds its own application from mocks and hand-written collections, because it needs a set
 * of properties that the simulated workbook would not accept. The remaining tests cover the order
 * of the faults, a code kept from an earlier check and errors raised while a name is read.
 */
#include "questions/document_property_question.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/error_testing.h"
#include "core/testing/excel_doubles.h"
#include "excel/workbook.h"
#include "excel/workbooks.h"
#include "questions/testing/exercise_testing.h"

namespace k57260 {
namespace {

using automation::Error;
using automation::Variant;
using testing::Exercise;
namespace sx = ::sim::excel;

// Describes one property for both settings: PropertyExercise adds it to the simulated workbook,
// and GivenProperty hands it back as it stands.
struct Property {
  std::string name;
  int32_t type;
  Variant value;
};

class PropertyExercise : public Exercise {
 public:
  PropertyExercise() {
    Lay("Facture.xls", testing::Book({testing::Sheet("facture")}));
    Start(818);
  }
  // The false says that the value is given directly, not linked to content of the workbook.
  void Add(const Property& p) {
    Workbook("Facture.xls")
        ->CustomDocumentProperties()
        .As<sx::SimCustomDocumentProperties>()
        ->Add(p.name, false, p.type, p.value);
  }
};

constexpr int32_t kYesNo = excel::msoPropertyTypeBoolean;

TEST(DocumentPropertyQuestionTest, TestePoint_Properties_Code) {
  struct Case {
    const char* name;
    std::vector<Property> properties;
    std::string code;
  };
  // The value of the property plays no part: yes and no both pass, while the text "oui" gives "D"
  // because of its type.
  const std::vector<Case> cases = {
      {"none", {}, "B"},
      {"approuvé, yes", {{"approuvé", kYesNo, true}}, ""},
      {"approuvé, no", {{"approuvé", kYesNo, false}}, ""},
      {"Approuvé", {{"Approuvé", kYesNo, true}}, ""},
      {"APPROUVÉ", {{"APPROUVÉ", kYesNo, true}}, ""},
      {"approuve without the accent", {{"approuve", kYesNo, true}}, "C"},
      {"other names only",
       {{"vérifié", kYesNo, true},
        {"Client", excel::msoPropertyTypeString, "Dupont"}},
       "C"},
      {"as text", {{"approuvé", excel::msoPropertyTypeString, "oui"}}, "D"},
      {"as a number", {{"approuvé", excel::msoPropertyTypeNumber, 1.0}}, "D"},
      {"as a date", {{"approuvé", excel::msoPropertyTypeDate, 38000.0}}, "D"},
      {"among others",
       {{"Client", excel::msoPropertyTypeString, "Dupont"},
        {"approuvé", kYesNo, true},
        {"Montant", excel::msoPropertyTypeFloat, 12.5}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PropertyExercise ex;
    for (const Property& p : c.properties) ex.Add(p);
    EXPECT_EQ(ex.Check(), c.code);
  }
}

// A workbook whose custom properties are given as they are: names that differ
// only in letter case, which the spreadsheet's own collection would refuse, can
// be set side by side to see which of two matching properties the check judges.
class GivenProperty : public excel::DocumentProperty {
 public:
  explicit GivenProperty(Property p) : p_(std::move(p)) {}
  std::string Name() override { return p_.name; }
  int32_t Type() override { return p_.type; }
  Variant Value() override { return p_.value; }

 private:
  Property p_;
};

class GivenProperties : public excel::CustomDocumentProperties {
 public:
  explicit GivenProperties(const std::vector<Property>& properties) {
    for (const Property& p : properties)
      items_.push_back(std::make_shared<GivenProperty>(p));
  }
  int32_t Count() override { return static_cast<int32_t>(items_.size()); }
  automation::Ref<excel::DocumentProperty> Item(const Variant& index) override {
    // Callers count from 1 and the vector from 0: index 1 reads items_[0]. An index of 0 or beyond
    // Count() makes at() throw std::out_of_range.
    return items_.at(automation::CLng(index) - 1);
  }

 private:
  std::vector<std::shared_ptr<GivenProperty>> items_;
};

// Hands out the same workbook whatever index or path is asked for, so the question can be prepared
// without a file on disk. Add raises an error, so a call that tried to create a workbook would
// show up.
class OneWorkbook : public excel::Workbooks {
 public:
  explicit OneWorkbook(automation::Ref<excel::Workbook> book)
      : book_(std::move(book)) {}
  int32_t Count() override { return 1; }
  automation::Ref<excel::Workbook> Item(const Variant&) override {
    return book_;
  }
  automation::Ref<excel::Workbook> Open(const std::string&) override {
    return book_;
  }
  automation::Ref<excel::Workbook> Add() override {
    throw Error::NotSupported();
  }

 private:
  automation::Ref<excel::Workbook> book_;
};

TEST(DocumentPropertyQuestionTest,
     TestePoint_TwoMatchingNames_TheLastIsJudged) {
  using ::testing::NiceMock;
  using ::testing::Return;
  const Property as_text{"Approuvé", excel::msoPropertyTypeString, "oui"};
  const Property yes_no{"approuvé", kYesNo, true};
  struct Case {
    std::vector<Property> properties;
    std::string code;
  };
  // In both cases the loop ends with match at 2. With the text property first, item 2 is the
  // Yes-or-no one and the code is empty; in the reverse order item 2 is text and gives "D". A
  // search that stopped at the first match would swap the two results.
  const std::vector<Case> cases = {{{as_text, yes_no}, ""},
                                   {{yes_no, as_text}, "D"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // NiceMock keeps calls that have no EXPECT_CALL from printing warnings.
    auto app = std::make_shared<NiceMock<testing::MockApplication>>();
    auto book = std::make_shared<NiceMock<testing::MockWorkbook>>();
    auto properties = std::make_shared<GivenProperties>(c.properties);
    // The action is stored inside the mock it returns. Capturing a shared pointer there would make
    // the mock own itself and never be destroyed; the weak one is locked at each call, while app
    // still holds the object.
    std::weak_ptr<testing::MockApplication> self = app;
    ON_CALL(*app, App()).WillByDefault([self] {
      return automation::Ref<excel::Application>(self.lock());
    });
    ON_CALL(*app, ActiveWorkbook())
        .WillByDefault(Return(automation::Ref<excel::Workbook>(book)));
    ON_CALL(*app, Workbooks())
        .WillByDefault(Return(automation::Ref<excel::Workbooks>(
            std::make_shared<OneWorkbook>(book))));
    ON_CALL(*book, CustomDocumentProperties())
        .WillByDefault(Return(
            automation::Ref<excel::CustomDocumentProperties>(properties)));
    Question0818 question;
    automation::Ref<excel::Application> given = app;
    // The question is driven directly here, without Exercise: Prepare must first give it the
    // application that TestePoint reads, and the code is read last. The folder need not exist,
    // since OneWorkbook ignores the path.
    question.Prepare(given, "/learner/");
    question.TestePoint();
    EXPECT_EQ(question.CauseErreur(), c.code);
  }
}

TEST(DocumentPropertyQuestionTest,
     TestePoint_StructureProtected_AWhateverTheProperty) {
  for (bool structure : {true, false}) {
    SCOPED_TRACE(structure);
    PropertyExercise ex;
    ex.Add({"approuvé", kYesNo, true});
    // The arguments after the password are structure and windows. Exactly one of them is true in
    // each round, so the second round shows that protected windows alone are no fault.
    ex.Workbook("Facture.xls")->Protect(std::nullopt, structure, !structure);
    EXPECT_EQ(ex.Check(), structure ? "A" : "");
  }
}

TEST(DocumentPropertyQuestionTest, TestePoint_RightAfterWrong_EarlierCodeKept) {
  PropertyExercise ex;
  EXPECT_EQ(ex.Check(), "B");
  ex.Add({"approuvé", kYesNo, true});
  // The property is now right, so Check() writes nothing, and nothing clears the "B" of the first
  // attempt.
  EXPECT_EQ(ex.Check(), "B");
}

TEST(DocumentPropertyQuestionTest, TestePoint_FaultReadingAName_CommonHandler) {
  for (const Error& fault : testing::Faults()) {
    SCOPED_TRACE(fault.number());
    PropertyExercise ex;
    // Without a property the check would stop at "B" before reading a name, and the forced error
    // would never be raised.
    ex.Add({"approuvé", kYesNo, true});
    ex.excel->instance().FailMember("DocumentProperty.Name", fault);
    testing::ExpectCommonHandler(ex, fault);
  }
}

}  // namespace
}  // namespace k57260
