#include "checks/import_names.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/identity.h"
#include "script/builtins.h"

namespace zemc {
namespace {

// A text made of a few pieces of the model's strings, hashed and compared
// without being joined: most imports repeat one already bound, and joining
// each would cost more than the whole check otherwise does.
class Joined {
 public:
  explicit Joined(const NamePieces& pieces) {
    for (int i = 0; i < pieces.count; ++i) {
      parts_[count_++] = pieces.piece[i];
      size_ += pieces.piece[i].size();
    }
  }

  bool operator==(const Joined& other) const {
    if (size_ != other.size_) return false;
    int i = 0, j = 0;
    size_t at = 0, otherAt = 0;
    while (i < count_ && j < other.count_) {
      const std::string_view a = parts_[i].substr(at);
      const std::string_view b = other.parts_[j].substr(otherAt);
      const size_t n = std::min(a.size(), b.size());
      if (a.compare(0, n, b, 0, n) != 0) return false;
      at += n;
      otherAt += n;
      if (at == parts_[i].size()) ++i, at = 0;
      if (otherAt == other.parts_[j].size()) ++j, otherAt = 0;
    }
    return true;
  }

  uint64_t Hash() const {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (int i = 0; i < count_; ++i) {
      for (unsigned char c : parts_[i]) hash = (hash ^ c) * 0x100000001B3ull;
    }
    return hash;
  }

  void AppendTo(std::string* text) const {
    for (int i = 0; i < count_; ++i) text->append(parts_[i]);
  }
  std::string str() const {
    std::string text;
    AppendTo(&text);
    return text;
  }

 private:
  std::string_view parts_[5];
  int count_ = 0;
  size_t size_ = 0;
};

// The name "from m import f as m_f" binds.
Joined NameOf(const ImportEntry& entry) {
  return Joined(ImportedNamePieces(entry.Module, entry.Method));
}

// What the name stands for, as the script writes it.
Joined TargetOf(const ImportEntry& entry, bool asEntry) {
  return Joined(ImportTargetPieces(entry.Module, entry.Method, asEntry));
}

// A package script leaves out the built-ins only trades use, so their
// names are free for its imports.
bool IsBuiltin(std::string_view name, CompilerKind kind) {
  for (int b = 0; b < kBuiltinCount; ++b) {
    const Builtin builtin = static_cast<Builtin>(b);
    if (kind == CompilerKind::kPackage && IsTradeBuiltin(builtin)) continue;
    if (name == BuiltinPythonName(builtin)) return true;
  }
  return false;
}

// The node part of a node function's name, the whole of `rest`, naming a
// node of the table.
bool NamesNode(std::string_view rest, const NodeTable* table) {
  uint32_t id = 0;
  return SplitNodePart(rest, &id) && NodeAt(table, id) != nullptr;
}

// Each name the imports bind, with the first import that bound it, in an
// open-addressed table of positions in `order_`.
class Bindings {
 public:
  struct Binding {
    const ImportEntry* entry;
    bool asEntry;
  };

  // False, with the clash, when the name is bound to another target.
  bool Add(const ImportEntry& entry, bool asEntry, ImportClash* clash) {
    if (entry.Module == nullptr || entry.Method == nullptr) return true;
    const Joined name = NameOf(entry);
    if (2 * (order_.size() + 1) > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = name.Hash() & mask;; i = (i + 1) & mask) {
      if (slots_[i] == 0) {
        order_.push_back({&entry, asEntry});
        slots_[i] = static_cast<uint32_t>(order_.size());
        return true;
      }
      const Binding& bound = order_[slots_[i] - 1];
      if (!(NameOf(*bound.entry) == name)) continue;
      const Joined first = TargetOf(*bound.entry, bound.asEntry);
      const Joined target = TargetOf(entry, asEntry);
      if (first == target) return true;
      *clash = {name.str(), first.str(), target.str()};
      return false;
    }
  }

  // In the order the imports were met.
  const std::vector<Binding>& inOrder() const { return order_; }

 private:
  void Grow() {
    std::vector<uint32_t> slots(slots_.empty() ? 64 : 2 * slots_.size(), 0);
    const size_t mask = slots.size() - 1;
    for (uint32_t n = 1; n <= order_.size(); ++n) {
      size_t i = NameOf(*order_[n - 1].entry).Hash() & mask;
      while (slots[i] != 0) i = (i + 1) & mask;
      slots[i] = n;
    }
    slots_.swap(slots);
  }

  std::vector<Binding> order_;
  std::vector<uint32_t> slots_;  // 0: empty; else a position in order_ + 1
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

  bool Defines(std::string_view name) const {
    if (IsBuiltin(name, CompilerKind::kProject)) return true;
    std::string_view inside;
    if (SplitInlineFunctionName(name, &inside) && inlines_.count(inside) != 0) {
      return true;
    }
    if (SplitTradeEntryName(name, &inside) && trades_.count(inside) != 0) {
      return true;
    }
    return SplitStepFunctionName(
        name, [this](std::string_view trade, std::string_view rest) {
          auto range = trades_.equal_range(trade);
          for (auto it = range.first; it != range.second; ++it) {
            if (NamesStepFunction(*it->second, rest)) return true;
          }
          return false;
        });
  }

 private:
  static bool NamesStepFunction(const Trade& trade, std::string_view rest) {
    uint32_t id = 0;
    uint32_t node = 0;
    if (trade.Steps == nullptr || !SplitStepPart(rest, &id, &node) ||
        id >= kStepSlots) {
      return false;
    }
    const Step* step = trade.Steps->Slots[id];
    if (step == nullptr) return false;
    return node == UINT32_MAX || NodeAt(step->Nodes, node) != nullptr;
  }

  std::unordered_set<std::string_view> inlines_;
  std::unordered_multimap<std::string_view, const Trade*> trades_;
  std::vector<const Trade*> newestFirst_;
};

template <class Names>
bool ClashesWithDefined(const Bindings& bindings, const Names& names,
                        ImportClash* clash) {
  std::string name;  // one buffer for every name
  for (const Bindings::Binding& bound : bindings.inOrder()) {
    name.clear();
    NameOf(*bound.entry).AppendTo(&name);
    if (names.Defines(name)) {
      *clash = {name, "a function of the script",
                TargetOf(*bound.entry, bound.asEntry).str()};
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

// Names the package script defines: each component's entry and node
// functions.
class PackageNames {
 public:
  explicit PackageNames(const Package& package) {
    for (const Component* c = package.Components; c != nullptr; c = c->Next) {
      if (c->RefImpl == nullptr || c->UniqueName == nullptr) continue;
      entries_.insert(c->RefImpl);
      byUniqueName_.emplace(c->UniqueName, c);
    }
  }

  bool Defines(std::string_view name) const {
    if (IsBuiltin(name, CompilerKind::kPackage) || NamesEntry(name)) {
      return true;
    }
    std::string_view unique;
    std::string_view rest;
    if (!SplitUniqueName(name, &unique, &rest)) return false;
    auto range = byUniqueName_.equal_range(unique);
    for (auto it = range.first; it != range.second; ++it) {
      const Component& c = *it->second;
      const std::string_view refImpl = c.RefImpl;
      if (rest.substr(0, refImpl.size()) == refImpl &&
          NamesNode(rest.substr(refImpl.size()), c.Nodes)) {
        return true;
      }
    }
    return false;
  }

 private:
  // The entry of a component of the package.
  bool NamesEntry(std::string_view name) const {
    std::string_view refImpl;
    return SplitComponentEntryName(name, &refImpl) &&
           entries_.count(refImpl) != 0;
  }

  std::unordered_set<std::string_view> entries_;  // the RefImpl of each
  std::unordered_multimap<std::string_view, const Component*> byUniqueName_;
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
