# Microsoft's WebView2 SDK (NuGet package Microsoft.Web.WebView2), restored by
# scripts/restore-webview2-sdk.sh into a cache outside the tree. The Windows build compiles against
# its WebView2.h unchanged; what mingw-w64 needs beside it is generated into the build tree.
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/webview2-sdk-version DUVREL_WEBVIEW2_SDK_VERSION LIMIT_COUNT 1)
if(DEFINED ENV{DUVREL_WEBVIEW2_SDK_CACHE})
  set(_wv2_cache "$ENV{DUVREL_WEBVIEW2_SDK_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_wv2_cache "$ENV{XDG_CACHE_HOME}/duvrel-webview2-sdk")
else()
  set(_wv2_cache "$ENV{HOME}/.cache/duvrel-webview2-sdk")
endif()
set(DUVREL_WEBVIEW2_SDK "${_wv2_cache}/packages/microsoft.web.webview2/${DUVREL_WEBVIEW2_SDK_VERSION}"
    CACHE PATH "Root of the restored Microsoft.Web.WebView2 package")

set(_wv2_header ${DUVREL_WEBVIEW2_SDK}/build/native/include/WebView2.h)
if(NOT EXISTS ${_wv2_header})
  # The restore step recorded why it failed; say the same line here.
  if(EXISTS ${_wv2_cache}/restore-status)
    file(STRINGS ${_wv2_cache}/restore-status _wv2_status LIMIT_COUNT 1)
    message(FATAL_ERROR "${_wv2_status}")
  endif()
  message(FATAL_ERROR "setup: WebView2 SDK ${DUVREL_WEBVIEW2_SDK_VERSION} not found in "
                      "${DUVREL_WEBVIEW2_SDK}: run scripts/setup.sh")
endif()
set(DUVREL_WEBVIEW2_SDK_LOADER ${DUVREL_WEBVIEW2_SDK}/build/native/x64/WebView2Loader.dll)
set(DUVREL_WEBVIEW2_SDK_LICENCE ${DUVREL_WEBVIEW2_SDK}/LICENSE.txt)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_wv2_glue ${CMAKE_BINARY_DIR}/generated/webview2-sdk)
file(MAKE_DIRECTORY ${_wv2_glue})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${_wv2_header} ${CMAKE_SOURCE_DIR}/cmake/webview2_glue.py)
execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/webview2_glue.py
                        ${_wv2_header} ${_wv2_glue}
                RESULT_VARIABLE _wv2_rc)
if(NOT _wv2_rc EQUAL 0)
  message(FATAL_ERROR "could not generate the mingw glue for ${_wv2_header}")
endif()

add_library(duvrel::webview2_sdk INTERFACE IMPORTED)
target_include_directories(duvrel::webview2_sdk SYSTEM INTERFACE
  ${DUVREL_WEBVIEW2_SDK}/build/native/include ${_wv2_glue})
