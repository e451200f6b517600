# Puts the library beside the page: library/NAME.sgf for each book that holds problems, and
# library/books.json listing them ([{"name", "title", "problems"}]) for the page's book chooser.
# The page fetches a book only when it is chosen, so the books never weigh on the page itself.
#
#   cmake -DLIBRARY=problems/library -DOUT=build-web/library -P web_library.cmake
foreach(variable LIBRARY OUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "web_library.cmake needs -D${variable}=...")
  endif()
endforeach()
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(GLOB books ${LIBRARY}/*.sgf)
list(SORT books)
set(entries)
foreach(book IN LISTS books)
  get_filename_component(name ${book} NAME_WE)
  file(READ ${book} text)
  # Each problem the library build writes is one game tree starting "(;FF" (the variations start
  # with a move). Counted by length, as CMake's lists split at ";" and stop at "[".
  string(LENGTH "${text}" before)
  string(REPLACE "(;FF" "" rest "${text}")
  string(LENGTH "${rest}" after)
  math(EXPR count "(${before} - ${after}) / 4")
  if(count EQUAL 0)
    continue()
  endif()
  # "gokyo-shumyo" -> "Gokyo Shumyo".
  string(REPLACE "-" ";" words ${name})
  set(title)
  foreach(word IN LISTS words)
    string(SUBSTRING ${word} 0 1 first)
    string(SUBSTRING ${word} 1 -1 rest)
    string(TOUPPER ${first} first)
    list(APPEND title "${first}${rest}")
  endforeach()
  list(JOIN title " " title)
  configure_file(${book} ${OUT}/${name}.sgf COPYONLY)
  list(APPEND entries "{\"name\": \"${name}\", \"title\": \"${title}\", \"problems\": ${count}}")
endforeach()
list(JOIN entries ",\n " entries)
file(WRITE ${OUT}/books.json "[${entries}]\n")
