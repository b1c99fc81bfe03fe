# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
# cmake -DIN=word-list -DOUT=english.dic -P MakeWordList.cmake
# Makes the main word list: every entry lower-cased, entries holding anything
# but letters and inner apostrophes dropped (letters beyond ASCII, as in
# "café", are kept), sorted by byte value, without repeats, CR LF after every
# line including the last. The list is UTF-8. The file is written beside and renamed, so a failed
# run leaves no half list.
cmake_policy(SET CMP0007 NEW)
if(NOT IN OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DIN=list -DOUT=english.dic -P MakeWordList.cmake")
endif()
file(READ ${IN} content)
string(TOLOWER "${content}" content)
# TOLOWER folds A to Z only; the Latin-1 capitals the list may hold follow.
foreach(pair IN ITEMS À:à Á:á Â:â Ã:ã Ä:ä Å:å Æ:æ Ç:ç È:è É:é Ê:ê Ë:ë Ì:ì Í:í Î:î Ï:ï Ð:ð Ñ:ñ Ò:ò Ó:ó
                      Ô:ô Õ:õ Ö:ö Ø:ø Ù:ù Ú:ú Û:û Ü:ü Ý:ý Þ:þ)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 upper)
  list(GET pair 1 lower)
  string(REPLACE "${upper}" "${lower}" content "${content}")
endforeach()
# Lines holding ';', '[' or ']' would confuse CMake's lists; they are no
# entry of letters, so they go before the text becomes a list.
string(REGEX REPLACE "[^\n]*[];[][^\n]*" "" content "${content}")
string(REPLACE "\r" "" content "${content}")
string(REPLACE "\n" ";" words "${content}")
# No digit, space or ASCII mark but the apostrophe, and that only inside.
list(FILTER words EXCLUDE REGEX "[0-9 !-&(-/:-@^_`{-~]")
list(FILTER words EXCLUDE REGEX "^'|'$|''|\\\\")
list(REMOVE_ITEM words "")
list(REMOVE_DUPLICATES words)
list(SORT words COMPARE STRING)
list(LENGTH words count)
if(count EQUAL 0)
  message(FATAL_ERROR "${IN} holds no word of letters")
endif()
list(JOIN words "\r\n" text)
file(WRITE ${OUT}.tmp "${text}\r\n")
file(RENAME ${OUT}.tmp ${OUT})
