#include <gtest/gtest.h>

#include "child_process.h"

namespace duvrel {
namespace {

TEST(Fatal, EndsTheProcessByFailFastWithItsReport) {
  test::ChildResult r = test::run_child(test::sibling_path(L"fatal_child.exe"));
  EXPECT_EQ(r.exit_code, 0xC0000409u) << std::hex << r.exit_code;  // STATUS_STACK_BUFFER_OVERRUN
  EXPECT_NE(r.stderr_text.find("thread 'fatal child'"), std::string::npos) << r.stderr_text;
  EXPECT_NE(r.stderr_text.find("fatal_child.cpp:6"), std::string::npos) << r.stderr_text;
  EXPECT_NE(r.stderr_text.find("forced failure for the test"), std::string::npos) << r.stderr_text;
}

}  // namespace
}  // namespace duvrel
