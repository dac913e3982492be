# A layer of src/: one static library of its folder's sources, linking only the layers below it
# (common < net < bridge, assets < manifest < shell; scripts/check-layers.py holds the includes
# to the same order). *_win32.cpp and *_posix.cpp are the two halves of one facility: the
# target's half is compiled. EXCLUDE names files of the folder that belong to a lower library.
function(duvrel_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS;EXCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(DUVREL_WINDOWS)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  foreach(file ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
  duvrel_warnings(${name})
endfunction()
