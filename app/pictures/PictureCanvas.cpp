// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/pictures/PictureCanvas.h"

#include <QPen>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace varnel::pictures {

// Design units are 1/16 of the side, so s_ is pixels per unit; u_ rounds it and e_ floors it, both
// at least 1. At 24 px: s_ = 1.5, u_ = lround(1.5) = 2, e_ = floor(1.5) = 1.
Canvas::Canvas(QPainter& painter, int size)
    : p_(painter),
      s_(size / 16.0),
      u_(std::max(1, static_cast<int>(std::lround(s_)))),
      e_(std::max(1, static_cast<int>(std::floor(s_)))) {
    // Between calls the pen is NoPen; every method that sets a pen or brush puts NoPen and NoBrush
    // back before it returns.
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setPen(Qt::NoPen);
}

int Canvas::X(double v) const {
    return static_cast<int>(std::lround(v * s_));
}

// Each edge is snapped on its own, so boxes sharing a design edge share a pixel edge with no gap;
// an empty span is widened to one pixel, e.g. x 5, w 0.2 at scale 1.5 gives left 8 and right 8,
// raised to 9.
QRect Canvas::Box(double x, double y, double w, double h) const {
    const int left = X(x);
    const int top = X(y);
    const int right = std::max(left + 1, X(x + w));
    const int bottom = std::max(top + 1, X(y + h));
    return QRect(left, top, right - left, bottom - top);
}

void Canvas::Fill(double x, double y, double w, double h, const QColor& c) {
    p_.fillRect(Box(x, y, w, h), c);
}

void Canvas::Bar(double x, double y, double w, const QColor& c) {
    // Only the horizontal span of Box is used; the height is always u_, so every text line has the
    // stroke's thickness.
    const QRect r = Box(x, y, w, 1);
    p_.fillRect(QRect(r.left(), r.top(), r.width(), u_), c);
}

// The outline colour fills the whole box and the inside is painted over it, inset by e_ on each
// side.
void Canvas::Frame(double x, double y, double w, double h, const QColor& inside, const QColor& outline) {
    const QRect r = Box(x, y, w, h);
    p_.fillRect(r, outline);
    p_.fillRect(r.adjusted(e_, e_, -e_, -e_), inside);
}

void Canvas::Page(double x, double y, double w, double h, double fold) {
    const QRect r = Box(x, y, w, h);
    // The pen is centred on the path, so corners sit half an outline inside the snapped box. At 32
    // px Box(2, 1, 12, 15) is (4, 2) to (28, 32), giving corners at 5 and 27 across, 3 and 31
    // down, and a fold of 8 pixels.
    const double half = e_ / 2.0;
    const double l = r.left() + half;
    const double t = r.top() + half;
    const double rt = r.left() + r.width() - half;
    const double b = r.top() + r.height() - half;
    const double f = std::lround(fold * s_);
    QPen pen(colour::kOutline, e_);
    pen.setJoinStyle(Qt::MiterJoin);
    p_.setPen(pen);
    p_.setBrush(colour::kPage);
    p_.drawPolygon(QPolygonF({{l, t}, {rt - f, t}, {rt, t + f}, {rt, b}, {l, b}}));
    p_.setBrush(colour::kFold);
    p_.drawPolygon(QPolygonF({{rt - f, t}, {rt - f, t + f}, {rt, t + f}}));
    p_.setPen(Qt::NoPen);
    p_.setBrush(Qt::NoBrush);
}

void Canvas::Polygon(std::initializer_list<QPointF> points, const QColor& inside, const QColor& outline) {
    // Snap every corner, then move it half an outline towards the middle on
    // each axis, so that the pen's outer edge falls on the snapped edge.
    QPointF middle;
    // The middle is the plain average of the corners; a corner level with it on an axis is not
    // moved on that axis.
    for (const QPointF& pt : points) middle += pt;
    middle /= static_cast<double>(points.size());
    const double half = e_ / 2.0;
    QPolygonF pixels;
    for (const QPointF& pt : points) {
        const double dx = pt.x() < middle.x() ? half : pt.x() > middle.x() ? -half : 0;
        const double dy = pt.y() < middle.y() ? half : pt.y() > middle.y() ? -half : 0;
        pixels << QPointF(X(pt.x()) + dx, X(pt.y()) + dy);
    }
    QPen pen(outline, e_);
    pen.setJoinStyle(Qt::MiterJoin);
    p_.setPen(pen);
    p_.setBrush(inside);
    p_.drawPolygon(pixels);
    p_.setPen(Qt::NoPen);
    p_.setBrush(Qt::NoBrush);
}

// Scaled but not snapped, so path edges land between pixels and are antialiased.
QPainterPath Canvas::ToPixels(const QPainterPath& path) const {
    return QTransform::fromScale(s_, s_).map(path);
}

void Canvas::FillPath(const QPainterPath& path, const QColor& c) {
    p_.fillPath(ToPixels(path), c);
}

void Canvas::StrokePath(const QPainterPath& path, const QColor& c, double widthPx, Qt::PenCapStyle cap,
                        Qt::PenJoinStyle join) {
    // The width is in pixels and is not scaled with the path, so callers pass a multiple of
    // scale().
    p_.strokePath(ToPixels(path), QPen(c, widthPx, Qt::SolidLine, cap, join));
}

void Canvas::Disc(double cx, double cy, double r, const QColor& fill) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    FillPath(path, fill);
}

void Canvas::Punch(double cx, double cy, double r) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    p_.save();
    // Clear makes the covered pixels fully transparent whatever the fill colour; restore brings
    // back the previous composition mode.
    p_.setCompositionMode(QPainter::CompositionMode_Clear);
    p_.fillPath(ToPixels(path), Qt::black);
    p_.restore();
}

void Canvas::Ring(double cx, double cy, double r, const QColor& c, double widthPx) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    StrokePath(path, c, widthPx);
}

namespace {

// Arrow heads are stepped, one pixel per row, so they stay sharp at small
// sizes: row k from the tip is the shaft's width plus k pixels on each side.
int HeadRows(double s) {
    // Scale 1 gives 3 rows, 1.5 gives lround(3) + 1 = 4, 2 gives 5.
    return std::max(3, static_cast<int>(std::lround(2 * s)) + 1);
}

}  // namespace

void Canvas::ArrowDown(double x, double y1, double y2, const QColor& c) {
    const int left = X(x);
    const int tip = X(y2) - 1;  // the last row that is drawn
    const int rows = HeadRows(s_);
    // The shaft runs down to and includes the head's widest row. At 16 px ArrowDown(8, 3, 7) has
    // tip 6 and 3 rows: shaft rows 3 and 4, head rows 6, 5 and 4 of width 1, 3 and 5.
    p_.fillRect(QRect(left, X(y1), u_, tip - rows + 1 - X(y1) + 1), c);
    for (int k = 0; k < rows; ++k) p_.fillRect(QRect(left - k, tip - k, u_ + 2 * k, 1), c);
}

void Canvas::ArrowUp(double x, double y1, double y2, const QColor& c) {
    const int left = X(x);
    // Here the tip is X(y2) itself, the top row drawn; the shaft starts at the widest head row and
    // stops before X(y1).
    const int tip = X(y2);
    const int rows = HeadRows(s_);
    p_.fillRect(QRect(left, tip + rows - 1, u_, X(y1) - (tip + rows - 1)), c);
    for (int k = 0; k < rows; ++k) p_.fillRect(QRect(left - k, tip + k, u_ + 2 * k, 1), c);
}

void Canvas::ArrowRight(double x1, double x2, double y, const QColor& c) {
    const int top = X(y);
    const int tip = X(x2) - 1;
    const int rows = HeadRows(s_);
    p_.fillRect(QRect(X(x1), top, tip - rows + 1 - X(x1) + 1, u_), c);
    for (int k = 0; k < rows; ++k) p_.fillRect(QRect(tip - k, top - k, 1, u_ + 2 * k), c);
}

void Canvas::ArrowLeft(double x1, double x2, double y, const QColor& c) {
    const int top = X(y);
    const int tip = X(x2);
    const int rows = HeadRows(s_);
    p_.fillRect(QRect(tip + rows - 1, top, X(x1) - (tip + rows - 1), u_), c);
    for (int k = 0; k < rows; ++k) p_.fillRect(QRect(tip + k, top - k, 1, u_ + 2 * k), c);
}

void Canvas::Glyph(Cells rows, double x, double y, const QColor& c) {
    // Cells sit on the scaled grid and are one stroke wide, so a glyph grows
    // with the picture while its strokes keep the width of the text lines.
    double row = y;
    // At 24 px the cells of a row start at pixels 0, 2, 3 and 5, so neighbouring 2-pixel cells
    // touch or overlap by one. Characters other than 'X' leave their cell empty.
    for (const char* cells : rows) {
        for (int i = 0; cells[i] != '\0'; ++i)
            if (cells[i] == 'X') p_.fillRect(QRect(X(x + i), X(row), u_, u_), c);
        row += 1;
    }
}

void Canvas::PlusBadge(double cx, double cy, const QColor& c) {
    // The page-coloured disc shows as a 0.7-unit rim around the coloured one.
    Disc(cx, cy, 4.2, colour::kPage);
    Disc(cx, cy, 3.5, c);
    // The arms are centred on the disc; their ends may fall between pixels.
    const double px = cx * s_;
    const double py = cy * s_;
    const double arm = 2 * s_;
    // Arm ends are rounded outwards and the thickness u_ is centred with lround. At 16 px, centre
    // 11.5 gives a horizontal arm over columns 9 to 13 on row 11 and a vertical arm in column 11.
    const int from = static_cast<int>(std::floor(px - arm));
    const int to = static_cast<int>(std::ceil(px + arm));
    const int row = static_cast<int>(std::lround(py - u_ / 2.0));
    p_.fillRect(QRect(from, row, to - from, u_), Qt::white);
    const int column = static_cast<int>(std::lround(px - u_ / 2.0));
    const int top = static_cast<int>(std::floor(py - arm));
    const int bottom = static_cast<int>(std::ceil(py + arm));
    p_.fillRect(QRect(column, top, u_, bottom - top), Qt::white);
}

}  // namespace varnel::pictures
