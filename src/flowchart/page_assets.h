// The fixed parts of zemflow's page, written into every page so that it
// needs no network: its style sheet (assets/page.css) and its script
// (assets/page.js), embedded at build time. The page shows everything
// without the script; the script adds zoom and pan, search, and a panel
// for what a box holds.
#ifndef ZEMC_FLOWCHART_PAGE_ASSETS_H_
#define ZEMC_FLOWCHART_PAGE_ASSETS_H_

namespace zemc {

// The text of the style sheet, for a <style> element.
extern const char* const kPageStyle;
// The text of the script, for a <script> element.
extern const char* const kPageScript;

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_PAGE_ASSETS_H_
