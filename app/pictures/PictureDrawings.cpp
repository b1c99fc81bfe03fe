// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/pictures/PictureDrawings.h"

#include <QPainterPath>
#include <QTransform>
#include <cmath>

#include "app/pictures/PictureCanvas.h"

namespace varnel::pictures {

namespace {

using namespace colour;

// ---- shared motifs ----

// Glyphs drawn in cells (see Canvas::Glyph), one design unit per cell.
constexpr Cells kDigitOne = {".X.", "XX.", ".X.", ".X.", "XXX"};
constexpr Cells kDigitTwo = {"XX.", "..X", ".X.", "X..", "XXX"};
constexpr Cells kCapitalA = {"...XX...", "..XXXX..", ".XX..XX.", ".XX..XX.", "XX....XX",
                             "XX....XX", "XXXXXXXX", "XX....XX", "XX....XX", "XX....XX"};
constexpr Cells kSmallA = {".XXXXX.", ".....XX", ".XXXXXX", "XX...XX", "XX...XX", ".XXXXXX"};
constexpr Cells kPilcrow = {".XXXXX", "XXXX.X", "XXXX.X", "XXXX.X", ".XXX.X",
                            "...X.X", "...X.X", "...X.X", "...X.X", "...X.X"};
constexpr Cells kOpeningQuote = {"..X", ".X.", "XX.", "XX."};
constexpr Cells kClosingQuote = {".XX", ".XX", ".X.", "X.."};
constexpr Cells kPointRight = {"X..", "XX.", "XXX", "XX.", "X.."};
constexpr Cells kPointLeft = {"..X", ".XX", "XXX", ".XX", "..X"};
constexpr Cells kSpaceMark = {"X..X", "X..X", "XXXX"};

void Lines(Canvas& c, double x, std::initializer_list<std::pair<double, double>> rows) {
    for (auto [y, w] : rows) c.Bar(x, y, w);
}

// One quotation mark: a round head with a tail. An opening mark has its
// head below and its tail rising to the right, like a "6"; a closing mark
// is the same turned round, like a "9". (x, y) is the top left corner of its
// 3 × 5 design cells.
void QuoteMark(Canvas& c, double x, double y, bool opening, const QColor& col) {
    if (c.scale() < 1.25) {
        // Too small for a round head: a square head and a stepped tail.
        if (opening)
            c.Glyph(kOpeningQuote, x, y + 1, col);
        else
            c.Glyph(kClosingQuote, x, y, col);
        return;
    }
    const double r = 1.45;
    QPainterPath mark;
    mark.addEllipse(QPointF(x + 1.5, y + 3.5), r, r);
    QPainterPath tail;
    tail.moveTo(x + 1.5 - r, y + 3.6);
    tail.quadTo(x + 0.1, y + 1.0, x + 2.9, y);
    tail.quadTo(x + 1.7, y + 1.3, x + 1.9, y + 2.2);
    tail.closeSubpath();
    mark = mark.united(tail);
    if (!opening) mark = QTransform(-1, 0, 0, -1, 2 * x + 3, 2 * y + 5).map(mark);
    c.FillPath(mark, col);
}

void DoubleQuote(Canvas& c, double x, double y, bool opening, const QColor& col) {
    QuoteMark(c, x, y, opening, col);
    QuoteMark(c, x + 4, y, opening, col);
}

void Numbers(Canvas& c, double x, double y, const QColor& col) {
    c.Glyph(kDigitOne, x, y, col);
    c.Glyph(kDigitTwo, x + 4, y, col);
}

// A yellow pencil lying from its tip at (tx, ty) up and to the right.
void Pencil(Canvas& c, double tx, double ty, double length) {
    const double k = std::sqrt(0.5);
    const QPointF along(k, -k);
    const QPointF across(k, k);
    const QPointF tip(tx, ty);
    const double w = 1.5;
    const QPointF base = tip + along * 3;
    const QPointF end = tip + along * length;
    QPainterPath body;
    body.addPolygon(QPolygonF({base + across * w, end + across * w, end - across * w, base - across * w}));
    body.closeSubpath();
    c.FillPath(body, kAmber);
    QPainterPath inner;
    const double wi = w - 0.7;
    inner.addPolygon(QPolygonF({base + across * wi, end - along * 0.7 + across * wi,
                                end - along * 0.7 - across * wi, base - across * wi}));
    inner.closeSubpath();
    c.FillPath(inner, kYellow);
    QPainterPath cone;
    cone.addPolygon(QPolygonF({tip, base + across * w, base - across * w}));
    cone.closeSubpath();
    c.FillPath(cone, QColor(0xf1, 0xd3, 0xa0));
    QPainterPath point;
    point.addPolygon(QPolygonF({tip, tip + along * 1.2 + across * 0.6, tip + along * 1.2 - across * 0.6}));
    point.closeSubpath();
    c.FillPath(point, kOutline);
}

// ---- File ----

void DrawOpen(Canvas& c) {
    c.Polygon({{1, 2}, {6, 2}, {7, 3}, {14, 3}, {14, 14}, {1, 14}}, QColor(0xe0, 0xa5, 0x2a), kAmber);
    c.Polygon({{4, 7}, {16, 7}, {13, 14}, {1, 14}}, kYellow, kAmber);
}

void DrawNew(Canvas& c) {
    c.Page(2, 1, 12, 15);
    c.PlusBadge(11.5, 11.5, kGreen);
}

void DrawSaveAs(Canvas& c) {
    c.Polygon({{1, 1}, {13, 1}, {15, 3}, {15, 15}, {1, 15}}, kBlue, kBlueDark);
    c.Fill(4, 2, 7, 4, QColor(0xdf, 0xe6, 0xef));
    c.Fill(8, 3, 2, 2, kBlueDark);
    c.Fill(3, 9, 10, 5, kPage);
    c.Bar(4, 10, 6, QColor(0xa8, 0xb3, 0xc2));
    c.Bar(4, 12, 4, QColor(0xa8, 0xb3, 0xc2));
    Pencil(c, 8.5, 15.5, 10);
}

void DrawExit(Canvas& c) {
    c.Polygon({{2, 1}, {10, 1}, {10, 15}, {2, 15}}, QColor(0xb9, 0x80, 0x4a), QColor(0x7a, 0x4f, 0x25));
    c.Disc(8, 8.5, 0.9, QColor(0xf6, 0xe2, 0x9a));
    c.ArrowRight(6, 15.5, 7, kRed);
}

// ---- Edit ----

void DrawCut(Canvas& c) {
    QPainterPath blades;
    blades.moveTo(11, 1);
    blades.lineTo(5.6, 10);
    blades.moveTo(5, 1);
    blades.lineTo(10.4, 10);
    c.StrokePath(blades, kOutline, 1.6 * c.scale(), Qt::RoundCap);
    c.Ring(4.5, 12.3, 2.2, kRed, 1.4 * c.scale());
    c.Ring(11.5, 12.3, 2.2, kRed, 1.4 * c.scale());
    c.Disc(8, 6, 0.8, kOutline);
}

void DrawCopy(Canvas& c) {
    c.Page(1, 1, 9, 11, 3);
    Lines(c, 3, {{5, 4}, {7, 5}, {9, 5}});
    c.Page(6, 5, 9, 11, 3);
    Lines(c, 8, {{9, 4}, {11, 5}, {13, 5}});
}

void DrawPaste(Canvas& c) {
    c.Polygon({{1, 2}, {12, 2}, {12, 15}, {1, 15}}, QColor(0xc9, 0x97, 0x55), QColor(0x86, 0x5d, 0x2c));
    c.Frame(4, 1, 5, 3, QColor(0xdf, 0xe6, 0xef), kOutline);
    c.Page(6, 6, 9, 10, 3);
    Lines(c, 8, {{10, 4}, {12, 5}, {14, 3}});
}

void DrawFind(Canvas& c) {
    c.Disc(6.5, 6.5, 4.5, kGlass);
    c.Ring(6.5, 6.5, 4.5, kOutline, 1.5 * c.scale());
    QPainterPath handle;
    handle.moveTo(10, 10);
    handle.lineTo(14.3, 14.3);
    c.StrokePath(handle, kOutline, 2.6 * c.scale(), Qt::RoundCap);
}

void DrawReplace(Canvas& c) {
    // The magnifier of Find with a pencil that writes over what it found.
    c.Disc(5.5, 5.5, 3.8, kGlass);
    c.Ring(5.5, 5.5, 3.8, kOutline, 1.4 * c.scale());
    QPainterPath handle;
    handle.moveTo(8.3, 8.3);
    handle.lineTo(10, 10);
    c.StrokePath(handle, kOutline, 2.4 * c.scale(), Qt::RoundCap);
    Pencil(c, 6.5, 15.5, 12);
}

// ---- Paragraphs ----

void DrawJoinLines(Canvas& c) {
    // The second line goes up to the end of the first.
    Lines(c, 1, {{3, 8}, {11, 6}});
    c.Fill(8, 11, 6, 1, kBlue);
    c.Fill(13, 3, 1, 9, kBlue);
    c.ArrowLeft(14, 10, 3, kBlue);
}

void DrawJoinQuotes(Canvas& c) {
    // A quotation that starts on one line and ends on the next is joined.
    DoubleQuote(c, 0, 0, true, kBlue);
    Lines(c, 8, {{3, 3}});
    Lines(c, 1, {{11, 3}});
    DoubleQuote(c, 5, 8, false, kBlue);
    c.Fill(12, 11, 2, 1, kBlue);
    c.Fill(14, 3, 1, 9, kBlue);
    c.ArrowLeft(15, 11, 3, kBlue);
}

void DrawSplitLines(Canvas& c) {
    // A long line breaks at the margin and goes on below.
    Lines(c, 1, {{2, 14}});
    c.Fill(13, 4, 1, 7, kBlue);
    c.ArrowLeft(14, 7, 10, kBlue);
    Lines(c, 1, {{14, 9}});
}

void DrawRemoveBlankLines(Canvas& c) {
    // The blank line between two lines is crossed out.
    c.Bar(1, 1, 14);
    c.Bar(1, 3, 10);
    c.Bar(1, 13, 14);
    QPainterPath cross;
    cross.moveTo(5, 5.5);
    cross.lineTo(11, 11);
    cross.moveTo(11, 5.5);
    cross.lineTo(5, 11);
    c.StrokePath(cross, kRed, 2.0 * c.scale(), Qt::RoundCap);
}

void DrawRemoveExtraBlankLines(Canvas& c) {
    // A wide gap between two paragraphs closes up to one blank line.
    c.Bar(1, 1, 14);
    c.Bar(1, 14, 14);
    c.ArrowDown(8, 3, 7, kBlue);
    c.ArrowUp(8, 12, 8, kBlue);
}

void DrawIndent(Canvas& c) {
    Lines(c, 1, {{1, 14}});
    Lines(c, 7, {{4, 8}, {7, 8}, {10, 8}});
    Lines(c, 1, {{13, 14}});
    c.Glyph(kPointRight, 1, 5, kBlue);
}

void DrawUnIndent(Canvas& c) {
    // Indented lines move back to the margin.
    c.Fill(1, 1, 1, 14, kOutline);
    Lines(c, 7, {{2, 8}, {5, 6}, {8, 8}});
    c.ArrowLeft(14, 3, 12.5, kBlue);
}

void DrawAddCRAfterParagraph(Canvas& c) {
    c.Glyph(kPilcrow, 2, 1, kText);
    c.PlusBadge(11.5, 11.5, kGreen);
}

// ---- Lines ----

void DrawTrimSpaces(Canvas& c) {
    // Trailing spaces (the red marks) are cut off at the end of each line.
    const std::pair<double, double> rows[] = {{2, 6}, {7, 9}, {12, 4}};
    for (auto [y, w] : rows) {
        c.Bar(1, y, w);
        c.Glyph(kSpaceMark, 2 + w, y - 2, kRed);
    }
    c.Fill(15, 0, 1, 16, kRed);
}

void DrawRemoveNumeric(Canvas& c) {
    // A line that holds only a page number goes.
    Lines(c, 1, {{1, 14}, {3, 10}});
    Numbers(c, 4.5, 6, kRed);
    Lines(c, 1, {{13, 14}});
}

void DrawDeleteInitialNumeric(Canvas& c) {
    Numbers(c, 1, 1, kRed);
    c.Bar(9, 3, 6);
    Numbers(c, 1, 9, kRed);
    c.Bar(9, 11, 6);
}

void DrawDeleteTrailingNumeric(Canvas& c) {
    c.Bar(1, 3, 6);
    Numbers(c, 8, 1, kRed);
    c.Bar(1, 11, 6);
    Numbers(c, 8, 9, kRed);
}

// ---- Characters ----

void DrawRemoveExtraSpaces(Canvas& c) {
    c.ArrowRight(1, 7, 3, kBlue);
    c.ArrowLeft(15, 9, 3, kBlue);
    c.Bar(1, 11, 4);
    c.Glyph(kSpaceMark, 6, 9, kRed);
    c.Bar(11, 11, 4);
}

void DrawToUppercase(Canvas& c) {
    c.Glyph(kCapitalA, 0, 5, kText);
    c.ArrowUp(12.5, 15, 1, kBlue);
}

void DrawToLowercase(Canvas& c) {
    c.Glyph(kSmallA, 1, 9, kText);
    c.ArrowDown(12.5, 1, 15, kBlue);
}

void DrawSingleToDoubleQuotes(Canvas& c) {
    QuoteMark(c, 0, 5, true, kText);
    c.ArrowRight(4, 9, 7, kBlue);
    DoubleQuote(c, 9, 5, true, kText);
}

// ---- Tools ----

void DrawPreferences(Canvas& c) {
    // A cog: the four upright teeth are plain rectangles and stay sharp.
    c.Disc(8, 8, 5.4, kOutline);
    c.Fill(6, 1, 4, 3, kOutline);
    c.Fill(6, 12, 4, 3, kOutline);
    c.Fill(1, 6, 3, 4, kOutline);
    c.Fill(12, 6, 3, 4, kOutline);
    const double k = std::sqrt(0.5);
    for (int i = 0; i < 4; ++i) {
        const QPointF out((i % 2 ? 1 : -1) * k, (i / 2 ? 1 : -1) * k);
        const QPointF across(-out.y(), out.x());
        const QPointF centre(8, 8);
        QPainterPath tooth;
        tooth.addPolygon(QPolygonF({centre + out * 4 + across * 2, centre + out * 6.9 + across * 2,
                                    centre + out * 6.9 - across * 2, centre + out * 4 - across * 2}));
        tooth.closeSubpath();
        c.FillPath(tooth, kOutline);
    }
    c.Punch(8, 8, 2.4);
}

// The picture indices of the command table and their drawings.
struct Picture {
    int index;
    Drawing draw;
};

constexpr Picture kPictures[] = {
    {0, DrawOpen},
    {1, DrawNew},
    {2, DrawSaveAs},
    {3, DrawJoinLines},
    {4, DrawRemoveExtraBlankLines},
    {5, DrawRemoveBlankLines},
    {6, DrawUnIndent},
    {7, DrawTrimSpaces},
    {8, DrawRemoveNumeric},
    {9, DrawFind},
    {11, DrawReplace},
    {14, DrawCut},
    {15, DrawCopy},
    {16, DrawPaste},
    {19, DrawJoinQuotes},
    {20, DrawSingleToDoubleQuotes},
    {21, DrawDeleteInitialNumeric},
    {22, DrawDeleteTrailingNumeric},
    {23, DrawAddCRAfterParagraph},
    {24, DrawToUppercase},
    {25, DrawToLowercase},
    {26, DrawRemoveExtraSpaces},
    {29, DrawSplitLines},
    {30, DrawIndent},
    {31, DrawPreferences},
    {43, DrawExit},
};

}  // namespace

Drawing DrawingFor(int index) {
    for (const Picture& picture : kPictures)
        if (picture.index == index) return picture.draw;
    return nullptr;
}

void DrawProgramIcon(Canvas& c) {
    // A blue book with a titled cover and white page edges, and a gold spark
    // for a book made tidy.
    c.Polygon({{4, 3}, {15, 3}, {15, 16}, {4, 16}}, kPage, kBlueDark);
    c.Bar(6, 14, 8, kFold);
    c.Polygon({{1, 1}, {13, 1}, {13, 14}, {1, 14}}, kBlue, kBlueDark);
    c.Fill(1, 1, 3, 13, kBlueDark);
    c.Bar(5, 5, 6, kPage);
    c.Bar(5, 8, 4, kPage);
    QPainterPath spark;
    spark.moveTo(12.5, 0);
    spark.quadTo(13, 4, 16.5, 4.5);
    spark.quadTo(13, 5, 12.5, 9);
    spark.quadTo(12, 5, 8.5, 4.5);
    spark.quadTo(12, 4, 12.5, 0);
    c.FillPath(spark, kAmber);
    QPainterPath core;
    core.addEllipse(QPointF(12.5, 4.5), 1.1, 1.1);
    c.FillPath(core, kYellow);
}

}  // namespace varnel::pictures
