// Test helpers (placeholder).
#include "harness/harness.h"
