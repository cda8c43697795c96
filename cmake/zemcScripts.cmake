# zemc_add_scripts(<target> DOCUMENTS a.xml b.xml [VIRTUAL] [PYTHON3]
#                  [WARNINGS words...] [OUTPUT_DIRECTORY dir])
#
# Adds <target>, built by default, which compiles each document to
# <dir>/<name>.py (dir defaults to the current binary directory; relative
# documents are found in the current source directory). zembuild chooses
# the mode by the root element and fails the rule when zemc's verdict is
# ZEMC:FAILED!, so a bad document fails the build. A script is compiled
# again when its document, zemc or zembuild changes. Each WARNINGS value is
# one -w of zembuild and zemc (WARNINGS all,error or WARNINGS all error),
# which zemc judges: a word it does not take fails the build. The target's
# ZEMC_SCRIPTS property lists the scripts, for install() and tests.
function(zemc_add_scripts target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "VIRTUAL;PYTHON3" "OUTPUT_DIRECTORY" "DOCUMENTS;WARNINGS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zemc_add_scripts: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_DOCUMENTS)
    message(FATAL_ERROR "zemc_add_scripts(${target}): no DOCUMENTS")
  endif()
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR})
  if(arg_OUTPUT_DIRECTORY)
    get_filename_component(out_dir "${arg_OUTPUT_DIRECTORY}" ABSOLUTE
                           BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  set(flags)
  if(arg_VIRTUAL)
    list(APPEND flags -vt)
  endif()
  if(arg_PYTHON3)
    list(APPEND flags -p3)
  endif()
  # A custom command drops an empty word, so an empty value would turn
  # into no -w at all: the checks asked for would silently not run.
  if("WARNINGS" IN_LIST arg_KEYWORDS_MISSING_VALUES OR
     (DEFINED arg_WARNINGS AND arg_WARNINGS MATCHES "(^|;)(;|$)"))
    message(FATAL_ERROR "zemc_add_scripts(${target}): WARNINGS without a value, or with an empty one")
  endif()
  foreach(warnings IN LISTS arg_WARNINGS)
    list(APPEND flags -w "${warnings}")
  endforeach()

  set(scripts)
  foreach(document ${arg_DOCUMENTS})
    get_filename_component(document "${document}" ABSOLUTE
                           BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    # A document that is neither there nor made by the build is most
    # likely a misspelt keyword that landed in the DOCUMENTS list.
    get_source_file_property(generated "${document}" GENERATED)
    if(NOT EXISTS "${document}" AND NOT generated)
      message(FATAL_ERROR "zemc_add_scripts(${target}): no document ${document}")
    endif()
    get_filename_component(name "${document}" NAME_WLE)
    set(script "${out_dir}/${name}.py")
    if(script IN_LIST scripts)
      message(FATAL_ERROR "zemc_add_scripts(${target}): more than one document would write ${script}")
    endif()
    list(APPEND scripts "${script}")
    file(RELATIVE_PATH shown "${CMAKE_BINARY_DIR}" "${script}")
    # -B: the build tool has already decided that the script is out of date.
    add_custom_command(
      OUTPUT "${script}"
      COMMAND zemc::zembuild -B -j 1 ${flags} -o "${out_dir}" "${document}"
      DEPENDS "${document}" "$<TARGET_FILE:zemc::zemc>" "$<TARGET_FILE:zemc::zembuild>"
      COMMENT "Compiling ${shown}"
      VERBATIM)
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${scripts})
  set_property(TARGET ${target} PROPERTY ZEMC_SCRIPTS ${scripts})
endfunction()

# zemc_add_trade_tests(<name> CASES a.tests.json ... [PYTHON3])
#
# Adds the ctest test <name>, which runs zemtest on the case files
# (relative ones are found in the current source directory) and writes
# JUnit XML to <name>.junit.xml in the current binary directory, for CI
# tools to read. zemtest compiles the documents the case files name, so
# the test needs no other target. PYTHON3 compiles them with -p3 as well
# and runs their scripts under Python 3.
function(zemc_add_trade_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "PYTHON3" "" "CASES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zemc_add_trade_tests: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_CASES)
    message(FATAL_ERROR "zemc_add_trade_tests(${name}): no CASES")
  endif()
  set(cases)
  foreach(case ${arg_CASES})
    get_filename_component(case "${case}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT EXISTS "${case}")
      message(FATAL_ERROR "zemc_add_trade_tests(${name}): no case file ${case}")
    endif()
    list(APPEND cases "${case}")
  endforeach()
  set(flags)
  if(arg_PYTHON3)
    list(APPEND flags --python 3)
  endif()
  add_test(NAME ${name}
           COMMAND zemc::zemtest ${flags}
                   --junit-xml "${CMAKE_CURRENT_BINARY_DIR}/${name}.junit.xml" ${cases})
endfunction()
