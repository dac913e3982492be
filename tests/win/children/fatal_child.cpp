// Ends itself through fatal() so a test can watch the exit status and the report.
#include "common/fatal.h"

int main() {
  duvrel::set_current_thread_name("fatal child");
  duvrel::fatal("forced failure for the test");
}
