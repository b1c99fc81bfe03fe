// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/pictures/Pictures.h"

namespace varnel {

QIcon CommandPicture(int) { return {}; }
QIcon ProgramIcon() { return {}; }

}  // namespace varnel
