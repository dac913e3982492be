# cmake -DSCRIPTS_DIR=<dir> -DOUTPUT=<file.cpp> [-DNAMESPACE=<ns> -DHEADER=<h>] -P embed_page_scripts.cmake
#
# Writes one C++ source with every <dir>/*.js as a raw string constant named after the file, in
# NAMESPACE (default: the bridge's templates) as HEADER declares them.
# Lines that hold only a // comment, leading indentation and blank lines are dropped: they are
# for people reading the templates and would otherwise be sent with every document. The scripts
# therefore keep to one rule: no template literal or string spans lines.
cmake_minimum_required(VERSION 3.25)

set(delimiter "duvrel_js")
if(NOT DEFINED NAMESPACE)
  set(NAMESPACE duvrel::bridge::templates)
  set(HEADER bridge/page_script_templates.h)
endif()
file(GLOB scripts ${SCRIPTS_DIR}/*.js)
list(SORT scripts)

set(out "// Generated from ${SCRIPTS_DIR}/*.js by embed_page_scripts.cmake; do not edit.\n")
string(APPEND out "#include \"${HEADER}\"\n\n")
string(APPEND out "namespace ${NAMESPACE} {\n\n")
foreach(script ${scripts})
  get_filename_component(name ${script} NAME_WE)
  if(NOT name MATCHES "^[a-z][a-z0-9_]*$")
    message(FATAL_ERROR "${script}: a template's file name must be a C++ identifier")
  endif()
  file(READ ${script} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  set(text "\n${text}")
  string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
  string(REGEX REPLACE "\n//[^\n]*" "" text "${text}")
  string(REGEX REPLACE "\n\n+" "\n" text "${text}")
  string(REGEX REPLACE "^\n+" "" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${script} contains the raw-string delimiter )${delimiter}\"")
  endif()
  string(APPEND out "const std::string_view ${name} = R\"${delimiter}(${text})${delimiter}\";\n\n")
endforeach()
string(APPEND out "}  // namespace ${NAMESPACE}\n")

file(WRITE ${OUTPUT} "${out}")
