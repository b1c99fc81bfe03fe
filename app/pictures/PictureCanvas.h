// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Drawing helpers for the command pictures. Every picture is drawn on a
// 16 × 16 design grid that the canvas scales to the pixel size asked for.
// Straight edges snap to whole pixels at every size, so the pictures stay
// crisp at 16, 24 and 32 pixels; only slanted and round edges are
// antialiased.

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <initializer_list>

namespace varnel::pictures {

// The colours of the picture set, chosen to read on a light tool bar.
namespace colour {
inline const QColor kText{0x4f, 0x5b, 0x6b};      // lines of text
inline const QColor kOutline{0x5d, 0x69, 0x7a};   // page and object edges
inline const QColor kPage{0xff, 0xff, 0xff};      // paper
inline const QColor kFold{0xd5, 0xdc, 0xe5};      // the turned-down corner
inline const QColor kBlue{0x1c, 0x6c, 0xd4};      // moves and arrows
inline const QColor kBlueDark{0x12, 0x4f, 0xa3};  // edges of blue shapes
inline const QColor kRed{0xd8, 0x35, 0x2a};       // what a command removes
inline const QColor kGreen{0x23, 0x9a, 0x4b};     // what a command adds
inline const QColor kYellow{0xf4, 0xbf, 0x3a};    // folders, pencils
inline const QColor kAmber{0xc9, 0x8a, 0x12};     // edges of yellow shapes
inline const QColor kGlass{0xd6, 0xe9, 0xfb};     // lens glass
}  // namespace colour

// The rows of a glyph drawn in cells: 'X' marks a cell that is drawn.
using Cells = std::initializer_list<const char*>;

class Canvas {
public:
    Canvas(QPainter& painter, int size);

    // Pixels per design unit.
    double scale() const { return s_; }
    // A one-unit stroke in whole pixels (1 at 16 px, 2 at 24 and 32 px).
    int unit() const { return u_; }
    // The width of outlines in whole pixels (1 at 16 and 24 px, 2 at 32 px).
    int edge() const { return e_; }

    // A design coordinate snapped to the pixel grid.
    int X(double v) const;
    // The snapped pixel rectangle of a design rectangle, at least 1 × 1.
    QRect Box(double x, double y, double w, double h) const;

    void Fill(double x, double y, double w, double h, const QColor& c);
    // A line of text: one stroke high, starting at design row y.
    void Bar(double x, double y, double w, const QColor& c = colour::kText);
    // A rectangle filled with `inside` and framed by an `edge()` outline.
    void Frame(double x, double y, double w, double h, const QColor& inside, const QColor& outline);
    // A sheet of paper with its top right corner turned down by `fold` units.
    void Page(double x, double y, double w, double h, double fold = 4);

    // A polygon in design units, filled and framed by an `edge()` outline
    // that lies inside it; edges along the grid stay crisp.
    void Polygon(std::initializer_list<QPointF> points, const QColor& inside, const QColor& outline);

    // Paths in design units, scaled to pixels and antialiased.
    void FillPath(const QPainterPath& path, const QColor& c);
    void StrokePath(const QPainterPath& path, const QColor& c, double widthPx,
                    Qt::PenCapStyle cap = Qt::FlatCap, Qt::PenJoinStyle join = Qt::MiterJoin);
    void Disc(double cx, double cy, double r, const QColor& fill);
    void Ring(double cx, double cy, double r, const QColor& c, double widthPx);
    // Clears a round hole through everything drawn so far.
    void Punch(double cx, double cy, double r);

    // Straight arrows along a snapped one-stroke shaft, from the tail at the
    // first coordinate to the point at the second.
    void ArrowRight(double x1, double x2, double y, const QColor& c);
    void ArrowLeft(double x1, double x2, double y, const QColor& c);
    void ArrowDown(double x, double y1, double y2, const QColor& c);
    void ArrowUp(double x, double y1, double y2, const QColor& c);

    // A small drawing in cells: every 'X' in the rows is a square of one
    // stroke at its design cell. The top left cell lies at design point (x, y).
    void Glyph(Cells rows, double x, double y, const QColor& c);

    // A round badge with a white plus, for the corner of a picture.
    void PlusBadge(double cx, double cy, const QColor& c);

private:
    QPainterPath ToPixels(const QPainterPath& path) const;

    QPainter& p_;
    double s_;
    int u_;
    int e_;
};

}  // namespace varnel::pictures
