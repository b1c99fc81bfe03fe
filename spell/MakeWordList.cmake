# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
# cmake -DIN=word-list -DOUT=english.dic -P MakeWordList.cmake
# Makes the main word list: every entry lower-cased, entries holding anything
# but a to z dropped, sorted by byte value, without repeats, CR LF after every
# line including the last. The file is written beside and renamed, so a failed
# run leaves no half list.
cmake_policy(SET CMP0007 NEW)
if(NOT IN OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DIN=list -DOUT=english.dic -P MakeWordList.cmake")
endif()
file(READ ${IN} content)
string(TOLOWER "${content}" content)
# Lines holding ';', '[' or ']' would confuse CMake's lists; they are no
# entry of letters, so they go before the text becomes a list.
string(REGEX REPLACE "[^\n]*[];[][^\n]*" "" content "${content}")
string(REPLACE "\r" "" content "${content}")
string(REPLACE "\n" ";" words "${content}")
list(FILTER words INCLUDE REGEX "^[a-z]+$")
list(REMOVE_DUPLICATES words)
list(SORT words COMPARE STRING)
list(LENGTH words count)
if(count EQUAL 0)
  message(FATAL_ERROR "${IN} holds no word of the letters a to z")
endif()
list(JOIN words "\r\n" text)
file(WRITE ${OUT}.tmp "${text}\r\n")
file(RENAME ${OUT}.tmp ${OUT})
