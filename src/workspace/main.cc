// Process entry of zembuild.
#include "workspace/zembuild.h"

int main(int argc, char** argv) {
  try {
    return zemc::RunZembuild(argc, argv);
  } catch (...) {
    // Out of memory: whatever was compiled is reported, the rest is not.
    return zemc::kBuildFailed;
  }
}
