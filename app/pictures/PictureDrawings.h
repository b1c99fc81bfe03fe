// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The drawings behind the picture indices of the command table.

namespace varnel::pictures {

class Canvas;

using Drawing = void (*)(Canvas& c);

// The drawing for a picture index, or nullptr when the index has none.
Drawing DrawingFor(int index);

// The program's icon.
void DrawProgramIcon(Canvas& c);

}  // namespace varnel::pictures
