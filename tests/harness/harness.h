// Test helpers shared by the unit and end-to-end tests (placeholder; the
// foundation work fills it in).
#ifndef ZEMC_TESTS_HARNESS_HARNESS_H_
#define ZEMC_TESTS_HARNESS_HARNESS_H_
#endif  // ZEMC_TESTS_HARNESS_HARNESS_H_
