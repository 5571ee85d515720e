/*
 * Converts twips to pixels for each axis, asking the primary screen for its logical DPI at each
 * call.
 */
#include "shared/twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {
double Dpi(bool horizontal)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96.0;
    // Keeps the divisor above zero.
    return dpi > 0 ? dpi : 96.0;
}
} // namespace

double Twips_Per_Pixel_X() { return 1440.0 / Dpi(true); }
double Twips_Per_Pixel_Y() { return 1440.0 / Dpi(false); }
int Twips_To_Pixels_X(double twips) { return int(std::lround(twips / Twips_Per_Pixel_X())); }
int Twips_To_Pixels_Y(double twips) { return int(std::lround(twips / Twips_Per_Pixel_Y())); }

QRect Twips_Rect(double left, double top, double width, double height)
{
    // Width is rounded on its own, not from the right edge: 100 twips at 96 DPI give 7 pixels
    // wherever the rectangle starts.
    return {Twips_To_Pixels_X(left), Twips_To_Pixels_Y(top), Twips_To_Pixels_X(width), Twips_To_Pixels_Y(height)};
}
