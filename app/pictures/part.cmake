# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
# The command pictures and the program's icon, drawn in code.
target_sources(varnel_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureCanvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureDrawings.cpp)
