// Micro benchmarks of the element scanner: the lookups a reader makes, on a
// document made of many small nodes like the generated ones.
//
//   build/bench/scanner_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "xml/navigation.h"
#include "xml/xml_element.h"

namespace zemc {
namespace {

std::string Nodes(int count) {
  std::string text =
      "<Nodes>\n  <NodeTotal>" + std::to_string(count) + "</NodeTotal>\n";
  for (int i = 0; i < count; ++i) {
    text +=
        "  <Node>\n    <Id>" + std::to_string(i) +
        "</Id>\n    <Desp>\xB2\xE9\xD1\xAF</Desp>\n"
        "    <Target>acct.Query</Target>\n    <Type>11</Type>\n"
        "    <InArgs><Total>1</Total><Arg>__REQ__[\"acct\"]</Arg></InArgs>\n"
        "    <OutArgs><Total>0</Total></OutArgs>\n"
        "    <Logic><Total>1</Total><RET1>2</RET1></Logic>\n  </Node>\n";
  }
  return text + "</Nodes>\n";
}

XmlElement Range(const std::string& text) {
  XmlElement range = EmptyElement();
  range.valid = 1;
  range.text = text.data();
  range.textLength = static_cast<uint32_t>(text.size());
  return range;
}

// The end tag of an element whose content is the whole document: the scan
// every container makes once.
void BM_EndTagOfLargeElement(benchmark::State& state) {
  const std::string text = Nodes(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    XmlElement element = Range(text);
    benchmark::DoNotOptimize(FindStartTag(&element, "Nodes", 5));
    benchmark::DoNotOptimize(FindEndTag(&element));
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_EndTagOfLargeElement)->Arg(1000)->Arg(20000);

// A name that is never there: the whole range is scanned.
void BM_MissingStartTag(benchmark::State& state) {
  const std::string text = Nodes(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    XmlElement element = Range(text);
    benchmark::DoNotOptimize(FindStartTag(&element, "Absent", 6));
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_MissingStartTag)->Arg(1000)->Arg(20000);

// What the node reader does per node: the siblings one after another and
// the values of each.
void BM_ReadEveryNode(benchmark::State& state) {
  const std::string text = Nodes(static_cast<int>(state.range(0)));
  SourceBuffer source = {sizeof(SourceBuffer), const_cast<char*>(text.data()),
                         static_cast<uint32_t>(text.size())};
  for (auto _ : state) {
    XmlElement nodes = EmptyElement();
    FindRootElement(&source, &nodes, "Nodes");
    XmlElement node = EmptyElement();
    while (NextChild(&nodes, &node, "Node") == 0) {
      for (const char* name : {"Id", "Desp", "Target", "Type", "InArgs",
                               "OutArgs", "Logic", "RET0", "RET1"}) {
        XmlElement value = EmptyElement();
        benchmark::DoNotOptimize(FindFirstChild(&node, &value, name));
      }
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadEveryNode)->Arg(1000);

}  // namespace
}  // namespace zemc

BENCHMARK_MAIN();
