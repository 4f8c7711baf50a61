// A check of each question family on its real exercise file, the learner's
// right answer given: the host's TestePoint (window and instance tests, the
// integrity check, then the question's own check) beside the question's own
// check alone, with the automation calls each makes.
#include <benchmark/benchmark.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "course.h"
#include "questions/question.h"
#include "ratios.h"
#include "sim/excel/application.h"

namespace k57260::bench {
namespace {

struct Family {
  int32_t question;
  const char* name;
};

// One question of each family.
const std::vector<Family> kFamilies = {
    {801, "spelling"},        {802, "item_numbers"},  {804, "check_boxes"},
    {807, "watches"},         {808, "hyperlink"},     {809, "comment"},
    {810, "macro"},           {811, "picture_width"}, {812, "picture_format"},
    {813, "cell_locking"},    {814, "workbook_flag"}, {816, "toolbar"},
    {818, "custom_property"}, {821, "cell_values"},
};

enum class Scope { kHost, kQuestion };

void BM_Check(benchmark::State& state, int32_t number, Scope scope) {
  try {
    player::Session session({});
    if (std::string fault = AnswerAndCheck(session, number); !fault.empty()) {
      state.SkipWithError(fault.c_str());
      return;
    }
    const std::shared_ptr<sim::excel::SimApplication> excel = session.Excel();
    const automation::Ref<Question> question =
        ModuleOf(session).state().moQuestion;
    const int64_t calls_before = excel->instance().call_count();
    for (auto _ : state) {
      if (scope == Scope::kHost) {
        session.TestePoint();
      } else {
        question->TestePoint();
      }
    }
    state.counters["calls"] = benchmark::Counter(
        static_cast<double>(excel->instance().call_count() - calls_before),
        benchmark::Counter::kAvgIterations);
    session.Fermer();
    session.Quitter();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

const bool kRegistered = [] {
  for (const Family& f : kFamilies) {
    const std::string suffix = std::to_string(f.question) + "_" + f.name;
    benchmark::RegisterBenchmark(("check/host/" + suffix).c_str(), BM_Check,
                                 f.question, Scope::kHost)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("check/question/" + suffix).c_str(), BM_Check,
                                 f.question, Scope::kQuestion)
        ->Unit(benchmark::kMicrosecond);
  }
  return AddRatio("check: host's TestePoint over the question's own",
                  "check/host", "check/question");
}();

}  // namespace
}  // namespace k57260::bench
