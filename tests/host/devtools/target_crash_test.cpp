// Target.targetCrashed as the runtime and the development host read it: the browser's status
// words become one reason each, the signal number is kept as the exit code.
#include "devtools/target_crash.h"

#include <gtest/gtest.h>

namespace duvrel::devtools {
namespace {

TEST(DevToolsTargetCrash, StatusBecomesTheReasonAndErrorCodeTheExitCode) {
  struct Case {
    const char* params;
    ProcessEnd reason;
    std::int64_t exit_code;
    const char* text;
  };
  const Case cases[] = {
      // Seen from Chromium: kill -9 from outside, and Page.crash.
      {R"({"targetId":"T","status":"killed","errorCode":9})", ProcessEnd::terminated, 9,
       "terminated"},
      {R"({"targetId":"T","status":"crashed","errorCode":5})", ProcessEnd::crashed, 5, "crashed"},
      {R"({"targetId":"T","status":"oom","errorCode":0})", ProcessEnd::out_of_memory, 0,
       "out of memory"},
      {R"({"targetId":"T","status":"failed to launch","errorCode":1})", ProcessEnd::launch_failed,
       1, "failed to launch"},
      {R"({"targetId":"T","status":"abnormal","errorCode":11})", ProcessEnd::unexpected, 11,
       "ended unexpectedly"},
      // Missing or odd members cost only themselves.
      {R"({"targetId":"T"})", ProcessEnd::unexpected, 0, "ended unexpectedly"},
      {R"({"targetId":"T","status":7,"errorCode":"9"})", ProcessEnd::unexpected, 0,
       "ended unexpectedly"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    const std::optional<TargetCrash> crash = read_target_crashed(*parse_json(c.params));
    ASSERT_TRUE(crash.has_value());
    EXPECT_EQ(crash->target_id, "T");
    EXPECT_EQ(crash->reason, c.reason);
    EXPECT_EQ(crash->exit_code, c.exit_code);
    EXPECT_STREQ(process_end_text(crash->reason), c.text);
  }
  EXPECT_FALSE(read_target_crashed(*parse_json(R"({"status":"killed","errorCode":9})")));
  EXPECT_FALSE(read_target_crashed(*parse_json(R"({"targetId":"","status":"killed"})")));
  EXPECT_FALSE(read_target_crashed(Json::array()));
}

TEST(DevToolsTargetCrash, OutOfMemoryIsToldByTheRenderersLastLogLine) {
  // As Chromium's renderer writes them, and lines that only look alike.
  EXPECT_TRUE(out_of_memory_line(
      "[21921:21921:0104/214309.595573:ERROR:third_party/blink/renderer/bindings/core/v8/"
      "v8_oom.cc:49] V8 javascript OOM (CALL_AND_RETRY_LAST)."));
  EXPECT_TRUE(out_of_memory_line("[1:1:0104/1.0:ERROR:v8_oom.cc:49] V8 process OOM (Oilpan)."));
  EXPECT_TRUE(out_of_memory_line("[1:1:FATAL:memory.cc(37)] Out of memory. size=262144"));
  EXPECT_FALSE(out_of_memory_line("<--- Last few GCs --->"));
  EXPECT_FALSE(out_of_memory_line("console.log: out of memory"));
  EXPECT_FALSE(out_of_memory_line(""));
}

}  // namespace
}  // namespace duvrel::devtools
