# Run as a test: cmake -DROOT=... -DFOLDER=... -DALLOWED=a,b -DLAYERS=a,b,c -P CheckIncludes.cmake
# Fails, naming file and include, when a file of FOLDER includes a header of one of the LAYERS
# folders that is not in ALLOWED (FOLDER itself and the folders its target builds on). The
# link lines alone do not catch it: a header's inline code and fields need no symbol.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," "|" layers "${LAYERS}")
file(GLOB_RECURSE sources "${ROOT}/${FOLDER}/*.h" "${ROOT}/${FOLDER}/*.cpp")
set(faults "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${layers})/")
  foreach(include IN LISTS includes)
    string(REGEX MATCH "\"([^/]+)/" quoted "${include}")
    if(NOT CMAKE_MATCH_1 IN_LIST allowed)
      file(RELATIVE_PATH where "${ROOT}" "${source}")
      list(APPEND faults "  ${where}: ${include}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n" listed)
  message(FATAL_ERROR "${FOLDER}/ may include only ${ALLOWED}, but:\n${listed}")
endif()
