/*
 * Looks through a document's places for mistakes that an edit can repair, and returns a QuickFix
 * with a ready edit for each offer. Run goes over counts, trades and components, then missing
 * functions and Python 2 forms, and sorts what was found by position. The checks share fixes_,
 * which Add extends; each check then fills the edit of the entry it got back. Nothing here changes
 * the document: the edits are described against its present text.
 */
#include "edit/quick_fixes.h"

#include <algorithm>
#include <ctime>
#include <set>
#include <utility>

#include "edit/inline_source.h"
#include "edit/python_rewrites.h"
#include "model/identity.h"
#include "model/jump_rules.h"

namespace zemc {
namespace {

class FixFinder {
 public:
  // Keeps references to the document and its text, which must outlive the finder; only the date is
  // copied.
  FixFinder(const EditedDocument& document, const std::string& today)
      : document_(document), text_(document.document.text()), today_(today) {}

  std::vector<QuickFix> Run() {
    for (const CountPlace& count : document_.places.counts) Total(count);
    for (const TradePlace& trade : document_.places.trades) {
      StepJumps(trade);
      DuplicateSteps(trade);
      for (const StepPlace& step : trade.stepList) {
        NodeList(step.nodes, StepLabel(trade, step));
      }
    }
    for (const ComponentPlace& component : document_.places.components) {
      NodeList(component.nodes, ComponentLabel(component));
    }
    MissingFunctions();
    Python3();
    // Stable, so offers for the same element keep the order they were found in, such as several
    // targets for one jump.
    std::stable_sort(fixes_.begin(), fixes_.end(),
                     [](const QuickFix& a, const QuickFix& b) {
                       return a.where.begin < b.where.begin;
                     });
    return std::move(fixes_);
  }

 private:
  // The reference is good only until the next Add, since the vector may move its entries; callers
  // fill in the edit at once. An offer starts as preferred, and the jump fixes alone change that.
  QuickFix& Add(QuickFix::Kind kind, std::string label, std::string title,
                uint32_t element) {
    QuickFix fix{kind, std::move(label), std::move(title),
                 document_.document.Whole(element), true, {}};
    fixes_.push_back(std::move(fix));
    return fixes_.back();
  }

  void Total(const CountPlace& count) {
    // A Total that is no number reads as -1, which no count equals, so it is replaced; an absent
    // one gets no offer.
    if (!count.total.present() || count.total.Number() == count.members) return;
    const std::string label =
        std::string(document_.document.Name(count.element)) + " (line " +
        std::to_string(document_.document.LineOf(
            document_.document.Whole(count.element).begin)) +
        ")";
    QuickFix& fix =
        Add(QuickFix::Kind::kTotal, label,
            "set Total to " + std::to_string(count.members) + ", the " +
                count.member + " elements it holds",
            count.total.element);
    fix.edit.Replace(count.total.range, std::to_string(count.members));
  }

  // An Id one keystroke from `missing`: a digit changed, added, dropped,
  // or two neighbours swapped.
  static bool NearMiss(const std::string& missing, const std::string& id) {
    if (missing == id) return false;
    const size_t m = missing.size();
    const size_t n = id.size();
    if (m == n) {
      // Same length: 12 and 13 differ in one place, 12 and 21 in two neighbours that are crossed;
      // 123 and 321 differ in two places that are not neighbours and fail.
      std::vector<size_t> differ;
      for (size_t i = 0; i < m; ++i) {
        if (missing[i] != id[i]) differ.push_back(i);
      }
      if (differ.size() == 1) return true;
      return differ.size() == 2 && differ[1] == differ[0] + 1 &&
             missing[differ[0]] == id[differ[1]] &&
             missing[differ[1]] == id[differ[0]];
    }
    // Lengths one apart: some single digit of the longer text must be the extra one. For 123 and
    // 13, leaving out index 1 gives the match.
    const std::string& longer = m > n ? missing : id;
    const std::string& shorter = m > n ? id : missing;
    if (longer.size() != shorter.size() + 1) return false;
    for (size_t i = 0; i < longer.size(); ++i) {
      if (longer.substr(0, i) + longer.substr(i + 1) == shorter) return true;
    }
    return false;
  }

  // The fixes of one jump to an Id the list lacks.
  void MissingTarget(const std::string& label, const std::string& jumpName,
                     const ValuePlace& jump, const std::set<int64_t>& ids,
                     const char* member, uint32_t owner, ByteRange removal,
                     const std::string& removalText, const std::string& removalTitle) {
    // Candidates are existing Ids that a typing slip could have turned into this one. Only when
    // there are none is `removal` replaced by `removalText`, an offer that is never preferred.
    std::vector<int64_t> near;
    for (int64_t id : ids) {
      if (NearMiss(jump.text, std::to_string(id))) near.push_back(id);
    }
    for (int64_t id : near) {
      QuickFix& fix = Add(QuickFix::Kind::kJump, label,
                          jumpName + " jumps to " + member + " " + jump.text +
                              ", which does not exist: jump to " +
                              std::to_string(id) + " instead",
                          owner);
      // With several candidates none is preferred: a jump to 12 among steps 1, 2 and 11 is near to
      // all three.
      fix.preferred = near.size() == 1;
      fix.edit.Replace(jump.range, std::to_string(id));
    }
    if (!near.empty()) return;
    QuickFix& fix = Add(QuickFix::Kind::kJump, label,
                        jumpName + " jumps to " + member + " " + jump.text +
                            ", which does not exist: " + removalTitle,
                        owner);
    fix.preferred = false;
    fix.edit.Replace(removal, removalText);
  }

  void StepJumps(const TradePlace& trade) {
    std::set<int64_t> ids;
    for (const StepPlace& step : trade.stepList) ids.insert(step.id.Number());
    for (const StepPlace& step : trade.stepList) {
      for (const auto& [name, jump] :
           {std::pair<const char*, const ValuePlace*>{"True", &step.onTrue},
            {"False", &step.onFalse}}) {
        // 0 ends the trade and a value that is no number reads as -1, so neither is a jump that
        // can miss its target.
        if (jump->Number() <= 0 || ids.count(jump->Number()) != 0) continue;
        // The removal here overwrites the value with 0 and keeps the element, while a node's RET
        // element is taken out whole.
        MissingTarget(StepLabel(trade, step), name, *jump, ids, "step",
                      step.element, jump->range, "0",
                      "end the trade there instead (0)");
      }
    }
  }

  // The first Id from 1 that `used` lacks.
  static int64_t FirstFree(const std::set<int64_t>& used) {
    int64_t id = 1;
    while (used.count(id) != 0) ++id;
    return id;
  }

  template <class Member, class Label>
  void Duplicates(const std::vector<Member>& members, const char* word,
                  Label label) {
    // Starts with the Ids of later members too, so a new number cannot clash with one further on.
    // For 1, 2, 2, 2, 4 the third member gets 3 and the fourth 5.
    std::set<int64_t> used;
    for (const Member& m : members) used.insert(m.id.Number());
    std::set<int64_t> seen;
    for (const Member& m : members) {
      const int64_t id = m.id.Number();
      // The first holder keeps its Id; a member without a readable one is passed over.
      if (id < 0 || seen.insert(id).second) continue;
      const int64_t free = FirstFree(used);
      // Reserved, or two duplicates would be given the same number.
      used.insert(free);
      QuickFix& fix = Add(QuickFix::Kind::kDuplicate, label(m),
                          std::string("another ") + word + " has Id " +
                              m.id.text + ": renumber this one to " +
                              std::to_string(free),
                          m.element);
      fix.edit.Replace(m.id.range, std::to_string(free));
    }
  }

  void DuplicateSteps(const TradePlace& trade) {
    Duplicates(trade.stepList, "step",
               [&](const StepPlace& s) { return StepLabel(trade, s); });
  }

  // Runs for each step and each component, whose nodes have Ids of their own, so a jump is checked
  // against its own list alone.
  void NodeList(const NodeListPlace& list, const std::string& owner) {
    Duplicates(list.nodes, "node",
               [&](const NodePlace& n) { return NodeLabel(owner, n); });
    std::set<int64_t> ids;
    for (const NodePlace& node : list.nodes) ids.insert(node.id.Number());
    for (const NodePlace& node : list.nodes) {
      const int64_t type = node.type.Number();
      // Bit n says that this type of node uses RETn. A type that is no number arrives as a huge
      // unsigned value.
      uint32_t codes = JumpCodesOf(static_cast<uint32_t>(type));
      if (type == kExceptionDefaultNode) codes |= 1u << kHandlerCode;
      for (uint32_t code = 0; code < kLogicCodes; ++code) {
        const ValuePlace& jump = node.jumps[code];
        // The shift binds tighter than the &. Jumps under codes the type does not use are passed
        // over, even if their target is missing.
        if ((codes >> code & 1) == 0 || jump.Number() <= 0 ||
            ids.count(jump.Number()) != 0) {
          continue;
        }
        MissingTarget(NodeLabel(owner, node), "RET" + std::to_string(code), jump,
                      ids, "node", node.element,
                      document_.document.Whole(jump.element), "",
                      "remove the jump");
      }
    }
  }

  // The indentation a new child of `parent` takes: that of its `sibling`
  // children, or one level more than the parent's.
  std::string ChildIndent(uint32_t parent, uint32_t child) const {
    if (child != EditDocument::kNone) {
      return std::string(document_.document.Indentation(child));
    }
    return std::string(document_.document.Indentation(parent)) + "  ";
  }

  void MissingFunctions() {
    std::set<std::string> defined;
    for (const PyFunctionPlace& f : document_.places.functions) {
      defined.insert(f.name.text);
    }
    // Names already dealt with: many nodes may call one absent function, and the first of them
    // gets the offer.
    std::set<std::string> offered;
    // Only nodes within trades are visited, since the trade tells which segment the function goes
    // into.
    for (const TradePlace& trade : document_.places.trades) {
      for (const StepPlace& step : trade.stepList) {
        for (const NodePlace& node : step.nodes.nodes) {
          const std::string& name = node.target.text;
          if (node.type.Number() != kInlineNode || name.empty() ||
              defined.count(name) != 0 || !offered.insert(name).second) {
            continue;
          }
          AddFunction(trade, NodeLabel(StepLabel(trade, step), node), name,
                      node.element);
        }
      }
    }
  }

  void AddFunction(const TradePlace& trade, const std::string& label,
                   const std::string& name, uint32_t node) {
    if (trade.segment >= document_.places.segments.size()) return;
    const SegmentPlace& segment = document_.places.segments[trade.segment];
    const EditDocument& doc = document_.document;
    const uint32_t functions = segment.functions;
    if (functions == EditDocument::kNone) return;
    const std::vector<uint32_t> siblings = doc.FindAll(functions, "PyFunction");
    const uint32_t total = doc.Find(functions, "Total");
    // The new element goes after the last PyFunction or, in an empty list, after Total; with
    // neither there is no spot for it and no offer.
    const uint32_t last = !siblings.empty() ? siblings.back() : total;
    if (last == EditDocument::kNone || doc.Content(functions).begin ==
                                           doc.Content(functions).end) {
      return;
    }
    const std::string indent = ChildIndent(functions, last);
    const std::string inner =
        siblings.empty()
            ? indent + "  "
            : ChildIndent(siblings.back(), doc.Find(siblings.back(), "Name"));
    // The XML lines use the document's own line end; the script inside Data uses a plain newline.
    const std::string le(doc.LineEnd());
    const std::string source =
        "def " + InlineFunctionName(name.c_str()) + "(__REQ__,__RSP__):\n    return 1\n";
    std::string like;  // the siblings' Data, for the case of its digits
    if (!siblings.empty()) {
      const uint32_t data = doc.Find(siblings.back(), "Data");
      if (data != EditDocument::kNone) like = std::string(doc.ValueText(data));
    }
    // Begins with a line end and finishes without one, since it is inserted straight behind
    // `last`, and what followed `last` then follows the new element.
    std::string element = le + indent + "<PyFunction>" + le;
    for (const auto& [tag, value] :
         {std::pair<const char*, std::string>{"Name", name},
          {"Desp", ""},
          {"CreateDate", today_},
          {"ModifyDate", today_},
          {"Data", EncodeInlineSource(source, like)}}) {
      element += inner + "<" + tag + ">" + value + "</" + tag + ">" + le;
    }
    element += indent + "</PyFunction>";
    QuickFix& fix = Add(QuickFix::Kind::kMissingFunction, label,
                        "add a PyFunction " + name + " that returns 1", node);
    fix.edit.Insert(doc.Whole(last).end, element);
    const ValuePlace count = CountOf(functions);
    if (count.present()) {
      // Counted from the elements, not from the old Total: 3 functions under a Total of 5 give 4.
      fix.edit.Replace(count.range,
                       std::to_string(siblings.size() + 1));
    }
  }

  ValuePlace CountOf(uint32_t container) const {
    for (const CountPlace& count : document_.places.counts) {
      if (count.element == container) return count.total;
    }
    return {};
  }

  std::string Titles(const std::vector<PythonRewrite>& rewrites) const {
    std::set<std::string> kinds;
    std::string title = "Python 3:";
    for (const PythonRewrite& r : rewrites) {
      // The set holds strings, so equal texts are merged whatever their pointers. Two <> and one
      // 10L give "Python 3: <> to !=, 10L to 10".
      if (kinds.insert(r.what).second) {
        title += (kinds.size() == 1 ? " " : ", ") + std::string(r.what);
      }
    }
    return title;
  }

  void Python3() {
    for (const PyFunctionPlace& f : document_.places.functions) {
      std::string source;
      if (!f.data.present() || !DecodeInlineSource(f.data.text, &source)) continue;
      const std::vector<PythonRewrite> rewrites = MigrationRewrites(source);
      if (rewrites.empty()) continue;
      QuickFix& fix = Add(QuickFix::Kind::kPython3, PyFunctionLabel(f),
                          Titles(rewrites), f.data.element);
      fix.edit.Replace(f.data.range,
                       EncodeInlineSource(ApplyRewrites(source, rewrites), f.data.text));
    }
    const auto lists = [&](const NodeListPlace& list, const std::string& owner) {
      for (const NodePlace& node : list.nodes) UserCode(node, NodeLabel(owner, node));
    };
    for (const TradePlace& trade : document_.places.trades) {
      for (const StepPlace& step : trade.stepList) lists(step.nodes, StepLabel(trade, step));
    }
    for (const ComponentPlace& c : document_.places.components) {
      lists(c.nodes, ComponentLabel(c));
    }
  }

  // The Arg elements of InArgs and the Code elements of a debug stub, as
  // the reader reads them: "&lt;" and "&gt;" are '<' and '>'.
  void UserCode(const NodePlace& node, const std::string& label) {
    const EditDocument& doc = document_.document;
    const bool utf8 = document_.utf8;
    std::vector<uint32_t> texts;
    const uint32_t in = doc.Find(node.element, "InArgs");
    if (in != EditDocument::kNone) texts = doc.FindAll(in, "Arg");
    const uint32_t codes = doc.Find(node.element, "Codes");
    if (codes != EditDocument::kNone) {
      for (uint32_t code : doc.FindAll(codes, "Code")) texts.push_back(code);
    }
    for (uint32_t element : texts) {
      const ByteRange range = doc.Value(element);
      const std::string raw = text_.substr(range.begin, range.end - range.begin);
      // The tokenizer reads GBK: a UTF-8 text beyond ASCII is left alone.
      if (utf8 && std::any_of(raw.begin(), raw.end(),
                              [](char c) { return (c & 0x80) != 0; })) {
        continue;
      }
      std::string code;
      std::vector<size_t> rawAt;  // where each decoded byte stands in `raw`
      for (size_t i = 0; i < raw.size();) {
        // With "a &lt;&gt; b" the decoded <> covers bytes 2 to 4, and rawAt maps that to 2 and 10,
        // the span of both entities.
        rawAt.push_back(i);
        if (raw.compare(i, 4, "&lt;") == 0 || raw.compare(i, 4, "&gt;") == 0) {
          code.push_back(raw[i + 1] == 'l' ? '<' : '>');
          i += 4;
        } else {
          code.push_back(raw[i++]);
        }
      }
      // One entry past the last byte, for a rewrite that ends where the text ends.
      rawAt.push_back(raw.size());
      const std::vector<PythonRewrite> rewrites = MigrationRewrites(code);
      if (rewrites.empty()) continue;
      // One offer for the element, with a replacement per rewrite, so the text between them keeps
      // its bytes.
      QuickFix& fix = Add(QuickFix::Kind::kPython3, label, Titles(rewrites), element);
      for (const PythonRewrite& r : rewrites) {
        std::string escaped;
        for (char c : r.text) {
          // Only these two were decoded, so only they are written back as entities; other entities
          // went through as plain text.
          escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
        }
        fix.edit.Replace({static_cast<uint32_t>(range.begin + rawAt[r.begin]),
                          static_cast<uint32_t>(range.begin + rawAt[r.end])},
                         escaped);
      }
    }
  }

  const EditedDocument& document_;
  const std::string& text_;
  const std::string today_;
  std::vector<QuickFix> fixes_;
};

}  // namespace

// `today` goes unchanged into the dates of an added PyFunction.
std::vector<QuickFix> FindQuickFixes(const EditedDocument& document,
                                     const std::string& today) {
  return FixFinder(document, today).Run();
}

std::string TodaysDate() {
  const std::time_t now = std::time(nullptr);
  std::tm utc = {};
  // UTC, so the date can differ from the local one around midnight.
  gmtime_r(&now, &utc);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
  return date;
}

const char* QuickFixKindName(QuickFix::Kind kind) {
  switch (kind) {
    case QuickFix::Kind::kTotal: return "total";
    case QuickFix::Kind::kJump: return "jump";
    case QuickFix::Kind::kDuplicate: return "duplicate";
    case QuickFix::Kind::kMissingFunction: return "function";
    case QuickFix::Kind::kPython3: return "python3";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

}  // namespace zemc
