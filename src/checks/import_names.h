// The names a script binds its imports to. "from m import f as m_f" makes
// the name m_f, so two different imports can end up with one name (a_b.c
// and a.b_c), or an import can take the name of a function the script
// defines itself; either way a call silently reaches another function.
#ifndef ZEMC_CHECKS_IMPORT_NAMES_H_
#define ZEMC_CHECKS_IMPORT_NAMES_H_

#include <string>

#include "model/project.h"
#include "model/package.h"

namespace zemc {

struct ImportClash {
  std::string name;    // the Python name both bind
  std::string first;   // what the name stands for, as the script writes it
  std::string second;  // the import that would take the name as well
};

// True, with the clash described, when two bindings of the script share a
// name.
bool FindImportClash(const Project& project, ImportClash* clash);
bool FindImportClash(const Package& package, ImportClash* clash);

}  // namespace zemc

#endif  // ZEMC_CHECKS_IMPORT_NAMES_H_
