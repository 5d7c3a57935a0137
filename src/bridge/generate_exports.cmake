# Makes, from the one list of exports (exports.list), what the build and
# the tests need of it:
#   glimmer_exports.h        the declarations glimmer.h includes, by family
#   glimmer.map              the version script: these names and nothing else
#   glimmer_export_list.inc  GLIMMER_EXPORT(name, "family", "tags") per export
#
#   cmake -DLIST=exports.list -DOUT=<folder> [-DKEEP_UNCHANGED=ON] -P generate_exports.cmake
#
# A malformed line, an unknown family or a name given twice stops the build.

cmake_minimum_required(VERSION 3.22)

if(NOT LIST OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DLIST=<exports.list> -DOUT=<folder> -P generate_exports.cmake")
endif()

file(STRINGS "${LIST}" lines ENCODING UTF-8)
set(families "")
set(names "")
set(line_number 0)
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(line MATCHES "^@family +([a-z_0-9]+) *\\| *(.+)$")
    set(family "${CMAKE_MATCH_1}")
    if(family IN_LIST families)
      message(FATAL_ERROR "${LIST}:${line_number}: family ${family} given twice")
    endif()
    list(APPEND families "${family}")
    set(description_${family} "${CMAKE_MATCH_2}")
    set(declarations_${family} "")
    continue()
  endif()
  if(NOT line MATCHES "^([A-Za-z_][A-Za-z_0-9]*) *\\| *([a-z_0-9]+) *\\| *([^|(]*[^|( ]) *\\(([^|]*)\\) *(\\| *([a-z -]*))?$")
    message(FATAL_ERROR "${LIST}:${line_number}: not 'name | family | result (arguments) | tags': ${line}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(family "${CMAKE_MATCH_2}")
  set(result "${CMAKE_MATCH_3}")
  set(arguments "${CMAKE_MATCH_4}")
  string(STRIP "${CMAKE_MATCH_6}" tags)
  if(NOT family IN_LIST families)
    message(FATAL_ERROR "${LIST}:${line_number}: ${name} is in the unknown family ${family}")
  endif()
  if(name IN_LIST names)
    message(FATAL_ERROR "${LIST}:${line_number}: ${name} is listed twice")
  endif()
  list(APPEND names "${name}")
  # The '*' of a pointer result goes with the type: "char* f(...)".
  string(APPEND declarations_${family} "GLIMMER_API ${result} ${name}(${arguments});\n")
  string(APPEND export_list "GLIMMER_EXPORT(${name}, \"${family}\", \"${tags}\")\n")
  string(APPEND version_names "    ${name};\n")
endforeach()

set(header "/* Made by the build from src/bridge/exports.list: change that list, not this file. */\n")
string(APPEND header "#ifndef GLIMMER_EXPORTS_H\n#define GLIMMER_EXPORTS_H\n")
foreach(family IN LISTS families)
  if(NOT declarations_${family} STREQUAL "")
    string(APPEND header "\n/* ${description_${family}}. */\n${declarations_${family}}")
  endif()
endforeach()
string(APPEND header "\n#endif /* GLIMMER_EXPORTS_H */\n")

set(map "/* Made by the build from src/bridge/exports.list. */\n{\n  global:\n${version_names}  local:\n    *;\n};\n")
set(inc "/* Made by the build from src/bridge/exports.list. */\n${export_list}")

# With -DKEEP_UNCHANGED=ON (when configuring) a file whose text is
# unchanged keeps its time, so that configuring again rebuilds nothing; the
# build's own run always writes, so its outputs are newer than the list.
function(write_if_changed file text)
  if(KEEP_UNCHANGED AND EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${text}")
endfunction()

write_if_changed("${OUT}/glimmer_exports.h" "${header}")
write_if_changed("${OUT}/glimmer.map" "${map}")
write_if_changed("${OUT}/glimmer_export_list.inc" "${inc}")
