// The fixed parts of zemflow's page: its style sheet and its script, both
// written into every page so that it needs no network. The page shows
// everything without the script; the script adds zoom and pan, search,
// and a panel for what a box holds.
#ifndef ZEMC_FLOWCHART_PAGE_ASSETS_H_
#define ZEMC_FLOWCHART_PAGE_ASSETS_H_

namespace zemc {

// A <style> element.
extern const char kPageStyle[];
// A <script> element.
extern const char kPageScript[];

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_PAGE_ASSETS_H_
