// A program holding every module, as the shared library does: all of them
// register, and they start in dependency order.
#include <iostream>
#include <string>
#include <vector>

#include "kyn/platform/startup.h"

int main() {
  const std::vector<std::string> want = {"constants", "base", "colours",
                                         "strings", "streams", "HTML",
                                         "data structures", "CPU", "file system"};
  const std::vector<std::string> got = kyn::StartedModules();
  if (got == want) return 0;
  std::cerr << "modules started:";
  for (const std::string& name : got) std::cerr << " [" << name << "]";
  std::cerr << "\n";
  return 1;
}
