#pragma once

#include <QPainterPath>
#include <QString>

// A painter path as the "d" attribute of an SVG path: its moves, lines and cubic curves in
// the path's own coordinates, each subpath closed. The arcs of a painter path are already
// cubic curves, so the SVG shows the shape the painter fills.
QString svgPathData(const QPainterPath& path);
