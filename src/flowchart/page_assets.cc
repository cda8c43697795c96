/*
 * Binds the page's two text constants to the embedded assets.
 */
#include "flowchart/page_assets.h"

#include "flowchart/page_asset_files.h"

namespace zemc {

const char* const kPageStyle = assets::kPageCss;
const char* const kPageScript = assets::kPageJs;

}  // namespace zemc
