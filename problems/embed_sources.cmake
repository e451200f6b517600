# Turns the catalogue's SGF files (problems/sgf/*.sgf, in name order) into C++: their texts and
# names, for the words the program shows beside the built-in problems. Run with -DINPUT_DIR=
# -DOUTPUT=.
file(GLOB files "${INPUT_DIR}/*.sgf")
list(SORT files)
list(LENGTH files count)
if(NOT count EQUAL 10)
  message(FATAL_ERROR "problems/sgf must hold the catalogue's ten SGF files, not ${count}")
endif()
set(texts "")
set(names "")
set(index 0)
foreach(file ${files})
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  get_filename_component(name "${file}" NAME)
  string(APPEND texts "constexpr char text${index}[] = {${bytes} 0x00};\n")
  string(APPEND names "    \"${name}\",\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Made from problems/sgf/ while building; edit those files instead.
#include \"problems/catalogue.h\"

namespace {
${texts}}  // namespace

const char* const ProblemSources[catalogueSize + 1] = {
    \"\", text0, text1, text2, text3, text4, text5, text6, text7, text8, text9};

const char* const ProblemSourceNames[catalogueSize + 1] = {
    \"\",
${names}};
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
