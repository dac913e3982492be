# Copies duvrel.exe, the WebView2 loader and the licence of Microsoft's WebView2 SDK into the
# package folder. Refuses the test runtimes, which carry a marker string and must never ship.
#   -DEXE=... -DLOADER=... -DLICENCE=... -DOUT=... [-DNOTICES=THIRD-PARTY-NOTICES.txt] [-DSTRIP=...]
# With STRIP (the toolchain's strip), the shipped program loses its symbol table and DWARF sections,
# about two thirds of the file, which nothing at run time reads; the debug directory that names
# duvrel.pdb stays. SOURCE_DATE_EPOCH=0 keeps the header's time stamp at 0, as the link leaves it
# (--no-insert-timestamp): strip would write the current time, and the package would differ per run.
if(NOT LOADER)
  message(FATAL_ERROR "No WebView2Loader.dll given: restore the WebView2 SDK (scripts/setup.sh) "
                      "or set DUVREL_WEBVIEW2_LOADER to Microsoft's x64 WebView2Loader.dll.")
endif()
if(NOT EXISTS "${LOADER}")
  message(FATAL_ERROR "WebView2 loader ${LOADER} does not exist")
endif()
get_filename_component(name "${LOADER}" NAME)
if(NOT name STREQUAL "WebView2Loader.dll")
  message(FATAL_ERROR "The WebView2 loader must be a file called WebView2Loader.dll, not ${name}")
endif()
file(STRINGS "${LOADER}" standin_marker LIMIT_COUNT 1 REGEX "duvrel-test-standin-runtime")
if(standin_marker)
  message(FATAL_ERROR "${LOADER} is the test stand-in runtime, not Microsoft's loader")
endif()
if(NOT LICENCE OR NOT EXISTS "${LICENCE}")
  message(FATAL_ERROR "The WebView2 SDK's licence text (${LICENCE}) is missing: it ships with the loader")
endif()
file(MAKE_DIRECTORY "${OUT}")
file(COPY "${EXE}" "${LOADER}" DESTINATION "${OUT}")
if(STRIP)
  get_filename_component(exe_name "${EXE}" NAME)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=0
                          "${STRIP}" --strip-all "${OUT}/${exe_name}" RESULT_VARIABLE stripped)
  if(NOT stripped EQUAL 0)
    message(FATAL_ERROR "${STRIP} could not strip ${OUT}/${exe_name}")
  endif()
endif()
file(COPY_FILE "${LICENCE}" "${OUT}/WebView2Loader-LICENSE.txt")
if(NOTICES)
  file(COPY_FILE "${NOTICES}" "${OUT}/THIRD-PARTY-NOTICES.txt")
endif()
message(STATUS "Package: ${OUT}")
