# Fails when a file of src/ includes a header of a layer above its own.
# Run by the build as `cmake -DSOURCE_DIR=... -DLAYERS=a,b,c -DSTAMP=...
# -P CheckLayers.cmake`; LAYERS lists the folders of src/ lowest first,
# and a layer may use only itself and the layers before it. Tests and
# their fixtures (names holding "_test") may use any layer.
string(REPLACE "," ";" LAYERS "${LAYERS}")
set(problems "")
list(LENGTH LAYERS count)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  list(GET LAYERS ${index} layer)
  file(GLOB files ${SOURCE_DIR}/src/${layer}/*.h ${SOURCE_DIR}/src/${layer}/*.cc)
  list(FILTER files EXCLUDE REGEX "_test[^/]*$")
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include \"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" used "${line}")
      list(FIND LAYERS ${used} usedIndex)
      if(usedIndex GREATER index)
        file(RELATIVE_PATH where ${SOURCE_DIR} ${file})
        string(APPEND problems
               "  ${where}: ${line} (${used} is above ${layer})\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "includes against the layers of src/ "
                      "(README, Layout):\n${problems}")
endif()
file(WRITE ${STAMP} "")
