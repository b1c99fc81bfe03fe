// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The pictures of the commands and the program's icon. They are drawn by
// the program itself at whatever size is asked for, so they look the same
// on every desktop and stay sharp at 16, 24 and 32 pixels and on high
// density screens.

#include <QIcon>

namespace varnel {

// The picture with this index of the command table's "picture" column, or a
// null icon for an index that has no picture (including -1).
QIcon CommandPicture(int index);

// The icon of the program's windows.
QIcon ProgramIcon();

}  // namespace varnel
