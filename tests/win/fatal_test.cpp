#include <gtest/gtest.h>

#include "child_process.h"

namespace duvrel {
namespace {

TEST(Fatal, EndsTheProcessByFailFastWithItsReport) {
  test::ChildResult r = test::run_child(test::sibling_path(L"fatal_child.exe"));
  EXPECT_EQ(r.exit_code, 0xC0000409u) << std::hex << r.exit_code;  // STATUS_STACK_BUFFER_OVERRUN
  EXPECT_NE(r.stderr_text.find("thread 'fatal child'"), std::string::npos) << r.stderr_text;
  EXPECT_NE(r.stderr_text.find("fatal_child.cpp:41"), std::string::npos) << r.stderr_text;
  EXPECT_NE(r.stderr_text.find("forced failure for the test"), std::string::npos) << r.stderr_text;
}

// Error Reporting is told to show no dialog for the process, after the report and right before the
// fail-fast. (Wine has no Error Reporting: its WerSetFlags and WerGetFlags are stubs, so the
// flag's effect cannot be seen here, only that the call is made with it.)
TEST(Fatal, TellsErrorReportingToShowNoDialogBeforeFailFast) {
  test::ChildResult r = test::run_child(test::sibling_path(L"fatal_child.exe"), L"wer");
  EXPECT_EQ(r.exit_code, 0xC0000409u) << std::hex << r.exit_code;
  const auto report = r.stderr_text.find("forced failure for the test");
  const auto wer = r.stderr_text.find("wer set 0x20 ");
  ASSERT_NE(wer, std::string::npos) << r.stderr_text;
  EXPECT_LT(report, wer) << r.stderr_text;
  EXPECT_EQ(r.stderr_text.find("wer set", wer + 1), std::string::npos)
      << "set once: " << r.stderr_text;
}

}  // namespace
}  // namespace duvrel
