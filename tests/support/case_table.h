#pragma once
// A table of cases as test parameters: each row by its address, named by the form's kind and the
// row's name.
//
//   INSTANTIATE_TEST_SUITE_P(Forms, MyTest, ::testing::Combine(::testing::Values(&kPharmacy, &kSupply),
//                                                              testsupport::EachCase(kCases)),
//                            testsupport::KindAndCaseName{});
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

namespace testsupport {

template <class Case, std::size_t N>
auto EachCase(const Case (&cases)[N]) {
  std::vector<const Case*> all;
  for (const Case& c : cases) all.push_back(&c);
  return ::testing::ValuesIn(all);
}

// "Pharmacy_<name>" or "Supply_<name>", from a (form, case) pair whose form has a `kind` and
// whose case has a `name`.
struct KindAndCaseName {
  template <class Form, class Case>
  std::string operator()(const ::testing::TestParamInfo<std::tuple<const Form*, const Case*>>& info) const {
    return std::string(std::string(std::get<0>(info.param)->kind) == "PH" ? "Pharmacy" : "Supply") + "_" + std::get<1>(info.param)->name;
  }
};

}  // namespace testsupport
