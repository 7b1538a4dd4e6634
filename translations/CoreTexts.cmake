# Writes the English texts of the core's contexts ("Codes", "CoreMessages") and of the plot
# ("ErrorPlot") of the catalogue as a C++ table, for tessarin-cli, which translates them without
# Qt's catalogue.
#   cmake -DCATALOGUE=tessarin_en.ts -DOUTPUT=CoreTexts_en.cpp -P CoreTexts.cmake
cmake_minimum_required(VERSION 3.25)

# XML text of the catalogue to a C string literal's body.
function(to_literal text out)
  string(REPLACE "<byte value=\"xd\"/>" "\r" text "${text}")
  string(REPLACE "&quot;" "\"" text "${text}")
  string(REPLACE "&apos;" "'" text "${text}")
  string(REPLACE "&lt;" "<" text "${text}")
  string(REPLACE "&gt;" ">" text "${text}")
  string(REPLACE "&amp;" "&" text "${text}")
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The text between the first `open` tag (attributes allowed) and `close` in `text`.
function(element text open close out)
  string(FIND "${text}" "<${open}" start)
  if(start LESS 0)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" ">" body)
  math(EXPR body "${body} + 1")
  string(SUBSTRING "${text}" ${body} -1 text)
  string(FIND "${text}" "</${close}>" end)
  string(SUBSTRING "${text}" 0 ${end} text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Takes the first <tag>…</tag> out of the variable named `from` into `out` (empty when none is left).
function(pop_element from tag out)
  string(FIND "${${from}}" "<${tag}>" start)
  if(start LESS 0)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(FIND "${${from}}" "</${tag}>" end)
  math(EXPR length "${end} - ${start}")
  string(SUBSTRING "${${from}}" ${start} ${length} element)
  string(LENGTH "</${tag}>" close)
  math(EXPR end "${end} + ${close}")
  string(SUBSTRING "${${from}}" ${end} -1 rest)
  set(${out} "${element}" PARENT_SCOPE)
  set(${from} "${rest}" PARENT_SCOPE)
endfunction()

file(READ "${CATALOGUE}" catalogue)
set(rows "")
while(TRUE)
  pop_element(catalogue "context" context)
  if(context STREQUAL "")
    break()
  endif()
  element("${context}" "name" "name" name)
  if(NOT name STREQUAL "Codes" AND NOT name STREQUAL "CoreMessages" AND NOT name STREQUAL "ErrorPlot")
    continue()
  endif()
  while(TRUE)
    pop_element(context "message" message)
    if(message STREQUAL "")
      break()
    endif()
    element("${message}" "source" "source" source)
    element("${message}" "translation" "translation" translation)
    if(translation STREQUAL "")
      continue()
    endif()
    to_literal("${source}" source)
    to_literal("${translation}" translation)
    string(APPEND rows "    {\"${name}\", \"${source}\", \"${translation}\"},\n")
  endwhile()
endwhile()

file(WRITE "${OUTPUT}.new" "// Written by translations/CoreTexts.cmake from the catalogue; not to be edited.
#include \"translations/CoreTexts.h\"

#include <cstring>

namespace {

struct TEntry {
  const char* Context;
  const char* Source;
  const char* Translation;
};

const TEntry Entries[] = {
${rows}};

}  // namespace

std::string EnglishCoreText(const char* context, const char* text) {
  for (const TEntry& entry : Entries)
    if (std::strcmp(entry.Context, context) == 0 && std::strcmp(entry.Source, text) == 0) return entry.Translation;
  return text;
}
")
# Unchanged output keeps its time, so nothing that depends on it is built again.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
