#include "flow/import_names.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "script/builtins.h"

namespace zemc {
namespace {

std::string TargetOf(const ImportEntry& entry, bool asEntry) {
  std::string target = std::string(entry.Module) + ".";
  if (asEntry) return target + "COMP_" + entry.Method + "_ENTRY";
  return target + entry.Method;
}

// The digits of an Id as the writers print it (no leading zero), read from
// the front of `text`; the rest is left in `text`.
bool TakeId(std::string* text, uint32_t* id) {
  size_t n = 0;
  while (n < text->size() && n < 10 && (*text)[n] >= '0' && (*text)[n] <= '9') {
    ++n;
  }
  if (n == 0 || (n > 1 && (*text)[0] == '0')) return false;
  const unsigned long value = std::stoul(text->substr(0, n));
  if (value > UINT32_MAX) return false;
  *id = static_cast<uint32_t>(value);
  text->erase(0, n);
  return true;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool EndsWith(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

bool IsBuiltin(const std::string& name) {
  for (int b = 0; b < kBuiltinCount; ++b) {
    if (name == BuiltinPythonName(static_cast<Builtin>(b))) return true;
  }
  return false;
}

// "_NODE<id>" naming a node of the table, the whole of `rest`.
bool NamesNode(std::string rest, const NodeTable* table) {
  uint32_t id = 0;
  if (!StartsWith(rest, "_NODE")) return false;
  rest.erase(0, 5);
  return TakeId(&rest, &id) && rest.empty() && NodeAt(table, id) != nullptr;
}

// Each alias the imports make, with the first import that made it.
class Bindings {
 public:
  // False, with the clash, when the alias is taken by another import.
  bool Add(const ImportEntry& entry, bool asEntry, ImportClash* clash) {
    if (entry.Module == nullptr || entry.Method == nullptr) return true;
    std::string name = std::string(entry.Module) + "_" + entry.Method;
    std::string target = TargetOf(entry, asEntry);
    auto [it, added] = targets_.emplace(name, order_.size());
    if (added) {
      order_.push_back({name, target});
      return true;
    }
    const std::string& first = order_[it->second].second;
    if (first == target) return true;
    *clash = {name, first, target};
    return false;
  }
  // Alias and target, in the order the imports were met.
  const std::vector<std::pair<std::string, std::string>>& inOrder() const {
    return order_;
  }

 private:
  std::unordered_map<std::string, size_t> targets_;
  std::vector<std::pair<std::string, std::string>> order_;
};

// Names the project script defines: tested name by name against the
// forms the writers use, so no list of every node function is built.
class ProjectNames {
 public:
  explicit ProjectNames(const Project& project) {
    const Segment* segment =
        project.Segments ? project.Segments->First : nullptr;
    for (; segment != nullptr; segment = segment->Next) {
      const PyFunction* f =
          segment->PyFunctions ? segment->PyFunctions->First : nullptr;
      for (; f != nullptr; f = f->Next) inlines_.insert(f->Name);
      const Trade* t = segment->TFDS ? segment->TFDS->First : nullptr;
      for (; t != nullptr; t = t->Next) {
        trades_.emplace(t->Name, t);
        newestFirst_.push_back(t);
      }
    }
  }

  // In the order the script writes their imports.
  const std::vector<const Trade*>& trades() const { return newestFirst_; }

  bool Defines(const std::string& name) const {
    if (IsBuiltin(name)) return true;
    if (StartsWith(name, "INLINE_") && inlines_.count(name.substr(7)) != 0) {
      return true;
    }
    if (StartsWith(name, "M") && EndsWith(name, "_ENTRY") &&
        trades_.count(name.substr(1, name.size() - 7)) != 0) {
      return true;
    }
    return StartsWith(name, "T") && DefinesStepFunction(name);
  }

 private:
  // "T<trade>_STEP<id>_IMPL" or "T<trade>_STEP<id>_NODE<id>"; a trade
  // name may itself hold "_STEP", so every split is tried.
  bool DefinesStepFunction(const std::string& name) const {
    for (size_t at = name.find("_STEP"); at != std::string::npos;
         at = name.find("_STEP", at + 1)) {
      auto range = trades_.equal_range(name.substr(1, at - 1));
      for (auto it = range.first; it != range.second; ++it) {
        if (NamesStepFunction(*it->second, name.substr(at + 5))) return true;
      }
    }
    return false;
  }

  static bool NamesStepFunction(const Trade& trade, std::string rest) {
    uint32_t id = 0;
    if (trade.Steps == nullptr || !TakeId(&rest, &id) || id >= kStepSlots) {
      return false;
    }
    const Step* step = trade.Steps->Slots[id];
    if (step == nullptr) return false;
    return rest == "_IMPL" || NamesNode(rest, step->Nodes);
  }

  std::unordered_set<std::string> inlines_;
  std::unordered_multimap<std::string, const Trade*> trades_;
  std::vector<const Trade*> newestFirst_;
};

template <class Names>
bool ClashesWithDefined(const Bindings& bindings, const Names& names,
                        ImportClash* clash) {
  for (const auto& [name, target] : bindings.inOrder()) {
    if (names.Defines(name)) {
      *clash = {name, "a function of the script", target};
      return true;
    }
  }
  return false;
}

// A step's component is imported by its entry whatever the entry's flag.
bool AddAll(const ImportEntry* list, bool allEntries, Bindings* bindings,
            ImportClash* clash) {
  for (const ImportEntry* e = list; e != nullptr; e = e->Next) {
    if (!bindings->Add(*e, allEntries || e->IsEntry == 1, clash)) return false;
  }
  return true;
}

// Names the package script defines: "COMP_<RefImpl>_ENTRY" and
// "<unique name>_<RefImpl>_NODE<id>"; unique names hold no '_'.
class PackageNames {
 public:
  explicit PackageNames(const Package& package) {
    for (const Component* c = package.Components; c != nullptr; c = c->Next) {
      if (c->RefImpl == nullptr || c->UniqueName == nullptr) continue;
      entries_.insert(std::string("COMP_") + c->RefImpl + "_ENTRY");
      byUniqueName_.emplace(c->UniqueName, c);
    }
  }

  bool Defines(const std::string& name) const {
    if (IsBuiltin(name) || entries_.count(name) != 0) return true;
    const size_t cut = name.find('_');
    if (cut == std::string::npos) return false;
    auto range = byUniqueName_.equal_range(name.substr(0, cut));
    for (auto it = range.first; it != range.second; ++it) {
      const Component& c = *it->second;
      const std::string rest = name.substr(cut + 1);
      const size_t n = std::strlen(c.RefImpl);
      if (rest.compare(0, n, c.RefImpl) == 0 &&
          NamesNode(rest.substr(n), c.Nodes)) {
        return true;
      }
    }
    return false;
  }

 private:
  std::unordered_set<std::string> entries_;
  std::unordered_multimap<std::string, const Component*> byUniqueName_;
};

}  // namespace

bool FindImportClash(const Project& project, ImportClash* clash) {
  const ProjectNames names(project);
  Bindings bindings;
  for (const Trade* trade : names.trades()) {
    if (!AddAll(trade->NodeImports, false, &bindings, clash) ||
        !AddAll(trade->StepImports, true, &bindings, clash)) {
      return true;
    }
  }
  return ClashesWithDefined(bindings, names, clash);
}

bool FindImportClash(const Package& package, ImportClash* clash) {
  Bindings bindings;
  if (!AddAll(package.Imports, false, &bindings, clash)) return true;
  const PackageNames names(package);
  return ClashesWithDefined(bindings, names, clash);
}

}  // namespace zemc
