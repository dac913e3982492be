#include "common/test_hooks.h"

namespace duvrel {

TestHooks& test_hooks() {
  static TestHooks hooks;
  return hooks;
}

}  // namespace duvrel
