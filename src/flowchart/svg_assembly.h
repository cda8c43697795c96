// Surgery on the SVG text Graphviz writes, read as markup rather than as
// Graphviz happens to lay its text out: a trade's drawing with each step's
// drawing put into its frame, the <title> elements taken out, and the
// size a drawing says it has.
#ifndef ZEMC_FLOWCHART_SVG_ASSEMBLY_H_
#define ZEMC_FLOWCHART_SVG_ASSEMBLY_H_

#include <string>
#include <vector>

namespace zemc {

// Points, as Graphviz measures.
struct Size {
  double width = 0;
  double height = 0;
};

// The width and height of the viewBox of the SVG element; 0 without one.
Size SvgSize(const std::string& svg);

// Where a drawing goes in another: its top left corner, in the other's
// coordinates.
struct Placement {
  double x = 0;
  double y = 0;
};

// One step's drawing for its frame: the group of the frame in the trade's
// SVG (its id), the group of the drawing to put there (its id in
// `drawing`), and where.
struct Inset {
  std::string frame;
  std::string drawing;
  std::string svg;
  Placement at;
};

// A step's drawing left out of the trade's SVG for a page to put in when
// it is needed: the empty group that holds its place (its id `place`,
// the frame's with "__drawing"), and the group to put there instead.
struct WaitingDrawing {
  std::string place;
  std::string group;
};

// `trade` with each inset's group after the group of its frame, moved to
// its place, so that it is painted over the frame. Graphviz writes the
// frames in an order of its own; a frame missing from `trade` is left
// without its drawing. With `waiting`, each drawing is left out, in the
// order they come in the SVG, an empty group in its place.
std::string Compose(const std::string& trade, const std::vector<Inset>& insets,
                    std::vector<WaitingDrawing>* waiting = nullptr);

// The SVG Compose made with `waiting`, with each drawing put in its place:
// the SVG Compose makes without.
std::string FillWaiting(const std::string& svg,
                        const std::vector<WaitingDrawing>& waiting);

// The SVG without its <title> elements: Graphviz titles every element
// with its name, an id of ours that a reader has no use for; the
// tooltips say what each one is.
std::string WithoutTitles(const std::string& svg);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_SVG_ASSEMBLY_H_
